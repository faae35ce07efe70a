#pragma once
// Proposes to store multi-dimensional arrays as one flat array with row-major
// strides. It works on records the caller fills in and changes nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel::optimization {

struct ArrayDimension {
    std::int32_t size = 0;
    // The declared bounds; the flattener reads only the size.
    std::int32_t left = 0;
    std::int32_t right = 0;
};

struct FlattenableArray {
    std::string name;
    std::vector<ArrayDimension> dimensions;  // outermost first
    std::int32_t element_width = 0;
};

struct FlattenedArray {
    std::string array_name;
    std::string flat_name;
    std::int32_t total_elements = 0;
    std::int32_t element_width = 0;
    std::int32_t total_bits = 0;
    std::vector<std::int32_t> strides;
};

class ArrayFlattener {
public:
    explicit ArrayFlattener(std::uint32_t max_dimensions) : max_dimensions_(max_dimensions) {}

    void add_array(const FlattenableArray& array) { arrays_.push_back(array); }
    std::uint32_t max_dimensions() const { return max_dimensions_; }

    // At least two dimensions and no more than the limit.
    bool should_flatten(const FlattenableArray& array) const;
    // Product of the sizes (32-bit, wrapping); 0 for no dimensions.
    static std::int32_t calculate_total_elements(const std::vector<ArrayDimension>& dimensions);
    std::optional<FlattenedArray> flatten(const FlattenableArray& array) const;
    std::vector<FlattenedArray> analyze() const;

private:
    std::uint32_t max_dimensions_;
    std::vector<FlattenableArray> arrays_;
};

}  // namespace korvel::optimization
