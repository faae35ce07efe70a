/*
 * Builds the one-bit Inside node for a single `case inside` item. Selector and item go through the
 * general tree builder, a common width and sign are worked out over all of them, and only then is
 * each converted. Any part that is null or not integral makes the result null.
 */
#include <algorithm>
#include <utility>

#include "frontend/conversion_context.hpp"
#include "frontend/expression_tree.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// Returns the same node when width and sign already agree, so no needless Convert is added; `e`
// must not be null.
ir::ExprPtr sized(ir::ExprPtr e, uint32_t width, bool is_signed) {
    if (e->width == width && e->is_signed == is_signed) return e;
    return ir::make_convert(std::move(e), width, is_signed);
}

}  // namespace

// The selector and the item are compared like the operands of ==? : both at the wider width,
// signed only when both are (IEEE 1800 11.4.13, 12.5.4).
ir::ExprPtr build_case_inside_match(ConversionContext& context, const Expression& selector, const Expression& item) {
    ir::ExprPtr value = build_expression_tree(context, selector);
    if (!value || value->type != ir::ValueType::Integral) return nullptr;
    std::vector<ir::ExprPtr> bounds;
    if (auto* range = item.as_if<ValueRangeExpression>()) {
        bounds = {build_expression_tree(context, range->left()), build_expression_tree(context, range->right())};
    } else {
        bounds = {build_expression_tree(context, item)};
    }
    // A 4-bit signed selector with an 8-bit signed low bound and a 6-bit unsigned high bound gives
    // width 8, unsigned.
    uint32_t width = value->width;
    bool is_signed = value->is_signed;
    for (const ir::ExprPtr& bound : bounds) {
        if (!bound || bound->type != ir::ValueType::Integral) return nullptr;
        width = std::max(width, bound->width);
        is_signed = is_signed && bound->is_signed;
    }
    // Conversion waits for the loop above to finish, because the last bound can still change the
    // width or sign.
    for (ir::ExprPtr& bound : bounds) bound = sized(std::move(bound), width, is_signed);
    auto match = std::make_shared<ir::Expr>();
    match->kind = ir::ExprKind::Inside;
    match->width = 1;
    match->operands.push_back(sized(std::move(value), width, is_signed));
    // Both bounds are wrapped in one Range node, so the match has two operands either way.
    if (bounds.size() == 2) {
        auto range = std::make_shared<ir::Expr>();
        range->kind = ir::ExprKind::Range;
        range->width = width;
        range->is_signed = is_signed;
        range->operands = std::move(bounds);
        match->operands.push_back(std::move(range));
    } else {
        match->operands.push_back(std::move(bounds[0]));
    }
    return match;
}

}  // namespace korvel::frontend
