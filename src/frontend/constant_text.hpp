// The written forms of constants in IR expression text.
//
//   bit form:              "4'b10x1"     (one character per bit, most significant first)
//   sized decimal form:    "8'd255"
//   sized hex form:        "32'h80000000" (the two's complement bit pattern)
//   signed-safe form:      sized decimal, or sized hex when the decimal text would be negative
#pragma once

#include <string>

#include "korvel/ir/ir_text.hpp"
#include "sv/numeric/sv_int.hpp"

namespace korvel::frontend {

// Decimal text of the value, "-" for negative signed values; no width, no abbreviation.
std::string decimal_text(const sv::SvInt& value);
std::string bit_form(const sv::SvInt& value);
std::string sized_decimal_form(const sv::SvInt& value);
std::string sized_hex_form(const sv::SvInt& value);
std::string signed_safe_form(const sv::SvInt& value);
// A constant folded from an expression: the bit form when a bit is x or z, else signed-safe.
std::string folded_integer_text(const sv::SvInt& value);

using ir::real_text;

}  // namespace korvel::frontend
