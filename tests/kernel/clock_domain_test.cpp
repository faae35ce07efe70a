// Clock-domain edge tracking, combinational loop search and the hierarchy walk.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/clock_domain_tracker.hpp"
#include "kernel/hierarchical_evaluator.hpp"
#include "kernel/loop_detector.hpp"

namespace korvel::kernel {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using core::Logic4;
using core::Logic4State;

// Returned as an owning pointer because the tracker takes ownership at registration. The text
// tells apart two domains that share clock and edge.
std::unique_ptr<ir::ClockDomain> domain(const std::string& clock, ir::EdgeType edge, const std::string& text = "") {
    auto result = std::make_unique<ir::ClockDomain>();
    result->clock_signal = clock;
    result->edge = edge;
    result->description = text;
    return result;
}

// Sorted so that the tests do not depend on the order in which the tracker reports its triggered
// domains. Expected lists must therefore be in alphabetical order too.
std::vector<std::string> triggered_ids(ClockDomainTracker& tracker) {
    std::vector<std::string> ids;
    for (const ir::ClockDomain* d : tracker.get_triggered_domains()) ids.push_back(d->unique_id());
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(ClockDomain, UniqueIds) {
    EXPECT_EQ(domain("clk", ir::EdgeType::Level)->unique_id(), "clk:level");
    EXPECT_EQ(domain("clk", ir::EdgeType::Posedge)->unique_id(), "clk:posedge");
    EXPECT_EQ(domain("clk", ir::EdgeType::Negedge)->unique_id(), "clk:negedge");
    EXPECT_EQ(domain("clk", ir::EdgeType::BothEdges)->unique_id(), "clk:bothedges");
    // A value outside the enumeration yields an id that ends after the colon; it neither throws
    // nor borrows the name of another edge.
    EXPECT_EQ(domain("clk", static_cast<ir::EdgeType>(9))->unique_id(), "clk:");
}

TEST(ClockDomainTracker, EdgesTriggerTheirDomains) {
    // Each step sets the clock and lists the domains triggered by that step alone.
    struct Step {
        Logic4State value;
        // Must be sorted to match triggered_ids, which is why bothedges stands before posedge and
        // negedge.
        std::vector<std::string> triggered;
    };
    // Each row starts from the value of the row before it, and the first one from X. Reordering
    // rows changes which edges occur.
    const Step steps[] = {
        {Logic4State::ONE, {"clk:bothedges", "clk:posedge"}},   // X to 1 rises
        {Logic4State::ZERO, {"clk:bothedges", "clk:negedge"}},  // 1 to 0 falls
        {Logic4State::ZERO, {}},                                // no change
        {Logic4State::X, {}},                                   // 0 to X is no edge
        {Logic4State::ONE, {"clk:bothedges", "clk:posedge"}},
        {Logic4State::ONE, {}},
        {Logic4State::Z, {"clk:bothedges", "clk:negedge"}},  // 1 to Z falls
        {Logic4State::X, {}},
    };
    ClockDomainTracker tracker;
    tracker.register_domain(domain("clk", ir::EdgeType::Posedge));
    tracker.register_domain(domain("clk", ir::EdgeType::Negedge));
    tracker.register_domain(domain("clk", ir::EdgeType::BothEdges));
    // The level domain and the one on the other clock appear in no row: a level is not an edge,
    // and a change of clk must not reach domains of a different clock.
    tracker.register_domain(domain("clk", ir::EdgeType::Level));
    tracker.register_domain(domain("other", ir::EdgeType::Posedge));
    // A null domain is ignored, so six registrations give a count of five.
    tracker.register_domain(nullptr);
    EXPECT_EQ(tracker.domain_count(), 5u);
    EXPECT_EQ(tracker.get_clock_state("clk").state(), Logic4State::X);
    Logic4State before = Logic4State::X;
    for (const Step& step : steps) {
        // Clearing comes before the new value because triggers pile up; without it the second row
        // would still list the posedge domain of the first. Clearing leaves the clock values
        // alone, which the check of the previous state depends on.
        tracker.clear_triggered();
        tracker.set_clock_state("clk", Logic4(step.value));
        EXPECT_EQ(triggered_ids(tracker), step.triggered) << int(before) << " -> " << int(step.value);
        EXPECT_EQ(tracker.has_triggered_domains(), !step.triggered.empty());
        // The previous value is updated on each set, even when nothing changes: after the second
        // ZERO in a row it reads ZERO, not the ONE from two steps back.
        EXPECT_EQ(tracker.get_previous_clock_state("clk").state(), before);
        EXPECT_EQ(tracker.get_clock_state("clk").state(), step.value);
        before = step.value;
    }
    // Asking for a clock that was never set gives X, the same value a registered clock starts
    // with.
    EXPECT_EQ(tracker.get_clock_state("never").state(), Logic4State::X);
    EXPECT_EQ(tracker.get_previous_clock_state("never").state(), Logic4State::X);
}

TEST(ClockDomainTracker, TriggersAccumulateUntilCleared) {
    ClockDomainTracker tracker;
    tracker.register_domain(domain("a", ir::EdgeType::Posedge));
    tracker.register_domain(domain("b", ir::EdgeType::Negedge));
    // Both clocks rise from X to 1. That triggers the domain on a, while the one on b waits for a
    // falling edge and only triggers with the next set of b.
    tracker.set_clock_state("a", Logic4(1));
    tracker.set_clock_state("b", Logic4(1));
    tracker.set_clock_state("b", Logic4(0));
    // The fall of a does not withdraw its earlier trigger, and the second rise does not add
    // another entry, so the result lists a:posedge once.
    tracker.set_clock_state("a", Logic4(0));
    tracker.set_clock_state("a", Logic4(1));
    EXPECT_EQ(triggered_ids(tracker), (std::vector<std::string>{"a:posedge", "b:negedge"}));
    tracker.clear_triggered();
    EXPECT_FALSE(tracker.has_triggered_domains());
    // Only the triggers are dropped. The clock keeps its level, so a further set to 1 would be no
    // edge.
    EXPECT_EQ(tracker.get_clock_state("a").state(), Logic4State::ONE);
}

TEST(ClockDomainTracker, SameIdKeepsBothButFindsTheLater) {
    ClockDomainTracker tracker;
    tracker.register_domain(domain("clk", ir::EdgeType::Posedge, "first"));
    tracker.register_domain(domain("clk", ir::EdgeType::Posedge, "second"));
    // Both domains stay registered and are found by clock, but lookup by id and the triggered list
    // know just one entry per id, the later one.
    EXPECT_EQ(tracker.domain_count(), 2u);
    EXPECT_EQ(tracker.get_domains_by_clock("clk").size(), 2u);
    EXPECT_EQ(tracker.find_domain("clk:posedge")->description, "second");
    tracker.set_clock_state("clk", Logic4(1));
    const auto triggered = tracker.get_triggered_domains();
    ASSERT_EQ(triggered.size(), 1u);
    EXPECT_EQ(triggered[0]->description, "second");
    EXPECT_EQ(tracker.find_domain("clk:negedge"), nullptr);
    EXPECT_TRUE(tracker.get_domains_by_clock("none").empty());

    // The registrations move over, and the source must report itself empty instead of keeping
    // stale entries.
    ClockDomainTracker moved(std::move(tracker));
    EXPECT_TRUE(tracker.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.domain_count(), 2u);
    moved.clear();
    EXPECT_TRUE(moved.empty());
    // Clearing has to drop the id lookup along with the domains, or it would point at destroyed
    // objects.
    EXPECT_EQ(moved.find_domain("clk:posedge"), nullptr);
}

TEST(LoopDetector, FindsLoopsAndCutsThemAtSequentialSignals) {
    LoopDetector detector;
    detector.add_combinational_dependency("A", "B");
    detector.add_combinational_dependency("B", "C");
    detector.add_combinational_dependency("C", "A");
    detector.add_combinational_dependency("C", "A");  // recorded once
    EXPECT_TRUE(detector.has_dependency("A", "B"));
    EXPECT_FALSE(detector.has_dependency("A", "C"));  // direct dependencies only
    ASSERT_TRUE(detector.has_loop());
    const auto loops = detector.get_loops();
    ASSERT_EQ(loops.size(), 1u);
    // A loop is listed with its first signal repeated at the end, so three signals give four
    // entries.
    ASSERT_EQ(loops[0].size(), 4u);
    EXPECT_EQ(loops[0].front(), loops[0].back());
    // The signal a loop starts from is left open, so the closing repeat is cut off and the rest is
    // compared without order.
    EXPECT_THAT(std::vector<std::string>(loops[0].begin(), loops[0].end() - 1), UnorderedElementsAre("A", "B", "C"));

    // B lies on the only loop, and marking it takes effect even though the loops have already been
    // queried once.
    detector.mark_as_sequential("B");
    EXPECT_FALSE(detector.has_loop());
    EXPECT_TRUE(detector.get_loops().empty());
}

TEST(LoopDetector, SelfLoopsTwoLoopsAndEmptyGraphs) {
    LoopDetector detector;
    EXPECT_FALSE(detector.has_loop());
    EXPECT_TRUE(detector.get_loops().empty());
    detector.add_combinational_dependency("s", "s");
    // A signal that depends on itself is a loop of one, listed as the same name twice.
    EXPECT_THAT(detector.get_loops(), ElementsAre(ElementsAre("s", "s")));
    detector.add_combinational_dependency("x", "y");
    detector.add_combinational_dependency("y", "x");
    // A signal without dependencies adds no loop but does take an index.
    detector.add_signal("lonely");
    EXPECT_EQ(detector.get_loops().size(), 2u);
    // Four signals are known by now: s, x, y and lonely. Valid indexes are 0 to 3, and an unknown
    // name returns the signal count, here 4.
    EXPECT_LT(detector.get_signal_index("lonely"), 4u);
    EXPECT_EQ(detector.get_signal_index("missing"), 4u);
    detector.clear();
    EXPECT_FALSE(detector.has_loop());
    // After clearing, the count is 0, so this 0 means not found and not the first position.
    // Callers have to compare an index with the count before using it.
    EXPECT_EQ(detector.get_signal_index("s"), 0u);
}

// Kinds and signal count are chosen per module so that the totals over the hierarchy can be added
// up by hand.
std::unique_ptr<ir::Module> module_with(const std::string& name, std::vector<ir::ProcessKind> kinds, int signals) {
    auto module = std::make_unique<ir::Module>(name);
    for (ir::ProcessKind kind : kinds) module->processes.push_back(std::make_unique<ir::Process>("", kind));
    for (int i = 0; i < signals; ++i) module->add_signal(ir::Signal("s" + std::to_string(i), 1, ir::SignalDirection::Internal));
    return module;
}

// The tree is top with children a and b, and c below a. Each count and order checked further down
// can be derived from these four modules.
TEST(HierarchicalEvaluator, WalksFromTheTop) {
    ir::Design design;
    auto top = module_with("top", {ir::ProcessKind::AlwaysFF, ir::ProcessKind::Initial}, 2);
    auto a = module_with("a", {ir::ProcessKind::AlwaysComb}, 1);
    a->add_child_instance(module_with("c", {ir::ProcessKind::AlwaysComb, ir::ProcessKind::AlwaysLatch}, 3));
    top->add_child_instance(std::move(a));
    top->add_child_instance(module_with("b", {}, 0));
    design.add_module(std::move(top));
    HierarchicalEvaluator evaluator;
    EXPECT_EQ(evaluator.max_depth(), 0u);
    // Having a module in the design is not enough; initialization reports failure until one has
    // been selected as top.
    EXPECT_FALSE(evaluator.initialize(design));  // no top module yet
    ASSERT_TRUE(design.set_top_module("top"));
    ASSERT_TRUE(evaluator.initialize(design));

    struct Expect {
        std::string name, path;
        // Counted from 1 at the top, which leaves 0 free as the answer for an unknown module.
        std::size_t depth;
    };
    const Expect expected[] = {{"top", "top", 1}, {"a", "top.a", 2}, {"c", "top.a.c", 3}, {"b", "top.b", 2}};
    for (const Expect& e : expected) {
        EXPECT_EQ(evaluator.get_hierarchical_path(e.name), e.path);
        EXPECT_EQ(evaluator.get_module_depth(e.name), e.depth);
        // Fatal on null, because the next line dereferences the same lookup.
        ASSERT_NE(evaluator.find_module_by_path(e.path), nullptr);
        EXPECT_EQ(evaluator.find_module_by_path(e.path)->name, e.name);
    }
    EXPECT_EQ(evaluator.get_hierarchical_path("zz"), "");
    EXPECT_EQ(evaluator.get_module_depth("zz"), 0u);
    // Paths are absolute: "top.a" is found, while the bare instance name is not.
    EXPECT_EQ(evaluator.find_module_by_path("a"), nullptr);
    EXPECT_EQ(evaluator.module_count(), 4u);
    EXPECT_EQ(evaluator.max_depth(), 3u);
    // Two processes in top, one in a and two in c. Only the always_comb ones in a and c count as
    // combinational and only the always_ff one in top as sequential; the initial and latch
    // processes appear in the total alone.
    EXPECT_EQ(evaluator.total_process_count(), 5u);
    EXPECT_EQ(evaluator.combinational_process_count(), 2u);
    EXPECT_EQ(evaluator.sequential_process_count(), 1u);
    EXPECT_EQ(evaluator.total_signal_count(), 6u);

    std::vector<std::string> eval_order, module_order;
    for (const ir::Module* m : evaluator.get_evaluation_order()) eval_order.push_back(m->name);
    // Children come before their parent, so c precedes a, and top is last.
    EXPECT_THAT(eval_order, ElementsAre("c", "a", "b", "top"));
    evaluator.for_each_module([&](const ir::Module& m) { module_order.push_back(m.name); });
    // This walk goes the other way, with each parent ahead of its children.
    EXPECT_THAT(module_order, ElementsAre("top", "a", "c", "b"));
    eval_order.clear();
    evaluator.for_each_module_in_eval_order([&](const ir::Module& m) { eval_order.push_back(m.name); });
    EXPECT_THAT(eval_order, ElementsAre("c", "a", "b", "top"));
    // An empty callback is not skipped quietly; the call throws as soon as it is invoked.
    EXPECT_THROW(evaluator.for_each_module(std::function<void(const ir::Module&)>()), std::bad_function_call);

    // A second initialisation starts afresh; reset empties everything.
    ASSERT_TRUE(evaluator.initialize(design));
    // Counts left over from the first run would add up to eight modules and ten processes here.
    EXPECT_EQ(evaluator.module_count(), 4u);
    EXPECT_EQ(evaluator.total_process_count(), 5u);
    evaluator.reset();
    EXPECT_EQ(evaluator.module_count(), 0u);
    EXPECT_EQ(evaluator.max_depth(), 0u);
    EXPECT_TRUE(evaluator.get_evaluation_order().empty());
}

}  // namespace
}  // namespace korvel::kernel
