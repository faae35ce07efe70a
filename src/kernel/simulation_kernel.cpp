/*
 * Steps a clock of time and delta through a heap of pending events. A usual cycle is to schedule
 * events, call advance_time, pop while has_events_at_current_delta holds, then try advance_delta
 * before advancing time again. Moving the clock and removing events are separate steps, so
 * repeating advance_time without a pop stays on the same event.
 */
#include "kernel/simulation_kernel.hpp"

#include <algorithm>
#include <functional>
#include <utility>

namespace korvel::kernel {

// The source keeps its clock and settings but is left with an empty queue, so each pending event
// belongs to one kernel.
SimulationKernel::SimulationKernel(SimulationKernel&& other) noexcept
    : initialized_(other.initialized_),
      running_(other.running_),
      current_time_(other.current_time_),
      current_delta_(other.current_delta_),
      event_queue_(std::exchange(other.event_queue_, {})),
      time_unit_(other.time_unit_),
      stop_time_(other.stop_time_),
      max_delta_(other.max_delta_),
      delta_limit_reached_(other.delta_limit_reached_) {}

SimulationKernel& SimulationKernel::operator=(SimulationKernel&& other) noexcept {
    if (this == &other) return *this;
    initialized_ = other.initialized_;
    running_ = other.running_;
    current_time_ = other.current_time_;
    current_delta_ = other.current_delta_;
    event_queue_ = std::exchange(other.event_queue_, {});
    time_unit_ = other.time_unit_;
    stop_time_ = other.stop_time_;
    max_delta_ = other.max_delta_;
    delta_limit_reached_ = other.delta_limit_reached_;
    return *this;
}

bool SimulationKernel::initialize(const ir::Design&) {
    if (initialized_) return false;
    current_time_ = 0;
    initialized_ = true;
    return true;
}

// Move assignment from a fresh kernel also restores the default time unit, stop time and delta
// limit.
void SimulationKernel::reset() { *this = SimulationKernel(); }

void SimulationKernel::set_time_unit(TimeUnit unit) {
    if (!initialized_) time_unit_ = unit;
}

void SimulationKernel::schedule_event(std::uint64_t time, std::int32_t payload, std::uint32_t delta) {
    if (time < current_time_) return;
    event_queue_.push_back(Event{time, delta, payload});
    // std::greater turns the standard max-heap into a min-heap; pop_heap must be given the same
    // comparison or the heap order breaks.
    std::push_heap(event_queue_.begin(), event_queue_.end(), std::greater<>{});
}

std::uint64_t SimulationKernel::next_event_time() const {
    return event_queue_.empty() ? kNoTime : event_queue_.front().time;
}

bool SimulationKernel::has_events_at_current_time() const {
    return !event_queue_.empty() && event_queue_.front().time == current_time_;
}

bool SimulationKernel::advance_time() {
    // The stop time itself is still reached: with a stop time of 100, an event at 100 advances the
    // clock and one at 101 leaves it unchanged.
    if (event_queue_.empty() || event_queue_.front().time > stop_time_) return false;
    current_time_ = event_queue_.front().time;
    current_delta_ = event_queue_.front().delta;
    delta_limit_reached_ = false;
    return true;
}

Event SimulationKernel::pop_current_event() {
    if (event_queue_.empty()) return Event{kNoTime, 0, 0};
    // Moves the earliest event from the front to the back, where it can be removed cheaply.
    std::pop_heap(event_queue_.begin(), event_queue_.end(), std::greater<>{});
    Event event = event_queue_.back();
    event_queue_.pop_back();
    return event;
}

bool SimulationKernel::has_events_at_current_delta() const {
    return has_events_at_current_time() && event_queue_.front().delta == current_delta_;
}

bool SimulationKernel::advance_delta() {
    if (!has_events_at_current_time()) return false;
    const std::uint32_t delta = event_queue_.front().delta;
    // An event still waiting at the current delta blocks the move, so that delta has to be drained
    // first. kNoDelta is reserved to mean that there is no delta.
    if (delta == kNoDelta || delta <= current_delta_) return false;
    current_delta_ = delta;
    // With a limit of 1000, delta 999 leaves the flag alone and delta 1000 sets it; advance_time
    // clears it.
    if (current_delta_ >= max_delta_) delta_limit_reached_ = true;
    return true;
}

std::uint32_t SimulationKernel::next_delta_at_current_time() const {
    return has_events_at_current_time() ? event_queue_.front().delta : kNoDelta;
}

}  // namespace korvel::kernel
