// The IR text of a declaration's initial value. A constant initial value (a replication, a
// concatenation of literals, a parameter expression) is written as the one folded literal of
// the declared width, so later stages see a plain constant rather than an expression that
// they would have to translate again.
//
// Usage:
//   std::string text = initializer_text(*variable.get_initializer());   // "16'd21845"
#pragma once

#include <string>

#include "sv/binding/expression.hpp"

namespace korvel::frontend {

std::string initializer_text(const sv::Expression& initializer);

}  // namespace korvel::frontend
