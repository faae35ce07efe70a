// Statements nested deeper than the generator's limit (an else-if chain built directly
// in the IR, past what the parser would let through) end with a located error naming the
// limit; the generator works normally right after a rejected chain.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "codegen/statements/statement_code_generator.hpp"
#include "statement_builders.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

// if (a) a = b; else if (a) a = b; else ... `depth` levels; level n is on line n.
StatementPtr else_if_chain(int depth) {
    StatementPtr chain = blocking("a", "b", static_cast<uint32_t>(depth + 1));
    for (int level = depth; level >= 1; --level) {
        const auto line = static_cast<uint32_t>(level);
        chain = if_stmt("a", body(blocking("a", "b", line)), body(std::move(chain)), line);
    }
    return chain;
}

TEST(GenerationLimits, DeepStatementNestingIsALocatedErrorNamingTheLimit) {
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
    EXPECT_NE(text.find("a_ = b_"), std::string::npos);
}

// Nested two-iteration loops multiply their copies: only the outer levels are unrolled while
// the product stays below the unrolling limit, the inner ones stay real loops (unrolling all
// sixteen levels made 2^16 copies of the body).
TEST(GenerationLimits, NestedLoopsUnrollOnlyWithinTheLimitOfCopies) {
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"a", 8}, {"b", 8}};
    const int levels = 16;
    StatementPtr loop = blocking("a", "a + b");
    for (int level = levels - 1; level >= 0; --level) {
        const std::string v = "i" + std::to_string(level);
        loop = for_stmt(v, v + " = 0", v + " < 2", v + "++", body(std::move(loop)));
    }
    const std::string text = gen.generate(*loop, 0);
    std::size_t loops = 0;
    for (std::size_t at = text.find("for ("); at != std::string::npos; at = text.find("for (", at + 1)) ++loops;
    // The outer loops are unrolled only while the copies stay within the statement budget
    // (all 16 levels would make 65,536 copies of the assignment); the rest stay loops.
    EXPECT_GT(loops, 0u);
    EXPECT_LE(loops, StatementCodeGenerator::MAX_UNROLLED_STATEMENTS);
    EXPECT_LT(text.size(), std::size_t(2) << 20);
}

}  // namespace
}  // namespace korvel::codegen
