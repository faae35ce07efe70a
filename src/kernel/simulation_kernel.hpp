#pragma once

// The clock of an event-driven run: a current time, a delta cycle within it and
// a queue of pending events ordered by (time, delta). It offers the primitive
// steps of a scheduler; what an event means is up to whoever drives it.

#include <cstdint>
#include <limits>
#include <vector>

namespace korvel::ir {
class Design;
}

namespace korvel::kernel {

struct Event {
    std::uint64_t time = 0;
    std::uint32_t delta = 0;
    // The caller's value; carried, never interpreted.
    std::int32_t payload = 0;
};

// Order of the queue: by time, then by delta. The payload takes no part, so
// events with equal time and delta leave in no guaranteed order.
constexpr bool operator>(const Event& a, const Event& b) noexcept {
    return a.time > b.time || (a.time == b.time && a.delta > b.delta);
}

class SimulationKernel {
public:
    // Power of ten of one time step in seconds.
    enum class TimeUnit : std::int32_t {
        Second = 0,
        Millisecond = -3,
        Microsecond = -6,
        Nanosecond = -9,
        Picosecond = -12,
        Femtosecond = -15,
    };

    static constexpr std::uint64_t kNoTime = std::numeric_limits<std::uint64_t>::max();
    static constexpr std::uint32_t kNoDelta = std::numeric_limits<std::uint32_t>::max();

    SimulationKernel() = default;
    SimulationKernel(SimulationKernel&& other) noexcept;
    SimulationKernel& operator=(SimulationKernel&& other) noexcept;
    ~SimulationKernel() = default;

    // Starts the clock at time 0; false, with nothing changed, when already started.
    // The design is not read.
    bool initialize(const ir::Design& design);
    // Back to the state after construction, queue storage released.
    void reset();
    // Ignored once initialised.
    void set_time_unit(TimeUnit unit);

    // Queues {time, delta, payload}; an event before the current time is dropped.
    void schedule_event(std::uint64_t time, std::int32_t payload, std::uint32_t delta = 0);
    std::uint64_t next_event_time() const;
    bool has_events_at_current_time() const;
    // Moves to the earliest event's time and delta unless the queue is empty or
    // that time lies beyond the stop time. Removes nothing.
    bool advance_time();
    // Removes and returns the earliest event; {kNoTime, 0, 0} on an empty queue.
    Event pop_current_event();
    bool has_events_at_current_delta() const;
    // Moves to the next delta at the current time; sets the limit flag when the
    // new delta reaches the delta limit (the move still happens).
    bool advance_delta();
    std::uint32_t next_delta_at_current_time() const;

    bool is_initialized() const { return initialized_; }
    // A flag for the driver (set while it runs the kernel); the kernel never reads it.
    bool is_running() const { return running_; }
    void set_running(bool running) { running_ = running; }
    std::uint64_t current_time() const { return current_time_; }
    std::uint32_t current_delta() const { return current_delta_; }
    TimeUnit time_unit() const { return time_unit_; }
    std::uint64_t stop_time() const { return stop_time_; }
    void set_stop_time(std::uint64_t time) { stop_time_ = time; }
    std::uint32_t max_delta() const { return max_delta_; }
    void set_max_delta(std::uint32_t limit) { max_delta_ = limit; }
    bool delta_limit_reached() const { return delta_limit_reached_; }
    std::size_t pending_event_count() const { return event_queue_.size(); }

private:
    bool initialized_ = false;
    bool running_ = false;
    std::uint64_t current_time_ = 0;
    std::uint32_t current_delta_ = 0;
    // Binary min-heap (children of slot i at 2i+1 and 2i+2), earliest event at slot 0.
    std::vector<Event> event_queue_;
    TimeUnit time_unit_ = TimeUnit::Nanosecond;
    std::uint64_t stop_time_ = kNoTime;
    std::uint32_t max_delta_ = 1000;
    bool delta_limit_reached_ = false;
};

}  // namespace korvel::kernel
