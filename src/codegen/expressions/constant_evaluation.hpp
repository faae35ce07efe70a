#pragma once

// Integer constant evaluation over expression text, used by the analysis of for-loop
// headers (unrolling counts, steps and ranges).

#include <cstdint>
#include <string>

namespace korvel::codegen {

// Evaluates IR expression text built from integer literals, parentheses,
// $signed/$unsigned and the operators + - * / % (also as signed markers) in
// 32-bit two's complement. Throws std::runtime_error with one of the messages
// "Empty expression in eval_const_int_expr", "Division by zero in eval_const_int_expr",
// "Modulo by zero in eval_const_int_expr" or "Cannot evaluate constant expression: "
// followed by the text that could not be read.
int32_t eval_const_int_expr(const std::string& text);

// The unsigned decimal text of a sized literal's value (the width is ignored), or
// the text unchanged when it is no sized literal or its digits cannot be read.
std::string sv_literal_to_int(const std::string& text);

}  // namespace korvel::codegen
