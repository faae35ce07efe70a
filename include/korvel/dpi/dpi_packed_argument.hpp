#pragma once
// A packed vector argument of a DPI call as C code sees it (IEEE 1800 Annex H):
// svBitVecVal words for bit vectors, svLogicVecVal (aval, bval) pairs for logic
// vectors, 32 bits per unit, any width. The generated call glue builds one from
// the model's value for the duration of the call, passes its units to C and,
// for an output or inout argument, reads the value back from them.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"
#include "korvel/dpi/dpi_open_array.hpp"
#include "korvel/dpi/svdpi.h"

namespace korvel::dpi {

class PackedArgument {
public:
    // All bits 0: the starting value of an output argument.
    PackedArgument(std::uint32_t width, bool four_state)
        : width_(width), four_state_(four_state), units_(unit_words(width) * (four_state ? 2 : 1), 0) {}

    PackedArgument(const core::Value4& value, std::uint32_t width, bool four_state) : PackedArgument(width, four_state) {
        store_open_array_element(core::Value4(width, value), units_.data(), unit_words(width), four_state);
    }
    PackedArgument(core::Logic4 value, std::uint32_t width, bool four_state) : PackedArgument(width, four_state) {
        store_open_array_element(value, units_.data(), unit_words(width), four_state);
    }
    template <typename T>
        requires std::is_integral_v<T>
    PackedArgument(T value, std::uint32_t width, bool four_state)
        : PackedArgument(core::Value4(64, static_cast<std::uint64_t>(static_cast<std::int64_t>(value))), width,
                         four_state) {}

    svBitVecVal* bits() { return units_.data(); }
    svLogicVecVal* logic() { return reinterpret_cast<svLogicVecVal*>(units_.data()); }

    // The value the units hold now, `width` bits wide.
    core::Value4 value() const { return load_open_array_value(units_.data(), width_, four_state_); }

private:
    static std::uint32_t unit_words(std::uint32_t width) { return width == 0 ? 1 : (width + 31) / 32; }

    std::uint32_t width_;
    bool four_state_;
    std::vector<std::uint32_t> units_;
};

}  // namespace korvel::dpi
