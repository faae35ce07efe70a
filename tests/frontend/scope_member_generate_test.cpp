// Generate blocks and generate loops flattened into the enclosing module: prefixed names,
// renamed references, shared process numbering and the generate-scope records.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scope_member_test_util.hpp"

namespace korvel::frontend {
namespace {

using test::CollectedModule;

// A child with one input port, so that an instance of it yields both a child-instance entry and a
// port connection among the assignments.
const std::string kLeaf = "module leaf(input logic i); endmodule\n";

TEST(ScopeMemberGenerate, LoopEntriesArePrefixedAndRecorded) {
    CollectedModule m(kLeaf +
                          "module top; logic [3:0] bits; logic other;\n"
                          "  always_comb other = 1'b0;\n"
                          "  for (genvar i = 0; i < 4; i++) begin : gen\n"
                          "    logic v;\n"
                          "    wire w;\n"
                          "    assign v = bits[i];\n"
                          "    assign w = v;\n"
                          "    logic r;\n"
                          "    always_comb r = v;\n"
                          "    leaf u(.i(v));\n"
                          "  end\n"
                          "endmodule",
                      "top");
    ASSERT_EQ(m.errors(), "");
    for (int i = 0; i < 4; ++i) {
        // The prefix is the block name, an underscore, the loop index and two underscores, so v in
        // entry 2 becomes gen_2__v.
        const std::string p = "gen_" + std::to_string(i) + "__";
        EXPECT_EQ(m.signal(p + "v").width, 1) << p;
        EXPECT_EQ(m.signal(p + "w").net_kind, ir::kNetWire) << p;
    }
    // References inside an entry name the entry's own signals.
    const std::vector<std::string> assigns = m.assigns();
    // Only the first entry is looked at, hence the lower bound. Within an entry, its own two
    // assignments come before the connection of the port of u.
    ASSERT_GE(assigns.size(), 3u);
    EXPECT_EQ(assigns[0].substr(0, 11), "gen_0__v = ");
    EXPECT_EQ(assigns[1], "gen_0__w = gen_0__v (1)");
    EXPECT_EQ(assigns[2], "gen_0__u.i = gen_0__v (1)");
    // One process counter for the module and all entries.
    ASSERT_EQ(m.module.processes.size(), 5u);
    // The always_comb of the module takes proc_0 and the four entries take 1 to 4. A counter
    // restarted per entry would produce the same name several times.
    EXPECT_EQ(m.module.processes[4]->name, "proc_4");
    ASSERT_EQ(m.module.child_instances.size(), 4u);
    EXPECT_EQ(m.module.child_instances[3]->name, "gen_3__u");

    // The whole loop makes one record, not one per entry; the entries are told apart by
    // children_by_index.
    ASSERT_EQ(m.module.generate_scopes.size(), 1u);
    const ir::GenerateScopeInfo& gen = m.module.generate_scopes[0];
    EXPECT_EQ(gen.scope_name, "gen");
    EXPECT_TRUE(gen.is_array);
    EXPECT_EQ(gen.array_start, 0);
    EXPECT_EQ(gen.array_end, 3);
    EXPECT_EQ(gen.parent_scope, "");
    ASSERT_EQ(gen.children_by_index.size(), 4u);
    EXPECT_EQ(gen.children_by_index[2].first, 2);
    // The list holds the flattened names of child instances; the signals v, w and r and the
    // process of the entry are not part of it.
    EXPECT_EQ(gen.children_by_index[2].second, (std::vector<std::string>{"gen_2__u"}));
}

TEST(ScopeMemberGenerate, NestedNamedBlocksAndUntakenBranches) {
    CollectedModule m(
        "module top;\n"
        "  if (1) begin : blk\n"
        "    logic x;\n"
        "    if (1) begin : inner logic y; end\n"
        "  end\n"
        "  if (0) begin : never logic z; end\n"
        "  if (1) begin logic unnamed_v; end\n"
        "endmodule");
    ASSERT_EQ(m.errors(), "");
    // Prefixes add up along nested blocks, giving blk__inner__y. The branch not taken contributes
    // nothing, and a block without a name adds no prefix, so unnamed_v looks like a signal of the
    // module itself.
    EXPECT_EQ(m.signal_names(), (std::vector<std::string>{"blk__x", "blk__inner__y", "unnamed_v"}));
    // Only the named blocks that are taken get a record, so neither never nor the unnamed block
    // appears.
    ASSERT_EQ(m.module.generate_scopes.size(), 2u);
    // The nested scope is recorded before the scope that contains it.
    const ir::GenerateScopeInfo& inner = m.module.generate_scopes[0];
    EXPECT_EQ(inner.scope_name, "inner");
    // parent_scope holds the full prefix with its trailing underscores, while scope_name is the
    // bare block name; the two cannot be compared directly.
    EXPECT_EQ(inner.parent_scope, "blk__");
    EXPECT_FALSE(inner.is_array);
    // A block that is not a loop still has one entry, stored under index 0. Its name list is empty
    // here because the block contains no instance.
    ASSERT_EQ(inner.children_by_index.size(), 1u);
    EXPECT_EQ(inner.children_by_index[0].first, 0);
    EXPECT_TRUE(inner.children_by_index[0].second.empty());
    const ir::GenerateScopeInfo& blk = m.module.generate_scopes[1];
    EXPECT_EQ(blk.scope_name, "blk");
    EXPECT_EQ(blk.parent_scope, "");
}

TEST(ScopeMemberGenerate, FlattenedNameTakenEarlierWins) {
    CollectedModule m(
        "module top; logic [3:0] blk__x;\n"
        "  if (1) begin : blk logic x; assign x = 1'b1; end\n"
        "endmodule");
    ASSERT_EQ(m.errors(), "");
    // The variable x of the block would flatten to blk__x, which the module already declares. No
    // second signal is added, and the width stays 4 instead of becoming 1.
    EXPECT_EQ(m.signal_names(), (std::vector<std::string>{"blk__x"}));
    EXPECT_EQ(m.signal("blk__x").width, 4);
    // The block's variable is still renamed in expression text.
    ASSERT_EQ(m.assigns().size(), 1u);
    // Because of that renaming, the assignment written to the 1-bit x of the block now names the
    // 4-bit signal of the module.
    EXPECT_EQ(m.assigns()[0].substr(0, 9), "blk__x = ");
}

TEST(ScopeMemberGenerate, NegativeAndDescendingLoopIndices) {
    CollectedModule m(
        "module top;\n"
        "  for (genvar k = 1; k >= -1; k--) begin : g logic v; end\n"
        "endmodule");
    ASSERT_EQ(m.errors(), "");
    // Signals follow the order in which the loop runs, here 1, 0, -1, and a negative index keeps
    // its minus sign in the name.
    EXPECT_EQ(m.signal_names(), (std::vector<std::string>{"g_1__v", "g_0__v", "g_-1__v"}));
    ASSERT_EQ(m.module.generate_scopes.size(), 1u);
    // The bounds are the smallest and largest index, not the first and last one visited, so a
    // descending loop still has array_start below array_end.
    EXPECT_EQ(m.module.generate_scopes[0].array_start, -1);
    EXPECT_EQ(m.module.generate_scopes[0].array_end, 1);
}

TEST(ScopeMemberGenerate, LoopWithoutEntriesKeepsEmptyBounds) {
    CollectedModule m("module top; for (genvar i = 0; i < 0; i++) begin : none logic v; end endmodule");
    ASSERT_EQ(m.errors(), "");
    ASSERT_EQ(m.module.generate_scopes.size(), 1u);
    // With no entries the bounds keep their starting values, the largest and the smallest 32-bit
    // int, which any real index would replace. Code that reads them must take array_start above
    // array_end as an empty loop and not compute a size from them. The minimum is written as a
    // subtraction because 2147483648 does not fit in an int.
    EXPECT_EQ(m.module.generate_scopes[0].array_start, 2147483647);
    EXPECT_EQ(m.module.generate_scopes[0].array_end, -2147483647 - 1);
    EXPECT_TRUE(m.module.generate_scopes[0].children_by_index.empty());
}

TEST(ScopeMemberGenerate, UnnamedLoopsDoNotShareNames) {
    CollectedModule m(
        "module top;\n"
        "  for (genvar i = 0; i < 2; i++) begin logic v; end\n"
        "  for (genvar j = 0; j < 2; j++) begin logic v; end\n"
        "endmodule");
    ASSERT_EQ(m.errors(), "");
    // Both loops declare v for the indices 0 and 1. If they shared a scope name, the flattened
    // names would collide and the later two signals would be left out, leaving 2 instead of 4.
    EXPECT_EQ(m.module.signals.size(), 4u);
    ASSERT_EQ(m.module.generate_scopes.size(), 2u);
    EXPECT_NE(m.module.generate_scopes[0].scope_name, m.module.generate_scopes[1].scope_name);
}

TEST(ScopeMemberGenerate, InterfaceInstancesInsideGenerateBlocksAreRenamed) {
    CollectedModule m(
        "interface bus_if; logic valid; endinterface\n"
        "module core(bus_if bus); endmodule\n"
        "module top; bus_if shared();\n"
        "  for (genvar i = 0; i < 2; i++) begin : g\n"
        "    bus_if b();\n"
        "    core u(.bus(b));\n"
        "    core s(.bus(shared));\n"
        "  end\n"
        "endmodule",
        "top");
    ASSERT_EQ(m.errors(), "");
    // The three instances are shared from the module and one b per loop entry; shared comes first,
    // so g_0__b is at position 1.
    ASSERT_EQ(m.module.interface_instances.size(), 3u);
    EXPECT_EQ(m.module.interface_instances[1].first, "g_0__b");
    const std::vector<std::string> assigns = m.assigns();
    ASSERT_GE(assigns.size(), 4u);
    // The port bus names no modport, so its member valid is connected in both directions, which
    // gives two assignments per connected interface. Both sides carry the entry prefix, because u
    // and b belong to the entry.
    EXPECT_EQ(assigns[0], "g_0__u.bus.valid = g_0__b.valid (1)");
    EXPECT_EQ(assigns[1], "g_0__b.valid = g_0__u.bus.valid (1)");
    // An instance in a generate block reaches an interface of the enclosing module.
    EXPECT_EQ(assigns[2], "g_0__s.bus.valid = shared.valid (1)");
}

}  // namespace
}  // namespace korvel::frontend
