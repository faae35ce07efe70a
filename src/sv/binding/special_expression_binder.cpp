// Expressions that only make sense with a context or in constraints: `new [n]` for dynamic
// arrays (IEEE 1800 7.5.1), tagged union values (11.9) and `dist` (18.5.4).

#include <vector>

#include "sv/binding/binder_internal.hpp"
#include "sv/lex/token.hpp"
#include "sv/types/array_types.hpp"
#include "sv/types/struct_types.hpp"

namespace korvel::sv {

using namespace detail;

// Binds dynamic array `new`, tagged union values and `dist`. The first two have no type of their
// own and take it from the context's target type, reporting an error when that does not fit;
// `dist` drops the target and has a one-bit result. Operands are bound without the LValue flag,
// and the first bad one ends the work with bad_expr, so a finished node holds no bad operand.
const Expression& detail::bind_new_array(const NewArrayExpressionSyntax& syntax, const BindContext& ctx) {
    const Type* target = ctx.target_type();
    if (!target || !target->get_canonical_type().is_dynamic_array()) {
        report(ctx, DiagCode::NewArrayNoContext, &syntax);
        return bad_expr(ctx, &syntax);
    }
    if (!syntax.size()) return bad_expr(ctx, &syntax);
    // The target is the array type, which must not influence the size expression; only the
    // initializer gets it back.
    BindContext inner = ctx.with_target(nullptr).without_flags(BindFlags::LValue);
    const Expression& size = bind_finished(*syntax.size(), inner);
    if (size.bad()) return bad_expr(ctx, &syntax, &size);
    if (!size.type().is_integral()) {
        report(ctx, DiagCode::InvalidOperandType, syntax.size()) << size.type().to_string() << "new[]";
        return bad_expr(ctx, &syntax, &size);
    }
    const Expression* init = nullptr;
    if (const SyntaxNode* i = syntax.initializer()) {
        // The initializer is itself an array, as in `new[8](old)`, so it is bound against the
        // whole array type and not its element type.
        init = &bind_expression(*i, inner.with_target(target));
        if (init->bad()) return bad_expr(ctx, &syntax, init);
    }
    return ctx.env().make<NewArrayExpression>(*target, size, init, &syntax, range_of(&syntax));
}

const Expression& detail::bind_tagged_union(const TaggedUnionExpressionSyntax& syntax, const BindContext& ctx) {
    const Type* target = ctx.target_type();
    std::string_view name = value_text_of(syntax.member());
    auto* su = target ? target->get_canonical_type().as_if<StructUnionType>() : nullptr;
    // A missing target, a type that is not a union and an unknown member name all leave `field`
    // null, so the one report below covers them.
    const StructField* field = su && su->is_union() ? su->find_field(name) : nullptr;
    if (!field) {
        report(ctx, DiagCode::UnknownTaggedMember, &syntax) << name << (target ? target->to_string() : "this context");
        return bad_expr(ctx, &syntax);
    }
    // Stays null for a member written without a value, such as a void one.
    const Expression* value = nullptr;
    if (syntax.expr()) {
        // The value is bound against the type of the chosen member, not that of the union.
        value = &bind_expression(*syntax.expr(), ctx.with_target(field->type).without_flags(BindFlags::LValue));
        if (value->bad()) return bad_expr(ctx, &syntax, value);
    }
    return ctx.env().make<TaggedUnionExpression>(*target, *field, value, &syntax, range_of(&syntax));
}

const Expression& detail::bind_dist(const DistExpressionSyntax& syntax, const BindContext& ctx) {
    if (!syntax.expr()) return bad_expr(ctx, &syntax);
    BindContext inner = ctx.with_target(nullptr).without_flags(BindFlags::LValue);
    const Expression& left = bind_finished(*syntax.expr(), inner);
    if (left.bad()) return bad_expr(ctx, &syntax, &left);
    std::vector<DistExpression::Item> items;
    if (const SyntaxListSyntax* list = syntax.items()) {
        for (size_t i = 0; i < list->element_count(); ++i) {
            auto* item = list->element_node(i) ? list->element_node(i)->as_if<DistItemSyntax>() : nullptr;
            // An incomplete item is skipped, whereas a bad operand inside an item makes the whole
            // `dist` bad.
            if (!item || !item->range()) continue;
            DistExpression::Item out;
            if (auto* vr = item->range()->as_if<ValueRangeExpressionSyntax>()) {
                if (!vr->left() || !vr->right()) return bad_expr(ctx, &syntax);
                const Expression& lo = bind_finished(*vr->left(), inner);
                const Expression& hi = bind_finished(*vr->right(), inner);
                if (lo.bad() || hi.bad()) return bad_expr(ctx, &syntax, &lo);
                // A [lo:hi] item takes the type of the tested expression; a single value is bound
                // as it is.
                out.range = &ctx.env().make<ValueRangeExpression>(left.type(), lo, hi, vr, range_of(vr));
            } else {
                out.range = &bind_finished(*item->range(), inner);
                if (out.range->bad()) return bad_expr(ctx, &syntax, out.range);
            }
            if (item->weight()) {
                out.weight = &bind_finished(*item->weight(), inner);
                if (out.weight->bad()) return bad_expr(ctx, &syntax, out.weight);
            }
            // `:/` shares the weight over the range and `:=` gives it to each value: [1:4] :/ 8
            // gives each value 2, [1:4] := 8 gives each 8. Without an operator this is false.
            out.per_range = item->op() && item->op()->kind() == TokenKind::ColonSlash;
            items.push_back(out);
        }
    }
    return ctx.env().make<DistExpression>(one_bit(ctx, left.type().is_four_state()), left, std::move(items), &syntax,
                                          range_of(&syntax));
}

}  // namespace korvel::sv
