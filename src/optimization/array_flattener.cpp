/*
 * Turns an array of two or more dimensions into a flat layout record with row-major strides, going
 * through the recorded arrays in order and leaving out those whose dimension count is out of
 * range.
 */
#include "optimization/array_flattener.hpp"

namespace korvel::optimization {

namespace {

// 32-bit products that wrap instead of overflowing.
std::int32_t wrapping_multiply(std::int32_t a, std::int32_t b) {
    // Multiplying as unsigned keeps an overflow defined; signed overflow would be undefined
    // behaviour.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace

bool ArrayFlattener::should_flatten(const FlattenableArray& array) const {
    return array.dimensions.size() >= 2 && array.dimensions.size() <= max_dimensions_;
}

std::int32_t ArrayFlattener::calculate_total_elements(const std::vector<ArrayDimension>& dimensions) {
    if (dimensions.empty()) return 0;
    std::int32_t total = 1;
    for (const auto& dimension : dimensions) total = wrapping_multiply(total, dimension.size);
    return total;
}

std::optional<FlattenedArray> ArrayFlattener::flatten(const FlattenableArray& array) const {
    if (!should_flatten(array)) return std::nullopt;
    FlattenedArray flat;
    flat.array_name = array.name;
    flat.flat_name = array.name + "_flat";
    flat.total_elements = calculate_total_elements(array.dimensions);
    flat.element_width = array.element_width;
    flat.total_bits = wrapping_multiply(array.element_width, flat.total_elements);
    flat.strides.assign(array.dimensions.size(), 1);
    // Fills the strides from the inside out, each from its right neighbour; the last stays 1.
    // Sizes 4, 3, 2 give strides 6, 2, 1 and 24 elements. The size() - 1 cannot wrap, since
    // should_flatten requires two dimensions.
    for (std::size_t i = array.dimensions.size() - 1; i-- > 0;) {
        flat.strides[i] = wrapping_multiply(flat.strides[i + 1], array.dimensions[i + 1].size);
    }
    return flat;
}

std::vector<FlattenedArray> ArrayFlattener::analyze() const {
    std::vector<FlattenedArray> result;
    for (const auto& array : arrays_) {
        if (auto flat = flatten(array)) result.push_back(std::move(*flat));
    }
    return result;
}

}  // namespace korvel::optimization
