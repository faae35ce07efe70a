// Written forms of constants in the IR expression text.
//
//   bit form:           "4'b10x1"       one character per bit, most significant first
//   sized decimal form: "8'd255"
//   sized hex form:     "32'h80000000"  the two's complement bit pattern
//   signed-safe form:   sized decimal, or sized hex when the decimal text would be negative
#pragma once

#include <string>

#include "korvel/ir/expression.hpp"

namespace korvel::ir::text {

// Decimal text of a Constant node's value: "-" before a negative signed value, "x" or "z" for
// a value with unknown bits.
std::string decimal_text(const Expr& constant);

// A Constant node in the form its `text_form` names.
std::string constant_text(const Expr& constant);

}  // namespace korvel::ir::text
