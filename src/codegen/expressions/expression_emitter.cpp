/*
 * Translates an expression tree into the text of a C++ expression, and an assignment into C++
 * statements, built on helpers in core::ex and core::Value4. value() and store() start the walk,
 * which branches first on value type and then on node kind. A node with no translation throws
 * NotCovered, which both turn into an empty result, so no partial text gets out. Reads name
 * variables through resolver_, stores through a resolver passed in. Reads and writes share
 * select_position, so both sides agree on bit positions. with_known_form puts a plain-word path
 * before the four-state text where TwoStateEmitter offers one.
 */
#include "codegen/expressions/expression_emitter.hpp"

#include "codegen/expressions/element_index.hpp"
#include "codegen/expressions/two_state_emitter.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace korvel::codegen {

namespace {

// A range of one element, such as [0:0], counts as descending. Both directions give position 0 for
// its single index, so the choice does no harm.
bool descending(const ir::Expr& select) { return select.range_left >= select.range_right; }

// A real kept as its IEEE 754 pattern (a struct member, an element of an array of reals): the
// value of the pattern `bits`, and the pattern of the real `value`; 32 bits hold a shortreal.
std::string real_of_bits(const ir::Expr& stored, const std::string& bits) {
    // The width comes from the stored node, not from the text in bits, so the caller must pass a
    // node whose width is that of the pattern itself.
    return (stored.width == 32 ? "core::ex::bitstoshortreal(" : "core::ex::bitstoreal(") + bits + ")";
}
std::string bits_of_real(const ir::Expr& stored, const std::string& value) {
    return (stored.width == 32 ? "core::ex::shortrealtobits(" : "core::ex::realtobits(") + value + ")";
}

// Where a select reads or writes: bit position = (sign * index + offset) * scale, with a
// constant index folded into `constant`.
struct Position {
    // An empty string is the mark of a constant position: sign, offset and scale are then ignored,
    // and constant is already scaled to bits.
    std::string index;  // core::ex::index(...) text; empty when the position is constant
    int64_t sign = 1;
    int64_t offset = 0;
    int64_t constant = 0;
    uint32_t scale = 1;

    // Gives one argument for a constant position and four for a variable one, so each helper
    // called with this text has to accept both argument lists.
    std::string arguments() const {
        if (index.empty()) return fmt::format("INT64_C({})", constant);
        return fmt::format("{}, {}, INT64_C({}), {}", index, sign, offset, scale);
    }
    // The lowest bit position alone (nothing for an unknown index).
    std::string low() const {
        // Needed where exactly one position is expected, as in a FieldPlace: the four arguments of
        // a variable position are folded into one by core::ex::place.
        if (index.empty()) return fmt::format("INT64_C({})", constant);
        return fmt::format("core::ex::place({})", arguments());
    }
};

std::string constant_text(const ir::Expr& e) {
    // A constant that constant_value can give as a 64-bit number becomes a hexadecimal word, so 10
    // in 8 bits is written core::Value4(8, UINT64_C(0xa)). Otherwise the digit string of the node
    // is passed on as text.
    std::uint64_t value = 0;
    if (e.constant_value(value)) return fmt::format("core::Value4({}, UINT64_C({:#x}))", e.width, value);
    return fmt::format("core::ex::bits(\"{}\")", e.bits);
}

std::string real_literal(double value) {
    // Seventeen significant digits are enough for a double to read back as exactly the same value.
    std::string text = fmt::format("{:.17g}", value);
    // Without a point or exponent the text would be an integer literal: 1.0 prints as 1, and 1 / 2
    // in the generated code would be integer division giving 0. The n in the set matches inf and
    // nan, which must not get a suffix.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

// Names the helper for operators that need no sign flag. A null result means the operator is not
// in this table, and binary_text relies on that to reject it. Both left shifts share one helper
// because they fill with zeros alike.
const char* value4_method(ir::BinaryOp op) {
    switch (op) {
        case ir::BinaryOp::Add: return "core::Value4::add";
        case ir::BinaryOp::Sub: return "core::Value4::sub";
        case ir::BinaryOp::Mul: return "core::Value4::mul";
        case ir::BinaryOp::And: return "core::Value4::bit_and";
        case ir::BinaryOp::Or: return "core::Value4::bit_or";
        case ir::BinaryOp::Xor: return "core::Value4::bit_xor";
        case ir::BinaryOp::Xnor: return "core::ex::bxnor";
        case ir::BinaryOp::Eq: return "core::ex::eq";
        case ir::BinaryOp::Ne: return "core::ex::ne";
        case ir::BinaryOp::CaseEq: return "core::ex::case_eq";
        case ir::BinaryOp::CaseNe: return "core::ex::case_ne";
        case ir::BinaryOp::WildEq: return "core::ex::wild_eq";
        case ir::BinaryOp::WildNe: return "core::ex::wild_ne";
        case ir::BinaryOp::LogicalAnd: return "core::ex::logical_and";
        case ir::BinaryOp::LogicalOr: return "core::ex::logical_or";
        case ir::BinaryOp::Implies: return "core::ex::implies";
        case ir::BinaryOp::Equiv: return "core::ex::equivalent";
        case ir::BinaryOp::Shl:
        case ir::BinaryOp::AShl: return "core::ex::shl";
        case ir::BinaryOp::Shr: return "core::ex::shr";
        default: return nullptr;
    }
}

// Operators whose signedness picks the operation: the name of the helper taking a sign flag.
const char* signed_helper(ir::BinaryOp op) {
    // binary_text asks this table before value4_method. The two tables have no operator in common,
    // so the order does not change which helper is picked.
    switch (op) {
        case ir::BinaryOp::Div: return "core::ex::div";
        case ir::BinaryOp::Mod: return "core::ex::mod";
        case ir::BinaryOp::Lt: return "core::ex::lt";
        case ir::BinaryOp::Le: return "core::ex::le";
        case ir::BinaryOp::Gt: return "core::ex::gt";
        case ir::BinaryOp::Ge: return "core::ex::ge";
        case ir::BinaryOp::AShr: return "core::ex::ashr";
        default: return nullptr;
    }
}

// Operators missing here, such as modulus, shifts and bitwise operators, have no meaning on C++
// doubles; the null result makes the callers throw NotCovered.
const char* real_operator(ir::BinaryOp op) {
    switch (op) {
        case ir::BinaryOp::Add: return "+";
        case ir::BinaryOp::Sub: return "-";
        case ir::BinaryOp::Mul: return "*";
        case ir::BinaryOp::Div: return "/";
        case ir::BinaryOp::Eq: return "==";
        case ir::BinaryOp::Ne: return "!=";
        case ir::BinaryOp::Lt: return "<";
        case ir::BinaryOp::Le: return "<=";
        case ir::BinaryOp::Gt: return ">";
        case ir::BinaryOp::Ge: return ">=";
        default: return nullptr;
    }
}

const char* sign_flag(bool is_signed) { return is_signed ? "true" : "false"; }

}  // namespace

std::optional<std::string> ExpressionEmitter::value(const ir::Expr& expr) const {
    try {
        // The four-state text is built first even when a plain-word form exists, because it is the
        // fallback branch of that form. A tree with one uncovered node therefore gives no value at
        // all.
        return with_known_form(expr, emit(expr));
    } catch (const NotCovered&) {
        return std::nullopt;
    }
}

std::string ExpressionEmitter::emit(const ir::Expr& e) const {
    switch (e.type) {
        case ir::ValueType::Integral: return integral(e);
        case ir::ValueType::Real: return real(e);
        case ir::ValueType::String: return string_value(e);
        case ir::ValueType::Chandle: return chandle(e);
        default: throw NotCovered{};
    }
}

// The result is text for a four-state value. The type check comes first because other methods call
// this directly on operands without testing their type, and rely on it to reject reals, strings
// and handles.
std::string ExpressionEmitter::integral(const ir::Expr& e) const {
    if (e.type != ir::ValueType::Integral) throw NotCovered{};
    switch (e.kind) {
        case ir::ExprKind::Constant:
            return constant_text(e);
        case ir::ExprKind::Signal: {
            // The resolver decides what the variable is called in the generated code. No name
            // means that it cannot be read from here, and the whole tree is given up.
            std::optional<std::string> name = resolver_(e);
            if (!name) throw NotCovered{};
            return fmt::format("core::ex::v({}, {})", *name, e.width);
        }
        case ir::ExprKind::Unary: return unary(e);
        case ir::ExprKind::Binary: return binary(e);
        case ir::ExprKind::Ternary: return ternary(e);
        case ir::ExprKind::BitSelect:
        case ir::ExprKind::PartSelect:
        case ir::ExprKind::IndexedSelect:
        case ir::ExprKind::Member:
            return select(e);
        case ir::ExprKind::ElementSelect: return element(e);
        case ir::ExprKind::Concat: {
            std::string items;
            // Items keep their source order, most significant first, and are emitted with
            // integral, so an operand of another type rejects the concatenation.
            for (const ir::ExprPtr& operand : e.operands) items += (items.empty() ? "" : ", ") + integral(*operand);
            if (e.operands.size() == 1) return items;
            return "core::Value4::concat({" + items + "})";
        }
        case ir::ExprKind::Replicate:
            return fmt::format("({}).replicate({})", integral(*e.operands[0]), e.count);
        case ir::ExprKind::Convert: return convert(e);
        case ir::ExprKind::Inside: return inside(e);
        case ir::ExprKind::Call:
            // String methods and system calls are tested before the general case, as they share
            // the Call kind. Only an ordinary call is wrapped in core::ex::v, which gives its
            // result the node's width.
            if (is_string_method(e)) return string_method(e);
            if (is_system_call(e)) return system_call(e);
            return fmt::format("core::ex::v({}, {})", call(e), e.width);
        case ir::ExprKind::Streaming: return streaming(e);
        case ir::ExprKind::Pattern: return pattern(e);
        case ir::ExprKind::Assign: return assign(e);
        default: throw NotCovered{};
    }
}

// The result is text for a C++ double. An integral operand is not converted silently: it has to
// sit under a Convert node, or the call on it throws.
std::string ExpressionEmitter::real(const ir::Expr& e) const {
    if (e.type != ir::ValueType::Real) throw NotCovered{};
    switch (e.kind) {
        case ir::ExprKind::RealConstant: return real_literal(e.real_value);
        case ir::ExprKind::Signal: {
            std::optional<std::string> name = resolver_(e);
            if (!name) throw NotCovered{};
            // The cast makes a variable kept in a narrower type take part in the arithmetic as a
            // double.
            return "static_cast<double>(" + *name + ")";
        }
        case ir::ExprKind::Unary:
            // The parentheses keep the minus sign bound to its operand when the text is placed
            // inside a larger expression, for instance after another minus.
            if (e.unary_op == ir::UnaryOp::Minus) return "(-" + real(*e.operands[0]) + ")";
            if (e.unary_op == ir::UnaryOp::Plus) return real(*e.operands[0]);
            throw NotCovered{};
        case ir::ExprKind::Binary: {
            const char* op = real_operator(e.binary_op);
            // Comparisons are in the operator table too, but they give a truth value and not a
            // real, so they are refused here and handled by real_binary.
            if (!op || ir::is_truth_operator(e.binary_op)) throw NotCovered{};
            return fmt::format("({} {} {})", real(*e.operands[0]), op, real(*e.operands[1]));
        }
        case ir::ExprKind::Ternary: return ternary(e);
        case ir::ExprKind::Convert: return convert(e);
        case ir::ExprKind::Member:  // a real member of a struct stored as one vector: its 64 (32) bits
            return real_of_bits(e, select(e));
        case ir::ExprKind::ElementSelect: {  // an element of an array of reals: its 64 (32) bits
            // element() refuses a node of type Real, so it is given a copy marked Integral. The
            // copy keeps the width of 64 or 32, and the original node picks the matching
            // conversion back to a real.
            ir::Expr bits = e;
            bits.type = ir::ValueType::Integral;
            return real_of_bits(e, element(bits));
        }
        case ir::ExprKind::Call:
            if (is_string_method(e)) return string_method(e);
            if (is_system_call(e)) return system_call(e);
            return "static_cast<double>(" + call(e) + ")";
        case ir::ExprKind::Assign: return assign(e);
        default: throw NotCovered{};
    }
}

std::string ExpressionEmitter::chandle(const ir::Expr& e) const {
    if (e.type != ir::ValueType::Chandle) throw NotCovered{};
    switch (e.kind) {
        // The sole constant accepted for a handle is emitted as null. The cast gives the literal a
        // pointer type, so it fits comparisons and helpers that expect void*.
        case ir::ExprKind::Constant: return "static_cast<void*>(nullptr)";
        case ir::ExprKind::Signal: {
            std::optional<std::string> name = resolver_(e);
            if (!name) throw NotCovered{};
            return *name;
        }
        case ir::ExprKind::Call:
            if (is_system_call(e)) throw NotCovered{};
            return call(e);
        case ir::ExprKind::Ternary: return ternary(e);
        default: throw NotCovered{};
    }
}

// A chandle as a condition: false when null (IEEE 1800 6.14), never x.
std::string ExpressionEmitter::chandle_truth(const ir::Expr& e) const {
    // The comparison yields a C++ bool, and core::ex::truth turns it into the form that the
    // logical helpers and conditions take.
    return fmt::format("core::ex::truth({} != nullptr)", chandle(e));
}

// An operand of a logical operator or a condition: a chandle stands for its truth.
std::string ExpressionEmitter::logical_operand(const ir::Expr& e) const {
    return e.type == ir::ValueType::Chandle ? chandle_truth(e) : integral(e);
}

// Chandles compare equal when they hold the same pointer; a chandle is never x (IEEE 1800 6.14).
std::string ExpressionEmitter::chandle_compare(const ir::Expr& e) const {
    const ir::Expr& left = *e.operands[0];
    const ir::Expr& right = *e.operands[1];
    // Both sides must be handles. A null on one side has to arrive as a Chandle constant, or the
    // comparison is rejected.
    if (left.type != ir::ValueType::Chandle || right.type != ir::ValueType::Chandle) throw NotCovered{};
    const bool equal = e.binary_op == ir::BinaryOp::Eq || e.binary_op == ir::BinaryOp::CaseEq;
    const bool unequal = e.binary_op == ir::BinaryOp::Ne || e.binary_op == ir::BinaryOp::CaseNe;
    if (!equal && !unequal) throw NotCovered{};
    return fmt::format("core::ex::truth({} {} {})", chandle(left), equal ? "==" : "!=", chandle(right));
}

std::string ExpressionEmitter::unary(const ir::Expr& e) const {
    const ir::Expr& operand = *e.operands[0];
    // Among non-integral operands, logical negation of a real or a handle is the one case handled.
    // It is written as a comparison with zero or null, so it needs no four-state helper.
    if (operand.type != ir::ValueType::Integral) {
        if (e.unary_op == ir::UnaryOp::LogicalNot && operand.type == ir::ValueType::Real)
            return "core::ex::truth(" + real(operand) + " == 0.0)";
        if (e.unary_op == ir::UnaryOp::LogicalNot && operand.type == ir::ValueType::Chandle)
            return "core::ex::truth(" + chandle(operand) + " == nullptr)";
        throw NotCovered{};
    }
    const std::string a = integral(operand);
    switch (e.unary_op) {
        case ir::UnaryOp::Plus: return a;
        case ir::UnaryOp::Minus: return "core::Value4::neg(" + a + ")";
        case ir::UnaryOp::Not: return "core::Value4::bit_not(" + a + ")";
        case ir::UnaryOp::LogicalNot: return "core::ex::logical_not(" + a + ")";
        // NAND, NOR and XNOR use the same three reductions as AND, OR and XOR; the flag passed to
        // core::ex::reduce is what tells the inverted operator apart.
        case ir::UnaryOp::ReduceAnd: return "core::ex::reduce((" + a + ").reduce_and(), false)";
        case ir::UnaryOp::ReduceOr: return "core::ex::reduce((" + a + ").reduce_or(), false)";
        case ir::UnaryOp::ReduceXor: return "core::ex::reduce((" + a + ").reduce_xor(), false)";
        case ir::UnaryOp::ReduceNand: return "core::ex::reduce((" + a + ").reduce_and(), true)";
        case ir::UnaryOp::ReduceNor: return "core::ex::reduce((" + a + ").reduce_or(), true)";
        case ir::UnaryOp::ReduceXnor: return "core::ex::reduce((" + a + ").reduce_xor(), true)";
    }
    throw NotCovered{};
}

// Chooses the family of operation from the operand types, not from the type of the result: a
// comparison of two reals has an integral result but must be compared as doubles. Integral
// operands are what remains after the early returns.
std::string ExpressionEmitter::binary(const ir::Expr& e) const {
    const ir::Expr& left = *e.operands[0];
    const ir::Expr& right = *e.operands[1];
    // Real is tested first, so a real paired with anything else reaches real_binary and is
    // rejected there instead of being treated as an array, string or handle.
    if (left.type == ir::ValueType::Real || right.type == ir::ValueType::Real) return real_binary(e);
    if (left.type == ir::ValueType::Other || right.type == ir::ValueType::Other) return array_compare(e);
    if (left.type == ir::ValueType::String || right.type == ir::ValueType::String) return string_compare(e);
    if (left.type == ir::ValueType::Chandle || right.type == ir::ValueType::Chandle) {
        const bool logical = e.binary_op == ir::BinaryOp::LogicalAnd || e.binary_op == ir::BinaryOp::LogicalOr ||
                             e.binary_op == ir::BinaryOp::Implies || e.binary_op == ir::BinaryOp::Equiv;
        // Logical operators accept a handle beside an integral operand, since each side is first
        // reduced to its truth. Other operators compare the pointers themselves.
        if (!logical) return chandle_compare(e);
        return fmt::format("{}({}, {})", value4_method(e.binary_op), logical_operand(left), logical_operand(right));
    }
    std::string a = integral(left);
    const std::string b = integral(right);
    // Operands are read left to right (as Icarus does): when the right one writes a variable,
    // the left one is taken first, as a copy.
    std::string sequenced_left;
    if (ir::has_side_effects(right)) {
        sequenced_left = std::move(a);
        // The counter gives every saved operand its own name, so nested expressions of this kind
        // do not hide one another's parameters. The operation then uses this name in place of the
        // left text.
        a = "__left" + std::to_string(sequenced_++);
    }
    const std::string text = binary_text(e, a, b);
    if (sequenced_left.empty()) return text;
    // A lambda's argument is evaluated before its body, and that fixes the order. For a + i++ the
    // text has the shape [&](core::Value4 __left0) -> core::Value4 { return
    // core::Value4::add(__left0, ...); }(a), where the dots stand for the increment.
    return fmt::format("[&](core::Value4 {}) -> core::Value4 {{ return {}; }}({})", a, text, sequenced_left);
}

// The operand texts come from the caller because the left one may be the name of a saved copy. The
// node is still needed for the operator and for the signedness of the operands.
std::string ExpressionEmitter::binary_text(const ir::Expr& e, const std::string& a, const std::string& b) const {
    const ir::Expr& left = *e.operands[0];
    const ir::Expr& right = *e.operands[1];
    if (e.binary_op == ir::BinaryOp::Power)
        return fmt::format("core::ex::pow({}, {}, {}, {})", a, b, sign_flag(left.is_signed), sign_flag(right.is_signed));
    // An operation is signed only if both operands are, except that an arithmetic right shift
    // looks at its left operand alone. With 8 bits, signed -1 < unsigned 1 is thus compared as 255
    // < 1 and is false, while a signed value shifted by an unsigned amount still fills with its
    // sign bit.
    if (const char* helper = signed_helper(e.binary_op))
        return fmt::format("{}({}, {}, {})", helper, a, b, sign_flag(left.is_signed && (e.binary_op == ir::BinaryOp::AShr || right.is_signed)));
    if (const char* method = value4_method(e.binary_op)) return fmt::format("{}({}, {})", method, a, b);
    throw NotCovered{};
}

std::string ExpressionEmitter::real_binary(const ir::Expr& e) const {
    const ir::Expr& left = *e.operands[0];
    const ir::Expr& right = *e.operands[1];
    if (left.type != ir::ValueType::Real || right.type != ir::ValueType::Real) throw NotCovered{};
    const char* op = real_operator(e.binary_op);
    if (!op) throw NotCovered{};
    const std::string text = fmt::format("({} {} {})", real(left), op, real(right));
    // The text already has its own parentheses, so putting the name in front makes a call: (a < b)
    // becomes core::ex::truth(a < b). Arithmetic results stay plain doubles.
    return ir::is_truth_operator(e.binary_op) ? "core::ex::truth" + text : text;
}

std::string ExpressionEmitter::ternary(const ir::Expr& e) const {
    const ir::Expr& condition = *e.operands[0];
    // A real condition is not accepted as it stands. A handle is, and logical_operand reduces it
    // to its truth.
    if (condition.type != ir::ValueType::Integral && condition.type != ir::ValueType::Chandle) throw NotCovered{};
    const std::string c = logical_operand(condition);
    // An unknown condition gives a null chandle (no bit-wise merge for handles).
    if (e.type == ir::ValueType::Chandle)
        return fmt::format("core::ex::choose_handle({}, [&]() -> void* {{ return {}; }}, [&]() -> void* {{ return {}; }})",
                           c, chandle(*e.operands[1]), chandle(*e.operands[2]));
    if (e.type == ir::ValueType::Real)
        return fmt::format("core::ex::choose_real({}, [&]() -> double {{ return {}; }}, [&]() -> double {{ return {}; }})",
                           c, real(*e.operands[1]), real(*e.operands[2]));
    // The branches are passed as lambdas, so neither is computed before the helper has seen the
    // condition. That matters when a branch has side effects, and it leaves the helper free to run
    // both when the condition is unknown.
    return fmt::format(
        "core::ex::choose({}, [&]() -> core::Value4 {{ return {}; }}, [&]() -> core::Value4 {{ return {}; }})", c,
        integral(*e.operands[1]), integral(*e.operands[2]));
}

namespace {

// The position of a select over its operand (IEEE 1800 7.4.6 and 11.5.1): declared ranges of
// either direction and any offset map to bit positions counted from the least significant bit.
Position select_position(const ir::Expr& e, const std::function<std::string(const ir::Expr&)>& emit) {
    // Member and PartSelect have fixed positions and return early; the other kinds set sign,
    // offset and scale and then share the handling of the index below.
    const bool down = descending(e);
    const int64_t right = e.range_right;
    Position p;
    switch (e.kind) {
        case ir::ExprKind::Member:
            p.constant = e.lsb;
            return p;
        case ir::ExprKind::PartSelect:
            // The distance is counted from the right bound, which is the least significant
            // element. For a vector [15:8], the part [11:8] has lsb 8 and lands at 8 - 8 = 0; for
            // [0:7], the part [0:3] has lsb 3 and lands at 7 - 3 = 4.
            p.constant = (down ? e.lsb - right : right - e.lsb) * static_cast<int64_t>(e.element_width);
            return p;
        case ir::ExprKind::BitSelect:
            p.sign = down ? 1 : -1;
            p.offset = down ? -right : right;
            // The selected element may be wider than one bit. In [3:0][7:0], index 2 gives (2 - 0)
            // * 8 = 16, the low bit of the third byte.
            p.scale = e.width;
            break;
        default: {  // IndexedSelect: positions counted in whole elements, then scaled
            // The number of elements selected. The lower limit of 1 guards the division against an
            // element width of 0.
            const int64_t w = e.width / std::max<uint32_t>(e.element_width, 1);
            p.scale = std::max<uint32_t>(e.element_width, 1);
            p.sign = down ? 1 : -1;
            // The lowest position belongs to the last element counted up in an ascending range,
            // and to the last one counted down in a descending range. For [0:31] with [8 +: 8] the
            // offset is 31 - 8 + 1 = 24 and the position 24 - 8 = 16, which is element 15. For
            // [31:0] with [15 -: 8] the offset is -7 and the position 8.
            if (e.up) p.offset = down ? -right : right - w + 1;
            else p.offset = down ? 1 - w - right : right;
            break;
        }
    }
    const ir::Expr& index = *e.operands[1];
    std::uint64_t known = 0;
    // The width limit keeps the value below 2 to the power 63, so the cast to a signed integer
    // cannot turn it negative. A wider constant index takes the variable path.
    if (index.constant_value(known) && index.width <= 63) {
        int64_t i = static_cast<int64_t>(known);
        // Two's complement by hand: a signed 4-bit index with the bits 1110 reads as 14, has its
        // top bit set, and becomes 14 - 16 = -2.
        if (index.is_signed && index.width > 0 && (known >> (index.width - 1)) & 1) i -= int64_t{1} << index.width;
        // The result may be negative or past the end of the operand, since the index is not
        // checked against the declared range here.
        p.constant = (p.sign * i + p.offset) * p.scale;
        return p;
    }
    p.index = fmt::format("core::ex::index({}, {})", emit(index), sign_flag(index.is_signed));
    return p;
}

}  // namespace

// Gives the lowest bit of a select when it is known at generation time, and nothing when the index
// varies. The value is not limited to the operand's width, so callers must allow for positions
// outside it.
std::optional<int64_t> constant_select_low(const ir::Expr& select) {
    struct VariableIndex {};
    try {
        // select_position asks for the index text solely when it could not fold the index, so
        // throwing from that callback is the signal that the position is not constant. The local
        // exception type cannot be confused with NotCovered.
        const Position p = select_position(select, [](const ir::Expr&) -> std::string { throw VariableIndex{}; });
        return p.constant;
    } catch (const VariableIndex&) {
        return std::nullopt;
    }
}

// A tree of at most 64 bits is computed on plain words while every value it reads
// is known, and by the four-state operations otherwise.
std::string ExpressionEmitter::with_known_form(const ir::Expr& e, std::string four_state) const {
    // When no plain-word form exists, the four-state text goes back unchanged, so callers can pass
    // any tree through here.
    const std::optional<TwoStateEmitter::Form> known = TwoStateEmitter(resolver_, range_of_).emit(e);
    if (!known) return four_state;
    // The generated conditional tests at run time that the values read are known, then builds the
    // result from one word. The four-state text sits in a lambda called in the other branch, so
    // its work is not done when the test succeeds.
    return fmt::format("({} ? core::Value4({}, {}) : {}() KORVEL_FOUR_STATE_PATH {{ return core::Value4({}); }}())",
                       known->condition, e.width, known->word, four_state_captures({&e}), four_state);
}

// Everything by reference, but loop variables of known range (never written where
// they have one) by copy: a reference would keep the variable in memory for the
// whole loop although the four-state path rarely runs.
std::string ExpressionEmitter::four_state_captures(std::initializer_list<const ir::Expr*> trees) const {
    // The set keeps each name once, even when several trees read the same variable; C++ rejects a
    // lambda that captures one name twice.
    std::set<std::string> names;
    for (const ir::Expr* tree : trees)
        if (tree)
            for (const std::string& name : ranged_variables_read(*tree, resolver_, range_of_)) names.insert(name);
    // With two ranged variables i and j the result is [&, i, j]. The default by reference must
    // come first in a C++ capture list. A copied variable is read-only inside the lambda, so the
    // rule that such variables are not written is essential.
    std::string captures = "[&";
    for (const std::string& name : names) captures += ", " + name;
    return captures + "]";
}

// Reads bits out of the operand's value, which is itself emitted as a full expression, so selects
// can be nested to any depth. The type of the node is not checked, which lets real() use this for
// a real member and convert the bits itself.
std::string ExpressionEmitter::select(const ir::Expr& e) const {
    const ir::Expr& from = *e.operands[0];
    if (from.type != ir::ValueType::Integral) throw NotCovered{};
    const Position p = select_position(e, [this](const ir::Expr& x) { return integral(x); });
    return fmt::format("core::ex::read({}, {}, {})", integral(from), p.arguments(), e.width);
}

std::string ExpressionEmitter::element(const ir::Expr& e) const {
    const ir::Expr& array = *e.operands[0];
    const ir::Expr& index = *e.operands[1];
    // Indexing a string yields a character, not an array element, and is left to string_method.
    if (array.type == ir::ValueType::String) return string_method(e);
    std::string stored;
    if (array.kind == ir::ExprKind::Signal && array.type == ir::ValueType::Other) {
        std::optional<std::string> name = resolver_(array);
        if (!name) throw NotCovered{};
        stored = *name;
    } else if (array.kind == ir::ExprKind::ElementSelect && array.type == ir::ValueType::Other) {
        // Each dimension adds one call around the previous one: m[i][j] on a 32-bit array with
        // lower bounds of 0 has the shape core::ex::element(core::ex::element(m, i, 0), j, 0, 32).
        stored = element(array);
    } else if (array.kind == ir::ExprKind::Pattern && array.type == ir::ValueType::Other) {
        stored = constant_table(array);
    } else {
        throw NotCovered{};
    }
    // Storage starts at the lowest declared index whatever the direction, so both [4:7] and [7:4]
    // pass 4 as the index of the first stored element.
    const int64_t lower = std::min(e.range_left, e.range_right);
    const std::string i = element_index_text(index, resolver_, [this](const ir::Expr& x) { return integral(x); });
    // An element that is itself an array has no bit width to pass. Such a result serves as the
    // storage for the next dimension.
    if (e.type == ir::ValueType::Other) return fmt::format("core::ex::element({}, {}, {})", stored, i, lower);
    if (e.type != ir::ValueType::Integral) throw NotCovered{};
    return fmt::format("core::ex::element({}, {}, {}, {})", stored, i, lower, e.width);
}

// A constant unpacked array (a parameter's value) as a vector of its elements in storage order,
// the lowest index first: one level of vectors per dimension.
std::string ExpressionEmitter::constant_table(const ir::Expr& pattern) const {
    std::vector<std::string> parts;
    std::string element_type = "core::Value4";
    for (const ir::ExprPtr& operand : pattern.operands) {
        if (operand->kind == ir::ExprKind::Pattern && operand->type == ir::ValueType::Other) {
            parts.push_back(constant_table(*operand));
            // The type of an inner table is the part of its text before the brace:
            // std::vector<core::Value4>{...} gives std::vector<core::Value4>, which becomes the
            // element type of the outer vector.
            element_type = parts.back().substr(0, parts.back().find('{'));
        } else if (operand->kind == ir::ExprKind::Constant && operand->type == ir::ValueType::Integral) {
            parts.push_back(integral(*operand));
        } else {
            throw NotCovered{};
        }
    }
    // Operands come leftmost first; storage puts the lowest index first.
    if (pattern.range_left > pattern.range_right) std::reverse(parts.begin(), parts.end());
    // For the pattern 1, 2, 3 over [2:0] the first operand belongs to index 2, so the items are
    // written as 3, 2, 1. Over [0:2] they keep their order.
    std::string items;
    for (const std::string& part : parts) items += (items.empty() ? "" : ", ") + part;
    return "std::vector<" + element_type + ">{" + items + "}";
}

// Builds one membership test per item and joins them with a logical or. For x inside {1, [4:6]}
// this is an or of wild_eq with 1 and of the pair x >= 4 and x <= 6, so an unknown comparison
// spreads as it does through the logical helpers.
std::string ExpressionEmitter::inside(const ir::Expr& e) const {
    const ir::Expr& left = *e.operands[0];
    const std::string a = integral(left);
    std::string result;
    for (std::size_t k = 1; k < e.operands.size(); ++k) {
        const ir::Expr& item = *e.operands[k];
        std::string match;
        if (item.kind == ir::ExprKind::Range) {
            const ir::Expr& low = *item.operands[0];
            const ir::Expr& high = *item.operands[1];
            // Nothing is resized here: bounds and single items must already have the width of the
            // left operand, otherwise the expression is rejected.
            if (low.width != left.width || high.width != left.width) throw NotCovered{};
            const char* s = sign_flag(left.is_signed && low.is_signed);
            match = fmt::format("core::ex::logical_and(core::ex::ge({}, {}, {}), core::ex::le({}, {}, {}))", a,
                                integral(low), s, a, integral(high), s);
        } else {
            if (item.width != left.width) throw NotCovered{};
            // Wildcard equality lets x and z bits of the item match any bit of the left operand,
            // as the language defines for this operator.
            match = fmt::format("core::ex::wild_eq({}, {})", a, integral(item));
        }
        result = result.empty() ? match : fmt::format("core::ex::logical_or({}, {})", result, match);
    }
    if (result.empty()) throw NotCovered{};
    return result;
}

// Real and string sources are dealt with first because they need their own helpers. What is left
// is integral to integral, where a change of width comes before the removal of unknown bits.
std::string ExpressionEmitter::convert(const ir::Expr& e) const {
    const ir::Expr& from = *e.operands[0];
    if (e.type == ir::ValueType::Real) {
        if (from.type == ir::ValueType::Real) return real(from);
        return fmt::format("core::ex::to_real({}, {})", integral(from), sign_flag(from.is_signed));
    }
    if (from.type == ir::ValueType::Real) return fmt::format("core::ex::from_real({}, {})", real(from), e.width);
    if (from.type == ir::ValueType::String) return fmt::format("core::str::to_bits({}, {})", string_value(from), e.width);
    // A widening extends by the signedness of the result, which the binder has already made
    // the propagated type (IEEE 1800 11.8.2).
    std::string value = from.width == e.width
                            ? integral(from)
                            : fmt::format("core::ex::resize({}, {}, {})", integral(from), e.width, sign_flag(e.is_signed));
    // Into a two-state type, x and z bits become 0 (IEEE 1800 6.12.2 and 6.11.1).
    if (e.two_state && !from.two_state) value = fmt::format("core::ex::known_ones({})", value);
    // With equal widths and no change to a two-state type the operand's text is returned as it is,
    // so a change of signedness alone costs nothing.
    return value;
}

// An assignment used as a value: the value is computed once, stored into the target, and the
// node gives it (or, for i++ and i--, the target's value read before the store).
std::string ExpressionEmitter::assign(const ir::Expr& e) const {
    const ir::Expr& target = *e.operands[0];
    const ir::Expr& value = *e.operands[1];
    // A target with side effects is refused because its text may be needed twice: a postfix
    // operator both reads it and stores to it, and an index such as j++ would then step twice.
    if (!assign_target_ || ir::has_side_effects(target) || value.type != e.type) throw NotCovered{};
    const bool select = target.kind != ir::ExprKind::Signal;
    // Adapts the two-argument resolver to the form that the store methods expect, telling it
    // whether the assignment changes the whole variable or a part reached through a select.
    const Resolver resolve = [this, select](const ir::Expr& signal) { return assign_target_(signal, select); };
    std::string type = "core::Value4";
    std::string stored;
    if (e.type == ir::ValueType::Real) {
        // A real target must be a plain variable here; real members and elements do not take this
        // path.
        std::optional<std::string> name = target.kind == ir::ExprKind::Signal ? resolve(target) : std::nullopt;
        if (!name) throw NotCovered{};
        type = "double";
        stored = *name + " = __value;";
    } else if (e.type == ir::ValueType::Integral && target.kind != ir::ExprKind::Concat &&
               target.kind != ir::ExprKind::Streaming) {
        // The store refers to __value by name, so the generated code must declare that constant
        // before this text.
        stored = store_piece(target, "__value", resolve);
    } else {
        throw NotCovered{};
    }
    const std::string new_value = e.type == ir::ValueType::Real ? real(value) : integral(value);
    if (!e.postfix)
        return fmt::format("[&]() -> {0} {{ const {0} __value = {1}; {2} return __value; }}()", type, new_value, stored);
    const std::string old_value = e.type == ir::ValueType::Real ? real(target) : integral(target);
    // The order is old value, new value, store. For i++ with i at 5, __old holds 5, __value holds
    // 6, the store writes 6 and the expression gives 5.
    return fmt::format("[&]() -> {0} {{ const {0} __old = {1}; const {0} __value = {2}; {3} return __old; }}()", type,
                       old_value, new_value, stored);
}

// Builds the address of an array element for writing, one dimension per call. The innermost call
// takes the address of the array variable, and each outer call works on the pointer produced
// before it.
std::string ExpressionEmitter::element_target(const ir::Expr& lhs, const Resolver& target) const {
    const ir::Expr& array = *lhs.operands[0];
    std::string stored;
    if (array.kind == ir::ExprKind::Signal && array.type == ir::ValueType::Other) {
        std::optional<std::string> name = target(array);
        if (!name) throw NotCovered{};
        stored = "&" + *name;
    } else if (array.kind == ir::ExprKind::ElementSelect && array.type == ir::ValueType::Other) {
        stored = element_target(array, target);
    } else {
        throw NotCovered{};
    }
    // When offset_inside_text gives an offset, that offset is used directly and no lower bound is
    // passed. Otherwise the general form below takes the index and the lower bound and can give a
    // null pointer.
    if (const std::optional<std::string> offset = offset_inside_text(lhs, resolver_, range_of_)) {
        // Applies to the dimension that indexes the variable directly, and only if the set exists
        // and holds its name. Deeper dimensions use the plain form.
        const bool noted =
            noted_before_ != nullptr && array.kind == ir::ExprKind::Signal && noted_before_->count(array.name) > 0;
        return fmt::format("core::ex::{}({}, {})", noted ? "at_inside_noted_before" : "at_inside", stored, *offset);
    }
    const ir::Expr& index = *lhs.operands[1];
    return fmt::format("core::ex::at({}, {}, {})", stored,
                       element_index_text(index, resolver_, [this](const ir::Expr& x) { return integral(x); }),
                       std::min(lhs.range_left, lhs.range_right));
}

// The stored value a signal or array-element target names: the member, or a pointer to the
// element (null when the index is outside).
std::string ExpressionEmitter::whole_target(const ir::Expr& lhs, const Resolver& target) const {
    // No type is checked here, so callers decide which targets make sense. The two results differ
    // in kind, a named object or a pointer, and the helper that receives the text has to take
    // either.
    if (lhs.kind == ir::ExprKind::ElementSelect) return element_target(lhs, target);
    std::optional<std::string> name = target(lhs);
    if (!name) throw NotCovered{};
    return *name;
}

// Writes one integral target and returns a complete statement with its semicolon. assign, store
// and store_pieces all end here for integral pieces. A concatenation is refused, so it has to be
// split before this call.
std::string ExpressionEmitter::store_piece(const ir::Expr& lhs, const std::string& value, const Resolver& target) const {
    if (lhs.type != ir::ValueType::Integral) throw NotCovered{};
    if (lhs.kind == ir::ExprKind::Signal) {
        std::optional<std::string> name = target(lhs);
        if (!name) throw NotCovered{};
        return fmt::format("core::ex::store({}, {});", *name, value);
    }
    if (lhs.kind == ir::ExprKind::ElementSelect)
        return fmt::format("core::ex::store({}, {});", element_target(lhs, target), value);
    if (lhs.kind != ir::ExprKind::BitSelect && lhs.kind != ir::ExprKind::PartSelect &&
        lhs.kind != ir::ExprKind::IndexedSelect && lhs.kind != ir::ExprKind::Member)
        throw NotCovered{};
    const ir::Expr& base = *lhs.operands[0];
    if (base.type != ir::ValueType::Integral) throw NotCovered{};
    const Position p = select_position(lhs, [this](const ir::Expr& x) { return integral(x); });
    std::vector<std::string> fields;
    uint32_t root_width = 0;
    // Fills in the width of the stored variable or element and the list of fields on the way. The
    // list stays empty when the select applies directly to a variable or array element.
    const std::string stored = stored_target(base, target, fields, root_width);
    if (fields.empty())
        return fmt::format("core::ex::write({}, {}, {}, {});", stored, p.arguments(), lhs.width, value);
    // A select of a field (a member, an element of an array member of a struct): written inside
    // the field only, and not at all when an enclosing element's index is outside its array.
    std::string places;
    for (const std::string& field : fields) places += (places.empty() ? "" : ", ") + field;
    // Take bit 3 of an 8-bit field [7:0] that starts at bit 8 of a 32-bit struct. The root width
    // is 32, the places hold one entry with low 8 and width 8, the field width passed is 8, the
    // position is 3 and the width written is 1.
    return fmt::format("core::ex::write_field({}, core::ex::field_low({}, {{{}}}), {}, {}, {}, {});", stored,
                       root_width, places, base.width, p.arguments(), lhs.width, value);
}

// The stored value a target lies in (a signal, or a pointer to an array element), its width,
// and the places of the fields between it and the target, outermost first.
std::string ExpressionEmitter::stored_target(const ir::Expr& e, const Resolver& target, std::vector<std::string>& fields,
                                             uint32_t& root_width) const {
    // Follows the chain of selects down to the stored value. The root's own width is recorded at
    // the bottom, since the select's width would be too small to describe the whole.
    if (e.type != ir::ValueType::Integral) throw NotCovered{};
    if (e.kind == ir::ExprKind::Signal || e.kind == ir::ExprKind::ElementSelect) {
        root_width = e.width;
        return whole_target(e, target);
    }
    if (e.kind != ir::ExprKind::BitSelect && e.kind != ir::ExprKind::PartSelect &&
        e.kind != ir::ExprKind::IndexedSelect && e.kind != ir::ExprKind::Member)
        throw NotCovered{};
    // The recursion runs before this level adds its own place, and that is what puts the outermost
    // field first in the list.
    const std::string stored = stored_target(*e.operands[0], target, fields, root_width);
    const Position p = select_position(e, [this](const ir::Expr& x) { return integral(x); });
    fields.push_back(fmt::format("core::ex::FieldPlace{{{}, {}}}", p.low(), e.width));
    return stored;
}

// Gives the statement text for an assignment, or nothing if some part is not covered. The order of
// the tests matters: targets that need special storage are taken out before the integral path,
// which tries its shorter forms before the general one.
std::optional<std::string> ExpressionEmitter::store(const ir::Expr& lhs, const ir::Expr& rhs, const Resolver& target,
                                                    const std::string& indent) const {
    try {
        if (lhs.type == ir::ValueType::Real && (lhs.kind == ir::ExprKind::Member || lhs.kind == ir::ExprKind::ElementSelect)) {
            // store_piece takes integral targets alone, so a copy with the type changed stands in
            // for the real one. The original node still picks the 64-bit or 32-bit pattern for the
            // value.
            ir::Expr bits = lhs;
            bits.type = ir::ValueType::Integral;
            return indent + store_piece(bits, bits_of_real(lhs, real(rhs)), target);
        }
        if (lhs.type == ir::ValueType::Real) {
            if (lhs.kind != ir::ExprKind::Signal || rhs.type != ir::ValueType::Real) return std::nullopt;
            std::optional<std::string> name = target(lhs);
            if (!name) return std::nullopt;
            return indent + *name + " = " + real(rhs) + ";";
        }
        if (lhs.type == ir::ValueType::Other) return store_array(lhs, rhs, target, indent);
        if (lhs.type == ir::ValueType::Chandle) {
            std::optional<std::string> name = lhs.kind == ir::ExprKind::Signal ? target(lhs) : std::nullopt;
            if (!name) return std::nullopt;
            return indent + *name + " = " + chandle(rhs) + ";";
        }
        // An element of a string is tested through its operand's type, because the node's own type
        // does not show that it lies in a string.
        if (lhs.type == ir::ValueType::String ||
            (lhs.kind == ir::ExprKind::ElementSelect && lhs.operands[0]->type == ir::ValueType::String))
            return indent + store_string(lhs, rhs, target);
        if (lhs.type != ir::ValueType::Integral || rhs.type != ir::ValueType::Integral) return std::nullopt;
        if (lhs.kind == ir::ExprKind::Streaming) return store_stream(lhs, rhs, target, indent);
        // word_store is asked first and store_read second; the first to give a statement wins.
        // Both return nothing when they do not apply, so the general path below must handle
        // whatever is left.
        if (std::optional<std::string> words = word_store(lhs, rhs, target)) return indent + *words;
        if (std::optional<std::string> copy = store_read(lhs, rhs, target)) return indent + *copy;
        const std::string value = with_known_form(rhs, integral(rhs));
        if (lhs.kind != ir::ExprKind::Concat) return indent + store_piece(lhs, value, target);
        // A concatenation on the left needs its value held once and divided among the pieces,
        // which takes a block instead of one statement.
        return store_pieces(lhs.operands, lhs.width, value, target, indent);
    } catch (const NotCovered&) {
        return std::nullopt;
    }
}

// A variable or element that takes the whole value of another variable: stored as it
// is (core::ex::store_read), with no four-state temporary.
std::optional<std::string> ExpressionEmitter::store_read(const ir::Expr& lhs, const ir::Expr& rhs,
                                                         const Resolver& target) const {
    // The source must be a bare variable and the target a whole variable or element: a select on
    // either side needs bits moved, which this form does not do.
    if (rhs.kind != ir::ExprKind::Signal || ir::has_side_effects(lhs)) return std::nullopt;
    if (lhs.kind != ir::ExprKind::Signal && lhs.kind != ir::ExprKind::ElementSelect) return std::nullopt;
    const std::optional<std::string> source = resolver_(rhs);
    if (!source) return std::nullopt;
    // The source is named by the reading resolver and the target by the storing one, as the same
    // variable can have different names for the two uses.
    return fmt::format("core::ex::store_read({}, {}, {});", whole_target(lhs, target), *source, rhs.width);
}

// The pieces take the value's bits from the most significant end, in source order.
std::string ExpressionEmitter::store_pieces(const std::vector<ir::ExprPtr>& pieces, uint32_t width,
                                            const std::string& value, const Resolver& target,
                                            const std::string& indent) const {
    // The whole value is computed into a constant before any piece is written, so {a, b} = {b, a}
    // swaps correctly. The braces keep the constant's name local, and several such statements can
    // follow one another.
    std::string out = indent + "{\n" + indent + "    const core::Value4 __tree_value = " + value + ";\n";
    int64_t high = width;
    for (const ir::ExprPtr& piece : pieces) {
        // Moving down before the read makes high the lowest bit of the current piece. For a 4-bit
        // a and an 8-bit b in {a, b}, the width is 12: a is read at 8 and b at 0.
        high -= piece->width;
        const std::string part = fmt::format("core::ex::read(__tree_value, INT64_C({}), {})", high, piece->width);
        out += indent + "    " + store_piece(*piece, part, target) + "\n";
    }
    return out + indent + "}";
}

}  // namespace korvel::codegen
