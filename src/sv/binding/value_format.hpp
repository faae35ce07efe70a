// Display-style formatting of constant values (IEEE 1800 21.2.1): $sformatf in constant
// expressions and the messages of elaboration system tasks.
//
// Usage:
//   std::string text = format_values(values, types);   // values[i] has type types[i]
#pragma once

#include <span>
#include <string>

#include "sv/numeric/constant_value.hpp"

namespace korvel::sv {

class Type;

// Formats already evaluated values: when the first is a string it is the format (%d %0d %h %x
// %o %b %s %c %e %f %g %t %m %l %%, with optional widths); values without a specifier print in
// decimal. Values are paired with their types (signedness for %d).
std::string format_values(std::span<const ConstantValue> values, std::span<const Type* const> types);

}  // namespace korvel::sv
