/*
 * Builds two pieces of C++ text from an expression tree: a uint64_t word and the condition under
 * which it holds. A recursive descent composes the word from the leaves up, while signal and
 * element reads add their tests to one shared list that is joined at the end. Operations rely on
 * operand words being zero above their width, so those that can set higher bits mask their result.
 * One node without a known-value form throws NoKnownForm, and emit_any then gives nothing for the
 * whole tree.
 */
#include "codegen/expressions/two_state_emitter.hpp"

#include <algorithm>
#include <cstdint>

#include "codegen/expressions/element_index.hpp"

#include <fmt/format.h>

namespace korvel::codegen {

namespace {

// Thrown while emitting when a node has no known-value form.
struct NoKnownForm {};

constexpr uint32_t kWordBits = 64;

std::string mask_text(uint32_t width) {
    // A width of 64 is taken apart because shifting a 64-bit one by 64 is undefined. Width 8 gives
    // (1 << 8) - 1, which is 0xff.
    return fmt::format("UINT64_C({:#x})", width >= kWordBits ? ~uint64_t{0} : (uint64_t{1} << width) - 1);
}

// `text` cut to `width` bits (nothing to cut at 64).
std::string masked(const std::string& text, uint32_t width) {
    if (width >= kWordBits) return text;
    return "(" + text + " & " + mask_text(width) + ")";
}

const char* sign_flag(bool is_signed) { return is_signed ? "true" : "false"; }

// A plain element read is no operation: it is read in place either way.
bool is_operation(const ir::Expr& e) {
    return e.kind != ir::ExprKind::Signal && e.kind != ir::ExprKind::Constant && e.kind != ir::ExprKind::Convert &&
           e.kind != ir::ExprKind::ElementSelect;
}

// Looks through conversions and element reads as well: a converted signal has no operation, but a
// converted sum, or an element whose index is a sum, does.
bool has_operation(const ir::Expr& e) {
    if (is_operation(e)) return true;
    for (const ir::ExprPtr& operand : e.operands)
        if (operand && has_operation(*operand)) return true;
    return false;
}

}  // namespace

std::optional<TwoStateEmitter::Form> TwoStateEmitter::emit(const ir::Expr& tree) const {
    // A plain read or constant stops here, although emit_any would still give a form for the read.
    if (!has_operation(tree)) return std::nullopt;
    return emit_any(tree);
}

std::optional<TwoStateEmitter::Form> TwoStateEmitter::emit_any(const ir::Expr& tree) const {
    if (tree.type != ir::ValueType::Integral) return std::nullopt;
    Reads reads;
    Form form;
    try {
        form.word = word(tree, reads);
    } catch (const NoKnownForm&) {
        return std::nullopt;
    }
    // Without a test there is nothing to choose at run time, as with a tree of constants and
    // unrolled loop variables. Past this point the condition is never empty.
    if (reads.order.empty()) return std::nullopt;
    // The && stops at the first failing test, so the order of the list is also the order of
    // evaluation.
    for (const std::string& test : reads.order) form.condition += (form.condition.empty() ? "" : " && ") + test;
    return form;
}

std::string TwoStateEmitter::word(const ir::Expr& e, Reads& reads) const {
    if (e.type != ir::ValueType::Integral || e.width == 0 || e.width > kWordBits) throw NoKnownForm{};
    // (The array operand of an element select is a whole array, checked by element().)
    const size_t first = e.kind == ir::ExprKind::ElementSelect ? 1 : 0;
    // Null operands are refused here along with wrong widths, so the cases below can dereference
    // them.
    for (size_t k = first; k < e.operands.size(); ++k)
        if (!e.operands[k] || e.operands[k]->width == 0 || e.operands[k]->width > kWordBits) throw NoKnownForm{};
    switch (e.kind) {
        case ir::ExprKind::Constant: {
            std::uint64_t value = 0;
            if (!e.constant_value(value)) throw NoKnownForm{};
            return fmt::format("UINT64_C({:#x})", value);
        }
        // Tests are kept by their text, so a + a checks the signal once.
        case ir::ExprKind::Signal: {
            const std::optional<std::string> name = resolver_(e);
            if (!name) throw NoKnownForm{};
            // An unrolled loop variable is a C++ integer constant, always known.
            if (name->rfind("INT64_C(", 0) != 0) reads.add_test("core::ex::is_known(" + *name + ")");
            return fmt::format("core::ex::word({}, {})", *name, e.width);
        }
        case ir::ExprKind::Unary: return unary(e, reads);
        case ir::ExprKind::Binary: return binary(e, reads);
        // The reads of both branches join the condition, so an unknown bit in the branch not taken
        // also leads to the four-state form.
        case ir::ExprKind::Ternary:
            return fmt::format("({} != 0 ? {} : {})", word(*e.operands[0], reads), word(*e.operands[1], reads),
                               word(*e.operands[2], reads));
        case ir::ExprKind::BitSelect:
        case ir::ExprKind::PartSelect:
        case ir::ExprKind::IndexedSelect:
        case ir::ExprKind::Member: return select(e, reads);
        case ir::ExprKind::ElementSelect: return element(e, reads);
        // Each further item shifts what is already there up by its own width. With a 4-bit 0xA and
        // an 8-bit 0x3C the result is 0xA << 8 | 0x3C, which is 0xA3C.
        case ir::ExprKind::Concat: {
            std::string text;
            for (const ir::ExprPtr& item : e.operands) {
                const std::string w = word(*item, reads);
                // Every item of a concatenation of several is narrower than 64 bits.
                text = text.empty() ? w : fmt::format("({} << {} | {})", text, item->width, w);
            }
            if (text.empty()) throw NoKnownForm{};
            return text;
        }
        // Sign extension follows the signedness of the conversion node, not of its operand.
        // Widening a 4-bit 0xF to 8 bits gives 0xFF when the node is signed, after the mask cuts
        // the copies of the sign above bit 7, and 0x0F otherwise.
        case ir::ExprKind::Convert: {
            const ir::Expr& from = *e.operands[0];
            const std::string w = word(from, reads);
            if (from.width == e.width) return w;
            if (e.is_signed && e.width > from.width)
                return masked(fmt::format("core::ex::sign_extend_word({}, {})", w, from.width), e.width);
            return masked(w, e.width);
        }
        default: throw NoKnownForm{};
    }
}

std::string TwoStateEmitter::unary(const ir::Expr& e, Reads& reads) const {
    const ir::Expr& operand = *e.operands[0];
    const std::string a = word(operand, reads);
    // Negation and inversion set bits above the width and are masked: an 8-bit 1 negated wraps to
    // 64 ones and is cut to 0xff. The reductions take the operand's width, not the result's, and
    // give 0 or 1. For the 4-bit value 0111 the popcount is 3, so the xor reduction is 1 and xnor
    // is 0.
    switch (e.unary_op) {
        case ir::UnaryOp::Plus: return a;
        case ir::UnaryOp::Minus: return masked("(0 - " + a + ")", e.width);
        case ir::UnaryOp::Not: return masked("~" + a, e.width);
        case ir::UnaryOp::LogicalNot: return "uint64_t{" + a + " == 0}";
        case ir::UnaryOp::ReduceAnd: return "uint64_t{" + a + " == " + mask_text(operand.width) + "}";
        case ir::UnaryOp::ReduceNand: return "uint64_t{" + a + " != " + mask_text(operand.width) + "}";
        case ir::UnaryOp::ReduceOr: return "uint64_t{" + a + " != 0}";
        case ir::UnaryOp::ReduceNor: return "uint64_t{" + a + " == 0}";
        case ir::UnaryOp::ReduceXor: return "(static_cast<uint64_t>(std::popcount(" + a + ")) & 1)";
        case ir::UnaryOp::ReduceXnor: return "(~static_cast<uint64_t>(std::popcount(" + a + ")) & 1)";
    }
    throw NoKnownForm{};
}

std::string TwoStateEmitter::binary(const ir::Expr& e, Reads& reads) const {
    const ir::Expr& left = *e.operands[0];
    const ir::Expr& right = *e.operands[1];
    const std::string a = word(left, reads);
    const std::string b = word(right, reads);
    // Relations are signed only if both sides are. With 4-bit operands, 0xF < 0x1 is false
    // unsigned (15 < 1) but true signed (-1 < 1).
    const bool both_signed = left.is_signed && right.is_signed;
    auto relation = [&](const char* op) {
        if (!both_signed) return fmt::format("uint64_t{{{} {} {}}}", a, op, b);
        return fmt::format("uint64_t{{core::ex::signed_word({}, {}) {} core::ex::signed_word({}, {})}}", a, left.width,
                           op, b, right.width);
    };
    // Sums, differences and products wrap modulo 2^64, which leaves the low bits right for the
    // mask: 8-bit 0xff + 0x01 is 0x100, cut to 0. And, or and xor of clean words need no mask, but
    // xnor turns the zeros above the width into ones. Case equality equals plain equality once all
    // bits are known. Division is not listed, since a known zero divisor still gives x.
    switch (e.binary_op) {
        case ir::BinaryOp::Add: return masked(fmt::format("({} + {})", a, b), e.width);
        case ir::BinaryOp::Sub: return masked(fmt::format("({} - {})", a, b), e.width);
        case ir::BinaryOp::Mul: return masked(fmt::format("({} * {})", a, b), e.width);
        case ir::BinaryOp::And: return fmt::format("({} & {})", a, b);
        case ir::BinaryOp::Or: return fmt::format("({} | {})", a, b);
        case ir::BinaryOp::Xor: return fmt::format("({} ^ {})", a, b);
        case ir::BinaryOp::Xnor: return masked(fmt::format("~({} ^ {})", a, b), e.width);
        case ir::BinaryOp::Eq:
        case ir::BinaryOp::CaseEq: return fmt::format("uint64_t{{{} == {}}}", a, b);
        case ir::BinaryOp::Ne:
        case ir::BinaryOp::CaseNe: return fmt::format("uint64_t{{{} != {}}}", a, b);
        case ir::BinaryOp::Lt: return relation("<");
        case ir::BinaryOp::Le: return relation("<=");
        case ir::BinaryOp::Gt: return relation(">");
        case ir::BinaryOp::Ge: return relation(">=");
        case ir::BinaryOp::LogicalAnd: return fmt::format("uint64_t{{{} != 0 && {} != 0}}", a, b);
        case ir::BinaryOp::LogicalOr: return fmt::format("uint64_t{{{} != 0 || {} != 0}}", a, b);
        case ir::BinaryOp::Implies: return fmt::format("uint64_t{{{} == 0 || {} != 0}}", a, b);
        case ir::BinaryOp::Equiv: return fmt::format("uint64_t{{({} != 0) == ({} != 0)}}", a, b);
        case ir::BinaryOp::Shl:
        case ir::BinaryOp::AShl: return fmt::format("core::ex::shift_left_word({}, {}, {})", a, b, e.width);
        case ir::BinaryOp::Shr: return fmt::format("core::ex::shift_right_word({}, {}, {}, false)", a, b, e.width);
        case ir::BinaryOp::AShr:
            // The fill depends on the left operand's signedness; an unsigned one is shifted like a
            // logical shift.
            return fmt::format("core::ex::shift_right_word({}, {}, {}, {})", a, b, e.width, sign_flag(left.is_signed));
        default: throw NoKnownForm{};
    }
}

std::string TwoStateEmitter::select(const ir::Expr& e, Reads& reads) const {
    const ir::Expr& from = *e.operands[0];
    // The sign is checked before the cast to unsigned. On an 8-bit value, low 5 with width 4
    // reaches 9 and is refused.
    const std::optional<int64_t> low = constant_select_low(e);
    // Bits outside the value read as x: those selects keep the four-state form.
    if (!low || *low < 0 || static_cast<uint64_t>(*low) + e.width > from.width) throw NoKnownForm{};
    // The source is read whole, so an unknown bit outside the selected range also fails the
    // condition. Bits 7 to 4 of 0xA5 become (0xA5 >> 4) & 0xf, which is 0xA.
    const std::string w = word(from, reads);
    if (*low == 0) return masked(w, e.width);
    return masked(fmt::format("({} >> {})", w, *low), e.width);
}

// An element of an array signal: read in place at its known index. The condition
// holds the element itself (after what its index reads), so an index outside the
// array or an element with x or z bits leaves the known-value form.
std::string TwoStateEmitter::element(const ir::Expr& e, Reads& reads) const {
    const ir::Expr& array = *e.operands[0];
    const ir::Expr& index = *e.operands[1];
    // The array must be named directly, so an element of an element is refused.
    if (array.kind != ir::ExprKind::Signal || array.type != ir::ValueType::Other) throw NoKnownForm{};
    const std::optional<std::string> name = resolver_(array);
    if (!name) throw NoKnownForm{};
    // The offset replaces both the index and the lower bound, so this form passes no range and the
    // index adds no test of its own.
    if (const std::optional<std::string> offset = offset_inside_text(e, resolver_, range_of_)) {
        const std::string place = fmt::format("{}, {}", *name, *offset);
        reads.add_test(fmt::format("core::ex::element_known_inside({}, {})", place, e.width));
        return fmt::format("core::ex::element_word_inside({}, {})", place, e.width);
    }
    std::string position;
    if (const std::optional<int64_t> known = known_index(index, resolver_)) {
        position = fmt::format("INT64_C({})", *known);
    } else {
        // Emitting the index adds its tests to the list before the element's own test below, so
        // the element is looked at only once its index is known.
        position = fmt::format("core::ex::index_word({}, {}, {})", word(index, reads), index.width,
                               sign_flag(index.is_signed));
    }
    // The smaller bound is the base for either direction of declaration: [7:0] and [0:7] both give
    // 0. The test and the read share this text, so they address the same element.
    const std::string place = fmt::format("{}, {}, {}", *name, position, std::min(e.range_left, e.range_right));
    reads.add_test(fmt::format("core::ex::element_known({}, {})", place, e.width));
    return fmt::format("core::ex::element_word({}, {})", place, e.width);
}

}  // namespace korvel::codegen
