// Binding of hierarchical references written with selects into instance and generate arrays
// (`u_arr[1].x`, `gen[2].blk.y`), with the full path of symbols as written.
//
// Usage (from the expression binder, for a MemberAccess syntax whose first name is not a value):
//   if (const Expression* e = bind_hierarchical_reference(scope, syntax, ctx)) return *e;
// Returns null when the syntax is not a hierarchical path from `scope`; otherwise a
// HierarchicalValueExpression (or a bad expression after a report: a select that names no
// element, or a hierarchical name in a constant expression without the compilation flag).
#pragma once

#include "sv/binding/bind_context.hpp"
#include "sv/symbols/scope.hpp"

namespace korvel::sv {

const Expression* bind_hierarchical_reference(const Scope& scope, const SyntaxNode& syntax, const BindContext& ctx);

}  // namespace korvel::sv
