#pragma once

// Small constructors of typed expression trees for the statement tests, sized as the frontend
// sizes them: operands of an operation are widened to a common width by explicit Convert nodes,
// comparisons give one bit, and an assigned value is resized to its target.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "korvel/ir/expression.hpp"

namespace korvel::codegen::testing::tree {

using ir::BinaryOp;
using ir::ExprPtr;
using ir::UnaryOp;

inline std::shared_ptr<ir::Expr> node(ir::ExprKind kind, uint32_t width, bool is_signed = false) {
    auto e = std::make_shared<ir::Expr>();
    e->kind = kind;
    e->width = width;
    e->is_signed = is_signed;
    return e;
}

// A variable of `width` bits.
inline ExprPtr var(std::string name, uint32_t width, bool is_signed = false) {
    return ir::make_signal(std::move(name), width, is_signed);
}

// An int variable (a loop variable, an int local or argument).
inline ExprPtr int_var(std::string name) {
    auto e = std::const_pointer_cast<ir::Expr>(ir::make_signal(std::move(name), 32, true));
    e->two_state = true;
    return e;
}

// An unpacked array (read or written whole, or through element()).
inline ExprPtr array(std::string name) { return ir::make_signal(std::move(name), 0, false, ir::ValueType::Other); }

// A literal as written: "8'd5" for a sized one, "5" for an int (`width` 32, signed).
inline ExprPtr num(uint32_t width, uint64_t value, bool is_signed = false) {
    auto e = std::const_pointer_cast<ir::Expr>(ir::make_constant(width, value, is_signed));
    e->text_form = ir::TextForm::Literal;
    return e;
}
inline ExprPtr int_num(int64_t value) { return num(32, static_cast<uint64_t>(value) & 0xFFFFFFFFu, true); }

// A constant of four-state digits ("1x0z").
inline ExprPtr digits(std::string bits) {
    auto e = std::const_pointer_cast<ir::Expr>(ir::make_constant(std::move(bits), false));
    e->text_form = ir::TextForm::Literal;
    return e;
}

// `e` at `width` bits (unchanged when it has that width already).
inline ExprPtr resize(ExprPtr e, uint32_t width) {
    if (!e || e->type != ir::ValueType::Integral || e->width == width) return e;
    return ir::make_convert(e, width, e->is_signed);
}

inline bool is_comparison(BinaryOp op) {
    switch (op) {
        case BinaryOp::Eq: case BinaryOp::Ne: case BinaryOp::CaseEq: case BinaryOp::CaseNe:
        case BinaryOp::WildEq: case BinaryOp::WildNe: case BinaryOp::Lt: case BinaryOp::Le:
        case BinaryOp::Gt: case BinaryOp::Ge: return true;
        default: return false;
    }
}

// A binary operation: shifts and powers keep the left operand's width, logical operators
// read each operand at its own width, the rest widen both operands to the wider one.
inline ExprPtr op(BinaryOp o, ExprPtr a, ExprPtr b) {
    const bool is_signed = a->is_signed && b->is_signed;
    switch (o) {
        case BinaryOp::Shl: case BinaryOp::Shr: case BinaryOp::AShl: case BinaryOp::AShr: case BinaryOp::Power:
            return ir::make_binary(o, a, b, a->width, a->is_signed);
        case BinaryOp::LogicalAnd: case BinaryOp::LogicalOr: case BinaryOp::Implies: case BinaryOp::Equiv:
            return ir::make_binary(o, a, b, 1, false);
        default: break;
    }
    const uint32_t width = std::max(a->width, b->width);
    auto common = [&](const ExprPtr& e) { return resize(is_signed == e->is_signed ? e : ir::make_convert(e, e->width, is_signed), width); };
    return ir::make_binary(o, common(a), common(b), is_comparison(o) ? 1 : width, is_comparison(o) ? false : is_signed);
}

inline ExprPtr un(UnaryOp o, ExprPtr a) {
    const bool reduction = o != UnaryOp::Plus && o != UnaryOp::Minus && o != UnaryOp::Not;
    return ir::make_unary(o, a, reduction ? 1 : a->width, reduction ? false : a->is_signed);
}

inline ExprPtr cond(ExprPtr c, ExprPtr a, ExprPtr b) {
    const uint32_t width = std::max(a->width, b->width);
    return ir::make_ternary(std::move(c), resize(a, width), resize(b, width));
}

// base[index] of a vector declared [width-1:0].
inline ExprPtr bit(ExprPtr base, ExprPtr index) {
    auto e = node(ir::ExprKind::BitSelect, 1);
    e->range_left = static_cast<int32_t>(base->width) - 1;
    e->operands = {std::move(base), std::move(index)};
    return e;
}

// base[msb:lsb] of a vector declared [width-1:0].
inline ExprPtr part(ExprPtr base, int32_t msb, int32_t lsb) {
    auto e = node(ir::ExprKind::PartSelect, static_cast<uint32_t>(msb - lsb + 1));
    e->range_left = static_cast<int32_t>(base->width) - 1;
    e->msb = msb;
    e->lsb = lsb;
    e->operands = {std::move(base)};
    return e;
}

// base[start +: width] (`up`) or base[start -: width].
inline ExprPtr slice(ExprPtr base, ExprPtr start, uint32_t width, bool up = true) {
    auto e = node(ir::ExprKind::IndexedSelect, width);
    e->range_left = static_cast<int32_t>(base->width) - 1;
    e->up = up;
    e->operands = {std::move(base), std::move(start)};
    return e;
}

// array[index], an element of `width` bits of an array declared [0:size-1].
inline ExprPtr element(ExprPtr array_value, ExprPtr index, uint32_t width, int32_t size) {
    auto e = node(ir::ExprKind::ElementSelect, width);
    e->range_left = 0;
    e->range_right = size - 1;
    e->operands = {std::move(array_value), std::move(index)};
    return e;
}

inline ExprPtr concat(std::vector<ExprPtr> parts) {
    uint32_t width = 0;
    for (const ExprPtr& p : parts) width += p->width;
    auto e = node(ir::ExprKind::Concat, width);
    e->operands = std::move(parts);
    return e;
}

// A call of a function of `width` bits with input arguments.
inline ExprPtr call(std::string name, uint32_t width, std::vector<ExprPtr> args) {
    auto e = node(ir::ExprKind::Call, width);
    e->name = std::move(name);
    e->operands = std::move(args);
    return e;
}

}  // namespace korvel::codegen::testing::tree
