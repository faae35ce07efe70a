#pragma once
// SystemVerilog open arrays as DPI C code sees them (svOpenArrayHandle): a
// descriptor over flat element storage, and the storage that the generated DPI
// glue fills from a model array before the C call and copies back after it.
//
// Element layout (IEEE 1800 Annex H): an element of a packed type of `width`
// bits takes (width + 31) / 32 units; a unit is one 32-bit word for two-state
// elements (svBitVecVal) and an (aval, bval) word pair for four-state ones
// (svLogicVecVal, per bit 0 = (0, 0), 1 = (1, 0), Z = (0, 1), X = (1, 1)). An
// element of a C-compatible type is that C type (H.7.4): byte, shortint, int and
// longint a char, short, int or long long, a bit or logic scalar an svBit or
// svLogic byte. Elements follow each other in row-major order, every dimension
// in ascending index order whatever its direction.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"

namespace korvel::dpi {

// One unpacked dimension: its left and right bounds as declared.
using OpenArrayRange = std::pair<std::int32_t, std::int32_t>;

// How an element is stored: as svBitVecVal or svLogicVecVal units, or as its C type (a
// scalar of width 1, or a two-state integer of 8, 16, 32 or 64 bits).
enum class ElementLayout { Units, CType };

class OpenArrayDescriptor {
public:
    // Strides are derived row-major: the last dimension has stride 1.
    OpenArrayDescriptor(void* data, std::uint32_t width, std::vector<OpenArrayRange> ranges, bool four_state,
                        ElementLayout layout = ElementLayout::Units);

    // 32-bit words of one element's svBitVecVal or svLogicVecVal form (at least one).
    std::uint32_t words() const { return std::max<std::uint32_t>(1, (width + 31) / 32); }
    // Bytes of one unit: 4, or 8 for four-state elements.
    std::size_t unit_bytes() const { return four_state ? 8 : 4; }
    // Bytes of one element in the storage.
    std::size_t element_bytes() const;
    // Number of elements the ranges describe (1 without unpacked dimensions).
    std::size_t element_count() const;

    void* data;
    std::uint32_t width;
    // The packed dimension of an element as declared (dimension 0 of the svLeft queries):
    // [width-1:0] unless the actual's element was declared with other bounds.
    OpenArrayRange packed;
    std::vector<OpenArrayRange> ranges;
    std::vector<std::int32_t> strides;
    bool four_state;
    ElementLayout layout;
};

// ---- one element in its units ----------------------------------------------------

// Writes `words` units of `unit` from the element: two-state storage keeps the
// known bits (x and z become 0), four-state storage the IEEE encoding.
void store_open_array_element(const core::Value4& element, std::uint32_t* unit, std::uint32_t words,
                              bool four_state);
void store_open_array_element(core::Logic4 element, std::uint32_t* unit, std::uint32_t words, bool four_state);
template <typename T>
    requires std::is_integral_v<T>
void store_open_array_element(T element, std::uint32_t* unit, std::uint32_t words, bool four_state) {
    store_open_array_element(core::Value4(64, static_cast<std::uint64_t>(element)), unit, words, four_state);
}

// The element of `width` bits held by the units at `unit`.
core::Value4 load_open_array_value(const std::uint32_t* unit, std::uint32_t width, bool four_state);

// Element number `k` of a descriptor's storage, in its layout, and back.
void store_open_array_value(const OpenArrayDescriptor& d, std::size_t k, const core::Value4& element);
core::Value4 load_open_array_value(const OpenArrayDescriptor& d, std::size_t k);

template <typename T>
T load_open_array_element(const std::uint32_t* unit, std::uint32_t width, bool four_state) {
    if constexpr (std::is_same_v<T, core::Value4>) {
        return load_open_array_value(unit, width, four_state);
    } else if constexpr (std::is_same_v<T, core::Logic4>) {
        const core::Value4 bit = load_open_array_value(unit, 1, four_state);
        return bit.get_bit_logic4(0);
    } else {
        return static_cast<T>(load_open_array_value(unit, width, four_state).to_uint64());
    }
}

// The storage word of a two-state element of at most 32 bits, and back.
template <typename T>
std::int32_t open_array_to_int(const T& element) {
    std::uint32_t word = 0;
    store_open_array_element(element, &word, 1, false);
    return static_cast<std::int32_t>(word);
}

template <typename T>
T open_array_from_int(std::int32_t value, std::uint32_t width) {
    const auto word = static_cast<std::uint32_t>(value);
    return load_open_array_element<T>(&word, std::min<std::uint32_t>(width, 32), false);
}

// ---- the storage of one open-array argument ------------------------------------------

namespace detail {

// Nesting depth of std::vector around the element type, and that element type.
template <typename T>
struct ArrayShape {
    static constexpr std::size_t dimensions = 0;
    using Element = T;
};
template <typename T, typename A>
struct ArrayShape<std::vector<T, A>> {
    static constexpr std::size_t dimensions = 1 + ArrayShape<T>::dimensions;
    using Element = typename ArrayShape<T>::Element;
};

}  // namespace detail

// Flat storage of a model array (std::vector nested once per unpacked
// dimension) with the descriptor the C function receives. Each dimension runs
// from 0 to its size - 1, the sizes taken from the first row of each level;
// storage always covers every element the descriptor addresses.
template <typename Array>
class OpenArrayStorage {
public:
    static constexpr std::size_t kDimensions = detail::ArrayShape<Array>::dimensions;
    using Element = typename detail::ArrayShape<Array>::Element;
    static_assert(kDimensions > 0, "an open array has at least one unpacked dimension");

    // `copy_in` false leaves the storage zero (an output-only argument).
    OpenArrayStorage(const Array& array, std::uint32_t width, bool four_state, bool copy_in = true)
        : OpenArrayStorage(array, width, four_state, ranges_of(array), copy_in) {}
    // With the actual's declared ranges, outermost first, which the C side's queries report
    // (svLeft, svRight, ...); position k of each level of the array holds the k-th lowest
    // index. A list of another length than the array's dimensions is replaced by the
    // array's own sizes.
    OpenArrayStorage(const Array& array, std::uint32_t width, bool four_state, std::vector<OpenArrayRange> ranges,
                     bool copy_in = true, ElementLayout layout = ElementLayout::Units)
        : descriptor_(nullptr, width, ranges.size() == kDimensions ? std::move(ranges) : ranges_of(array), four_state,
                      layout) {
        const std::size_t bytes = descriptor_.element_count() * descriptor_.element_bytes();
        words_.assign((bytes + 3) / 4, 0);
        descriptor_.data = words_.data();
        if (copy_in) visit(array, 0, 0, [this](const Element& e, std::size_t k) { store(e, k); });
    }
    OpenArrayStorage(const OpenArrayStorage&) = delete;
    OpenArrayStorage& operator=(const OpenArrayStorage&) = delete;

    // The svOpenArrayHandle of the call.
    OpenArrayDescriptor* handle() { return &descriptor_; }

    // Declares the bounds of the elements' packed dimension ([0:7] of `bit [0:7] a[4]`), which
    // the C side's queries on dimension 0 report; they must span the element width.
    void set_packed_range(std::int32_t left, std::int32_t right) {
        if (std::llabs(std::int64_t{left} - right) + 1 == std::int64_t{descriptor_.width}) descriptor_.packed = {left, right};
    }

    // Writes the elements back into the array they came from.
    void copy_back(Array& array) const {
        visit(array, 0, 0, [this](Element& e, std::size_t k) {
            const core::Value4 value = load_open_array_value(descriptor_, k);
            if constexpr (std::is_same_v<Element, core::Value4>) {
                e = value;
            } else if constexpr (std::is_same_v<Element, core::Logic4>) {
                e = value.get_bit_logic4(0);
            } else {
                e = static_cast<Element>(value.to_uint64());
            }
        });
    }

private:
    static std::vector<OpenArrayRange> ranges_of(const Array& array) {
        std::vector<OpenArrayRange> ranges;
        add_ranges(array, ranges);
        return ranges;
    }
    template <typename Level>
    static void add_ranges(const Level& level, std::vector<OpenArrayRange>& ranges) {
        ranges.emplace_back(0, static_cast<std::int32_t>(level.size()) - 1);
        if constexpr (detail::ArrayShape<typename Level::value_type>::dimensions > 0) {
            if (level.empty()) {
                add_ranges(typename Level::value_type{}, ranges);
            } else {
                add_ranges(level.front(), ranges);
            }
        }
    }

    // Calls `fn` with every element present in both the array and the
    // descriptor's shape, and its element number.
    template <typename Level, typename Fn>
    void visit(Level& level, std::size_t dimension, std::size_t base, Fn&& fn) const {
        const auto [left, right] = descriptor_.ranges[dimension];
        const auto size = static_cast<std::size_t>(left < right ? right - left + 1 : left - right + 1);
        const auto stride = static_cast<std::size_t>(descriptor_.strides[dimension]);
        const std::size_t count = std::min(level.size(), size);
        for (std::size_t i = 0; i < count; ++i) {
            if constexpr (detail::ArrayShape<std::remove_cvref_t<decltype(level[i])>>::dimensions > 0) {
                visit(level[i], dimension + 1, base + i * stride, fn);
            } else {
                fn(level[i], base + i * stride);
            }
        }
    }

    void store(const Element& element, std::size_t k) {
        if constexpr (std::is_same_v<Element, core::Value4>) {
            store_open_array_value(descriptor_, k, element);
        } else if constexpr (std::is_same_v<Element, core::Logic4>) {
            store_open_array_value(descriptor_, k, core::Value4(element));
        } else {
            store_open_array_value(descriptor_, k, core::Value4(64, static_cast<std::uint64_t>(element)));
        }
    }

    std::vector<std::uint32_t> words_;
    OpenArrayDescriptor descriptor_;
};

// The elements of a model array as open-array storage reads them: an array class's element
// vector (its data_ member), or the nested std::vector itself.
template <typename Array>
const auto& open_array_elements(const Array& array) {
    if constexpr (requires { array.data_; }) {
        return array.data_;
    } else {
        return array;
    }
}

// The elements of a model array for writing back into: an array class's written_data(),
// which notes every element as changed, or the nested std::vector itself.
template <typename Array>
auto& open_array_written(Array& array) {
    if constexpr (requires { array.written_data(); }) {
        return array.written_data();
    } else {
        return array;
    }
}

}  // namespace korvel::dpi
