/*
 * Builds expression nodes, answers simple questions about them and writes them out as
 * SystemVerilog text. The `make_...` functions move their operands into a new node and take width
 * and sign from the caller or from an operand. `to_text` chooses a form by kind and calls itself
 * on the operands, partly through helpers such as `select_text` and `convert_text`. The kind fixes
 * which operands it reads, so those must be present and non-null.
 */
#include "korvel/ir/expression.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

namespace korvel::ir {

namespace {

std::shared_ptr<Expr> node(ExprKind kind, std::uint32_t width, bool is_signed, ValueType type = ValueType::Integral) {
    auto e = std::make_shared<Expr>();
    e->kind = kind;
    e->width = width;
    e->is_signed = is_signed;
    e->type = type;
    return e;
}

std::string constant_text(const Expr& e) {
    std::uint64_t value = 0;
    if (e.constant_value(value)) {
        // The width is bounded first because shifting by 64 or more is undefined. An 8-bit signed
        // 11111011 reads as 251; its masked negation is 5, written `-8'sd5`, while a 32-bit minus
        // five is written `-5`.
        if (e.is_signed && e.width <= 64 && e.width > 0 && (value >> (e.width - 1)) & 1) {
            // Negative: written as the negation of its magnitude.
            const std::uint64_t magnitude = e.width == 64 ? (~value + 1) : ((~value + 1) & ((std::uint64_t{1} << e.width) - 1));
            // The most negative value is its own negation: 8-bit 10000000 gives 128 again, so it
            // falls through to the forms below and becomes `8'sd128`.
            if (magnitude != 0 && magnitude != value)
                return e.width == 32 ? fmt::format("-{}", magnitude) : fmt::format("-{}'sd{}", e.width, magnitude);
        }
        if (e.is_signed && e.width == 32) return std::to_string(value);  // an int, written as such
        return fmt::format("{}'{}d{}", e.width, e.is_signed ? "s" : "", value);
    }
    // Reached with digits other than 0 and 1 or with more than 64 of them; the digits are written
    // as stored, such as `4'b1x0z`.
    return fmt::format("{}'{}b{}", e.width, e.is_signed ? "s" : "", e.bits);
}

// `from` skips operands the caller has already written. The separator test compares with it and
// not with 0, or such a list would start with a comma.
std::string list_text(const std::vector<ExprPtr>& items, std::size_t from = 0) {
    std::string out;
    for (std::size_t i = from; i < items.size(); ++i) {
        if (i > from) out += ", ";
        out += to_text(*items[i]);
    }
    return out;
}

std::string select_text(const Expr& e) {
    const std::string value = to_text(*e.operands[0]);
    switch (e.kind) {
        case ExprKind::BitSelect:
        case ExprKind::ElementSelect:
            return value + "[" + to_text(*e.operands[1]) + "]";
        case ExprKind::PartSelect:
            return fmt::format("{}[{}:{}]", value, e.msb, e.lsb);
        default:
            // The count is in elements: a 16-bit result over 8-bit elements is written `a[i +:
            // 2]`. An `element_width` of 0 is taken as 1, which avoids a division by zero.
            return fmt::format("{}[{} {}: {}]", value, to_text(*e.operands[1]), e.up ? '+' : '-',
                               e.width / std::max<std::uint32_t>(e.element_width, 1));
    }
}

std::string convert_text(const Expr& e) {
    const Expr& from = *e.operands[0];
    const std::string inner = to_text(from);
    if (e.type == ValueType::Real) return "real'(" + inner + ")";
    // A real operand gets the size cast inside and the sign cast outside, as in `signed'(32'(r))`,
    // the reverse of the nesting for integral operands below.
    if (from.type == ValueType::Real) return fmt::format("{}'({}'({}))", e.is_signed ? "signed" : "unsigned", e.width, inner);
    if (e.width == from.width) return fmt::format("{}'({})", e.is_signed ? "signed" : "unsigned", inner);
    // With equal signs the operand already extends the right way, so the size is enough. When both
    // differ, an 8-bit signed `a` taken to 16 bits unsigned becomes `16'(unsigned'(a))`.
    if (e.is_signed == from.is_signed) return fmt::format("{}'({})", e.width, inner);
    // The extension follows the signedness of the result (IEEE 1800 11.8.2).
    return fmt::format("{}'({}'({}))", e.width, e.is_signed ? "signed" : "unsigned", inner);
}

}  // namespace

// Reads digits from the most significant down: 101 goes 1, 2, 5. `value` is written on success
// only. More than 64 digits fail even if the upper ones are zero.
bool Expr::constant_value(std::uint64_t& value) const {
    if (kind != ExprKind::Constant || bits.size() > 64) return false;
    std::uint64_t v = 0;
    for (char c : bits) {
        if (c != '0' && c != '1') return false;
        v = (v << 1) | static_cast<std::uint64_t>(c == '1');
    }
    value = v;
    return true;
}

bool Expr::has_unknown_bits() const {
    return kind == ExprKind::Constant && bits.find_first_not_of("01") != std::string::npos;
}

ExprPtr make_constant(std::string bits, bool is_signed) {
    // The width is the number of digits; it and `two_state` must be read before `bits` is moved
    // away.
    auto e = node(ExprKind::Constant, static_cast<std::uint32_t>(bits.size()), is_signed);
    e->two_state = bits.find_first_not_of("01") == std::string::npos;
    e->bits = std::move(bits);
    return e;
}

ExprPtr make_constant(std::uint32_t width, std::uint64_t value, bool is_signed) {
    // Digits are stored most significant first: width 4 and value 5 give 0101. Value bits above
    // `width` are dropped, and the bound of 64 keeps the shift defined.
    std::string bits(width, '0');
    for (std::uint32_t i = 0; i < width && i < 64; ++i)
        if ((value >> i) & 1) bits[width - 1 - i] = '1';
    // Beyond 64 bits the loop above leaves zeros; a signed value with bit 63 set is extended with
    // ones, so minus one at width 70 is seventy ones.
    if (is_signed && width > 64 && (value >> 63) & 1)
        for (std::uint32_t i = 64; i < width; ++i) bits[width - 1 - i] = '1';
    return make_constant(std::move(bits), is_signed);
}

ExprPtr make_real(double value) {
    auto e = node(ExprKind::RealConstant, 64, true, ValueType::Real);
    e->real_value = value;
    return e;
}

ExprPtr make_signal(std::string name, std::uint32_t width, bool is_signed, ValueType type) {
    auto e = node(ExprKind::Signal, width, is_signed, type);
    e->name = std::move(name);
    return e;
}

ExprPtr make_unary(UnaryOp op, ExprPtr operand, std::uint32_t width, bool is_signed) {
    auto e = node(ExprKind::Unary, width, is_signed);
    e->unary_op = op;
    e->operands.push_back(std::move(operand));
    return e;
}

ExprPtr make_binary(BinaryOp op, ExprPtr left, ExprPtr right, std::uint32_t width, bool is_signed) {
    auto e = node(ExprKind::Binary, width, is_signed);
    e->binary_op = op;
    e->operands.push_back(std::move(left));
    e->operands.push_back(std::move(right));
    return e;
}

ExprPtr make_ternary(ExprPtr condition, ExprPtr when_true, ExprPtr when_false) {
    // Width, sign and type come from the true arm, read before it is moved. The false arm is not
    // compared with it, so the caller must pass arms that agree.
    auto e = node(ExprKind::Ternary, when_true->width, when_true->is_signed, when_true->type);
    e->operands = {std::move(condition), std::move(when_true), std::move(when_false)};
    return e;
}

ExprPtr make_convert(ExprPtr operand, std::uint32_t width, bool is_signed, ValueType type) {
    auto e = node(ExprKind::Convert, width, is_signed, type);
    e->operands.push_back(std::move(operand));
    return e;
}

const char* operator_text(UnaryOp op) {
    // Indexed by the enumerator's value, so the texts must stay in the order of `UnaryOp`;
    // reordering either side prints the wrong operator with no error.
    static constexpr std::array<const char*, 10> texts = {"+", "-", "~", "!", "&", "|", "^", "~&", "~|", "~^"};
    return texts[static_cast<std::size_t>(op)];
}

const char* operator_text(BinaryOp op) {
    // Follows the order of `BinaryOp` in the same way; a new enumerator needs its text here and a
    // larger array size.
    static constexpr std::array<const char*, 28> texts = {
        "+",  "-",  "*",   "/",   "%",   "**", "&",  "|",  "^",  "~^", "==", "!=",  "===", "!==",
        "==?", "!=?", "<", "<=", ">",  ">=", "&&", "||", "->", "<->", "<<", ">>", "<<<", ">>>"};
    return texts[static_cast<std::size_t>(op)];
}

bool is_truth_operator(BinaryOp op) {
    // Depends on enumerator order: an operator added between `Eq` and `Equiv` counts as a truth
    // operator.
    return op >= BinaryOp::Eq && op <= BinaryOp::Equiv;
}

namespace {

// `(i = v)`, or `i++` / `i--` for a postfix step of one.
std::string assign_text(const Expr& e) {
    // A postfix step takes its direction from the value: a `Sub` node gives `i--`, anything else
    // `i++`. The amount is not looked at.
    const std::string target = to_text(*e.operands[0]);
    if (e.postfix) {
        const Expr& value = *e.operands[1];
        const bool down = value.kind == ExprKind::Binary && value.binary_op == BinaryOp::Sub;
        return target + (down ? "--" : "++");
    }
    return "(" + target + " = " + to_text(*e.operands[1]) + ")";
}

}  // namespace

std::string to_text(const Expr& e) {
    switch (e.kind) {
        case ExprKind::Constant:
            if (e.type == ValueType::Chandle) return "null";
            return constant_text(e);
        case ExprKind::RealConstant:
            // Seventeen significant digits are enough to read back the same double.
            return fmt::format("{:.17g}", e.real_value);
        case ExprKind::StringConstant:
            return "\"" + e.name + "\"";
        case ExprKind::Signal:
            return e.name;
        case ExprKind::Unary:
            // Operator forms bring their own parentheses, so nesting needs no precedence rules: a
            // sum times `c` is `((a + b) * c)`.
            return fmt::format("({}{})", operator_text(e.unary_op), to_text(*e.operands[0]));
        case ExprKind::Binary:
            return fmt::format("({} {} {})", to_text(*e.operands[0]), operator_text(e.binary_op), to_text(*e.operands[1]));
        case ExprKind::Ternary:
            return fmt::format("({} ? {} : {})", to_text(*e.operands[0]), to_text(*e.operands[1]), to_text(*e.operands[2]));
        case ExprKind::BitSelect:
        case ExprKind::PartSelect:
        case ExprKind::IndexedSelect:
        case ExprKind::ElementSelect:
            return select_text(e);
        case ExprKind::Concat:
            return "{" + list_text(e.operands) + "}";
        case ExprKind::Replicate:
            // Doubled braces are literal in a format string, so count 4 and operand `a` give
            // `{4{a}}`.
            return fmt::format("{{{}{{{}}}}}", e.count, to_text(*e.operands[0]));
        case ExprKind::Convert:
            return convert_text(e);
        case ExprKind::Call:
            // A built-in method (".len") is called on its first operand.
            if (!e.name.empty() && e.name[0] == '.' && !e.operands.empty())
                return to_text(*e.operands[0]) + e.name + "(" + list_text(e.operands, 1) + ")";
            return e.name + "(" + list_text(e.operands) + ")";
        case ExprKind::Streaming:
            // A `count` of 0 selects the `>>` form; otherwise it is printed as the slice size, as
            // in `{<<8{a}}`.
            return e.count == 0 ? "{>>{" + list_text(e.operands) + "}}"
                                : fmt::format("{{<<{}{{{}}}}}", e.count, list_text(e.operands));
        case ExprKind::Inside:
            return "(" + to_text(*e.operands[0]) + " inside {" + list_text(e.operands, 1) + "})";
        case ExprKind::Range:
            // A declared range (of an open array's actual) has bounds but no operands.
            if (e.operands.size() < 2) return fmt::format("[{}:{}]", e.range_left, e.range_right);
            return "[" + to_text(*e.operands[0]) + ":" + to_text(*e.operands[1]) + "]";
        case ExprKind::Pattern:
            return "'{" + list_text(e.operands) + "}";
        case ExprKind::Member:
            return to_text(*e.operands[0]) + "." + e.name;
        case ExprKind::Assign:
            return assign_text(e);
    }
    return {};
}

ExprPtr make_assign(ExprPtr target, ExprPtr value, bool postfix) {
    // The result takes type, width and sign from the target, whatever the value has, and reads
    // them before `target` is moved.
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::Assign;
    e->type = target->type;
    e->width = target->width;
    e->is_signed = target->is_signed;
    e->two_state = target->two_state;
    e->postfix = postfix;
    e->operands = {std::move(target), std::move(value)};
    return e;
}

// Searches depth-first and stops at the first `Assign`. A `Call` does not count by itself, but its
// operands are searched.
bool has_side_effects(const Expr& expr) {
    if (expr.kind == ExprKind::Assign) return true;
    for (const ExprPtr& operand : expr.operands)
        if (operand && has_side_effects(*operand)) return true;
    return false;
}

}  // namespace korvel::ir
