// Values of the array query functions $left, $right, $low, $high and of $bits and $clog2 for
// types and expressions of the language library.
//
// Usage:
//   slang_eval_high(var.get_type());        // logic [0:7] -> 7
//   slang_eval_left(expr);                  // applies to the expression's type
//   slang_eval_bits(type);                  // bit-stream width
//   slang_eval_clog2(1025);                 // 11
// Packed and unpacked arrays and integral types give the bounds of their outermost dimension;
// structs give [width-1:0] (0 for a width of 0); every other type gives 0 for all four bounds.
#pragma once

#include <cstdint>

namespace korvel::sv {
class Type;
class Expression;
}  // namespace korvel::sv

namespace korvel::frontend {

int32_t slang_eval_high(const sv::Type& type);
int32_t slang_eval_left(const sv::Type& type);
int32_t slang_eval_low(const sv::Type& type);
int32_t slang_eval_right(const sv::Type& type);
uint64_t slang_eval_bits(const sv::Type& type);

int32_t slang_eval_high(const sv::Expression& expr);
int32_t slang_eval_left(const sv::Expression& expr);
int32_t slang_eval_low(const sv::Expression& expr);
int32_t slang_eval_right(const sv::Expression& expr);
uint64_t slang_eval_bits(const sv::Expression& expr);

// Ceiling of log2 n; 0 for n below 2.
uint32_t slang_eval_clog2(uint64_t n);

}  // namespace korvel::frontend
