/*
 * Rounds the base class quotient: 1600 ps in 1e-9 units is 1.6, giving 2.
 */
#include "system_tasks/time_function.hpp"

#include <cmath>

namespace korvel::system_tasks {

std::int64_t TimeFunction::get_scaled_time() const { return std::llround(quotient()); }

}  // namespace korvel::system_tasks
