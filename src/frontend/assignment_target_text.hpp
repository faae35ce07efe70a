// Renders an assignment target into the lvalue form of the IR expression text.
//
// Usage:
//   std::string lhs = get_lhs_name(assignment.left());   // "v[7:4]", "p[i * 8 +: 8]", "s[7:4]"
// Selects and members are written like their rvalue forms, but the selected value is itself
// rendered as a target, so a target's base never goes through the rvalue rules.
#pragma once

#include <string>

#include "sv/binding/expression.hpp"

namespace korvel::frontend {

class ConversionContext;

// Lvalue text of a target expression. Never fails; kinds other than names, selects and
// members are rendered by expression_to_string.
std::string get_lhs_name(ConversionContext& context, const sv::Expression& target);

}  // namespace korvel::frontend
