/*
 * Checks which signals are dropped from a module because nothing refers to them. A signal is a
 * candidate only if it is internal and its name is missing from the module's referenced_names;
 * ports stay. Two rules hold removal back: an empty reference set counts as no information, and by
 * default signals that a VPI client could reach are kept. Most tests therefore switch the VPI rule
 * off first.
 */
#include <gtest/gtest.h>

#include "optimization/dead_signal_eliminator.hpp"

using namespace korvel;
using codegen::DeadSignalEliminator;

namespace {

// All signals are eight bits wide, so the tests differ only in names, directions and the reference
// set.
ir::Module module_with(std::vector<std::pair<std::string, ir::SignalDirection>> signals,
                       std::set<std::string> referenced) {
    ir::Module module("m");
    for (auto& [name, direction] : signals) module.add_signal(ir::Signal(name, 8, direction));
    module.referenced_names = std::move(referenced);
    return module;
}

std::vector<std::string> names(const ir::Module& module) {
    std::vector<std::string> out;
    for (const auto& s : module.signals) out.push_back(s.name);
    return out;
}

using D = ir::SignalDirection;

}  // namespace

TEST(DeadSignalEliminator, RemovesUnreferencedInternalSignalsOnly) {
    auto module = module_with({{"clk", D::Input}, {"q", D::Output}, {"t1", D::Internal}, {"t2", D::Internal}},
                              {"t1"});
    DeadSignalEliminator eliminator(true);
    eliminator.set_keep_vpi_visible(false);
    EXPECT_EQ(eliminator.find_dead_signals(module), std::vector<std::string>{"t2"});
    EXPECT_EQ(eliminator.eliminate(module), 1U);
    EXPECT_EQ(names(module), (std::vector<std::string>{"clk", "q", "t1"}));
    // Ports are examined too, although they are never removed, so all four signals count. The
    // earlier find_dead_signals() call added nothing to this number.
    EXPECT_EQ(eliminator.signals_examined(), 4U);
    EXPECT_EQ(eliminator.eliminated_count(), 1U);
}

TEST(DeadSignalEliminator, WithoutReferenceInformationNothingIsDead) {
    auto module = module_with({{"io", D::InOut}, {"t1", D::Internal}, {"t2", D::Internal}}, {});
    DeadSignalEliminator eliminator(true);
    eliminator.set_keep_vpi_visible(false);
    EXPECT_TRUE(eliminator.find_dead_signals(module).empty());
    EXPECT_EQ(eliminator.eliminate(module), 0U);
    EXPECT_EQ(module.signals.size(), 3U);
}

TEST(DeadSignalEliminator, SignalsAVpiClientCanReachAreKeptByDefault) {
    // The name x matches no signal, but it makes the reference set non-empty; with an empty set
    // nothing would count as dead and the test would prove nothing.
    auto module = module_with({{"t1", D::Internal}, {"t2", D::Internal}, {"names", D::Internal}}, {"x"});
    module.signals[2].data_type = ir::DataType::String;  // strings are not shown to VPI clients
    DeadSignalEliminator eliminator(true);
    EXPECT_EQ(eliminator.find_dead_signals(module), std::vector<std::string>{"names"});
    EXPECT_EQ(eliminator.eliminate(module), 1U);
    EXPECT_EQ(names(module), (std::vector<std::string>{"t1", "t2"}));
}

// Removal goes by name, so both signals called t disappear. The disabled instance still examines
// all three signals but leaves them in place.
TEST(DeadSignalEliminator, DuplicatesAreBothRemovedAndDisabledRemovesNothing) {
    auto module = module_with({{"t", D::Internal}, {"t", D::Internal}, {"u", D::Internal}}, {"u"});
    DeadSignalEliminator disabled(false);
    disabled.set_keep_vpi_visible(false);
    EXPECT_EQ(disabled.eliminate(module), 0U);
    EXPECT_EQ(disabled.signals_examined(), 3U);
    EXPECT_EQ(module.signals.size(), 3U);

    DeadSignalEliminator eliminator(true);
    eliminator.set_keep_vpi_visible(false);
    EXPECT_EQ(eliminator.eliminate(module), 2U);
    EXPECT_EQ(names(module), std::vector<std::string>{"u"});

    ir::Module empty("e");
    // The result is the number removed by this call, so it is 0 here after the 2 from the call
    // before.
    EXPECT_EQ(eliminator.eliminate(empty), 0U);
    EXPECT_TRUE(eliminator.find_dead_signals(empty).empty());
}
