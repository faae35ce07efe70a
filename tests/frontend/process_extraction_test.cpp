// Process extraction: sensitivity lists from leading event controls, the flattened body and the
// source lines of its statements.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/conversion_state.hpp"
#include "statement_test_fixture.hpp"

namespace korvel::frontend::test {
namespace {

using Sensitivity = std::vector<std::pair<std::string, int>>;

// Edges become plain integers so that the tables stay short: 0 is level, 1 posedge, 2 negedge and
// 3 both edges.
Sensitivity sensitivity_of(const ir::Process& p) {
    Sensitivity out;
    for (const ir::SensitivityItem& item : p.sensitivity) out.emplace_back(item.signal, static_cast<int>(item.edge));
    return out;
}

// Assignments are shown by their target. Any other statement becomes its kind number in angle
// brackets, so an unexpected statement breaks the comparison instead of vanishing from it.
std::vector<std::string> targets(const ir::StatementList& body) {
    std::vector<std::string> out;
    for (const auto& s : body) {
        if (auto* b = dynamic_cast<const ir::BlockingAssignment*>(s.get())) out.push_back(b->lhs);
        else if (auto* n = dynamic_cast<const ir::NonblockingAssignment*>(s.get())) out.push_back(n->lhs);
        else out.push_back("<" + std::to_string(static_cast<int>(s->kind())) + ">");
    }
    return out;
}

// One always block over a few signals; the body text follows "always".
ir::Process always_block(const std::string& rest) {
    CompiledDesign design(
        "module m(input logic clk, input logic rst_n, input logic [7:0] d, output logic [7:0] q);\n"
        "logic a, b, c, x, en; logic [7:0] bus;\n"
        "always " + rest + "\nendmodule\n");
    // This has to be a non-fatal check, because fatal gtest assertions work only in functions that
    // return void.
    EXPECT_EQ(design.errors(), "") << rest;
    return design.process();
}

TEST(ProcessExtraction, SensitivityLists) {
    struct Case {
        std::string block;
        Sensitivity expected;
    };
    // Entries keep the order of first appearance. In "b or a or posedge b", b is entered as 0, a
    // follows, and the later posedge turns the first entry into 3, giving b then a. A merge of
    // differing edges is not a bitwise or: level 0 with posedge 1 gives 3, while two equal
    // posedges stay 1. Chained controls feed the same list, so posedge and negedge of clk in a row
    // also merge to 3.
    const std::vector<Case> cases = {
        {"@(posedge clk or negedge rst_n) begin q <= d; end", {{"clk", 1}, {"rst_n", 2}}},
        {"@(posedge clk, negedge rst_n) q <= d;", {{"clk", 1}, {"rst_n", 2}}},
        {"@(a or b) c = a & b;", {{"a", 0}, {"b", 0}}},
        // The same signal with two edges becomes one both-edges entry, in place.
        {"@(a or posedge a) c = 1;", {{"a", 3}}},
        {"@(b or a or posedge b) c = 1;", {{"b", 3}, {"a", 0}}},
        {"@(posedge clk) @(negedge clk) x = 1;", {{"clk", 3}}},
        {"@(posedge clk or posedge clk) x = 1;", {{"clk", 1}}},
        {"@(edge clk) x = 1;", {{"clk", 3}}},
        // The iff condition leaves no trace.
        {"@(posedge clk iff en) x = 1;", {{"clk", 1}}},
        // Event expressions are expression text.
        {"@(bus[0]) x = 1;", {{"bus[0]", 0}}},
        // The implicit event control and delays record nothing.
        {"@* c = a | b;", {}},
        {"@(*) c = a | b;", {}},
        {"#5 x = ~x;", {}},
        // Leading controls of a block's body count too.
        {"begin @(posedge clk) q <= d; end", {{"clk", 1}}},
    };
    for (const Case& c : cases) {
        ir::Process p = always_block(c.block);
        EXPECT_EQ(sensitivity_of(p), c.expected) << c.block;
        // The peeled-off controls and delays leave no statement of their own; just the controlled
        // assignment remains, also when it stood inside a block.
        EXPECT_EQ(p.body.size(), 1u) << c.block;
    }
}

// The index given to process() counts the procedures in source order, here 0 for always_comb up to
// 3 for initial; the declarations between them take no number.
TEST(ProcessExtraction, ProcedureKinds) {
    CompiledDesign design(
        "module m(input logic clk, input logic rst_n, input logic [7:0] d, output logic [7:0] q);\n"
        "logic [7:0] comb, lat; logic en;\n"
        "always_comb comb = d + 1;\n"
        "always_latch if (en) lat = d;\n"
        "always_ff @(posedge clk or negedge rst_n) if (!rst_n) q <= 0; else q <= d;\n"
        "logic [7:0] other, more;\n"
        "initial begin other = 0; more = 0; end\n"
        "endmodule\n");
    ASSERT_EQ(design.errors(), "");
    ir::Process comb = design.process(0);
    // always_comb and always_latch have no event control in the source, and the signals they read
    // are not filled in as a substitute.
    EXPECT_TRUE(comb.sensitivity.empty());
    EXPECT_EQ(targets(comb.body), (std::vector<std::string>{"comb"}));
    // Lines count from the start of the source text: the module header is 1, the declarations 2
    // and always_comb 3.
    EXPECT_EQ(comb.body[0]->line, 3u);
    ir::Process latch = design.process(1);
    EXPECT_TRUE(latch.sensitivity.empty());
    ASSERT_EQ(latch.body.size(), 1u);
    EXPECT_EQ(latch.body[0]->kind(), ir::StatementKind::If);
    ir::Process ff = design.process(2);
    EXPECT_EQ(sensitivity_of(ff), (Sensitivity{{"clk", 1}, {"rst_n", 2}}));
    ASSERT_EQ(ff.body.size(), 1u);
    const auto& reset = as<ir::IfStatement>(ff.body[0]);
    EXPECT_EQ(reset.condition, "(!rst_n)");
    // The if statement shares the source line of its always_ff, the fifth.
    EXPECT_EQ(ff.body[0]->line, 5u);
    ir::Process init = design.process(3);
    // The begin and end of the initial block disappear, so its two assignments are direct members
    // of the body.
    EXPECT_EQ(targets(init.body), (std::vector<std::string>{"other", "more"}));
}

TEST(ProcessExtraction, NestedBlocksAreDissolvedInOrderWithLines) {
    CompiledDesign design(
        "module m;\n"
        "logic a, b, c, d;\n"
        "initial begin\n"
        "  a = 1;\n"
        "  begin\n"
        "    b = 1;\n"
        "    c = 1;\n"
        "  end\n"
        "  $display(\"dropped\");\n"
        "  d = 1;\n"
        "end\n"
        "endmodule\n");
    ASSERT_EQ(design.errors(), "");
    ir::Process p = design.process();
    // The inner block leaves no trace: b and c move up between a and d. The $display call leaves
    // no placeholder either; otherwise a kind number would stand before d.
    EXPECT_EQ(targets(p.body), (std::vector<std::string>{"a", "b", "c", "d"}));
    std::vector<uint32_t> lines;
    for (const auto& s : p.body) lines.push_back(s->line);
    EXPECT_EQ(lines, (std::vector<uint32_t>{4, 6, 7, 10}));

    // Without a source manager the statements keep the line the conversion gave them.
    ir::Process unlined = design.process(0, false);
    ASSERT_EQ(unlined.body.size(), 4u);
    for (const auto& s : unlined.body) EXPECT_EQ(s->line, 0u);
}

TEST(ProcessExtraction, ForkBlocksAreFlattenedToo) {
    CompiledDesign design("module m; logic a, b; initial fork a = 1; b = 0; join endmodule");
    ASSERT_EQ(design.errors(), "");
    // The body lists the parallel branches in source order, exactly like a sequential block, so
    // the body alone does not tell that there was a fork.
    EXPECT_EQ(targets(design.process().body), (std::vector<std::string>{"a", "b"}));
}

TEST(ProcessExtraction, DeclarationsOfLoopVariableNamesAreLeftOut) {
    CompiledDesign design(
        "module m; logic [7:0] mem [4]; logic [7:0] a;\n"
        "initial begin\n"
        "  int i;\n"
        "  int keep;\n"
        "  i = 2;\n"
        "  for (int i = 0; i < 4; i++) mem[i] = 0;\n"
        "  foreach (mem[j]) a = mem[j];\n"
        "end endmodule");
    ASSERT_EQ(design.errors(), "");
    ir::Process p = design.process();
    // Of the two declarations only keep remains. The name i is also the variable of the for loop
    // further down, so "int i" is left out, although the assignment i = 2 stays and now refers to
    // a name with no declaration in the body.
    ASSERT_EQ(p.body.size(), 4u);
    EXPECT_EQ(as<ir::VariableDeclStatement>(p.body[0]).name, "keep");
    EXPECT_EQ(as<ir::BlockingAssignment>(p.body[1]).lhs, "i");
    EXPECT_EQ(as<ir::ForLoopStatement>(p.body[2]).loop_var, "i");
    EXPECT_EQ(as<ir::ForeachLoopStatement>(p.body[3]).loop_vars, (std::vector<std::string>{"j"}));
}

TEST(ProcessExtraction, TimedStatementsInsideTheBodyAreDropped) {
    // The same event control counts when it is the sole content of a block, as in the table of
    // SensitivityLists; here other statements stand beside it.
    ir::Process p = always_block("begin @(posedge clk); x = 1; #2 a = 0; b = 1; @(negedge clk) c = 0; end");
    // Only a timing control that is the whole body of the process or of a block is taken apart;
    // one that stands in a statement list is dropped with the statement it controls.
    EXPECT_TRUE(p.sensitivity.empty());
    // "#2 a = 0" and "@(negedge clk) c = 0" go together with their assignments, so a and c are
    // missing, and the bare "@(posedge clk);" adds nothing.
    EXPECT_EQ(targets(p.body), (std::vector<std::string>{"x", "b"}));
}

}  // namespace
}  // namespace korvel::frontend::test
