/*
 * Builds the written forms from two pieces, the bit width and the digits the integer class prints,
 * with the folded form choosing among the others.
 */
#include "frontend/constant_text.hpp"

#include <iomanip>
#include <sstream>

namespace korvel::frontend {

using sv::LiteralBase;
using sv::SvInt;

std::string decimal_text(const SvInt& value) { return value.to_string(LiteralBase::Decimal); }

std::string bit_form(const SvInt& value) {
    const uint32_t width = value.get_bit_width();
    std::string text = std::to_string(width) + "'b";
    text.reserve(text.size() + width);
    // The index is tested before it is decremented, so the unsigned counter stops at bit 0 without
    // wrapping.
    for (uint32_t i = width; i-- > 0;) text += sv::to_char(value.bit(i));
    return text;
}

std::string sized_decimal_form(const SvInt& value) {
    return std::to_string(value.get_bit_width()) + "'d" + decimal_text(value);
}

std::string sized_hex_form(const SvInt& value) {
    // Reading the value as unsigned prints its bit pattern instead of a minus sign.
    return std::to_string(value.get_bit_width()) + "'h" + value.with_signed(false).to_string(LiteralBase::Hex);
}

std::string signed_safe_form(const SvInt& value) {
    std::string decimal = decimal_text(value);
    // A sign after the base, as in 8'd-1, is not a valid literal, so negative values go to hex.
    if (!decimal.empty() && decimal.front() == '-') return sized_hex_form(value);
    return std::to_string(value.get_bit_width()) + "'d" + decimal;
}

std::string folded_integer_text(const SvInt& value) {
    return value.has_unknown() ? bit_form(value) : signed_safe_form(value);
}

}  // namespace korvel::frontend
