// Behavioural members collected from a scope: processes (names, kinds, fork flag, sensitivity),
// continuous assignments, gate primitives and their warning, subroutines and package imports.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scope_member_test_util.hpp"

namespace korvel::frontend {
namespace {

using test::CollectedModule;

TEST(ScopeMemberProcesses, NamesAndKindsFollowDeclarationOrder) {
    CollectedModule m(
        "module top(input logic clk, input logic rst_n, input logic [3:0] d);\n"
        "  logic [3:0] q, c, l, v;\n"
        "  always_ff @(posedge clk or negedge rst_n) begin q <= d; end\n"
        "  always_comb c = d;\n"
        "  initial v = 0;\n"
        "  final v = 1;\n"
        "  always @(d) v = d;\n"
        "  always_latch if (clk) l = d;\n"
        "endmodule");
    ASSERT_EQ(m.errors(), "");
    struct Expected {
        std::string name;
        ir::ProcessKind kind;
    };
    // Numbering runs over all kinds of procedure together. The final block has no kind of its own:
    // it takes number 3 and is recorded as Always, the same as the real always block after it.
    const std::vector<Expected> expected = {
        {"proc_0", ir::ProcessKind::AlwaysFF},   {"proc_1", ir::ProcessKind::AlwaysComb},
        {"proc_2", ir::ProcessKind::Initial},    {"proc_3", ir::ProcessKind::Always},
        {"proc_4", ir::ProcessKind::Always},     {"proc_5", ir::ProcessKind::AlwaysLatch},
    };
    ASSERT_EQ(m.module.processes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m.module.processes[i]->name, expected[i].name);
        EXPECT_EQ(m.module.processes[i]->kind, expected[i].kind) << expected[i].name;
        // The always_ff body is a begin block with one assignment; it counts as one statement
        // because the block is dissolved.
        EXPECT_EQ(m.module.processes[i]->body.size(), 1u) << expected[i].name;
    }
    // The counter holds the next free number, one past proc_5.
    EXPECT_EQ(m.process_counter, 6);
    const ir::SensitivityList& ff = m.module.processes[0]->sensitivity;
    ASSERT_EQ(ff.size(), 2u);
    EXPECT_EQ(ff[0].signal, "clk");
    EXPECT_EQ(ff[0].edge, ir::EdgeType::Posedge);
    EXPECT_EQ(ff[1].signal, "rst_n");
    EXPECT_EQ(ff[1].edge, ir::EdgeType::Negedge);
    ASSERT_EQ(m.module.processes[4]->sensitivity.size(), 1u);
    EXPECT_EQ(m.module.processes[4]->sensitivity[0].signal, "d");
    // A signal listed without an edge keyword is a level entry; only proc_0 and proc_4 write an
    // event control in the source.
    EXPECT_EQ(m.module.processes[4]->sensitivity[0].edge, ir::EdgeType::Level);
}

TEST(ScopeMemberProcesses, ForkFlagOfInitialBlocks) {
    struct Case {
        std::string block;
        bool has_fork;
    };
    // The flag is set when a fork is the body of an initial block or stands in its statement list,
    // also through nested begin blocks and whatever the join keyword. It is not set when the fork
    // sits under an if or behind a delay that controls the whole body. The last case has a fork
    // directly in its block, but the procedure is an always, so the flag stays false.
    const std::vector<Case> cases = {
        {"initial begin #1 x = 1; fork x = 0; join_none end", true},
        {"initial fork x = 1; join", true},
        {"initial begin begin fork x = 1; join_any end end", true},
        {"initial begin if (x) fork x = 0; join end", false},
        {"initial #5 fork x = 1; join", false},
        {"initial begin x = 1; end", false},
        {"always begin fork x = 1; join #1; end", false},
    };
    for (const Case& c : cases) {
        CollectedModule m("module top; logic x; " + c.block + " endmodule");
        ASSERT_EQ(m.errors(), "") << c.block;
        ASSERT_EQ(m.module.processes.size(), 1u) << c.block;
        EXPECT_EQ(m.module.processes[0]->has_fork, c.has_fork) << c.block;
    }
}

TEST(ScopeMemberAssigns, TargetsTextsAndWidths) {
    CollectedModule m(
        "module top; logic [15:0] v; logic [3:0] a; logic [7:0] b, c;\n"
        "  typedef struct { logic [7:0] f; int g; } us_t; us_t s1, s2;\n"
        "  assign v[7:4] = a;\n"
        "  assign b = c + 8'd1, c = b;\n"
        "  assign s1 = s2;\n"
        "endmodule");
    ASSERT_EQ(m.errors(), "");
    const std::vector<std::string> assigns = m.assigns();
    // One assign keyword with a comma list yields one entry per target, so three assign lines give
    // four entries in source order.
    ASSERT_EQ(assigns.size(), 4u);
    // The number in brackets is the width of the assigned target: the part select v[7:4] covers 4
    // bits, not the 16 of v.
    EXPECT_EQ(assigns[0], "v[7:4] = a (4)");
    // Only the target and the width are compared here, so the exact spelling of the sum is left
    // open.
    EXPECT_EQ(assigns[1].substr(0, 4), "b = ");
    EXPECT_EQ(assigns[1].substr(assigns[1].size() - 3), "(8)");
    EXPECT_EQ(assigns[2], "c = b (8)");
    EXPECT_EQ(assigns[3].substr(0, 5), "s1 = ");
    // An unpacked struct target gets width 1, not the 40 bits its 8-bit and 32-bit fields would
    // add up to.
    EXPECT_EQ(assigns[3].substr(assigns[3].size() - 3), "(1)");
}

TEST(ScopeMemberGates, LogicGatesBecomeContinuousAssignments) {
    CollectedModule m(
        "module top; logic a, b, c; wire y1, y2, y3, y4, y5, y6, y7, y8, y9;\n"
        "  and g1 (y1, a, b, c);\n"
        "  nand g2 (y2, a, b);\n"
        "  not g3 (y3, a);\n"
        "  buf g4 (y4, a);\n"
        "  or (y5, a, b);\n"
        "  nor (y6, a, b, c);\n"
        "  xor (y7, a, b);\n"
        "  xnor (y8, a, b);\n"
        "endmodule");
    ASSERT_EQ(m.errors(), "");
    // The first terminal is the output and the rest are inputs, joined by the operator of the
    // gate; nand, nor and xnor wrap the joined text in a negation. A buf is written as an
    // exclusive or with 0 because a plain copy would let a z input through, whereas the operator
    // turns z into x as the gate does and leaves 0 and 1 alone. Gates without an instance name
    // work the same way.
    EXPECT_EQ(m.assigns(), (std::vector<std::string>{
                               "y1 = a & b & c (1)",
                               "y2 = ~(a & b) (1)",
                               "y3 = ~a (1)",
                               "y4 = (a ^ 1'b0) (1)",
                               "y5 = a | b (1)",
                               "y6 = ~(a | b | c) (1)",
                               "y7 = a ^ b (1)",
                               "y8 = ~(a ^ b) (1)",
                           }));
    EXPECT_EQ(m.stderr_text, "");
}

TEST(ScopeMemberGates, UnhandledGatesWarnAndAddNothing) {
    CollectedModule m(
        "module top; logic a, en; wire y, z;\n"
        "  and g5 (y, a);\n"
        "  nmos n1 (z, a, en);\n"
        "endmodule");
    ASSERT_EQ(m.errors(), "");
    // An unhandled gate leaves its output without an assignment, so the warning is the only sign
    // that a driver is absent.
    EXPECT_TRUE(m.assigns().empty());
    // The port count includes the output: "and g5 (y, a)" has one input but reports 2.
    EXPECT_EQ(m.stderr_text,
              "WARNING: unhandled gate primitive 'and' with 2 ports\n"
              "WARNING: unhandled gate primitive 'nmos' with 3 ports\n");
}

TEST(ScopeMemberGates, TriStateGatesSeveralOutputsAndArrays) {
    // Shared openings for an enable that is active at 1 and at 0. The expected text has three
    // outcomes: for bufif1, en = 1 drives the data, en = 0 gives z, and an x or z enable fails
    // both comparisons and gives x. The case equality operator is needed for this, since == with
    // an unknown enable would itself be unknown.
    const std::string tri1 = "((en === 1'b1) ? ", tri0 = "((en === 1'b0) ? ";
    // In an array the element with the rightmost index takes the rightmost bit. For gn[1:0],
    // r[5:4] has r[4] on the right, and q, declared [1:2], has q[2] on the right, so r[4] pairs
    // with q[2] and r[5] with q[1]. Matching by index number alone would pick the wrong bits of q.
    // The assignments come out from the lowest element upwards.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"bufif1 (y, a, en);", {"y = " + tri1 + "(a ^ 1'b0) : ((en === 1'b0) ? 1'bz : 1'bx)) (1)"}},
        {"bufif0 (y, a, en);", {"y = " + tri0 + "(a ^ 1'b0) : ((en === 1'b1) ? 1'bz : 1'bx)) (1)"}},
        {"notif1 (y, a, en);", {"y = " + tri1 + "~a : ((en === 1'b0) ? 1'bz : 1'bx)) (1)"}},
        {"notif0 (y, a, en);", {"y = " + tri0 + "~a : ((en === 1'b1) ? 1'bz : 1'bx)) (1)"}},
        // buf and not drive every terminal but the last.
        {"not (y, z, a);", {"y = ~a (1)", "z = ~a (1)"}},
        {"buf (y, z, a);", {"y = (a ^ 1'b0) (1)", "z = (a ^ 1'b0) (1)"}},
        // An array: each gate takes its bit of a vector terminal (by the declared range) and
        // shares a one-bit terminal.
        {"and ga[2:0] (v, p[2:0], en);", {"v[0] = p[0] & en (1)", "v[1] = p[1] & en (1)", "v[2] = p[2] & en (1)"}},
        {"not gn[1:0] (r[5:4], q);", {"r[4] = ~q[2] (1)", "r[5] = ~q[1] (1)"}},
    };
    for (const auto& [gate, expected] : cases) {
        CollectedModule m("module top; logic a, en; logic [3:0] p; logic [1:2] q; wire y, z; wire [2:0] v;\n"
                          "  wire [7:0] r;\n  " + gate + "\nendmodule");
        ASSERT_EQ(m.errors(), "") << gate;
        EXPECT_EQ(m.assigns(), expected) << gate;
        EXPECT_EQ(m.stderr_text, "") << gate;
    }
}

TEST(ScopeMemberGates, SingleTerminalPrimitivesAreSkippedSilently) {
    CollectedModule m("module top; wire y; pullup p1 (y); endmodule");
    ASSERT_EQ(m.errors(), "");
    EXPECT_TRUE(m.assigns().empty());
    // Unlike a two-terminal and gate, a pull gate must not be reported as unhandled, because its
    // effect is carried by the kind of the net.
    EXPECT_EQ(m.stderr_text, "");
}

// A pull gate makes its plain net pull the bits no driver drives: a tri1 net for pullup, a tri0
// net for pulldown; a net of another kind keeps its kind.
TEST(ScopeMemberGates, PullGatesPullTheirNet) {
    CollectedModule m(
        "module top; wire a; tri [3:0] b; wire c; wand d; tri0 e;\n"
        "  pullup (a);\n  pulldown (b);\n  pulldown (d);\n  pullup (e);\n"
        "endmodule");
    ASSERT_EQ(m.errors(), "");
    EXPECT_EQ(m.signal("a").net_kind, ir::kNetTri1);
    EXPECT_EQ(m.signal("b").net_kind, ir::kNetTri0);
    // No gate is attached to c, so it shows that the pull gates change only their own net.
    EXPECT_EQ(m.signal("c").net_kind, ir::kNetWire);
    // The wand and the tri0 net each meet a pull gate but keep their declared kind; for e the pull
    // is even in the opposite direction.
    EXPECT_EQ(m.signal("d").net_kind, ir::kNetWand);
    EXPECT_EQ(m.signal("e").net_kind, ir::kNetTri0);
    // The pull must not appear as a continuous assignment, which would act as a full driver and
    // conflict with the real drivers of the net.
    EXPECT_TRUE(m.assigns().empty());
}

TEST(ScopeMemberSubroutines, FunctionsTasksAndDpiImports) {
    CollectedModule m(
        "module top;\n"
        "  function automatic int add(input int a, input int b); return a + b; endfunction\n"
        "  import \"DPI-C\" function int c_fn(input int x);\n"
        "  task automatic pulse(input int n); endtask\n"
        "endmodule");
    ASSERT_EQ(m.errors(), "");
    // Tasks share the list with functions, while the DPI import goes to its own list. It takes no
    // slot between the two, so pulse directly follows add.
    ASSERT_EQ(m.module.functions.size(), 2u);
    EXPECT_EQ(m.module.functions[0]->name, "add");
    EXPECT_EQ(m.module.functions[1]->name, "pulse");
    ASSERT_EQ(m.module.dpi_imports.size(), 1u);
    EXPECT_EQ(m.module.dpi_imports[0].name, "c_fn");
}

TEST(ScopeMemberImports, ExplicitAndWildcardImports) {
    CollectedModule m(
        "package pkg; parameter int CONST = 3; typedef logic [3:0] nib_t; endpackage\n"
        "module top; import pkg::*; import pkg::CONST; import pkg::*; endmodule",
        "top");
    ASSERT_EQ(m.errors(), "");
    // Imports are kept as written, one entry per statement in source order. The repeated wildcard
    // is not merged with the first, and the explicit import stays although the wildcard already
    // covers CONST.
    ASSERT_EQ(m.module.imports.size(), 3u);
    EXPECT_EQ(m.module.imports[0].package, "pkg");
    EXPECT_EQ(m.module.imports[0].item, "*");
    EXPECT_TRUE(m.module.imports[0].is_wildcard);
    EXPECT_EQ(m.module.imports[1].package, "pkg");
    // An explicit import stores the name of the item, where a wildcard stores an asterisk and sets
    // the flag.
    EXPECT_EQ(m.module.imports[1].item, "CONST");
    EXPECT_FALSE(m.module.imports[1].is_wildcard);
    EXPECT_TRUE(m.module.imports[2].is_wildcard);
}

}  // namespace
}  // namespace korvel::frontend
