#pragma once

// $time and $realtime: a simulation time in picoseconds read in a time unit.

#include <cstdint>

namespace korvel::system_tasks {

// The time and the scale shared by $time and $realtime.
class ScaledTime {
public:
    ScaledTime() = default;
    // `time_ps`: the simulation time in picoseconds.
    explicit ScaledTime(std::uint64_t time_ps) : current_time_(time_ps), time_ps_(time_ps) {}
    // `unit` and `precision` in seconds (1e-9 for a nanosecond unit).
    ScaledTime(std::uint64_t time_ps, double unit, double precision)
        : current_time_(time_ps), time_ps_(time_ps), time_unit_(unit), time_precision_(precision) {}

    std::uint64_t current_time() const { return current_time_; }
    std::uint64_t time_ps() const { return time_ps_; }
    double time_unit() const { return time_unit_; }
    double time_precision() const { return time_precision_; }

protected:
    // The time in units, unrounded.
    double quotient() const { return static_cast<double>(time_ps_) * 1e-12 / time_unit_; }

private:
    std::uint64_t current_time_ = 0;
    std::uint64_t time_ps_ = 0;
    double time_unit_ = 1.0;
    double time_precision_ = 1e-12;
};

class TimeFunction : public ScaledTime {
public:
    using ScaledTime::ScaledTime;
    // The time in units, rounded to the nearest integer (halves away from zero).
    std::int64_t get_scaled_time() const;
};

}  // namespace korvel::system_tasks
