/*
 * Fixes the behavior of the Module record, which is mostly a set of containers filled by append
 * methods and searched by name. The tests cover construction defaults, the separation of the two
 * names, first-match lookup, the parallel lists for interface ports and instances, insertion
 * order, and ownership of nested child modules. Each test builds its own Module and then reads the
 * public fields directly, so renaming or reordering those fields breaks the tests as well as other
 * users of the record.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "korvel/ir/design.hpp"

namespace korvel::ir {
namespace {

// The constructor's single argument fills both names. Nearly everything else starts empty, zero or
// false; the exception is time_unit_ps, which starts at 1.
TEST(ModuleTest, NewModuleHasNameAsDefinitionNameAndDefaults) {
    Module module("counter");
    EXPECT_EQ(module.name, "counter");
    EXPECT_EQ(module.definition_name, "counter");
    EXPECT_FALSE(module.is_interface);
    EXPECT_TRUE(module.source_file.empty());
    EXPECT_EQ(module.source_line, 0);
    EXPECT_EQ(module.time_unit_ps, 1);
    EXPECT_FALSE(module.is_protected);
    EXPECT_TRUE(module.signals.empty());
    EXPECT_TRUE(module.processes.empty());
    EXPECT_TRUE(module.continuous_assigns.empty());
    EXPECT_TRUE(module.functions.empty());
    EXPECT_TRUE(module.child_instances.empty());
    EXPECT_TRUE(module.imports.empty());
    EXPECT_TRUE(module.dpi_imports.empty());
    EXPECT_TRUE(module.dpi_exports.empty());
    EXPECT_TRUE(module.referenced_names.empty());
    EXPECT_TRUE(module.virtual_interfaces.empty());
    EXPECT_TRUE(module.interface_ports.empty());
    EXPECT_TRUE(module.interface_port_counts.empty());
    EXPECT_TRUE(module.interface_instances.empty());
    EXPECT_TRUE(module.interface_instance_counts.empty());
    EXPECT_TRUE(module.generate_scopes.empty());
}

// The name identifies an instance and the definition name the module it is made from. Both are
// checked after each setter, so a setter that kept them in step would fail.
TEST(ModuleTest, RenamingKeepsTheOtherName) {
    Module module("u_core");
    module.set_definition_name("core__W8");
    EXPECT_EQ(module.name, "u_core");
    EXPECT_EQ(module.definition_name, "core__W8");
    module.set_name("u_core2");
    EXPECT_EQ(module.name, "u_core2");
    EXPECT_EQ(module.definition_name, "core__W8");
}

// add_signal does not reject a repeated name: both data signals are stored, and the lookup returns
// the earlier one, of width 8 and not 16. Reporting duplicates is left to IrVerifier.
TEST(ModuleTest, FindSignalReturnsFirstExactMatch) {
    Module module("m");
    module.add_signal(Signal("data", 8, SignalDirection::Input));
    module.add_signal(Signal("data", 16, SignalDirection::Output));
    module.add_signal(Signal("data_q", 4, SignalDirection::Internal));

    Signal* found = module.find_signal("data");
    ASSERT_NE(found, nullptr);
    // Comparing addresses proves that the result points into signals and is not a copy. It is
    // taken after the last add_signal, so nothing grows the container while the pointer is in use.
    EXPECT_EQ(found, &module.signals[0]);
    EXPECT_EQ(found->width, 8);

    EXPECT_EQ(module.find_signal("data_q"), &module.signals[2]);
    // The whole name must match, including case: a prefix such as dat finds nothing although data
    // and data_q exist.
    EXPECT_EQ(module.find_signal("dat"), nullptr);
    EXPECT_EQ(module.find_signal("DATA"), nullptr);

    // A const module goes through the const lookup, which must find the same element.
    const Module& view = module;
    EXPECT_EQ(view.find_signal("data"), &module.signals[0]);
}

// An empty name is not a wildcard and gets no special treatment. It returns null until a signal
// with an empty name is stored, and then finds that one.
TEST(ModuleTest, FindSignalWithEmptyNameMatchesOnlyAnEmptyName) {
    Module module("m");
    module.add_signal(Signal("a", 1, SignalDirection::Internal));
    EXPECT_EQ(module.find_signal(""), nullptr);
    module.add_signal(Signal("", 2, SignalDirection::Internal));
    ASSERT_NE(module.find_signal(""), nullptr);
    EXPECT_EQ(module.find_signal("")->width, 2);
}

// The non-const lookup hands out a mutable pointer, so a setter called through it changes the
// stored signal with no need to write it back.
TEST(ModuleTest, FoundSignalCanBeChangedInPlace) {
    Module module("m");
    module.add_signal(Signal("q", 4, SignalDirection::Output));
    module.find_signal("q")->set_is_reg(true);
    module.find_signal("q")->set_data_type(DataType::Real);
    EXPECT_TRUE(module.signals[0].is_reg);
    EXPECT_EQ(module.signals[0].data_type, DataType::Real);
}

// Element i of a count list belongs to element i of the matching name list, so each add call must
// append to both. IrVerifier reports a mismatch between interface instances and their counts.
TEST(ModuleTest, InterfacePortsAndInstancesKeepParallelCounts) {
    Module module("m");
    module.add_interface_port("bus", "axi_if.master", 0);
    module.add_interface_port("lanes", "lane_if", 4);
    module.add_interface_instance("u_if", "simple_if", 0);
    module.add_interface_instance("u_arr", "simple_if", 3);

    ASSERT_EQ(module.interface_ports.size(), 2u);
    ASSERT_EQ(module.interface_port_counts.size(), 2u);
    // The type text is stored whole, with the modport suffix still attached to the interface name.
    EXPECT_EQ(module.interface_ports[0], std::make_pair(std::string("bus"), std::string("axi_if.master")));
    EXPECT_EQ(module.interface_ports[1].first, "lanes");
    EXPECT_EQ(module.interface_port_counts[0], 0u);
    EXPECT_EQ(module.interface_port_counts[1], 4u);

    ASSERT_EQ(module.interface_instances.size(), 2u);
    ASSERT_EQ(module.interface_instance_counts.size(), 2u);
    EXPECT_EQ(module.interface_instances[1], std::make_pair(std::string("u_arr"), std::string("simple_if")));
    EXPECT_EQ(module.interface_instance_counts[1], 3u);
}

TEST(ModuleTest, SetInterfacePortTypeChangesOnlyTheFirstMatchingPort) {
    Module module("m");
    module.add_interface_port("bus", "old_if", 0);
    module.add_interface_port("other", "x_if", 0);
    // A second port named bus shows that the update stops at the first match, leaving this one
    // with old_if.
    module.add_interface_port("bus", "old_if", 2);

    module.set_interface_port_type("bus", "new_if.slave");
    EXPECT_EQ(module.interface_ports[0].second, "new_if.slave");
    EXPECT_EQ(module.interface_ports[1].second, "x_if");
    EXPECT_EQ(module.interface_ports[2].second, "old_if");
    EXPECT_EQ(module.interface_port_counts[0], 0u);

    // An unknown name is ignored: no port is added and no existing type changes.
    module.set_interface_port_type("missing", "ignored_if");
    EXPECT_EQ(module.interface_ports.size(), 3u);
    EXPECT_EQ(module.interface_ports[0].second, "new_if.slave");
    EXPECT_EQ(module.interface_ports[1].second, "x_if");
    EXPECT_EQ(module.interface_ports[2].second, "old_if");
}

TEST(ModuleTest, AppendOperationsKeepInsertionOrder) {
    Module module("m");
    module.add_continuous_assign(ContinuousAssign{"y", "a & b", 1});
    module.add_continuous_assign(ContinuousAssign{"z[3:0]", "c", 4});
    ASSERT_EQ(module.continuous_assigns.size(), 2u);
    EXPECT_EQ(module.continuous_assigns[0].lhs, "y");
    EXPECT_EQ(module.continuous_assigns[0].rhs, "a & b");
    EXPECT_EQ(module.continuous_assigns[1].lhs, "z[3:0]");
    EXPECT_EQ(module.continuous_assigns[1].width, 4);

    GenerateScopeInfo loop;
    loop.scope_name = "gen_lane";
    loop.is_array = true;
    loop.array_start = 0;
    loop.array_end = 1;
    loop.children_by_index.push_back({0, {"gen_lane[0].u_cell"}});
    // An index without children keeps its own entry, so the list still has two elements and the
    // second holds an empty name list.
    loop.children_by_index.push_back({1, {}});
    GenerateScopeInfo block;
    block.scope_name = "gen_if";
    // The parent is linked by name, not by pointer, so moving the scopes into the module cannot
    // break the link.
    block.parent_scope = "gen_lane";
    module.add_generate_scope(std::move(loop));
    module.add_generate_scope(std::move(block));
    ASSERT_EQ(module.generate_scopes.size(), 2u);
    EXPECT_EQ(module.generate_scopes[0].scope_name, "gen_lane");
    ASSERT_EQ(module.generate_scopes[0].children_by_index.size(), 2u);
    EXPECT_EQ(module.generate_scopes[0].children_by_index[0].second.front(), "gen_lane[0].u_cell");
    EXPECT_TRUE(module.generate_scopes[0].children_by_index[1].second.empty());
    EXPECT_EQ(module.generate_scopes[1].parent_scope, "gen_lane");
    EXPECT_FALSE(module.generate_scopes[1].is_array);
}

TEST(ModuleTest, ChildInstancesAreOwnedAndNestable) {
    Module top("top");
    auto child = std::make_unique<Module>("u_mid");
    auto grandchild = std::make_unique<Module>("u_leaf");
    grandchild->add_signal(Signal("x", 1, SignalDirection::Input));
    // The address is saved before ownership moves. Moving a unique_ptr transfers the pointer and
    // leaves the object in place, so the leaf must still be at this address two levels down.
    Module* leaf_address = grandchild.get();
    child->add_child_instance(std::move(grandchild));
    top.add_child_instance(std::move(child));
    // A null child is dropped silently, which is why the size below is 1 and not 2. Code that
    // walks the children relies on this to dereference them.
    top.add_child_instance(nullptr);

    ASSERT_EQ(top.child_instances.size(), 1u);
    ASSERT_EQ(top.child_instances[0]->child_instances.size(), 1u);
    EXPECT_EQ(top.child_instances[0]->child_instances[0].get(), leaf_address);
    EXPECT_NE(leaf_address->find_signal("x"), nullptr);
}

// Moving must carry over the plain fields and the owned children together. The source is not read
// afterwards.
TEST(ModuleTest, MovedModuleKeepsItsContents) {
    Module source("m");
    source.add_signal(Signal("a", 3, SignalDirection::Input));
    source.add_child_instance(std::make_unique<Module>("u"));
    Module target = std::move(source);
    EXPECT_EQ(target.name, "m");
    ASSERT_EQ(target.signals.size(), 1u);
    ASSERT_EQ(target.child_instances.size(), 1u);
    EXPECT_EQ(target.child_instances[0]->name, "u");
}

// Records that own others through unique_ptr cannot be copied, so an accidental deep copy of a
// design tree fails to compile. Signal, DPIImport and FunctionArgument hold plain values and stay
// copyable.
TEST(ModuleTest, OwningRecordsAreMoveOnly) {
    EXPECT_FALSE(std::is_copy_constructible_v<Module>);
    EXPECT_TRUE(std::is_move_constructible_v<Module>);
    EXPECT_FALSE(std::is_copy_constructible_v<Design>);
    EXPECT_TRUE(std::is_move_constructible_v<Design>);
    EXPECT_FALSE(std::is_copy_constructible_v<Process>);
    EXPECT_FALSE(std::is_copy_constructible_v<Function>);
    EXPECT_TRUE(std::is_move_constructible_v<Function>);
    EXPECT_TRUE(std::is_copy_constructible_v<Signal>);
    EXPECT_TRUE(std::is_copy_constructible_v<DPIImport>);
    EXPECT_TRUE(std::is_copy_constructible_v<FunctionArgument>);
}

}  // namespace
}  // namespace korvel::ir
