// Bit, part and element selects (IEEE 1800 7.4.6, 11.5.1).

#include <cstdlib>

#include "sv/binding/binder_internal.hpp"

namespace korvel::sv {

using namespace detail;

// Turns a bracketed selector on an already bound value into an element select or range select
// node. index_info reduces the value's canonical type to an element type, an optional fixed range
// and a few flags, and bind_select chooses its path from those and the selector's syntax. Constant
// indices and bounds are compared with the declared range, and slice_type gives range selects
// their result type. An index outside the range is reported but the node is still made, while a
// wrong type, a bad operand or an unusable width ends in bad_expr.
std::optional<IndexInfo> detail::index_info(const Type& type, const BindContext& ctx) {
    const Type& c = type.get_canonical_type();
    IndexInfo info;
    if (auto* p = c.as_if<PackedArrayType>()) {
        info.element = &p->element_type();
        info.range = p->range();
        info.packed = true;
        return info;
    }
    if (auto* u = c.as_if<FixedSizeUnpackedArrayType>()) {
        info.element = &u->element_type();
        info.range = u->range();
        info.unpacked = true;
        return info;
    }
    // Dynamic arrays, queues and associative arrays leave `range` empty because their size is not
    // part of the type, so the later bounds checks skip them.
    if (auto* d = c.as_if<DynamicArrayType>()) {
        info.element = &d->element_type();
        info.unpacked = true;
        return info;
    }
    if (auto* q = c.as_if<QueueType>()) {
        info.element = &q->element_type();
        info.unpacked = true;
        return info;
    }
    if (auto* a = c.as_if<AssociativeArrayType>()) {
        info.element = &a->element_type();
        info.unpacked = true;
        info.associative = true;
        return info;
    }
    // A string sets neither the packed nor the unpacked flag; bind_select tests for it separately
    // when it refuses slices.
    if (c.is_string()) {
        info.element = &ctx.types().byte_type();
        return info;
    }
    // Must come after the packed array case: a packed array is integral as well, and here it would
    // lose its real element type and select single bits. Scalars fall through, so selecting from
    // one is reported as an invalid operand.
    if (c.is_integral() && !c.is_scalar()) {
        info.element = &one_bit(ctx, c.is_four_state());
        info.range = c.get_fixed_range();
        info.packed = true;
        return info;
    }
    return std::nullopt;
}

namespace {

// Both ends count as inside, and using lower and upper makes [7:0] and [0:7] accept the same
// indices, 0 to 7.
bool in_range(const ConstantRange& r, int64_t i) { return i >= r.lower() && i <= r.upper(); }

// Reports a constant index outside a fixed range. An index that is not constant, has unknown bits
// or does not fit 64 bits passes without a report, since nothing can be decided about it here.
void check_index(const Expression& index, const Type& value_type, const std::optional<ConstantRange>& range,
                 const BindContext& ctx) {
    if (!range) return;
    const ConstantValue* v = index.get_constant();
    if (!v || !v->is_integer() || v->integer().has_unknown()) return;
    auto i = v->integer().as_int64();
    if (i && !in_range(*range, *i))
        report(ctx, DiagCode::IndexOutOfRange, index.source_range()) << *i << value_type.to_string();
}

// The type of a slice of `count` elements.
const Type& slice_type(const Expression& value, const IndexInfo& info, int64_t left, int64_t right, uint32_t count,
                       const BindContext& ctx) {
    const Type& c = value.type().get_canonical_type();
    if (info.packed) {
        // Slices of one-bit scalars become a plain vector of `count` bits, four-state when the
        // value is, instead of a packed array of bits.
        if (info.element->get_bit_width() == 1 && info.element->is_scalar())
            return ctx.env().integral(count, false, c.is_four_state());
        // A packed slice is renumbered from zero whatever bounds were selected: [5:2] has count 4
        // and gets the range [3:0].
        return ctx.types().packed_array(*info.element, ConstantRange{int32_t(count - 1), 0});
    }
    // An unpacked slice keeps the bounds it was given, so [5:2] stays [5:2].
    if (c.is_fixed_size_unpacked_array())
        return ctx.types().fixed_unpacked_array(*info.element, ConstantRange{int32_t(left), int32_t(right)});
    // Dynamic arrays and queues have no size in their type, so a slice has the type of the whole
    // value.
    return value.type();
}

}  // namespace

const Expression& detail::bind_select(const Expression& value, const SyntaxNode& selector, const SyntaxNode* syntax,
                                      const BindContext& outer) {
    // The index is read even when the select itself is assigned to, and the type expected of the
    // select says nothing about its index, so neither the LValue flag nor the target is passed on.
    BindContext ctx = outer.without_flags(BindFlags::LValue).with_target(nullptr);
    SourceRange r = range_of(syntax);
    std::optional<IndexInfo> info = index_info(value.type(), ctx);
    if (!info) {
        report(ctx, DiagCode::InvalidOperandType, syntax) << value.type().to_string() << "[]";
        return bad_expr(ctx, syntax, &value);
    }
    if (auto* bit = selector.as_if<BitSelectSyntax>()) {
        if (!bit->expr()) return bad_expr(ctx, syntax, &value);
        const Expression* index = &bind_finished(*bit->expr(), ctx);
        if (index->bad()) return bad_expr(ctx, syntax, index);
        // Only associative arrays take keys that are not integral. The key is converted to the
        // declared index type as if assigned to it; when index_type() is null it stays as bound.
        if (info->associative) {
            const Type* key = value.type().get_canonical_type().as<AssociativeArrayType>().index_type();
            if (key) index = &convert_assignment(*index, *key, ctx);
        } else if (!index->type().is_integral()) {
            report(ctx, DiagCode::InvalidOperandType, bit->expr()) << index->type().to_string() << "[]";
            return bad_expr(ctx, syntax, index);
        }
        // Has to run before check_index, which looks only at the index's constant value.
        fold(*index, ctx.env());
        check_index(*index, value.type(), info->range, ctx);
        return ctx.env().make<ElementSelectExpression>(*info->element, value, *index, syntax, r);
    }
    auto* range = selector.as_if<RangeSelectSyntax>();
    if (!range || !range->left() || !range->right()) return bad_expr(ctx, syntax, &value);
    if (info->associative || value.type().get_canonical_type().is_string()) {
        report(ctx, DiagCode::InvalidOperandType, syntax) << value.type().to_string() << "[:]";
        return bad_expr(ctx, syntax, &value);
    }
    // Simple bounds and the width of an indexed select must be constant; the base of an indexed
    // select is bound with `ctx` and may vary at run time.
    BindContext cctx = ctx.with_flags(BindFlags::Constant);
    if (selector.kind() == SyntaxKind::SimpleRangeSelect) {
        const Expression& le = bind_finished(*range->left(), cctx);
        const Expression& re = bind_finished(*range->right(), cctx);
        if (le.bad() || re.bad()) return bad_expr(ctx, syntax, &value);
        auto l = constant_integer_of(le, cctx, range->left());
        auto rr = constant_integer_of(re, cctx, range->right());
        if (!l || !rr) return bad_expr(ctx, syntax, &value);
        // The distance between the bounds in unsigned arithmetic: any two 64-bit bounds
        // (a real bound of 1e999 becomes the most negative one) are that far apart.
        const uint64_t distance = *l >= *rr ? uint64_t(*l) - uint64_t(*rr) : uint64_t(*rr) - uint64_t(*l);
        // The distance is one less than the element count: [7:0] has distance 7 and selects 8.
        // With >=, at most kMaxIntegralWidth elements pass.
        if (distance >= kMaxIntegralWidth) {
            report(ctx, DiagCode::InvalidDimension, syntax) << "select is too wide";
            return bad_expr(ctx, syntax, &value);
        }
        if (info->range && (!in_range(*info->range, *l) || !in_range(*info->range, *rr)))
            report(ctx, DiagCode::IndexOutOfRange, syntax)
                << (std::to_string(*l) + ":" + std::to_string(*rr)) << value.type().to_string();
        const Type& t = slice_type(value, *info, *l, *rr, uint32_t(distance + 1), ctx);
        return ctx.env().make<RangeSelectExpression>(t, RangeSelectionKind::Simple, value, le, re, syntax, r);
    }
    const Expression& base = bind_finished(*range->left(), ctx);
    const Expression& width_expr = bind_finished(*range->right(), cctx);
    if (base.bad() || width_expr.bad()) return bad_expr(ctx, syntax, &value);
    if (!base.type().is_integral()) {
        report(ctx, DiagCode::InvalidOperandType, range->left()) << base.type().to_string() << "[+:]";
        return bad_expr(ctx, syntax, &base);
    }
    auto width = constant_integer_of(width_expr, cctx, range->right());
    if (!width) return bad_expr(ctx, syntax, &value);
    if (*width <= 0 || *width > int64_t(kMaxIntegralWidth)) {
        report(ctx, DiagCode::InvalidDimension, range->right()) << "width of an indexed part-select must be positive";
        return bad_expr(ctx, syntax, &value);
    }
    fold(base, ctx.env());
    bool up = selector.kind() == SyntaxKind::AscendingRangeSelect;
    int64_t left = 0, right = 0;
    // For a known base the bounds follow from the width: [8 +: 4] gives 8 and 11, [8 -: 4] gives 8
    // and 5. Both ends are then checked against the range.
    if (const ConstantValue* bv = base.get_constant(); bv && bv->is_integer() && !bv->integer().has_unknown()) {
        if (auto b = bv->integer().as_int64()) {
            left = *b;
            right = up ? *b + *width - 1 : *b - *width + 1;
            if (info->range && (!in_range(*info->range, left) || !in_range(*info->range, right)))
                report(ctx, DiagCode::IndexOutOfRange, syntax)
                    << (std::to_string(left) + (up ? "+:" : "-:") + std::to_string(*width)) << value.type().to_string();
        }
    } else {
        // With the base unknown, [i +: 4] uses 0 and 3, which only give an unpacked slice its four
        // elements; no range check is possible.
        right = *width - 1;
    }
    const Type& t = slice_type(value, *info, left, right, uint32_t(*width), ctx);
    return ctx.env().make<RangeSelectExpression>(t, up ? RangeSelectionKind::IndexedUp : RangeSelectionKind::IndexedDown,
                                                 value, base, width_expr, syntax, r);
}

}  // namespace korvel::sv
