// Array methods with a `with (...)` clause (IEEE 1800 7.12): `q.find(x) with (x > 3)`,
// `a.sum() with (item * 2)`, `a.sort() with (item.key)`. The clause is bound once with the
// iterator (named by the method's argument, "item" by default) as a local of the element type.

#include <string_view>
#include <vector>

#include "sv/binding/binder_internal.hpp"
#include "sv/binding/system_subroutines.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

using namespace detail;

namespace {

// Reductions are kept apart because their result takes the type of the clause, not one derived
// from the array.
bool is_reduction(std::string_view name) {
    return name == "sum" || name == "product" || name == "and" || name == "or" || name == "xor";
}

// The iterator's name: the method's single identifier argument, or "item".
std::optional<std::string_view> iterator_name(const ArgumentListSyntax* args) {
    // No argument list and an empty one both mean the default name.
    if (!args || !args->parameters() || args->parameters()->element_count() == 0) return std::string_view("item");
    if (args->parameters()->element_count() != 1) return std::nullopt;
    auto* ordered = args->parameters()->element_node(0) ? args->parameters()->element_node(0)->as_if<OrderedArgumentSyntax>()
                                                       : nullptr;
    auto* id = ordered && ordered->expr() ? ordered->expr()->as_if<IdentifierNameSyntax>() : nullptr;
    if (!id) return std::nullopt;
    // A single argument counts when it is a plain identifier; anything else gave an empty result
    // above, which the caller reports as a wrong argument count.
    return value_text_of(id->identifier());
}

}  // namespace

bool detail::takes_with_clause(std::string_view method) {
    // The prefix test takes in the whole find family, such as find_index and find_first.
    return method.starts_with("find") || method == "min" || method == "max" || method == "unique" ||
           method == "unique_index" || is_reduction(method) || method == "sort" || method == "rsort";
}

const Expression& detail::bind_with_clause(const WithClauseExpressionSyntax& syntax, const BindContext& ctx) {
    if (!syntax.expr()) return bad_expr(ctx, &syntax);
    // `obj.randomize() with { ... }`: constraint blocks are parsed only.
    if (!syntax.open()) return bind_operand(*syntax.expr(), ctx);
    // The call may be written with or without parentheses: `a.sum() with (...)` is an invocation
    // around a member access, `a.sum with (...)` is the member access itself and leaves args null.
    const SyntaxNode& call = *syntax.expr();
    const ArgumentListSyntax* args = nullptr;
    const MemberAccessExpressionSyntax* member = call.as_if<MemberAccessExpressionSyntax>();
    if (auto* inv = call.as_if<InvocationExpressionSyntax>()) {
        member = inv->left() ? inv->left()->as_if<MemberAccessExpressionSyntax>() : nullptr;
        args = inv->arguments();
    }
    if (!member || !member->left() || !syntax.clause()) {
        report(ctx, DiagCode::Unsupported, &syntax) << std::string("'with' clause on '") + call.to_string() + "'";
        return bad_expr(ctx, &syntax);
    }
    // The array is read on its own terms, so the flags and the target type of the surrounding
    // expression are removed.
    const Expression& object = bind_finished(*member->left(), ctx.without_flags(BindFlags::LValue).with_target(nullptr));
    if (object.bad()) return bad_expr(ctx, &syntax, &object);
    std::string_view name = value_text_of(member->name());
    const SystemSubroutine* entry = find_method(object.type(), name);
    std::optional<IndexInfo> info = index_info(object.type(), ctx);
    // Needs a known method that accepts a clause and an unpacked object; info also supplies the
    // element type used for the iterator below.
    if (!entry || !info || !info->unpacked || !takes_with_clause(name)) {
        report(ctx, DiagCode::WithClauseNotAllowed, &syntax) << name;
        return bad_expr(ctx, &syntax, &object);
    }
    std::optional<std::string_view> iterator = iterator_name(args);
    if (!iterator) {
        // args is not null here, since iterator_name falls back to "item" when there is no list.
        report(ctx, DiagCode::WrongArgumentCount, &call) << name << "0 or 1 iterator name" << args->parameters()->element_count();
        return bad_expr(ctx, &syntax, &object);
    }
    // The iterator lives in a scope nested in the current names, so the clause sees it first and
    // the enclosing names after it. The environment owns the scope.
    LocalScope& scope = ctx.env().make<LocalScope>(&ctx.names());
    const void* key = scope.add_variable(*iterator, *info->element, ValueSymbolKind::Iterator);
    BindContext clause_ctx = ctx.with_names(scope).with_target(nullptr).without_flags(BindFlags::LValue);
    const Expression& clause = bind_finished(*syntax.clause(), clause_ctx);
    if (clause.bad()) return bad_expr(ctx, &syntax, &clause);
    std::vector<const Expression*> call_args{&object};
    const Expression* made = nullptr;
    if (is_reduction(name)) {
        // The clause's type becomes the result type of the reduction, so it has to be integral.
        if (!clause.type().is_integral()) {
            report(ctx, DiagCode::InvalidOperandType, syntax.clause()) << clause.type().to_string() << name;
            return bad_expr(ctx, &syntax, &clause);
        }
        made = &ctx.env().make<CallExpression>(clause.type(), *entry, name, std::move(call_args), &syntax,
                                               range_of(&syntax));
    } else {
        made = &finish_method_call(*entry, name, std::move(call_args), syntax, ctx);
        // A failed call is returned unchanged, before the cast below that expects a
        // CallExpression.
        if (made->bad()) return *made;
    }
    // The clause is attached after the call is built, through a const_cast because expressions are
    // handed out as const. The key ties the clause to its iterator variable.
    const_cast<CallExpression&>(made->as<CallExpression>()).set_with_clause(clause, key);
    return *made;
}

}  // namespace korvel::sv
