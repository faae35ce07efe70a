// try_get_constant_int: the integer value of an index, bound or count expression as decimal
// text, taken from the folded constant when there is one and otherwise computed from
// parameters and literals in 64-bit arithmetic.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "frontend/constant_text.hpp"
#include "frontend/expression_text.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// Leading blanks, an optional sign, then decimal digits; what follows the digits is ignored.
// Nothing when there are no digits or the number does not fit into 64 bits.
std::optional<int64_t> read_int64(std::string_view text) {
    size_t pos = text.find_first_not_of(" \t");
    if (pos == std::string_view::npos) return std::nullopt;
    text.remove_prefix(pos);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    constexpr uint64_t max_positive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative) {
        if (magnitude > max_positive + 1) return std::nullopt;
        return static_cast<int64_t>(0 - magnitude);
    }
    if (magnitude > max_positive) return std::nullopt;
    return static_cast<int64_t>(magnitude);
}

// Both operands as 64-bit numbers; wrapping arithmetic for +, - and *. Nothing for operators
// without a rule, division by zero and results that do not fit into 64 bits.
std::optional<int64_t> fold(BinaryOperator op, int64_t a, int64_t b) {
    const uint64_t ua = static_cast<uint64_t>(a);
    const uint64_t ub = static_cast<uint64_t>(b);
    switch (op) {
        case BinaryOperator::Add: return static_cast<int64_t>(ua + ub);
        case BinaryOperator::Subtract: return static_cast<int64_t>(ua - ub);
        case BinaryOperator::Multiply: return static_cast<int64_t>(ua * ub);
        case BinaryOperator::Divide:
        case BinaryOperator::Mod:
            if (b == 0) return std::nullopt;
            // The one quotient that does not fit: the smallest value divided by -1.
            if (b == -1 && a == std::numeric_limits<int64_t>::min())
                return op == BinaryOperator::Mod ? std::optional<int64_t>(0) : std::nullopt;
            return op == BinaryOperator::Divide ? a / b : a % b;
        case BinaryOperator::LogicalShiftLeft:
        case BinaryOperator::ArithmeticShiftLeft: return static_cast<int64_t>(ua << (ub & 63));
        case BinaryOperator::LogicalShiftRight:
        case BinaryOperator::ArithmeticShiftRight: return a >> (ub & 63);
        case BinaryOperator::Power: {
            const double result = std::trunc(std::pow(static_cast<double>(a), static_cast<double>(b)));
            // 2^63 is the first double above the 64-bit range.
            if (!(result >= -9223372036854775808.0 && result < 9223372036854775808.0)) return std::nullopt;
            return static_cast<int64_t>(result);
        }
        default: return std::nullopt;
    }
}

std::string binary_constant(const BinaryExpression& expr) {
    std::string left = try_get_constant_int(expr.left());
    std::string right = try_get_constant_int(expr.right());
    if (left.empty() || right.empty()) return {};
    std::optional<int64_t> a = read_int64(left);
    std::optional<int64_t> b = read_int64(right);
    if (!a || !b) return {};
    std::optional<int64_t> result = fold(expr.op(), *a, *b);
    return result ? std::to_string(*result) : std::string();
}

}  // namespace

std::string try_get_constant_int(const Expression& expr) {
    if (const ConstantValue* value = expr.get_constant(); value && value->is_integer())
        return decimal_text(value->integer());
    switch (expr.kind) {
        case ExpressionKind::BinaryOp:
            return binary_constant(expr.as<BinaryExpression>());
        case ExpressionKind::NamedValue: {
            auto& named = expr.as<NamedValueExpression>();
            const bool parameter = named.value_kind() == ValueSymbolKind::Parameter ||
                                   named.value_kind() == ValueSymbolKind::Genvar;
            const ConstantValue* value = named.symbol_value();
            if (parameter && value && value->is_integer()) return decimal_text(value->integer());
            return {};
        }
        case ExpressionKind::IntegerLiteral:
            return decimal_text(expr.as<IntegerLiteral>().value());
        case ExpressionKind::Conversion:
            return try_get_constant_int(expr.as<ConversionExpression>().operand());
        default:
            return {};
    }
}

}  // namespace korvel::frontend
