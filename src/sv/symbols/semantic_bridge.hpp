// The calls the symbol layer makes into expression binding and constant evaluation.
//
// Usage (symbol layer):
//   ConstantResult r = bind_constant(expr_syntax, scope, LookupLocation::before(sym), target);
//   if (!r.value.bad()) ... r.type ...;
//   const Expression* e = bind_initializer(var);           // null when the binder is absent
// These functions are the single switch point between the symbol layer and the binding layer:
// until the binder and the evaluator exist, bind_constant evaluates integer constant
// expressions on the syntax directly (literals, parameters, enum values, parentheses, unary and
// binary arithmetic, shifts, comparisons, logical operators, ?:, $clog2, $bits of types), and
// the other functions bind nothing. The binding layer replaces the bodies in
// semantic_bridge.cpp with calls into its binder and evaluator.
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
    const Expression* expression = nullptr;  // the bound expression, when a binder made one
};

// Binds `syntax` as a constant expression looked up from `location` in `scope` and evaluates
// it; converts to `target` when given (assignment-like context). Reports
// ExpressionNotConstant / UndeclaredIdentifier / ... into the compilation.
ConstantResult bind_constant(const SyntaxNode& syntax, const Scope& scope, LookupLocation location,
                             const Type* target = nullptr);

// The type of the expression in `type(expr)` (null: reported, or no binder yet).
const Type* bind_type_reference(const SyntaxNode& expr, const Scope& scope, LookupLocation location);

// Binds the initializer syntax of `symbol` against its declared type (null: none / no binder).
const Expression* bind_initializer(const ValueSymbol& symbol);
// Binds the body of a subroutine (null for DPI imports / no binder).
const Statement* bind_subroutine_body(const SubroutineSymbol& subroutine);
const Statement* bind_procedural_body(const ProceduralBlockSymbol& block);
const Expression* bind_continuous_assign(const ContinuousAssignSymbol& assign);
std::vector<const Expression*> bind_primitive_connections(const PrimitiveInstanceSymbol& gate);
// Runs an elaboration system task (IEEE 1800 20.11): reports its diagnostic.
void run_elab_system_task(const ElabSystemTaskSymbol& task);

}  // namespace korvel::sv
