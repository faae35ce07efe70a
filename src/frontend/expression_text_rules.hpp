// Rules of the expression text renderer for individual expression kinds; each renders its
// operands through expression_to_string.
#pragma once

#include <string>

#include "sv/binding/expression.hpp"

namespace korvel::frontend {

// Operators, the conditional operator and `inside`.
std::string unary_to_string(const sv::UnaryExpression& expr);
std::string binary_to_string(const sv::BinaryExpression& expr);
std::string conditional_to_string(const sv::ConditionalExpression& expr);
std::string inside_to_string(const sv::InsideExpression& expr);

// Implicit and explicit type conversions.
std::string conversion_to_string(const sv::ConversionExpression& expr);

// '0, '1, 'x or 'z at `width` bits.
std::string unbased_unsized_text(sv::Logic value, uint32_t width);

// The source text of the expression, or "<expr>" and a warning line when it has no syntax.
std::string fallback_text(const sv::Expression& expr);

// The expression below every Conversion wrapped around it.
const sv::Expression& strip_conversions(const sv::Expression& expr);

}  // namespace korvel::frontend
