/*
 * Maps one raw generator value onto an inclusive range given in either order.
 */
#include "system_tasks/urandom_range_function.hpp"

#include <algorithm>

namespace korvel::system_tasks {

std::uint32_t UrandomRangeFunction::get_urandom_range(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t raw = get_raw_urandom();
    if (a == b) return a;
    const std::uint32_t low = std::min(a, b);
    // Needs 64 bits: bounds 0 and 0xFFFFFFFF give 2^32, which would wrap to 0 and make the
    // remainder below divide by zero.
    const std::uint64_t span = std::uint64_t{std::max(a, b)} - low + 1;
    if (span == (std::uint64_t{1} << 32)) return raw;
    // With bounds 7 and 3 the span is 5; raw 12 leaves 2 and gives 5.
    return low + static_cast<std::uint32_t>(raw % span);
}

}  // namespace korvel::system_tasks
