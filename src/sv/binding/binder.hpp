// Binding entry points beyond bind_expression, shared by the expression, statement and type
// binders and by the symbol layer.
//
// Usage:
//   const Expression& rhs = bind_assignment_like(syntax, lhs_type, ctx);   // initializers, ports, ...
//   const Expression& lhs = bind_lvalue(syntax, ctx);
//   const Type& t = bind_data_type(type_syntax, unpacked_dims, ctx);       // `logic [W-1:0]`, `int`, typedef names
//   std::optional<int64_t> n = bind_constant_integer(syntax, ctx);         // dimensions, counts (reports)
//   const SubroutineInfo& f = make_subroutine_info(function_syntax, ctx);  // for scopes without a symbol layer
#pragma once

#include <optional>

#include "sv/binding/bind_context.hpp"
#include "sv/binding/expression.hpp"

namespace korvel::sv {

class SyntaxListSyntax;

// Binds `syntax` in an assignment-like position of type `target` (IEEE 10.8): the right side is
// widened to max(target width, own width) and converted to `target`. Reports incompatible types.
const Expression& bind_assignment_like(const SyntaxNode& syntax, const Type& target, const BindContext& context);
// Binds an assignment target; reports NotAnLValue / AssignToConstant.
const Expression& bind_lvalue(const SyntaxNode& syntax, const BindContext& context);
// Binds `syntax` as a constant expression (converted to `target` when given, as in an
// assignment-like position) and evaluates it once. The value is bad after a report; it is also
// returned when evaluation only warned (division by zero gives x), where the tree carries no
// attached constant.
struct BoundConstant {
    const Expression* expression = nullptr;
    ConstantValue value;
};
BoundConstant bind_constant_expression(const SyntaxNode& syntax, const Type* target, const BindContext& context);
// A constant integer (dimension bounds, replication counts, sizes); reports when not constant
// or when it has x/z bits. Nothing on failure.
std::optional<int64_t> bind_constant_integer(const SyntaxNode& syntax, const BindContext& context);
// A data type from its syntax (IntegerType, KeywordType, ImplicitType, NamedType, struct,
// union, enum, type(expr)) plus unpacked dimensions; the error type (after a report) when it
// cannot be built. `type_syntax` null means the implicit type `logic`.
const Type& bind_data_type(const SyntaxNode* type_syntax, const SyntaxListSyntax* unpacked_dims,
                           const BindContext& context);
// A subroutine description from a FunctionDeclaration/TaskDeclaration syntax, with argument
// and return types bound in `context`; its body binds in `context.names()`.
const SubroutineInfo& make_subroutine_info(const SyntaxNode& declaration, const BindContext& context);

// ---- conversion rules (used by the statement binder and the symbol layer) ----
// Converts an already bound expression into an assignment-like position of type `target`.
// `explicit_cast`: the outer conversion is explicit (a cast), and kinds that need a cast are
// allowed.
const Expression& convert_assignment(const Expression& expr, const Type& target, const BindContext& context,
                                     bool explicit_cast = false);
// Pushes the expression's own type down into its context-determined operands (ends the
// binding of a self-determined expression).
const Expression& finish_expression(const Expression& expr, const BindContext& context);
// Width, signedness and state (integral), floating width, or type matching otherwise.
bool same_shape(const Type& a, const Type& b);

}  // namespace korvel::sv
