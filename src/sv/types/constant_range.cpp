/*
 * Converts a dimension size to a range and prints ranges.
 */
#include "sv/types/constant_range.hpp"

#include <limits>

#include <fmt/format.h>

namespace korvel::sv {

std::optional<ConstantRange> ConstantRange::from_size(int64_t size) {
    // Testing size <= 0 first keeps size - 1 from overflowing. The largest size accepted is
    // 2147483648, giving [0:2147483647].
    if (size <= 0 || size - 1 > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return ConstantRange{0, static_cast<int32_t>(size - 1)};
}

std::string ConstantRange::to_string() const {
    return fmt::format("[{}:{}]", left, right);
}

}  // namespace korvel::sv
