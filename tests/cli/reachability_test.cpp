// Definitions reachable from the top through child instances, interface ports
// and interface instances, and the filter that keeps only them.
#include <gtest/gtest.h>

#include <memory>
#include <unordered_set>

#include "cli/reachability.hpp"

namespace korvel::cli {
namespace {

using Names = std::unordered_set<std::string>;

std::unique_ptr<ir::Module> module(const std::string& name, const std::string& definition) {
    auto m = std::make_unique<ir::Module>(name);
    m->set_definition_name(definition);
    return m;
}

TEST(Reachability, ChildInstancesRecursively) {
    auto top = module("top", "top");
    auto mid = module("u_mid", "mid_W8");
    mid->add_child_instance(module("u_leaf", "leaf"));
    mid->add_child_instance(module("u_leaf2", "leaf"));
    top->add_child_instance(std::move(mid));
    top->add_child_instance(module("u_other", "other"));
    Names reachable;
    collect_reachable_definitions(*top, reachable);
    EXPECT_EQ(reachable, (Names{"top", "mid_W8", "leaf", "other"}));
}

TEST(Reachability, AddsToAnExistingSet) {
    auto top = module("top", "top");
    Names reachable{"kept"};
    collect_reachable_definitions(*top, reachable);
    EXPECT_EQ(reachable, (Names{"kept", "top"}));
}

TEST(Reachability, InterfacePortsDropTheModport) {
    ir::Design design;
    auto top = module("top", "top");
    top->add_interface_port("bus", "axi_if.master", 0);
    design.add_module(std::move(top));
    design.add_module(module("axi_if", "axi_if"));
    Names reachable{"top"};
    expand_reachable_with_interfaces(design, reachable);
    EXPECT_EQ(reachable, (Names{"top", "axi_if"}));
}

TEST(Reachability, InterfaceChainsAcrossPasses) {
    // b_if is reached through an instance of a reachable module; a later
    // module of the list reaches c_if, and a module earlier in the list that only
    // becomes reachable then is followed in the next pass.
    ir::Design design;
    auto early = module("c_if", "c_if");
    early->add_interface_port("p", "d_if", 0);
    design.add_module(std::move(early));
    auto top = module("top", "top");
    top->add_interface_instance("u_b", "b_if", 0);
    design.add_module(std::move(top));
    auto b_if = module("b_if", "b_if");
    b_if->add_interface_port("inner", "c_if.mp", 0);
    design.add_module(std::move(b_if));
    design.add_module(module("d_if", "d_if"));
    design.add_module(module("unused", "unused"));
    Names reachable{"top"};
    expand_reachable_with_interfaces(design, reachable);
    EXPECT_EQ(reachable, (Names{"top", "b_if", "c_if", "d_if"}));
}

TEST(Reachability, EmptyDesignAndUnreachableModules) {
    ir::Design empty;
    Names reachable{"top"};
    expand_reachable_with_interfaces(empty, reachable);
    EXPECT_EQ(reachable, Names{"top"});

    ir::Design design;
    auto stray = module("stray", "stray");
    stray->add_interface_port("p", "x_if", 0);
    design.add_module(std::move(stray));
    expand_reachable_with_interfaces(design, reachable);
    EXPECT_EQ(reachable, Names{"top"});
}

// The filter of a run that goes on despite errors: the top, its children's
// definitions and the interfaces they use stay; the rest is dropped.
TEST(Reachability, FilterKeepsReachableModules) {
    ir::Design design;
    design.add_module(module("broken", "broken"));
    design.add_module(module("leaf", "leaf"));
    design.add_module(module("bus_if", "bus_if"));
    auto top = module("top", "top");
    top->add_child_instance(module("u_leaf", "leaf"));
    top->add_interface_instance("u_bus", "bus_if", 0);
    design.add_module(std::move(top));
    ASSERT_TRUE(design.set_top_module("top"));

    Names reachable;
    collect_reachable_definitions(*design.top, reachable);
    expand_reachable_with_interfaces(design, reachable);
    design.filter_modules(reachable);
    std::vector<std::string> kept;
    for (const auto& m : design.modules) {
        kept.push_back(m->definition_name);
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"leaf", "bus_if", "top"}));
    ASSERT_NE(design.top, nullptr);
    EXPECT_EQ(design.top->name, "top");
}

}  // namespace
}  // namespace korvel::cli
