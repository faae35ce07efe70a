// Structural members collected from a scope: module instances as child records with their port
// signals and connections, interface instances and arrays, member-wise interface bindings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "korvel/ir/expression.hpp"
#include "scope_member_test_util.hpp"

namespace korvel::frontend {
namespace {

using test::CollectedModule;

// Builds small SystemVerilog designs and checks the structure collected for `top`: child modules
// with their port signals, interface instances, and the continuous assigns that stand for port and
// interface connections. A test joins a source string from the shared snippets, passes it to
// CollectedModule, asserts that errors() is empty and then reads the IR in m.module. Most
// comparisons use assigns(), which renders a connection as "lhs = rhs (width)". The tests about
// expression trees read continuous_assigns directly. Many comparisons take the whole list in
// order, so a change in the order of ports, members or instances fails them too.
const std::string kAdder =
    "module adder(input logic [7:0] a, output logic [7:0] s);\n"
    "  logic [7:0] inner;\n"
    "  always_comb s = a;\n"
    "endmodule\n";

TEST(ScopeMemberInstances, ModuleInstanceBecomesChildWithConnections) {
    CollectedModule m(kAdder +
                          "module top; logic [7:0] x, y;\n"
                          "  initial x = 0;\n"
                          "  adder u_a(.a(x + 8'd1), .s(y));\n"
                          "endmodule",
                      "top");
    ASSERT_EQ(m.errors(), "");
    ASSERT_EQ(m.module.child_instances.size(), 1u);
    const ir::Module& child = m.child("u_a");
    EXPECT_EQ(child.definition_name, "adder");
    // Ports come first in header order, then the variables of the body: a, s, inner. The size is
    // asserted because the lines below index into the list.
    ASSERT_EQ(child.signals.size(), 3u);
    EXPECT_EQ(child.signals[0].name, "a");
    EXPECT_EQ(child.signals[0].direction, ir::SignalDirection::Input);
    EXPECT_EQ(child.signals[0].width, 8);
    EXPECT_EQ(child.signals[1].name, "s");
    EXPECT_EQ(child.signals[1].direction, ir::SignalDirection::Output);
    EXPECT_EQ(child.signals[2].name, "inner");
    // Process numbering restarts in the child.
    ASSERT_EQ(child.processes.size(), 1u);
    // The child's always_comb is proc_0 even though the parent has an initial block of its own.
    // With one numbering shared by both modules, one of the two would be proc_1.
    EXPECT_EQ(child.processes[0]->name, "proc_0");
    ASSERT_EQ(m.module.processes.size(), 1u);
    // Counts only the parent's initial block. A value of 2 would mean that collecting the child
    // had advanced the parent's counter.
    EXPECT_EQ(m.process_counter, 1);
    // Connections go to the parent: input port = actual, actual = output port.
    const std::vector<std::string> assigns = m.assigns();
    ASSERT_EQ(assigns.size(), 2u);
    // The text of the actual `x + 8'd1` is not pinned. The first 8 characters must be "u_a.a = ",
    // x must occur somewhere, and the last three characters must give the port width.
    EXPECT_EQ(assigns[0].substr(0, 8), "u_a.a = ");
    EXPECT_NE(assigns[0].find('x'), std::string::npos);
    EXPECT_EQ(assigns[0].substr(assigns[0].size() - 3), "(8)");
    EXPECT_EQ(assigns[1], "y = u_a.s (8)");
    // The connections are stored with the parent, and the child's `s = a` sits in a process, so
    // nothing is left for the child's own list.
    EXPECT_TRUE(child.continuous_assigns.empty());
}

// The three ports give different numbers of copies. The wire `p` is copied both ways, the wand `w`
// only from the port out to the net, and the ref port `r` gets no assign at all, which makes three
// assigns for three ports.
TEST(ScopeMemberInstances, InoutAndRefConnections) {
    CollectedModule m(
        "module io(inout wand [1:0] w, inout wire p, ref logic [3:0] r); endmodule\n"
        "module top; wire [1:0] w1; wire p1; logic [3:0] r1; io u(.w(w1), .p(p1), .r(r1)); endmodule",
        "top");
    ASSERT_EQ(m.errors(), "");
    EXPECT_EQ(m.assigns(), (std::vector<std::string>{"w1 = u.w (2)", "u.p = p1 (1)", "p1 = u.p (1)"}));
    const ir::Module& child = m.child("u");
    EXPECT_EQ(CollectedModule::signal_of(child, "w").net_kind, ir::kNetWand);
    EXPECT_EQ(CollectedModule::signal_of(child, "w").direction, ir::SignalDirection::InOut);
    // A ref port is collected as an Internal signal, so direction alone does not tell it from a
    // variable of the body.
    EXPECT_EQ(CollectedModule::signal_of(child, "r").direction, ir::SignalDirection::Internal);
}

TEST(ScopeMemberInstances, InoutConnectionsCarryTrees) {
    // The net's value goes into the port and the port's value back onto the net: bits of one
    // net, so a target's bits without a partner on the other side float (z) and a wider value
    // gives its low bits; selects and concatenations are targets as written.
    CollectedModule m(
        "module io(inout wire [7:0] p); endmodule\n"
        "module top; wire [3:0] n4; wire [15:0] n16; wire [3:0] hi, lo;\n"
        "  io a(.p(n4)); io b(.p(n16[11:4])); io c(.p({hi, lo})); io d(.p(n16));\n"
        "endmodule",
        "top");
    ASSERT_EQ(m.errors(), "");
    std::vector<std::string> trees;
    // Compares the trees, not the lhs and rhs strings. An assign that lacks a tree turns into a
    // "no tree: ..." entry, so it shows up as a readable mismatch below and no null tree is
    // dereferenced.
    for (const ir::ContinuousAssign& a : m.module.continuous_assigns)
        trees.push_back(a.lhs_tree && a.rhs_tree ? ir::to_text(*a.lhs_tree) + " = " + ir::to_text(*a.rhs_tree)
                                                 : "no tree: " + a.lhs + " = " + a.rhs);
    // The port has 8 bits. n4 has 4, so going in 8 - 4 = 4 z bits are put on top, and going out
    // the cast 4'(a.p) keeps the low four. n16 is the reverse: 8'(n16) goes in, and 16 - 8 = 8 z
    // bits pad the way out, which leaves the upper half of the net to its other drivers. The
    // select [11:4] and {hi, lo} are 8 bits each, so they need neither cast nor padding.
    EXPECT_EQ(trees, (std::vector<std::string>{"a.p = {4'bzzzz, n4}", "n4 = 4'(a.p)", "b.p = n16[11:4]",
                                               "n16[11:4] = b.p", "c.p = {hi, lo}", "{hi, lo} = c.p",
                                               "d.p = 8'(n16)", "n16 = {8'bzzzzzzzz, d.p}"}));
}

TEST(ScopeMemberInstances, PortSignalsOfEveryKind) {
    CollectedModule m(
        "module kinds(input real r, input string s, input byte arr [0:3], input wire [3:0] n,"
        " output logic [2:0] o [2][4]); endmodule\n"
        "module top; kinds u(); endmodule",
        "top");
    ASSERT_EQ(m.errors(), "");
    const ir::Module& child = m.child("u");
    const ir::Signal& r = CollectedModule::signal_of(child, "r");
    EXPECT_EQ(r.width, 64);
    EXPECT_EQ(r.data_type, ir::DataType::Real);
    const ir::Signal& s = CollectedModule::signal_of(child, "s");
    // A string port is expected to have width 1, while a string variable in the signal tests has
    // width 0. Code that needs to recognise a string has to look at data_type and not at the
    // width.
    EXPECT_EQ(s.width, 1);
    EXPECT_EQ(s.data_type, ir::DataType::String);
    const ir::Signal& arr = CollectedModule::signal_of(child, "arr");
    EXPECT_EQ(arr.width, 8);
    // [0:3] is one dimension of 3 - 0 + 1 = 4 elements. It counts as ascending because its left
    // bound is the smaller one. The width stays that of one byte element.
    EXPECT_EQ(arr.unpacked_dims, (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(arr.dim_ascending, (std::vector<bool>{true}));
    EXPECT_EQ(CollectedModule::signal_of(child, "n").net_kind, ir::kNetWire);
    EXPECT_EQ(CollectedModule::signal_of(child, "n").width, 4);
    const ir::Signal& o = CollectedModule::signal_of(child, "o");
    EXPECT_EQ(o.width, 3);
    // Unpacked dimensions are listed from left to right as declared, so [2][4] gives {2, 4}. The
    // packed [2:0] goes into the width alone.
    EXPECT_EQ(o.unpacked_dims, (std::vector<std::uint32_t>{2, 4}));
    // An `output logic` port is a variable, and 0 is the net kind of a signal that is not a net.
    EXPECT_EQ(o.net_kind, 0);
    // Unconnected ports give no assignment.
    EXPECT_TRUE(m.assigns().empty());
}

// The core modport lists valid as input and ready as output but leaves out data, so a binding
// through it covers an inward member, an outward member and an unlisted one.
const std::string kBusIf =
    "interface bus_if; logic valid; logic ready; logic [7:0] data;\n"
    "  modport core(input valid, output ready);\n"
    "endinterface\n";
// Takes the interface through the modport, which gives the listed members a direction.
const std::string kCore = "module core(bus_if.core bus); endmodule\n";
// Takes the whole interface without a modport, so no member has a direction of its own.
const std::string kPlainCore = "module plain_core(bus_if bus); endmodule\n";

TEST(ScopeMemberInstances, InterfaceInstancesAndArrays) {
    CollectedModule m(kBusIf + kAdder +
                          "module top; bus_if bus0(); bus_if bus_arr[4](); logic [7:0] x;\n"
                          "  adder adders[4](.a(x), .s());\n"
                          "endmodule",
                      "top");
    ASSERT_EQ(m.errors(), "");
    ASSERT_EQ(m.module.interface_instances.size(), 2u);
    // An interface instance is recorded as a pair of instance name and definition name. It does
    // not become a child module: the four children counted below are all adders.
    EXPECT_EQ(m.module.interface_instances[0], (std::pair<std::string, std::string>{"bus0", "bus_if"}));
    EXPECT_EQ(m.module.interface_instances[1], (std::pair<std::string, std::string>{"bus_arr", "bus_if"}));
    // Runs parallel to interface_instances. The 0 for bus0 marks a single instance, not an empty
    // array, and bus_arr has its four elements under one entry.
    EXPECT_EQ(m.module.interface_instance_counts, (std::vector<std::uint32_t>{0, 4}));
    // Every element of an array of module instances is a child of its own, connected as the
    // element's connections say (here each element's `a` to the whole of x).
    ASSERT_EQ(m.module.child_instances.size(), 4u);
    std::vector<std::string> names;
    for (const auto& child : m.module.child_instances) names.push_back(child->name);
    // Elements of a module array are flattened to names with an underscore and the index. Elements
    // of an interface array keep brackets instead, as in `bus_arr[2]` further down.
    EXPECT_EQ(names, (std::vector<std::string>{"adders_0", "adders_1", "adders_2", "adders_3"}));
    EXPECT_EQ(m.module.child_instances[2]->definition_name, "adder");
    const std::vector<std::string> assigns = m.assigns();
    // Looks for one element's connection anywhere in the list, so this test does not fix the order
    // of the assigns. The whole list is printed if the entry is missing.
    EXPECT_NE(std::find(assigns.begin(), assigns.end(), "adders_2.a = x (8)"), assigns.end())
        << ::testing::PrintToString(assigns);
}

// An actual as wide as the port times the element count is split across the elements
// (IEEE 1800 23.3.3.5): the element of the highest index takes the most significant part.
TEST(ScopeMemberInstances, ModuleArrayConnectionsAreSplitPerElement) {
    CollectedModule m(kAdder +
                          "module top; logic [15:0] x; logic [15:0] y;\n"
                          "  adder pair[1:0](.a(x), .s(y));\n"
                          "endmodule",
                      "top");
    ASSERT_EQ(m.errors(), "");
    ASSERT_EQ(m.module.child_instances.size(), 2u);
    // Children are stored by rising index although the range is declared as [1:0], so position 0
    // holds pair_0.
    EXPECT_EQ(m.module.child_instances[0]->name, "pair_0");
    EXPECT_EQ(m.module.child_instances[1]->name, "pair_1");
    // x has 16 bits, which is 8 port bits times 2 elements. Index 0 takes x[7:0] and index 1 takes
    // x[15:8]. The output is split in the same way, with the slice of y as the target. The list
    // goes element by element and, within one, port by port.
    EXPECT_EQ(m.assigns(), (std::vector<std::string>{"pair_0.a = x[7:0] (8)", "y[7:0] = pair_0.s (8)",
                                                      "pair_1.a = x[15:8] (8)", "y[15:8] = pair_1.s (8)"}));
}

TEST(ScopeMemberInstances, InterfaceBindingFollowsTheModport) {
    CollectedModule m(kBusIf + kCore + "module top; bus_if bus0(); core u_core(.bus(bus0)); endmodule", "top");
    ASSERT_EQ(m.errors(), "");
    // The copies follow the order in which the interface declares its members, not grouped by
    // direction. valid goes into the port, ready comes back out of it, and data, which the modport
    // does not list, goes in.
    EXPECT_EQ(m.assigns(), (std::vector<std::string>{
                               "u_core.bus.valid = bus0.valid (1)",
                               "bus0.ready = u_core.bus.ready (1)",
                               "u_core.bus.data = bus0.data (8)",
                           }));
}

TEST(ScopeMemberInstances, InterfaceBindingWithoutModportGoesBothWays) {
    CollectedModule m(kBusIf + kPlainCore + "module top; bus_if bus0(); plain_core u(.bus(bus0)); endmodule", "top");
    ASSERT_EQ(m.errors(), "");
    // Three members with two copies each give six assigns. For each member the inward copy comes
    // first.
    EXPECT_EQ(m.assigns(), (std::vector<std::string>{
                               "u.bus.valid = bus0.valid (1)",
                               "bus0.valid = u.bus.valid (1)",
                               "u.bus.ready = bus0.ready (1)",
                               "bus0.ready = u.bus.ready (1)",
                               "u.bus.data = bus0.data (8)",
                               "bus0.data = u.bus.data (8)",
                           }));
}

TEST(ScopeMemberInstances, InterfaceArrayElementsAreNamedByTheirIndex) {
    for (const std::string range : {"[0:3]", "[3:0]"}) {
        // Index 2 tells index and position apart. In [0:3] it is also position 2 from the left,
        // but in [3:0] it is position 1, so a name built from the position would read bus_arr[1]
        // in the second round.
        CollectedModule m(kBusIf + kCore + "module top; bus_if bus_arr" + range + "(); core u(.bus(bus_arr[2])); endmodule",
                          "top");
        ASSERT_EQ(m.errors(), "") << range;
        ASSERT_FALSE(m.assigns().empty()) << range;
        EXPECT_EQ(m.assigns()[0], "u.bus.valid = bus_arr[2].valid (1)") << range;
    }
}

// Every member copy between an interface instance and an interface port carries Signal trees
// of the member's type; a whole unpacked array keeps its declared range so the copy pairs
// elements left to right. Elements of interface arrays are copied the same way.
TEST(ScopeMemberInstances, InterfaceBindingCopiesCarryTrees) {
    // The members differ in what a copy has to preserve: an ascending array, a descending array
    // that does not start at 0, a signed integer, a real and a plain vector. The rd modport lists
    // just q and head, which leaves w, n and r unlisted for the reader.
    const std::string fifo =
        "interface fifo_if; logic [7:0] q [0:3]; logic [1:0] head; logic [12:0] w [5:2];\n"
        "  int signed n; real r; modport rd(input q, output head);\n"
        "endinterface\n"
        "module user(fifo_if bus); endmodule\n"
        "module reader(fifo_if.rd bus); endmodule\n";
    CollectedModule m(fifo + "module top; fifo_if b(); fifo_if arr[2](); user u(.bus(b)); reader r(.bus(arr[1]));\n"
                             "endmodule",
                      "top");
    ASSERT_EQ(m.errors(), "");
    // One expected assign. The type, width, sign and range are stated once because the trees of
    // both sides must agree on them.
    struct Copy {
        std::string lhs, rhs;
        ir::ValueType type;
        std::uint32_t width;
        bool is_signed;
        std::int32_t left, right;
    };
    // Rows are in collection order. The user has no modport, so its 5 members give 10 rows, and
    // the reader adds one row per member for 15 in total. Whole unpacked arrays have type Other
    // and width 0, so their shape is carried by the range alone.
    const std::vector<Copy> expected = {
        {"u.bus.q", "b.q", ir::ValueType::Other, 0, false, 0, 3},
        {"b.q", "u.bus.q", ir::ValueType::Other, 0, false, 0, 3},
        {"u.bus.head", "b.head", ir::ValueType::Integral, 2, false, 0, 0},
        {"b.head", "u.bus.head", ir::ValueType::Integral, 2, false, 0, 0},
        {"u.bus.w", "b.w", ir::ValueType::Other, 0, false, 5, 2},
        {"b.w", "u.bus.w", ir::ValueType::Other, 0, false, 5, 2},
        {"u.bus.n", "b.n", ir::ValueType::Integral, 32, true, 0, 0},
        {"b.n", "u.bus.n", ir::ValueType::Integral, 32, true, 0, 0},
        {"u.bus.r", "b.r", ir::ValueType::Real, 64, true, 0, 0},
        {"b.r", "u.bus.r", ir::ValueType::Real, 64, true, 0, 0},
        {"r.bus.q", "arr[1].q", ir::ValueType::Other, 0, false, 0, 3},
        {"arr[1].head", "r.bus.head", ir::ValueType::Integral, 2, false, 0, 0},
        // Members the modport does not list are copied inward.
        {"r.bus.w", "arr[1].w", ir::ValueType::Other, 0, false, 5, 2},
        {"r.bus.n", "arr[1].n", ir::ValueType::Integral, 32, true, 0, 0},
        {"r.bus.r", "arr[1].r", ir::ValueType::Real, 64, true, 0, 0},
    };
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(m.module.continuous_assigns.size(), expected.size()) << ::testing::PrintToString(m.assigns());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ir::ContinuousAssign& a = m.module.continuous_assigns[i];
        const Copy& want = expected[i];
        // The checks below are the same for each row, so the trace is what names the failing copy.
        SCOPED_TRACE(want.lhs + " = " + want.rhs);
        EXPECT_EQ(a.lhs, want.lhs);
        EXPECT_EQ(a.rhs, want.rhs);
        for (const auto& [tree, name] : {std::pair{a.lhs_tree, want.lhs}, std::pair{a.rhs_tree, want.rhs}}) {
            ASSERT_TRUE(tree) << name;
            EXPECT_EQ(tree->kind, ir::ExprKind::Signal);
            // The whole path, such as "arr[1].q", is the name of a single Signal node. It is not
            // broken up into an element select and a member access.
            EXPECT_EQ(tree->name, name);
            EXPECT_EQ(tree->type, want.type);
            EXPECT_EQ(tree->width, want.width);
            EXPECT_EQ(tree->is_signed, want.is_signed);
            // The range describes the unpacked dimension only. `w [5:2]` gives 5 and 2, in that
            // order, while head, although declared [1:0], gives 0 and 0.
            EXPECT_EQ(tree->range_left, want.left);
            EXPECT_EQ(tree->range_right, want.right);
        }
    }
}

TEST(ScopeMemberInstances, InterfacePassedOnThroughAnInterfacePort) {
    CollectedModule m(kBusIf + kCore +
                          "module mid(bus_if.core p); core u_core(.bus(p)); endmodule\n"
                          "module top; bus_if bus0(); mid u_mid(.p(bus0)); endmodule",
                      "top");
    ASSERT_EQ(m.errors(), "");
    const ir::Module& mid = m.child("u_mid");
    ASSERT_FALSE(mid.continuous_assigns.empty());
    // Inside mid the source is its own port p, not bus0. The value of valid takes two hops:
    // bus0.valid to u_mid.p.valid in top, then p.valid to u_core.bus.valid in mid. ready travels
    // the other way.
    EXPECT_EQ(CollectedModule::assigns_of(mid)[0], "u_core.bus.valid = p.valid (1)");
    EXPECT_EQ(CollectedModule::assigns_of(mid)[1], "p.ready = u_core.bus.ready (1)");
    EXPECT_EQ(m.assigns()[0], "u_mid.p.valid = bus0.valid (1)");
    ASSERT_EQ(mid.child_instances.size(), 1u);
    // The core hangs below mid, so the hierarchy is kept as nested children and not flattened into
    // top.
    EXPECT_EQ(mid.child_instances[0]->name, "u_core");
}

TEST(ScopeMemberInstances, InterfaceInstancePortConnections) {
    CollectedModule m(
        "interface clk_if(input logic clk, output logic q, inout wire io); endinterface\n"
        "module top; logic c, q1; wire w; clk_if ci(.clk(c), .q(q1), .io(w)); endmodule",
        "top");
    ASSERT_EQ(m.errors(), "");
    // Ports of an interface instance connect like those of a module instance: clk goes in, q comes
    // out, and the inout wire is copied both ways. That makes four assigns for three ports, all
    // prefixed with the instance name ci.
    EXPECT_EQ(m.assigns(), (std::vector<std::string>{"ci.clk = c (1)", "q1 = ci.q (1)", "ci.io = w (1)",
                                                     "w = ci.io (1)"}));
}

}  // namespace
}  // namespace korvel::frontend
