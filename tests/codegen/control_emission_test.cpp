// Statement dispatch, coverage probes, if and case statements, and the while,
// do-while, repeat and foreach loops.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "codegen/coverage/coverage_instrumenter.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/expression.hpp"
#include "korvel/ir/statements.hpp"
#include "statement_builders.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

// A statement of a kind no emitter knows.
class StrangeStatement : public ir::Statement {
public:
    // The cast yields a value the dispatcher has no case for, which drives generate into its error
    // path.
    ir::StatementKind kind() const override { return static_cast<ir::StatementKind>(18); }
};

// The message of the exception that `f` throws, or "" when it throws none.
template <typename F>
std::string error_of(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    // An empty result makes a missing exception show up as a mismatch with the expected message.
    return "";
}

// The generator's signals as trees.
const ir::ExprPtr S = tree::var("s", 2), A = tree::var("a", 8), B = tree::var("b", 8), N = tree::var("n", 8);

ir::ExprPtr a_eq_b() { return tree::op(ir::BinaryOp::Eq, A, B); }

// What the tree emitter writes for the store `lhs = rhs` at `indent` and for a condition: the
// statement tests check the statements around them.
std::string store(const StatementCodeGenerator& gen, const ir::ExprPtr& lhs, const ir::ExprPtr& rhs, int indent) {
    return gen.tree_store(lhs.get(), tree::resize(rhs, lhs->width).get(), false, indent).value_or("<none>");
}
std::string condition(const StatementCodeGenerator& gen, const ir::ExprPtr& tree) {
    return gen.tree_condition(tree.get()).value_or("<none>");
}

// Tables use the plain signal names, while the emitted code uses members such as a_. Each call
// returns a new generator, so local names and block counters do not leak from one test to the
// next.
StatementCodeGenerator make_generator() {
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"s", 2}, {"a", 8}, {"b", 8}, {"n", 8}, {"wide", 100}};
    gen.tables.array_signals = {"arr"};
    gen.tables.array_dims = {{"arr", {8}}};
    return gen;
}

TEST(StatementDispatch, OneLineForms) {
    StatementCodeGenerator gen = make_generator();
    // The second argument counts indent levels of four spaces, so 2 gives eight spaces.
    EXPECT_EQ(gen.generate(ir::BreakStatement(), 2), "        break;");
    EXPECT_EQ(gen.generate(ir::ContinueStatement(), 0), "continue;");
    EXPECT_THROW(
        {
            try {
                // EXPECT_THROW checks only the type, so the inner try compares the message and
                // then throws again for the outer check.
                gen.generate(StrangeStatement(), 0);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Unknown statement kind");
                throw;
            }
        },
        std::runtime_error);
}

TEST(StatementDispatch, SkippedStatementsWarnWithFileAndLine) {
    StatementCodeGenerator gen = make_generator();
    gen.tables.coverage_file = "top.sv";
    ir::ForeverLoopStatement forever;
    forever.line = 12;
    // The body has a statement to show that a forever loop is dropped as a whole, contents
    // included.
    forever.body.push_back(blocking("a", "b"));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(gen.generate(forever, 0), "/* non-synthesizable statement skipped */");
    EXPECT_EQ(gen.generate(forever, 1), "    /* non-synthesizable statement skipped */");
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    // The warning takes its file name from coverage_file, although no instrumenter is set here.
    EXPECT_NE(warnings.find("Warning: top.sv:12: forever loop"), std::string::npos) << warnings;

    ir::ForeachLoopStatement foreach_stmt;
    foreach_stmt.line = 30;
    foreach_stmt.array = "dyn";
    // dim_ranges stays empty, so there are no bounds to write a loop with; only comment lines come
    // out.
    foreach_stmt.loop_vars = {"i"};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(gen.generate(foreach_stmt, 1),
              "    // foreach over dyn - bounds unknown at compile time\n    // TODO: Need runtime foreach support");
    const std::string foreach_warning = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(foreach_warning.find("Warning: top.sv:30: foreach over dyn"), std::string::npos) << foreach_warning;
    // Giving up on the loop must not leave its variable registered, or later statements would take
    // i for a local.
    EXPECT_EQ(gen.scope.local_names.count("i"), 0u);
}

TEST(StatementDispatch, LineProbesComeFromTheInstrumenter) {
    // The twin receives the same calls as the real instrumenter, so it predicts the next probe
    // text without using up one of the real counter ids.
    CoverageInstrumenter instrumenter, twin;
    StatementCodeGenerator gen = make_generator();
    gen.tables.coverage_instrumenter = &instrumenter;
    gen.tables.coverage_file = "top.sv";
    const auto stmt = blocking(A, B, 7);
    const std::string expected_probe = twin.instrument_line("top.sv", 7);
    EXPECT_EQ(expected_probe, "    CoverageCollector::instance().increment(0);  // top.sv:7\n");
    const std::string a_b = store(gen, A, B, 1);
    // The store text is spelled out once here, because the other tests build their expectation
    // from the same emitter they check.
    EXPECT_EQ(a_b, "    core::ex::store_read(a_, b_, 8);");
    EXPECT_EQ(gen.generate(*stmt, 1), expected_probe + a_b);
    EXPECT_EQ(instrumenter.points.size(), twin.points.size());
    // A statement without a source line never gets a probe.
    const auto no_line = blocking(A, B, 0);
    EXPECT_EQ(gen.generate(*no_line, 1), a_b);
    // The twin was not called for this statement, so equal sizes show that no point was recorded.
    EXPECT_EQ(instrumenter.points.size(), twin.points.size());
    // The statement a coverage point comment precedes calls the point's method
    // after its line probe; other statements do not.
    const std::map<const ir::Statement*, std::string> calls = {{stmt.get(), "    eval_coverage_point_p();\n"}};
    // The table holds only a pointer to the map, and the map is keyed by statement address, so
    // both calls and stmt must outlive the generate calls.
    gen.tables.functional_point_calls = &calls;
    // Emitting the same statement again takes a new counter, id 1, since ids are handed out per
    // emission and not per source line.
    EXPECT_EQ(gen.generate(*stmt, 1),
              "    CoverageCollector::instance().increment(1);  // top.sv:7\n    eval_coverage_point_p();\n" + a_b);
    const auto other = blocking(B, A, 8);
    EXPECT_EQ(gen.generate(*other, 1).find("eval_coverage_point_p"), std::string::npos);
}

TEST(IfStatement, Forms) {
    StatementCodeGenerator gen = make_generator();
    auto both = if_stmt(a_eq_b(), body(blocking(A, B)), body(blocking(B, A)));
    const std::string c = condition(gen, a_eq_b());
    EXPECT_EQ(gen.generate(*both, 1), "    if (" + c + ") {\n" + store(gen, A, B, 2) + "\n    } else {\n" + store(gen, B, A, 2) +
                                          "\n    }");
    // With an empty then branch the condition is negated and the else statements become the only
    // block.
    auto negated = if_stmt(a_eq_b(), body(), body(blocking(B, A)));
    EXPECT_EQ(gen.generate(*negated, 0), "if (!(" + c + ")) {\n" + store(gen, B, A, 1) + "\n}");
    // With nothing in either branch the if is still written, so the condition remains in the
    // output.
    auto empty = if_stmt(a_eq_b(), body());
    EXPECT_EQ(gen.generate(*empty, 0), "if (" + c + ") {\n}");
}

// The two branches are separate C++ scopes. If t still counted as declared after the then branch,
// the else branch could lose its own declaration.
TEST(IfStatement, LocalsAreDeclaredAgainInTheElseBranch) {
    StatementCodeGenerator gen = make_generator();
    auto s = if_stmt(a_eq_b(), body(decl("t", "int", 32, tree::int_num(1))), body(decl("t", "int", 32, tree::int_num(2))));
    const std::string text = gen.generate(*s, 0);
    EXPECT_NE(text.find("[[maybe_unused]] int t = static_cast<int>((core::Value4(32, UINT64_C(0x1))).to_uint64());"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[[maybe_unused]] int t = static_cast<int>((core::Value4(32, UINT64_C(0x2))).to_uint64());"),
              std::string::npos)
        << text;
}

TEST(IfStatement, BranchProbesCarryTheSourceLineAndBlockIds) {
    CoverageInstrumenter instrumenter;
    // Branch probes have to be switched on; the line probe test leaves this flag alone.
    instrumenter.branch_enabled = true;
    StatementCodeGenerator gen = make_generator();
    gen.tables.coverage_instrumenter = &instrumenter;
    gen.tables.coverage_file = "top.sv";
    auto s = if_stmt(a_eq_b(), body(blocking(A, B)), body(blocking(B, A)), 42);
    const std::string text = gen.generate(*s, 1);
    ASSERT_EQ(instrumenter.points.size(), 2u);
    EXPECT_NE(text.find("CoverageCollector::instance().increment(0);  // top.sv:42 [true]\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("CoverageCollector::instance().increment(1);  // top.sv:42 [false]\n"), std::string::npos);
    EXPECT_EQ(instrumenter.points[0].line_number, 42u);
    EXPECT_EQ(instrumenter.points[0].description, "Branch: true");
    // Both branches of one if share block 0 and are told apart by their branch id, 0 for true and
    // 1 for false.
    EXPECT_EQ(instrumenter.points[1].branch_id, 1u);
    EXPECT_EQ(instrumenter.points[1].block_id, 0u);

    // Block ids advance per if and case statement, also with coverage off.
    StatementCodeGenerator plain = make_generator();
    plain.generate(*s, 0);
    auto c = case_stmt(S, {});
    plain.generate(*c, 0);
    // One if and one case give 2, even though the case is empty and no instrumenter is attached.
    // Block ids therefore do not depend on whether coverage is on.
    EXPECT_EQ(plain.scope.branch_block_counter, 2);

    // An excluded line gets no branch probes but keeps its statement text.
    coverage::ExclusionContext exclusions;
    exclusions.add_region({40, 50, "top.sv", "BRANCH"});
    instrumenter.exclusion_context = &exclusions;
    const std::string excluded = gen.generate(*s, 0);
    EXPECT_EQ(excluded.find("increment"), std::string::npos);
    // The true and the false branch are counted separately, so one excluded if adds 2.
    EXPECT_EQ(instrumenter.excluded_branches, 2u);
}

TEST(CaseStatement, PlainCaseGolden) {
    StatementCodeGenerator gen = make_generator();
    std::vector<ir::CaseItem> items;
    items.push_back(case_item({tree::digits("00")}, body(blocking(A, tree::num(8, 1)))));
    items.push_back(case_item({tree::digits("1x")}, body(blocking(A, tree::num(8, 2)))));
    // One item with two labels becomes two else-if arms, and its body is written out in each.
    items.push_back(case_item({tree::int_num(1), tree::int_num(2)}, body(blocking(A, tree::num(8, 3)))));
    auto c = case_stmt(S, std::move(items), body(blocking(A, tree::num(8, 0))));
    // x and z digits of a plain case label are matched by identity, never ignored; known
    // labels compare the selector's word when it is known.
    auto a_is = [&](uint64_t v) { return store(gen, A, tree::num(8, v), 2); };
    // In a plain case a fully known label cannot match a selector with x or z bits, so "known and
    // equal" is the whole test. The label 1x has an unknown digit and needs the four-state match.
    EXPECT_EQ(gen.generate(*c, 1),
              "    if (((core::ex::is_known(s_)) && core::ex::word(s_, 2) == UINT64_C(0x0))) {\n" + a_is(1) +
                  "\n    } else if (core::ex::case_match(core::ex::v(s_, 2), core::ex::bits(\"1x\"), 0, false)) {\n" +
                  a_is(2) + "\n    } else if (((core::ex::is_known(s_)) && core::ex::word(s_, 2) == UINT64_C(0x1))) {\n" +
                  a_is(3) + "\n    } else if (((core::ex::is_known(s_)) && core::ex::word(s_, 2) == UINT64_C(0x2))) {\n" +
                  a_is(3) + "\n    } else {\n" + a_is(0) + "\n    }");
}

TEST(CaseStatement, FormsPickTheirMatchingHelper) {
    StatementCodeGenerator gen = make_generator();
    std::vector<ir::CaseItem> items;
    items.push_back(case_item({tree::digits("1zz0")}, body(blocking(A, tree::num(8, 1)))));
    items.push_back(case_item({tree::digits("0101")}, body(blocking(A, tree::num(8, 2)))));
    auto c = case_stmt(tree::var("lab", 4), std::move(items));
    // The form passed here decides the match, so a single tree can be emitted in all three ways.
    const std::string z = gen.generate_case(*c, StatementCodeGenerator::CaseForm::Casez, 0);
    const std::string x = gen.generate_case(*c, StatementCodeGenerator::CaseForm::Casex, 0);
    const std::string plain = gen.generate_case(*c, StatementCodeGenerator::CaseForm::Case, 0);
    // The form is the matching mode of every label: 0 case, 1 casez, 2 casex.
    auto chain = [&](const std::string& first, const std::string& second) {
        return "if (" + first + ") {\n" + store(gen, A, tree::num(8, 1), 1) + "\n} else if (" + second + ") {\n" +
               store(gen, A, tree::num(8, 2), 1) + "\n}";
    };
    // A label with z digits has no single word to compare, so it goes through case_match in each
    // form.
    auto unknown_label = [](int form) {
        return "core::ex::case_match(core::ex::v(lab_, 4), core::ex::bits(\"1zz0\"), " + std::to_string(form) + ", false)";
    };
    // Under casez and casex a selector with unknown bits may still match a known label. The word
    // comparison is therefore used only for a known selector, and case_match decides the rest.
    auto known_label = [](int form) {
        return "((core::ex::is_known(lab_)) ? core::ex::word(lab_, 4) == UINT64_C(0x5) : core::ex::case_match("
               "core::ex::v(lab_, 4), core::Value4(4, UINT64_C(0x5)), " + std::to_string(form) + ", false))";
    };
    EXPECT_EQ(z, chain(unknown_label(1), known_label(1)));
    EXPECT_EQ(x, chain(unknown_label(2), known_label(2)));
    // Plain case needs no such fallback for the known label 0101, as an unknown selector simply
    // fails to match it.
    EXPECT_EQ(plain, chain(unknown_label(0), "((core::ex::is_known(lab_)) && core::ex::word(lab_, 4) == UINT64_C(0x5))"));
    // The statement entry takes the form recorded in the IR.
    c->form = ir::CaseForm::Casex;
    EXPECT_EQ(gen.generate(*c, 0), x);
    c->form = ir::CaseForm::Casez;
    EXPECT_EQ(gen.generate(*c, 0), z);
}

TEST(CaseStatement, DefaultOnlyAndEmpty) {
    StatementCodeGenerator gen = make_generator();
    // With no items to test, the default statements are emitted at the case's own indent, without
    // an if or braces, and a newline follows each of them. A case with neither items nor default
    // gives empty text.
    auto only_default = case_stmt(S, {}, body(blocking(A, tree::num(8, 1)), blocking(B, tree::num(8, 2))));
    EXPECT_EQ(gen.generate(*only_default, 1),
              store(gen, A, tree::num(8, 1), 1) + "\n" + store(gen, B, tree::num(8, 2), 1) + "\n");
    auto nothing = case_stmt(S, {});
    EXPECT_EQ(gen.generate(*nothing, 1), "");
}

TEST(CaseStatement, BranchProbesLabelsAndLine) {
    CoverageInstrumenter instrumenter;
    instrumenter.branch_enabled = true;
    StatementCodeGenerator gen = make_generator();
    gen.tables.coverage_instrumenter = &instrumenter;
    std::vector<ir::CaseItem> items;
    items.push_back(case_item({tree::int_num(1), tree::int_num(2)}, body(decl("t", "int", 32, tree::int_num(1)))));
    auto c = case_stmt(S, std::move(items), body(decl("t", "int", 32, tree::int_num(2))), 9);
    const std::string text = gen.generate(*c, 0);
    // Points are counted per label, not per item: one for label 1, one for label 2 and one for the
    // default.
    ASSERT_EQ(instrumenter.points.size(), 3u);
    EXPECT_EQ(instrumenter.points[0].branch_label, "case 1");
    EXPECT_EQ(instrumenter.points[1].branch_label, "case 2");
    EXPECT_EQ(instrumenter.points[2].branch_label, "default");
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(instrumenter.points[i].branch_id, i);
        EXPECT_EQ(instrumenter.points[i].line_number, 9u);
        // coverage_file was not set, so the points carry this fallback name.
        EXPECT_EQ(instrumenter.points[i].source_file, "generated.sv");
    }
    // Every branch declares its own local.
    size_t declarations = 0;
    // The search resumes one character past each hit. Two labels sharing a body plus the default
    // make three declarations, each in its own C++ scope.
    for (size_t at = text.find("int t ="); at != std::string::npos; at = text.find("int t =", at + 1)) ++declarations;
    EXPECT_EQ(declarations, 3u) << text;
}

TEST(Loops, WhileDoWhileRepeat) {
    StatementCodeGenerator gen = make_generator();
    ir::WhileLoopStatement w;
    w.condition_tree = tree::op(ir::BinaryOp::Lt, A, B);
    w.condition = ir::to_ir_text(*w.condition_tree);
    w.body = body(blocking(A, tree::op(ir::BinaryOp::Add, A, tree::num(8, 1))));
    const std::string a_lt_b = condition(gen, w.condition_tree);
    // The body sits one level deeper than the loop, hence indent 2 for its store and 1 for the
    // while line.
    EXPECT_EQ(gen.generate(w, 1), "    while (" + a_lt_b + ") {\n" +
                                      store(gen, A, tree::op(ir::BinaryOp::Add, A, tree::num(8, 1)), 2) + "\n    }");
    ir::DoWhileLoopStatement d;
    d.condition_tree = w.condition_tree;
    d.condition = w.condition;
    // An empty body leaves the closing brace directly on the line after the do.
    EXPECT_EQ(gen.generate(d, 0), "do {\n} while (" + a_lt_b + ");");

    // The count is read once from its tree; an unknown or negative count runs no iteration.
    struct Count {
        std::string text;
        ir::ExprPtr tree;
        std::string value;
    };
    // The flag passed to loop_count is the signedness of the tree. 8'hFF is unsigned and means 255
    // iterations; read as signed it would be -1 and run none.
    const std::vector<Count> counts = {
        {"4", ir::make_constant(32, 4, true), "core::ex::loop_count(core::Value4(32, UINT64_C(0x4)), true)"},
        {"8'hFF", ir::make_constant(8, 255, false), "core::ex::loop_count(core::Value4(8, UINT64_C(0xff)), false)"},
        {"n", ir::make_signal("n", 8, false), "core::ex::loop_count(core::ex::v(n_, 8), false)"},
    };
    for (const Count& c : counts) {
        ir::RepeatLoopStatement r;
        r.count = c.text;
        r.count_tree = c.tree;
        r.body = body(blocking(A, B));
        // The count is stored in __repeat_n before the first iteration, so a body that changes n
        // does not change how often the loop runs.
        EXPECT_EQ(gen.generate(r, 0), "for (int64_t __repeat_i = 0, __repeat_n = " + c.value +
                                          "; __repeat_i < __repeat_n; ++__repeat_i) {\n" + store(gen, A, B, 1) + "\n}")
            << c.text;
    }
    // A count without a tree is a located error.
    ir::RepeatLoopStatement untranslated;
    untranslated.count = "n";
    untranslated.line = 9;
    gen.tables.coverage_file = "loops.sv";
    // The error carries file, line and the count's source text, so the user can find the
    // statement; generation does not fall back to that text.
    EXPECT_EQ(error_of([&] { gen.generate(untranslated, 0); }),
              "loops.sv:9: internal error: no C++ form for the repeat count 'n' (no tree)");
}

TEST(Loops, Foreach) {
    StatementCodeGenerator gen = make_generator();
    ir::ForeachLoopStatement one;
    one.array = "arr";
    one.loop_vars = {"i"};
    one.dim_ranges = {{0, 7}};
    one.body = body(blocking(tree::element(tree::array("arr"), tree::int_var("i"), 8, 8), tree::num(8, 0)));
    // The name is registered before the loop, as the body's index expression uses it. The check
    // after the emission shows that the loop removes it again.
    gen.scope.local_names.insert("i");
    // The range is inclusive at both ends: {0, 7} runs eight times, once for each element of arr.
    EXPECT_EQ(gen.generate(one, 1), "    for (int i = 0; i <= 7; ++i) {\n        core::ex::store_word(UINT64_C(0x0), 8, "
                                    "core::ex::at(&arr_, core::ex::index(core::ex::v(i, 32), true), 0));\n    }");
    EXPECT_EQ(gen.scope.local_names.count("i"), 0u);

    ir::ForeachLoopStatement two;
    // m has no entry in the generator's tables, so the ranges on the statement are enough to emit
    // the loops.
    two.array = "m";
    two.loop_vars = {"i", "j"};
    two.dim_ranges = {{0, 1}, {0, 3}};
    two.body = body(blocking(A, B));
    // The first variable gives the outermost loop, and each dimension adds one indent level, so
    // the body is at level 2.
    EXPECT_EQ(gen.generate(two, 0),
              "for (int i = 0; i <= 1; ++i) {\n    for (int j = 0; j <= 3; ++j) {\n" + store(gen, A, B, 2) + "\n    }\n}");

    ir::ForeachLoopStatement skipped;
    skipped.array = "m";
    // An empty name marks a dimension that is not iterated: its range {0, 1} produces no loop. j
    // keeps the second range, 2 to 5, and the body is only one level deep.
    skipped.loop_vars = {"", "j"};
    skipped.dim_ranges = {{0, 1}, {2, 5}};
    skipped.body = body(blocking(A, B));
    EXPECT_EQ(gen.generate(skipped, 0), "for (int j = 2; j <= 5; ++j) {\n" + store(gen, A, B, 1) + "\n}");
}

}  // namespace
}  // namespace korvel::codegen
