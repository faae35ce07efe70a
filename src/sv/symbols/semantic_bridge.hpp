// The calls the symbol layer makes into expression binding and constant evaluation.
//
// Usage (symbol layer):
//   ConstantResult r = bind_constant(expr_syntax, scope, LookupLocation::before(sym), target);
//   if (!r.value.bad()) ... r.type ...;
//   const Expression* e = bind_initializer(var);           // null when there is no initializer
// These functions are the single switch point between the symbol layer and the binding layer:
// constants are bound and evaluated by the binder and the constant evaluator, initializers,
// bodies, continuous assignments and gate terminals are bound by the binder, all in the
// compilation's BindEnvironment (diagnostics go to the compilation).
#pragma once

#include <vector>

#include "sv/numeric/constant_value.hpp"
#include "sv/symbols/symbol.hpp"

namespace korvel::sv {

class Type;
class Expression;
class Statement;
class ValueSymbol;
class SubroutineSymbol;
class ProceduralBlockSymbol;
class ContinuousAssignSymbol;
class PrimitiveInstanceSymbol;
class ElabSystemTaskSymbol;

struct ConstantResult {
    ConstantValue value;                   // bad when not constant (reported)
    const Type* type = nullptr;            // the type of the value (target when given)
    const Expression* expression = nullptr;  // the bound expression (never null)
};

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
// Runs an elaboration system task (IEEE 1800 20.11): reports its diagnostic.
void run_elab_system_task(const ElabSystemTaskSymbol& task);

}  // namespace korvel::sv
