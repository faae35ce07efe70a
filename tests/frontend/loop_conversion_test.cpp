// Loop conversion: headers of for loops, while, do-while, repeat and forever loops, foreach
// ranges and loop-variable names, and the body collector's flattening and skipping.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/conversion_state.hpp"
#include "statement_test_fixture.hpp"

namespace korvel::frontend::test {
namespace {

// Each test converts a snippet of procedural code and checks the IR loop statements that come out.
// The path is the same throughout: `body_of` takes these shared declarations and the snippet, the
// resulting `ir::Process` is indexed, and `as<>` gives access to the concrete statement. Headers
// are compared as exact text, so the width and signedness of a name declared here decide the
// operators and extensions expected below. The literals join without a newline, and the last test
// counts source lines, so a line break added here would shift its numbers.
const char* kDecls =
    "logic [7:0] a, b; int i, n; logic [3:0] j; logic signed [7:0] s;"
    "logic [7:0] mem [0:15]; logic [7:0] rmem [15:0]; int m2 [4][3]; int q [$]; int dyn []; int aa [string];";

// The returned reference points into `p`, so the process must outlive it. A size mismatch only
// records a failure, as a fatal assertion cannot be used in a function returning a value; `at(0)`
// then throws on an empty body instead of reading past its end.
const ir::ForLoopStatement& only_for(const ir::Process& p) {
    EXPECT_EQ(p.body.size(), 1u);
    return as<ir::ForLoopStatement>(p.body.at(0));
}

TEST(LoopConversion, ForLoopHeaders) {
    // `loop` is the source text and the other fields are the expected header texts, where an empty
    // string means that part of the header is absent.
    struct Case {
        std::string loop, loop_var, init, condition, step;
    };
    // Signedness picks the operator. The int `k` compares with `__slt`; the unsigned 4-bit `j` is
    // zero-extended to the 32 bits of the literal and compared with a plain `<` inside
    // `core::Logic4`; the signed `s` is sign-extended and uses `__sgt`. Likewise `>>>=` stays
    // `>>>` for `s` but becomes `>>` for the unsigned `a`, where both shifts fill with zeros.
    // Compound steps are spelled out without parentheses, so `i += 2` gives `i = i + 2`, while a
    // written `i = i + 1` keeps them around its right side.
    const std::vector<Case> cases = {
        {"for (int k = 0; k < 8; k++) a = a + 1;", "k", "0", "(k __slt 8)", "k++"},
        {"for (int k = 7; k >= 0; k--) a = a + 1;", "k", "7", "(k __sge 0)", "k--"},
        {"for (int k = 0; k < 8; ++k) a = a + 1;", "k", "0", "(k __slt 8)", "++k"},
        {"for (int k = 8; k > 0; --k) a = a + 1;", "k", "8", "(k __sgt 0)", "--k"},
        // A loop variable declared outside the loop: the first initializer assignment.
        {"for (i = 0; i < n; i += 2) a = a + 1;", "i", "0", "(i __slt n)", "i = i + 2"},
        {"for (i = 0, n = 3; i < n; i = i + 1) a = a + 1;", "i", "0", "(i __slt n)", "i = (i + 1)"},
        // Several header variables: the initial values of all of them.
        {"for (int k = 0, l = 7; k < 4; k++, l--) a = a + 1;", "k", "k = 0, l = 7", "(k __slt 4)", "k++, l--"},
        {"for (int k = 0, l = 7, m = k; k < 4; k++) a = a + 1;", "k", "k = 0, l = 7, m = k", "(k __slt 4)", "k++"},
        {"for (int k; k < 4; k++) a = a + 1;", "k", "", "(k __slt 4)", "k++"},
        // A 4-bit loop variable stepped by a compound assignment.
        {"for (j = 0; j < 4; j += 1) a = a + 1;", "j", "0", "core::Logic4(__zext(j, 32) < 4)", "j = j + 1"},
        {"for (s = 8; s > 0; s >>>= 1) a = a + 1;", "s", "8", "(__sext(s, 32) __sgt 0)", "s = s >>> 1"},
        {"for (a = 8; a > 0; a >>>= 1) b = b + 1;", "a", "8", "core::Logic4(__zext(a, 32) > 0)", "a = a >> 1"},
        {"for (;;) break;", "", "", "", ""},
    };
    // One context serves all the cases, so the check after the loop also shows that no conversion
    // leaves its assignment target name behind.
    ConversionContext context(nullptr);
    for (const Case& c : cases) {
        ir::Process p = body_of(kDecls, c.loop, &context);
        const ir::ForLoopStatement& loop = only_for(p);
        EXPECT_EQ(loop.loop_var, c.loop_var) << c.loop;
        EXPECT_EQ(loop.init, c.init) << c.loop;
        EXPECT_EQ(loop.condition, c.condition) << c.loop;
        EXPECT_EQ(loop.step, c.step) << c.loop;
        EXPECT_EQ(loop.body.size(), 1u) << c.loop;
    }
    EXPECT_EQ(context.current_lvalue_name, "");
}

TEST(LoopConversion, WhileDoWhileRepeatAndForever) {
    ir::Process p = body_of(kDecls,
                            "while (i < n) i = i + 1;\n"
                            "do begin a = a + 1; b = b - 1; end while (a != b);\n"
                            "repeat (4) a = a + 1;\n"
                            "repeat (n) a = a + 1;\n"
                            "repeat (2 * 3) a = a + 1;\n"
                            "forever begin #1 a = ~a; b = a; end");
    ASSERT_EQ(p.body.size(), 6u);
    const auto& w = as<ir::WhileLoopStatement>(p.body[0]);
    EXPECT_EQ(w.condition, "(i __slt n)");
    EXPECT_EQ(w.body.size(), 1u);
    const auto& d = as<ir::DoWhileLoopStatement>(p.body[1]);
    EXPECT_EQ(d.condition, "core::Logic4(a != b)");
    EXPECT_EQ(d.body.size(), 2u);
    // A constant count is folded, so `2 * 3` below arrives as 6, while a variable count stays as
    // its name.
    EXPECT_EQ(as<ir::RepeatLoopStatement>(p.body[2]).count, "4");
    EXPECT_EQ(as<ir::RepeatLoopStatement>(p.body[3]).count, "n");
    EXPECT_EQ(as<ir::RepeatLoopStatement>(p.body[4]).count, "6");
    const auto& f = as<ir::ForeverLoopStatement>(p.body[5]);
    // The delayed statement is dropped with its delay; the next one stays.
    ASSERT_EQ(f.body.size(), 1u);
    EXPECT_EQ(as<ir::BlockingAssignment>(f.body[0]).lhs, "b");
}

TEST(LoopConversion, ForeachRangesAndLoopVariables) {
    struct Case {
        std::string loop, array;
        std::vector<std::string> vars;
        std::vector<std::pair<int32_t, int32_t>> ranges;
    };
    // Ranges run from the lowest to the highest index whatever the declared direction, so `[15:0]`
    // and `[0:15]` both give {0, 15}, and the size `[3]` gives {0, 2}. A skipped dimension keeps
    // an empty name and its range, which holds names and ranges at matching positions. The queue
    // and the dynamic array have no declared bounds and give {0, 0}.
    const std::vector<Case> cases = {
        {"foreach (mem[k]) mem[k] = 0;", "mem", {"k"}, {{0, 15}}},
        {"foreach (rmem[k]) rmem[k] = 0;", "rmem", {"k"}, {{0, 15}}},
        {"foreach (m2[k, l]) m2[k][l] = 0;", "m2", {"k", "l"}, {{0, 3}, {0, 2}}},
        {"foreach (m2[, l]) a = l;", "m2", {"", "l"}, {{0, 3}, {0, 2}}},
        {"foreach (q[k]) q[k] = 0;", "q", {"k"}, {{0, 0}}},
        {"foreach (dyn[k]) dyn[k] = 0;", "dyn", {"k"}, {{0, 0}}},
        {"foreach (a[k]) b = k;", "a", {"k"}, {{0, 7}}},
    };
    for (const Case& c : cases) {
        ir::Process p = body_of(kDecls, c.loop);
        ASSERT_EQ(p.body.size(), 1u) << c.loop;
        const auto& loop = as<ir::ForeachLoopStatement>(p.body[0]);
        EXPECT_EQ(loop.array, c.array) << c.loop;
        EXPECT_EQ(loop.loop_vars, c.vars) << c.loop;
        EXPECT_EQ(loop.dim_ranges, c.ranges) << c.loop;
        EXPECT_EQ(loop.body.size(), 1u) << c.loop;
    }
}

// The outer `k` is dropped because the nested for loop declares a variable of the same name;
// `other` matches no loop variable and stays. Three of the five statements' worth of source remain
// besides the two declarations of `k`: `other`, the loop and the decrement.
TEST(LoopConversion, DeclarationsOfLoopVariableNamesAreLeftOut) {
    ir::Process p = body_of(kDecls,
                            "while (n > 0) begin\n"
                            "  automatic int k = 3;\n"
                            "  automatic int other = 1;\n"
                            "  for (int k = 0; k < 2; k++) a = a + 1;\n"
                            "  n = n - 1;\n"
                            "end");
    ASSERT_EQ(p.body.size(), 1u);
    const auto& w = as<ir::WhileLoopStatement>(p.body[0]);
    ASSERT_EQ(w.body.size(), 3u);
    EXPECT_EQ(as<ir::VariableDeclStatement>(w.body[0]).name, "other");
    EXPECT_EQ(as<ir::ForLoopStatement>(w.body[1]).loop_var, "k");
    EXPECT_EQ(w.body[2]->kind(), ir::StatementKind::BlockingAssignment);
}

// The same body is converted under both loop kinds: forever keeps only the assignment, whereas
// while keeps the declaration of `t` too, since `t` is not the name of a loop variable.
TEST(LoopConversion, ForeverLoopsDropEveryDeclaration) {
    ir::Process p = body_of(kDecls,
                            "forever begin automatic int t = 1; a = t; end\n"
                            "while (1) begin automatic int t = 1; a = t; end");
    ASSERT_EQ(p.body.size(), 2u);
    const auto& f = as<ir::ForeverLoopStatement>(p.body[0]);
    ASSERT_EQ(f.body.size(), 1u);
    EXPECT_EQ(f.body[0]->kind(), ir::StatementKind::BlockingAssignment);
    const auto& w = as<ir::WhileLoopStatement>(p.body[1]);
    ASSERT_EQ(w.body.size(), 2u);
    EXPECT_EQ(as<ir::VariableDeclStatement>(w.body[0]).name, "t");
}

TEST(LoopConversion, BodiesAreFlattenedWithLines) {
    ir::Process p = body_of(kDecls,
                            "for (int k = 0; k < 4; k++) begin\n"
                            "  fork\n"
                            "    a = 1;\n"
                            "    begin b = 2; n = 3; end\n"
                            "  join\n"
                            "  $display(\"k\");\n"
                            "  i = k;\n"
                            "end\n"
                            "repeat (3) begin $display(\"only\"); end");
    ASSERT_EQ(p.body.size(), 2u);
    const auto& loop = as<ir::ForLoopStatement>(p.body[0]);
    // The fork and the nested begin block dissolve into the loop's own list in source order, and
    // `$display` is dropped, leaving four assignments.
    ASSERT_EQ(loop.body.size(), 4u);
    EXPECT_EQ(as<ir::BlockingAssignment>(loop.body[0]).lhs, "a");
    EXPECT_EQ(as<ir::BlockingAssignment>(loop.body[1]).lhs, "b");
    EXPECT_EQ(as<ir::BlockingAssignment>(loop.body[2]).lhs, "n");
    EXPECT_EQ(as<ir::BlockingAssignment>(loop.body[3]).lhs, "i");
    // Lines: the module text starts with "module m;" and the declarations on lines 1 and 2.
    EXPECT_EQ(p.body[0]->line, 4u);
    EXPECT_EQ(loop.body[0]->line, 6u);
    EXPECT_EQ(loop.body[1]->line, 7u);
    EXPECT_EQ(loop.body[3]->line, 10u);
    // A body of dropped statements still gives the loop.
    EXPECT_TRUE(as<ir::RepeatLoopStatement>(p.body[1]).body.empty());
}

}  // namespace
}  // namespace korvel::frontend::test
