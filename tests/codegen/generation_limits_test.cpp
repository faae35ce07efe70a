// Statements nested deeper than the generator's limit (an else-if chain built directly
// in the IR, past what the parser would let through) end with a located error naming the
// limit; the generator works normally right after a rejected chain.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "codegen/statements/statement_code_generator.hpp"
#include "statement_builders.hpp"
#include "support/large_stack.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

// if (a) a = b; else if (a) a = b; else ... `depth` levels; level n is on line n.
StatementPtr else_if_chain(int depth) {
    const ir::ExprPtr a = tree::var("a", 8), b = tree::var("b", 8);
    StatementPtr chain = blocking(a, b, static_cast<uint32_t>(depth + 1));
    for (int level = depth; level >= 1; --level) {
        const auto line = static_cast<uint32_t>(level);
        chain = if_stmt(a, body(blocking(a, b, line)), body(std::move(chain)), line);
    }
    return chain;
}

void check_deep_statement_nesting() {
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"a", 8}, {"b", 8}};
    gen.tables.coverage_file = "deep.sv";
    const int limit = StatementCodeGenerator::kMaxStatementDepth;
    try {
        gen.generate(*else_if_chain(limit + 10), 0);
        FAIL() << "generation did not stop";
    } catch (const std::runtime_error& e) {
        // The first statement past the limit: the then-branch of the if at depth `limit`.
        EXPECT_EQ(std::string(e.what()), "deep.sv:" + std::to_string(limit) + ": statement nesting depth limit of " +
                                             std::to_string(limit) + " exceeded in code generation");
    }
    // The depth count unwound with the error.
    const std::string text = gen.generate(*else_if_chain(100), 0);
    EXPECT_NE(text.find("core::ex::store_read(a_, b_, 8);"), std::string::npos);
}

// On a large stack, as korvel runs it: the chain is as deep as the limit allows.
TEST(GenerationLimits, DeepStatementNestingIsALocatedErrorNamingTheLimit) {
    korvel::testing::on_large_stack(check_deep_statement_nesting);
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// `levels` nested two-iteration loops around one assignment.
StatementPtr two_iteration_nest(int levels) {
    const ir::ExprPtr a = tree::var("a", 8);
    StatementPtr loop = blocking(a, tree::op(ir::BinaryOp::Add, a, tree::var("b", 8)));
    for (int level = levels - 1; level >= 0; --level)
        loop = count_loop("i" + std::to_string(level), 0, ir::BinaryOp::Lt, tree::int_num(2), 1, body(std::move(loop)));
    return loop;
}

// Nested two-iteration loops multiply their copies (all sixteen levels unrolled made 2^16
// copies of the body). The whole nest shares one budget of unrolled statements: loops kept
// as loops may hold unrolled loops again, and with a budget per level a nest of 200 levels
// wrote some 15,000 copies of the assignment inside 11,000 loops, C++ that took clang over
// five minutes. Whatever the depth, the copies and the loops stay within the budget.
TEST(GenerationLimits, NestedLoopsUnrollOnlyWithinOneBudgetForTheWholeNest) {
    const auto budget = StatementCodeGenerator::MAX_UNROLLED_STATEMENTS;
    for (const int levels : {16, 64, 200}) {
        StatementCodeGenerator gen;
        gen.tables.signal_widths = {{"a", 8}, {"b", 8}};
        const std::string text = gen.generate(*two_iteration_nest(levels), 0);
        const std::size_t loops = occurrences(text, "for (");
        const std::size_t copies = occurrences(text, "core::ex::store(a_, ");
        EXPECT_GT(loops, 0u) << levels << " levels";
        EXPECT_GT(copies, 1u) << levels << " levels: nothing was unrolled";
        EXPECT_LE(copies, budget) << levels << " levels";
        EXPECT_LE(loops, budget) << levels << " levels";
        // A loop kept as a loop writes its header's condition and step in both the known-value
        // and the four-state form: some 700 characters.
        EXPECT_LT(text.size(), budget * 1024) << levels << " levels";
    }
    // A second nest in the same body gets a budget of its own.
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"a", 8}, {"b", 8}};
    const std::string first = gen.generate(*two_iteration_nest(16), 0);
    EXPECT_EQ(occurrences(gen.generate(*two_iteration_nest(16), 0), "core::ex::store(a_, "),
              occurrences(first, "core::ex::store(a_, "));
}

}  // namespace
}  // namespace korvel::codegen
