// Internal pieces shared by the binder's translation units.
#pragma once

#include <string>
#include <vector>

#include "sv/binding/bind_context.hpp"
#include "sv/binding/binder.hpp"
#include "sv/binding/expression.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {
class SystemSubroutine;
class ClassTypeSymbol;
}

namespace korvel::sv::detail {

// Nodes are immutable once binding ends; while binding, types and operands are adjusted.
inline Expression& mut(const Expression& e) { return const_cast<Expression&>(e); }

inline SourceRange range_of(const SyntaxNode* s) { return s ? s->source_range() : SourceRange(); }

// Constant evaluation through the environment's evaluator (see ConstantEvaluation).
inline ConstantValue constant_value(const Expression& e, const BindContext& ctx) {
    return ctx.env().evaluation().evaluate(e, ctx);
}
inline void fold(const Expression& e, BindEnvironment& env) { env.evaluation().fold(e, env); }

Diagnostic& report(const BindContext& ctx, DiagCode code, const SyntaxNode* where);
Diagnostic& report(const BindContext& ctx, DiagCode code, SourceRange where);

// An Invalid node of the error type.
const Expression& bad_expr(const BindContext& ctx, const SyntaxNode* syntax, const Expression* child = nullptr);

// Self-determined binding whose context-determined operands are not yet final (call
// finish_expression or propagate afterwards). A data type is accepted only with `allow_type`.
const Expression& bind_operand(const SyntaxNode& syntax, const BindContext& ctx, bool allow_type = false);
// bind_operand + finish_expression.
const Expression& bind_finished(const SyntaxNode& syntax, const BindContext& ctx, bool allow_type = false);

// Brings an expression to `target` (11.8.2): context-determined operators take the width and
// pass it down; other expressions are wrapped in an implicit conversion when their type differs.
const Expression& propagate(const Expression& e, const Type& target, const BindContext& ctx);
const Expression& make_conversion(const Expression& e, const Type& target, ConversionKind kind,
                                  const BindContext& ctx, const SyntaxNode* syntax = nullptr);

// Type of an arithmetic/bitwise operation on operands of types a and b (11.6, 11.8).
const Type& binary_common(const Type& a, const Type& b, const BindContext& ctx);
// One bit, four-state when `four_state`.
const Type& one_bit(const BindContext& ctx, bool four_state);

const Expression& make_binary(BinaryOperator op, const Expression& left, const Expression& right,
                              const SyntaxNode* syntax, const BindContext& ctx);

// Bound from their syntax kinds (expression_binder.cpp dispatches to these).
const Expression& bind_invocation(const InvocationExpressionSyntax& syntax, const BindContext& ctx);
const Expression& bind_system_name(const SyntaxNode& syntax, std::string_view name, const BindContext& ctx);
const Expression& bind_method_or_member(const MemberAccessExpressionSyntax& syntax, const BindContext& ctx);
const Expression& bind_cast(const CastExpressionSyntax& syntax, const BindContext& ctx);
const Expression& bind_assignment_pattern(const AssignmentPatternExpressionSyntax& syntax, const BindContext& ctx);
const Expression& bind_concatenation(const ConcatenationExpressionSyntax& syntax, const BindContext& ctx);
const Expression& bind_replication(const MultipleConcatenationExpressionSyntax& syntax, const BindContext& ctx);
const Expression& bind_streaming(const StreamingConcatenationExpressionSyntax& syntax, const BindContext& ctx);
// value[selector] where `value` is already bound (finished).
const Expression& bind_select(const Expression& value, const SyntaxNode& selector, const SyntaxNode* syntax,
                              const BindContext& ctx);
const Expression& bind_assignment(const AssignmentExpressionSyntax& syntax, const BindContext& ctx);
// Array methods with a `with` clause, and the methods that accept one.
const Expression& bind_with_clause(const WithClauseExpressionSyntax& syntax, const BindContext& ctx);
bool takes_with_clause(std::string_view method);
// A built-in method call with its arguments bound (object first): counts checked, type found.
const Expression& finish_method_call(const SystemSubroutine& entry, std::string_view name,
                                     std::vector<const Expression*> args, const SyntaxNode& syntax,
                                     const BindContext& ctx);
// `new [n]`, `tagged Member value` and `expr dist {...}`.
const Expression& bind_new_array(const NewArrayExpressionSyntax& syntax, const BindContext& ctx);
const Expression& bind_tagged_union(const TaggedUnionExpressionSyntax& syntax, const BindContext& ctx);
const Expression& bind_dist(const DistExpressionSyntax& syntax, const BindContext& ctx);
// A subroutine name used with or without an argument list (`f`, `f(a)`, `pkg::f(a)`).
const Expression& bind_user_call(const LookupResult& found, const ArgumentListSyntax* args, const SyntaxNode& syntax,
                                 const BindContext& ctx);

// Classes (class_binder.cpp).
// The class of a class handle type (null for other types and covergroups).
const ClassTypeSymbol* class_of_type(const Type& type);
// The class whose method (or nested block of one) `scope` is in, or null.
const ClassTypeSymbol* enclosing_class(const Scope* scope);
// A member of `cls` or of its base classes (nearest first), or null.
const Symbol* find_class_member(const ClassTypeSymbol& cls, std::string_view name);
bool derives_from(const ClassTypeSymbol& derived, const ClassTypeSymbol& base);
// `new` or `new(args)` (possibly as the callee of an invocation).
bool is_new_class_syntax(const SyntaxNode& syntax);
// `new` / `new(args)` typed by the context's target (a class or covergroup handle type).
const Expression& bind_new_class(const ArgumentListSyntax* args, const SyntaxNode& syntax, const BindContext& ctx);
// `super.new(args)` inside a constructor.
const Expression& bind_super_new(const ArgumentListSyntax* args, const SyntaxNode& syntax, const BindContext& ctx);
// `this`, `super` and a bare `new`.
const Expression& bind_keyword_name(const KeywordNameSyntax& syntax, const BindContext& ctx);
// `C#(8)::name`: the member of the specialization; NotFound when `syntax` is not of that form
// or names no member.
LookupResult lookup_in_class_name(const ScopedNameSyntax& syntax, const BindContext& ctx);
const Expression& bind_copy_class(const CopyClassExpressionSyntax& syntax, const BindContext& ctx);
// `object.name` or `object.name(args)` on a class handle: a property access or a method call
// with `object` as its `this`. Null when `object` is not a class handle.
const Expression* bind_class_member(const Expression& object, std::string_view name, const ArgumentListSyntax* args,
                                    bool is_call, const SyntaxNode& syntax, const BindContext& ctx);

// Results of constant sub-evaluations used during binding (select bounds, counts).
std::optional<int64_t> constant_integer_of(const Expression& e, const BindContext& ctx, const SyntaxNode* where);

// Element type and range of an indexable type, for selects.
struct IndexInfo {
    const Type* element = nullptr;   // type of one element (1-bit for simple vectors)
    std::optional<ConstantRange> range;
    bool packed = false;             // packed array or integral vector
    bool unpacked = false;           // fixed/dynamic/queue/associative
    bool associative = false;
};
std::optional<IndexInfo> index_info(const Type& type, const BindContext& ctx);

// Names of a dotted path written as nested member accesses (a.b.c); empty when the syntax is
// not such a path.
std::vector<std::string_view> dotted_path(const SyntaxNode& syntax);

std::string_view value_text_of(const Token* t);

}  // namespace korvel::sv::detail
