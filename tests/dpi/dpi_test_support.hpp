#pragma once
// Shared helper of the DPI tests.

#include <cstdint>
#include <string>

#include "korvel/core/value4.hpp"

namespace korvel::dpi::testing {

// A value of the bits given most significant first ("0", "1", "x", "z").
inline core::Value4 bits(const std::string& text) {
    using core::Logic4State;
    core::Value4 v(static_cast<std::uint32_t>(text.size()), 0u);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[text.size() - 1 - i];
        v.set_bit(i, c == '1'   ? Logic4State::ONE
                     : c == 'x' ? Logic4State::X
                     : c == 'z' ? Logic4State::Z
                                : Logic4State::ZERO);
    }
    return v;
}

}  // namespace korvel::dpi::testing
