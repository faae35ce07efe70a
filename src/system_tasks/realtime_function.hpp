#pragma once

#include "system_tasks/time_function.hpp"

namespace korvel::system_tasks {

class RealtimeFunction : public ScaledTime {
public:
    using ScaledTime::ScaledTime;
    // The time in units, unrounded.
    double get_scaled_realtime() const { return quotient(); }
};

}  // namespace korvel::system_tasks
