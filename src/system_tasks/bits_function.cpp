/*
 * Answers width questions in two ways: get_bits looks a kind number up in one table, while the
 * array, struct and union functions combine widths the caller has already worked out. Nothing is
 * kept between calls.
 */
#include "system_tasks/bits_function.hpp"

#include <algorithm>
#include <array>
#include <numeric>

namespace korvel::system_tasks {

namespace {

// The position is the kind number, and the array's size is also the upper limit checked in
// get_bits.
constexpr std::array<std::uint32_t, 15> kWidths = {1, 1, 1, 8, 16, 32, 32, 64, 64, 64, 32, 0, 0, 0, 0};

}  // namespace

std::uint32_t BitsFunction::get_bits(DataTypeKind kind) {
    const auto index = static_cast<std::int32_t>(kind);
    return index >= 0 && index < static_cast<std::int32_t>(kWidths.size()) ? kWidths[static_cast<std::size_t>(index)]
                                                                          : 0;
}

std::uint32_t BitsFunction::get_bits(DataTypeKind kind, std::uint32_t declared_width) {
    return is_vectorable(kind) ? declared_width : get_bits(kind);
}

bool BitsFunction::is_vectorable(DataTypeKind kind) {
    const auto index = static_cast<std::int32_t>(kind);
    return index >= 0 && index <= 2;
}

std::uint32_t BitsFunction::get_bits_array(std::uint32_t element_width, std::uint32_t count) {
    return element_width * count;
}

std::uint32_t BitsFunction::get_bits_struct(const std::uint32_t* widths, std::size_t count) {
    if (!widths) return 0;
    return std::accumulate(widths, widths + count, std::uint32_t{0});
}

std::uint32_t BitsFunction::get_bits_union(const std::uint32_t* widths, std::size_t count) {
    // The count test is needed because max_element returns the end pointer for an empty range,
    // which must not be read.
    if (!widths || count == 0) return 0;
    return *std::max_element(widths, widths + count);
}

}  // namespace korvel::system_tasks
