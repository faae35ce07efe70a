// The IR text of a declaration's initial value. A constant initial value (a replication, a
// concatenation of literals, a parameter expression) is written as the one folded literal of
// the declared width, so later stages see a plain constant rather than an expression that
// they would have to translate again.
//
// Usage:
//   std::string text = initializer_text(*variable.get_initializer());   // "16'd21845"
//   initializer_text(init, ElementOrder::Storage);   // "'{8'd4, 8'd3}" for '{3, 4} of [1:0]
//
// An unpacked array's pattern is written "'{default: v}" or as one value per element: by
// default in source order (left bound first), in storage order (lowest index first) on request.
#pragma once

#include <string>

#include "sv/binding/expression.hpp"

namespace korvel::frontend {

class ConversionContext;

enum class ElementOrder { Source, Storage };

std::string initializer_text(ConversionContext& context, const sv::Expression& initializer,
                             ElementOrder order = ElementOrder::Source);

}  // namespace korvel::frontend
