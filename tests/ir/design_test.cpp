/*
 * Checks who owns the parts of a design and where its top pointer leads after modules are added,
 * selected, filtered, moved or destroyed. Statements that count their own destruction are placed
 * in process and function bodies, so a test can tell whether a module was released, kept or
 * released too early. The counters are held by reference and must outlive the design that owns the
 * probes. The top pointer is a plain pointer to a module in the design's own list, so it has to be
 * cleared or carried over whenever that list changes.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "destruction_probe.hpp"
#include "korvel/ir/design.hpp"

namespace korvel::ir {
namespace {

using test_support::DestructionProbe;

// A module of the given definition whose single process owns one probe.
std::unique_ptr<Module> probed_module(const std::string& name, const std::string& definition, int& destroyed) {
    auto module = std::make_unique<Module>(name);
    module->set_definition_name(definition);
    auto process = std::make_unique<Process>("proc_0", ProcessKind::Always);
    process->body.push_back(DestructionProbe::make(destroyed));
    module->processes.push_back(std::move(process));
    return module;
}

std::vector<std::string> module_names(const Design& design) {
    std::vector<std::string> names;
    for (const auto& module : design.modules) {
        names.push_back(module->name);
    }
    return names;
}

// Four modules chosen so that names and definitions disagree: alu and alu_b share the definition
// alu, while fifo has the definition fifo__D8.
class FilterModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Indexing the map creates a counter at zero and yields a reference to it. References into
        // a std::map survive later insertions, so each probe can hold on to its own counter.
        design.add_module(probed_module("alu", "alu", destroyed["alu"]));
        design.add_module(probed_module("fifo", "fifo__D8", destroyed["fifo"]));
        design.add_module(probed_module("top", "top", destroyed["top"]));
        design.add_module(probed_module("alu_b", "alu", destroyed["alu_b"]));
        ASSERT_TRUE(design.set_top_module("top"));
    }

    // Declared first so that it outlives the design's probes.
    std::map<std::string, int> destroyed;
    Design design;
};

TEST_F(FilterModulesTest, KeepsTopAndOrderWhenTopDefinitionIsKept) {
    // Remembered before filtering, to show that the kept module is the same object and not a
    // rebuilt one.
    Module* top = design.top;
    // One definition name can keep several modules: "alu" retains both alu and alu_b. The order of
    // the set does not matter, the result follows the design's order.
    design.filter_modules({"top", "alu"});
    EXPECT_EQ(module_names(design), (std::vector<std::string>{"alu", "top", "alu_b"}));
    EXPECT_EQ(design.top, top);
    EXPECT_EQ(destroyed["fifo"], 1);
    EXPECT_EQ(destroyed["alu"] + destroyed["alu_b"] + destroyed["top"], 0);
}

TEST_F(FilterModulesTest, ClearsTopWhenTopDefinitionIsDropped) {
    design.filter_modules({"fifo__D8"});
    EXPECT_EQ(module_names(design), (std::vector<std::string>{"fifo"}));
    // The top module has just been destroyed, so a pointer left in place would dangle.
    EXPECT_EQ(design.top, nullptr);
    EXPECT_EQ(destroyed["alu"], 1);
    EXPECT_EQ(destroyed["alu_b"], 1);
    EXPECT_EQ(destroyed["top"], 1);
    EXPECT_EQ(destroyed["fifo"], 0);
}

TEST_F(FilterModulesTest, EmptySetLeavesNoModulesAndNoTop) {
    design.filter_modules({});
    EXPECT_TRUE(design.modules.empty());
    EXPECT_EQ(design.top, nullptr);
    // Exactly one for each of the four modules: zero would mean a leak, two a double release.
    for (const auto& [name, count] : destroyed) {
        EXPECT_EQ(count, 1) << name;
    }
}

TEST_F(FilterModulesTest, MatchesDefinitionNamesNotInstanceNames) {
    // The module is called fifo but its definition is fifo__D8, so nothing matches and all modules
    // go.
    design.filter_modules({"fifo"});
    EXPECT_TRUE(design.modules.empty());
    EXPECT_EQ(destroyed["fifo"], 1);
}

// The child's definition is not in the kept set, yet it stays because the filter looks only at the
// design's own module list.
TEST_F(FilterModulesTest, NeverFiltersChildInstancesOfKeptModules) {
    design.top->add_child_instance(probed_module("u_fifo", "fifo__D8", destroyed["u_fifo"]));
    design.filter_modules({"top"});
    ASSERT_EQ(design.modules.size(), 1u);
    ASSERT_EQ(design.top->child_instances.size(), 1u);
    EXPECT_EQ(design.top->child_instances[0]->definition_name, "fifo__D8");
    EXPECT_EQ(destroyed["u_fifo"], 0);
}

TEST(DesignTest, NewDesignIsEmpty) {
    Design design;
    EXPECT_TRUE(design.modules.empty());
    EXPECT_TRUE(design.packages.empty());
    EXPECT_TRUE(design.interfaces.empty());
    EXPECT_TRUE(design.dpi_imports.empty());
    EXPECT_TRUE(design.functions.empty());
    EXPECT_EQ(design.top, nullptr);
}

TEST(DesignTest, SetTopModuleSelectsFirstModuleOfThatName) {
    Design design;
    design.add_module(std::make_unique<Module>("a"));
    design.add_module(std::make_unique<Module>("b"));
    design.add_module(std::make_unique<Module>("b"));
    EXPECT_TRUE(design.set_top_module("b"));
    // Index 1 is the first of the two modules called b.
    EXPECT_EQ(design.top, design.modules[1].get());
}

TEST(DesignTest, SetTopModuleWithUnknownNameClearsTop) {
    Design design;
    design.add_module(std::make_unique<Module>("a"));
    // A valid top is set first, so that the null below must come from the failed lookup and not
    // from the initial state.
    ASSERT_TRUE(design.set_top_module("a"));
    EXPECT_FALSE(design.set_top_module("missing"));
    EXPECT_EQ(design.top, nullptr);
}

TEST(DesignTest, AddModuleIgnoresNull) {
    Design design;
    design.add_module(nullptr);
    EXPECT_TRUE(design.modules.empty());
}

// Seven probes are placed: one in each of the modules top, u0 and u1, and one in each of the
// functions f, g, h and k, which belong to the design, a module, a package and an interface.
TEST(DesignTest, DestroyingDesignReleasesEveryOwnedStatement) {
    int destroyed = 0;
    {
        Design design;
        auto top = probed_module("top", "top", destroyed);
        top->add_child_instance(probed_module("u0", "leaf", destroyed));
        // u0 has already been moved into top, so it is reached through its new owner.
        top->child_instances[0]->add_child_instance(probed_module("u1", "leaf2", destroyed));
        auto function = std::make_unique<Function>("f", "void", 0);
        function->body.push_back(DestructionProbe::make(destroyed));
        top->functions.push_back(std::make_unique<Function>("g", "int", 32));
        top->functions.back()->body.push_back(DestructionProbe::make(destroyed));
        design.functions.push_back(std::move(function));
        auto package = std::make_unique<Package>("pkg");
        package->functions.push_back(std::make_unique<Function>("h", "void", 0));
        package->functions.back()->body.push_back(DestructionProbe::make(destroyed));
        design.packages.push_back(std::move(package));
        auto bus = std::make_unique<Interface>("bus_if");
        bus->functions.push_back(std::make_unique<Function>("k", "bit", 1));
        bus->functions.back()->body.push_back(DestructionProbe::make(destroyed));
        design.interfaces.push_back(std::move(bus));
        design.add_module(std::move(top));
        design.set_top_module("top");
        // Handing parts from owner to owner must not destroy any of them.
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 7);
}

TEST(DesignTest, MoveTransfersModulesAndTop) {
    int destroyed = 0;
    Design source;
    source.add_module(probed_module("top", "top", destroyed));
    source.set_top_module("top");
    Module* top = source.top;

    Design target = std::move(source);
    EXPECT_EQ(target.top, top);
    ASSERT_EQ(target.modules.size(), 1u);
    // Moving a plain pointer member by default would only copy it, so the null shows that the move
    // resets the source explicitly.
    EXPECT_EQ(source.top, nullptr);

    Design assigned;
    assigned.add_module(probed_module("old", "old", destroyed));
    assigned = std::move(target);
    // Both modules share this counter. One means that the assignment released the old module while
    // the one moved in is still alive.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(assigned.top, top);
    EXPECT_EQ(target.top, nullptr);
    EXPECT_EQ(module_names(assigned), (std::vector<std::string>{"top"}));
}

}  // namespace
}  // namespace korvel::ir
