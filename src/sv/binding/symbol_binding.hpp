// Binding of the syntax that symbols own: constant expressions of declarations, initializers,
// subroutine and procedural bodies, continuous assignments, gate terminals and port
// connections. Every tree is bound in the compilation's BindEnvironment (so it lives as long
// as the compilation and its diagnostics are the compilation's), with a ScopeNameResolver over
// the scope the syntax was written in.
//
// Usage (elaboration, and Compilation's implementation of the symbol layer's services):
//   ConstantResult r = bind_constant(expr_syntax, scope, LookupLocation::before(sym), target);
//   if (!r.value.bad()) ... r.type ...;
//   const Expression* e = bind_initializer(var);           // null when there is no initializer
// The symbol layer itself calls these through CompilationBase (scope.compilation()).
#pragma once

#include <vector>

#include "sv/binding/bind_context.hpp"
#include "sv/symbols/compilation_base.hpp"

namespace korvel::sv {

// A context binding in the compilation's environment with the names visible from `location`
// in `scope`.
BindContext context_in(const Scope& scope, LookupLocation location, BindFlags flags = BindFlags::None);

// Binds `syntax` as a constant expression looked up from `location` in `scope` and evaluates
// it; converts to `target` when given (assignment-like context). Reports
// ExpressionNotConstant / UndeclaredIdentifier / ... into the compilation.
ConstantResult bind_constant(const SyntaxNode& syntax, const Scope& scope, LookupLocation location,
                             const Type* target = nullptr);

// The type of the expression in `type(expr)` (null: reported).
const Type* bind_type_reference(const SyntaxNode& expr, const Scope& scope, LookupLocation location);

// Binds the initializer syntax of `symbol` against its declared type (null: none). A parameter's
// is the tree its value was evaluated from; a formal argument's is its default value.
const Expression* bind_initializer(const ValueSymbol& symbol);
// Binds the body of a subroutine (null for DPI imports).
const Statement* bind_subroutine_body(const SubroutineSymbol& subroutine);
const Statement* bind_procedural_body(const ProceduralBlockSymbol& block);
const Expression* bind_continuous_assign(const ContinuousAssignSymbol& assign);
std::vector<const Expression*> bind_primitive_connections(const PrimitiveInstanceSymbol& gate);
// An input is converted to the port type; an output or inout is
// Assignment{actual, Conversion*(EmptyArgument of the port type)}; a ref is the plain lvalue.
// Null when unconnected (and for interface ports).
const Expression* bind_port_connection(const PortConnection& connection);

}  // namespace korvel::sv
