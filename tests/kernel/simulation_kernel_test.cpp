/*
 * Exercises the event queue and clock of the simulation kernel. Events are scheduled with a time,
 * a payload and a delta, the clock is moved by advance_time or advance_delta, and
 * pop_current_event takes the earliest event. Advancing moves the clock to an event but leaves
 * that event queued, so the tests pop it before looking for the next one. The remaining tests
 * cover the stop time, the state that initialize locks and reset restores, and what a move leaves
 * in each kernel.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kernel/simulation_kernel.hpp"
#include "korvel/ir/design.hpp"

namespace korvel::kernel {
namespace {

constexpr std::uint64_t kNoTime = SimulationKernel::kNoTime;
constexpr std::uint32_t kNoDelta = SimulationKernel::kNoDelta;

// Loops on the pending count because popping an empty kernel still returns an event, one carrying
// sentinel values. Popping needs no advance first, so this empties the queue whatever the current
// time is.
std::vector<std::pair<std::uint64_t, std::uint32_t>> drain(SimulationKernel& kernel) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
    while (kernel.pending_event_count() != 0) {
        const Event event = kernel.pop_current_event();
        order.emplace_back(event.time, event.delta);
    }
    return order;
}

TEST(SimulationKernel, EmptyKernelGivesSentinels) {
    SimulationKernel kernel;
    EXPECT_EQ(kernel.next_event_time(), kNoTime);
    EXPECT_EQ(kernel.next_delta_at_current_time(), kNoDelta);
    EXPECT_FALSE(kernel.advance_time());
    EXPECT_FALSE(kernel.advance_delta());
    EXPECT_FALSE(kernel.has_events_at_current_time());
    const Event event = kernel.pop_current_event();
    EXPECT_EQ(event.time, kNoTime);
    // Only the time marks an empty pop: delta and payload are plain zeros, which a real event may
    // carry too.
    EXPECT_EQ(event.delta, 0u);
    EXPECT_EQ(event.payload, 0);
}

TEST(SimulationKernel, EventsLeaveInTimeThenDeltaOrder) {
    SimulationKernel kernel;
    // Deliberately unsorted, with {5, 0} twice: equal events must both survive, so ten go in and
    // ten come out.
    const std::vector<std::pair<std::uint64_t, std::uint32_t>> scheduled = {
        {5, 0}, {3, 2}, {3, 1}, {100, 0}, {0, 7}, {3, 0}, {5, 0}, {0, 0}, {64, 3}, {64, 1}};
    for (const auto& [time, delta] : scheduled) kernel.schedule_event(time, 42, delta);
    const std::vector<std::pair<std::uint64_t, std::uint32_t>> expected = {
        {0, 0}, {0, 7}, {3, 0}, {3, 1}, {3, 2}, {5, 0}, {5, 0}, {64, 1}, {64, 3}, {100, 0}};
    EXPECT_EQ(drain(kernel), expected);
}

TEST(SimulationKernel, PayloadIsCarriedUnchanged) {
    SimulationKernel kernel;
    kernel.schedule_event(2, -17, 0);
    // Scheduled second but due first, so the payloads must come back in time order; the values
    // also cover a negative number and the largest 32-bit int.
    kernel.schedule_event(1, 2147483647, 0);
    EXPECT_EQ(kernel.pop_current_event().payload, 2147483647);
    EXPECT_EQ(kernel.pop_current_event().payload, -17);
}

TEST(SimulationKernel, EventsBeforeTheCurrentTimeAreDropped) {
    SimulationKernel kernel;
    kernel.schedule_event(10, 1, 0);
    ASSERT_TRUE(kernel.advance_time());
    ASSERT_EQ(kernel.current_time(), 10u);
    // Empties the queue without moving the clock back, so the count below covers only the two
    // later calls. Time 9 lies before the current time 10 and is dropped; time 10 itself is still
    // accepted.
    kernel.pop_current_event();
    kernel.schedule_event(9, 2, 0);
    kernel.schedule_event(10, 3, 0);
    EXPECT_EQ(kernel.pending_event_count(), 1u);
    EXPECT_EQ(kernel.pop_current_event().payload, 3);
}

TEST(SimulationKernel, DeltaCyclesAndTheirLimit) {
    SimulationKernel kernel;
    kernel.schedule_event(4, 0, 0);
    kernel.schedule_event(4, 0, 999);
    kernel.schedule_event(4, 0, 1000);
    kernel.schedule_event(8, 0, 5);
    ASSERT_TRUE(kernel.advance_time());
    EXPECT_TRUE(kernel.has_events_at_current_delta());
    // Takes the only event at delta 0. The kernel stays at time 4, delta 0, and the next delta
    // waiting there is 999.
    kernel.pop_current_event();
    EXPECT_FALSE(kernel.has_events_at_current_delta());
    EXPECT_EQ(kernel.next_delta_at_current_time(), 999u);

    ASSERT_TRUE(kernel.advance_delta());
    EXPECT_EQ(kernel.current_delta(), 999u);
    EXPECT_FALSE(kernel.delta_limit_reached());
    kernel.pop_current_event();

    // Reaching the default limit of 1000 does not block the advance; it is only reported through
    // delta_limit_reached. Delta 999 is still below it.
    ASSERT_TRUE(kernel.advance_delta());
    EXPECT_EQ(kernel.current_delta(), 1000u);
    EXPECT_TRUE(kernel.delta_limit_reached());
    kernel.pop_current_event();

    // The next event lies at another time: no further delta here.
    EXPECT_FALSE(kernel.advance_delta());
    EXPECT_EQ(kernel.next_delta_at_current_time(), kNoDelta);
    ASSERT_TRUE(kernel.advance_time());
    EXPECT_EQ(kernel.current_time(), 8u);
    // The delta comes from the event at time 8, so it becomes 5 rather than restarting at 0, and
    // the limit report clears with it.
    EXPECT_EQ(kernel.current_delta(), 5u);
    EXPECT_FALSE(kernel.delta_limit_reached());
}

TEST(SimulationKernel, AdvanceDeltaRefusesLowerEqualAndLastDeltas) {
    struct Case {
        std::uint32_t current_delta;
        std::uint32_t next_delta;
        bool advances;
    };
    // From delta 3 only a higher delta moves the kernel on, so 2 and 3 are refused and 4 is taken.
    // The last case uses the value that also means "no further delta", and advance_delta refuses
    // it even though an event is queued.
    const Case cases[] = {{3, 2, false}, {3, 3, false}, {3, 4, true}, {0, kNoDelta, false}};
    for (const Case& c : cases) {
        SimulationKernel kernel;
        kernel.schedule_event(1, 0, c.current_delta);
        ASSERT_TRUE(kernel.advance_time());
        kernel.pop_current_event();
        kernel.schedule_event(1, 0, c.next_delta);  // accepted whatever its delta
        EXPECT_EQ(kernel.pending_event_count(), 1u);
        EXPECT_EQ(kernel.advance_delta(), c.advances) << c.current_delta << " -> " << c.next_delta;
        // A refused advance must leave the current delta as it was.
        EXPECT_EQ(kernel.current_delta(), c.advances ? c.next_delta : c.current_delta);
    }
    // advance_time takes whatever delta the earliest event has, the last one included.
    SimulationKernel kernel;
    kernel.schedule_event(6, 0, kNoDelta);
    ASSERT_TRUE(kernel.advance_time());
    EXPECT_EQ(kernel.current_delta(), kNoDelta);
}

TEST(SimulationKernel, StopTimeBlocksAdvanceButNotPop) {
    SimulationKernel kernel;
    kernel.set_stop_time(50);
    kernel.schedule_event(51, 9, 0);
    // The event at 51 lies past the stop time of 50, so the clock stays at 0. The event remains
    // queued, and the pop below hands it out without consulting the stop time.
    EXPECT_FALSE(kernel.advance_time());
    EXPECT_EQ(kernel.current_time(), 0u);
    EXPECT_EQ(kernel.pop_current_event().time, 51u);
}

TEST(SimulationKernel, InitializeTimeUnitAndReset) {
    ir::Design design;
    SimulationKernel kernel;
    kernel.set_time_unit(SimulationKernel::TimeUnit::Picosecond);
    EXPECT_EQ(kernel.time_unit(), SimulationKernel::TimeUnit::Picosecond);
    EXPECT_TRUE(kernel.initialize(design));
    // Once initialized, the kernel ignores a new time unit without reporting it; the unit stays
    // Picosecond until reset unlocks it.
    kernel.set_time_unit(SimulationKernel::TimeUnit::Microsecond);
    EXPECT_EQ(kernel.time_unit(), SimulationKernel::TimeUnit::Picosecond);

    kernel.schedule_event(7, 0, 0);
    kernel.advance_time();
    // A second initialize fails and changes nothing, so the clock keeps the 7 it reached after the
    // first.
    EXPECT_FALSE(kernel.initialize(design));
    EXPECT_EQ(kernel.current_time(), 7u);

    kernel.set_max_delta(3);
    // Reset also restores settings, not just the clock and queue: the limit goes from 3 back to
    // 1000 and the unit back to Nanosecond.
    kernel.reset();
    EXPECT_FALSE(kernel.is_initialized());
    EXPECT_EQ(kernel.current_time(), 0u);
    EXPECT_EQ(kernel.pending_event_count(), 0u);
    EXPECT_EQ(kernel.max_delta(), 1000u);
    EXPECT_EQ(kernel.time_unit(), SimulationKernel::TimeUnit::Nanosecond);
    kernel.set_time_unit(SimulationKernel::TimeUnit::Microsecond);
    EXPECT_EQ(kernel.time_unit(), SimulationKernel::TimeUnit::Microsecond);
}

TEST(SimulationKernel, MoveTakesTheQueueAndEmptiesTheSource) {
    SimulationKernel source;
    source.schedule_event(3, 1, 0);
    source.schedule_event(2, 2, 0);
    source.set_stop_time(90);
    SimulationKernel target(std::move(source));
    // The moved-from state is part of the contract here: the queue is empty, but settings such as
    // the stop time are kept in the source as well as copied to the target.
    EXPECT_EQ(source.pending_event_count(), 0u);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(source.stop_time(), 90u);
    EXPECT_EQ(target.pending_event_count(), 2u);
    EXPECT_EQ(target.stop_time(), 90u);

    SimulationKernel assigned;
    assigned.schedule_event(1, 0, 0);
    // Assignment replaces the queue instead of merging it: two events remain, not three. The
    // discarded one was due at time 1 and would otherwise have popped first with payload 0.
    assigned = std::move(target);
    EXPECT_EQ(assigned.pending_event_count(), 2u);
    EXPECT_EQ(assigned.pop_current_event().payload, 2);
}

}  // namespace
}  // namespace korvel::kernel
