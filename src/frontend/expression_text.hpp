// Renders a bound expression into the IR's expression text: SystemVerilog-like text in which
// literals have fixed forms, every operation is parenthesised, and signedness, widening and
// four-state results are made explicit (" __slt ", "__zext(x, 16)", "core::Logic4(a == b)").
//
// Usage:
//   std::string text = expression_to_string(expr);      // "(a __smul b)"
//   std::string n = try_get_constant_int(expr);          // "7", or "" when not constant
#pragma once

#include <string>

#include "sv/binding/expression.hpp"

namespace korvel::frontend {

class ConversionContext;

// Text of the whole expression tree. Never fails: a kind without a rule is written as its
// source text, or as "<expr>" with a "WARNING: " line on standard error when it has none.
std::string expression_to_string(ConversionContext& context, const sv::Expression& expr);

// Decimal text of the expression's integer value when it is known at compile time, else "".
std::string try_get_constant_int(const sv::Expression& expr);

}  // namespace korvel::frontend
