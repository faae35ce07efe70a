// Enumeration methods in the typed expression tree (used by the tree builder).
#pragma once

#include "frontend/expression_tree_calls.hpp"

namespace korvel::frontend {

// The tree of `value.next(N)` or `value.prev(N)` on an enumeration (IEEE 1800 6.19.5.3-4): the
// member N places after (before) the value's member in declaration order, wrapping around, and
// the type's default initial value for a value that is no member; N must be constant. Null for
// any other call, and for enumerations of more than 64 members.
ir::ExprPtr build_enum_method(const sv::CallExpression& call, const BuildTree& build);

}  // namespace korvel::frontend
