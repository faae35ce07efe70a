// Operators, the conditional operator and `inside` in expression text. Every operation is
// parenthesised; signed arithmetic and relational operations are written with a marker word
// (" __smul ", " __slt ", ...), and one-bit relational and logical results are wrapped in
// "core::Logic4(...)".
#include <string_view>

#include <fmt/format.h>

#include "frontend/conversion_context.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_text_rules.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

std::string_view unary_operator_text(UnaryOperator op) {
    switch (op) {
        case UnaryOperator::Plus: return "+";
        case UnaryOperator::Minus: return "-";
        case UnaryOperator::BitwiseNot: return "~";
        case UnaryOperator::BitwiseAnd: return "&";
        case UnaryOperator::BitwiseOr: return "|";
        case UnaryOperator::BitwiseXor: return "^";
        case UnaryOperator::BitwiseNand: return "~&";
        case UnaryOperator::BitwiseNor: return "~|";
        case UnaryOperator::BitwiseXnor: return "~^";
        case UnaryOperator::LogicalNot: return "!";
        // Increments and decrements inside expressions have no form of their own.
        case UnaryOperator::Preincrement:
        case UnaryOperator::Predecrement:
        case UnaryOperator::Postincrement:
        case UnaryOperator::Postdecrement: return "?";
    }
    return "?";
}

// How a binary operator is written: plain "(L op R)", wrapped "core::Logic4(L op R)", or, when
// the operation is signed and a marker exists, "(L marker R)".
struct BinaryForm {
    std::string_view op;
    bool wrapped = false;
    std::string_view signed_op = {};
};

BinaryForm binary_form(BinaryOperator op) {
    switch (op) {
        case BinaryOperator::Add: return {" + "};
        case BinaryOperator::Subtract: return {" - "};
        case BinaryOperator::Multiply: return {" * ", false, " __smul "};
        case BinaryOperator::Divide: return {" / ", false, " __sdiv "};
        case BinaryOperator::Mod: return {" % ", false, " __smod "};
        case BinaryOperator::BinaryAnd: return {" & "};
        case BinaryOperator::BinaryOr: return {" | "};
        case BinaryOperator::BinaryXor: return {" ^ "};
        case BinaryOperator::BinaryXnor: return {" ~^ "};
        case BinaryOperator::Equality: return {" == ", true};
        case BinaryOperator::Inequality: return {" != ", true};
        case BinaryOperator::CaseEquality: return {" === "};
        case BinaryOperator::CaseInequality: return {" !== "};
        case BinaryOperator::GreaterThanEqual: return {" >= ", true, " __sge "};
        case BinaryOperator::GreaterThan: return {" > ", true, " __sgt "};
        case BinaryOperator::LessThanEqual: return {" <= ", true, " __sle "};
        case BinaryOperator::LessThan: return {" < ", true, " __slt "};
        case BinaryOperator::WildcardEquality: return {" ==? "};
        case BinaryOperator::WildcardInequality: return {" !=? "};
        case BinaryOperator::LogicalAnd: return {" && ", true};
        case BinaryOperator::LogicalOr: return {" || ", true};
        case BinaryOperator::LogicalImplication: return {" -> "};
        case BinaryOperator::LogicalEquivalence: return {" <-> "};
        case BinaryOperator::LogicalShiftLeft: return {" << "};
        case BinaryOperator::LogicalShiftRight: return {" >> "};
        case BinaryOperator::ArithmeticShiftLeft: return {" <<< "};
        case BinaryOperator::ArithmeticShiftRight: return {" >> ", false, " >>> "};
        case BinaryOperator::Power: return {" ** "};
    }
    return {" + "};
}

std::string_view real_operator_text(BinaryOperator op) {
    switch (op) {
        case BinaryOperator::Subtract: return " - ";
        case BinaryOperator::Multiply: return " * ";
        case BinaryOperator::Divide: return " / ";
        case BinaryOperator::Power: return " ** ";
        default: return " + ";
    }
}

// Whether the operation is carried out signed. The binder converts both operands of an
// arithmetic or relational operator to the operation's common type, so the type of the left
// operand as it stands (after those conversions) tells: a signed operand converted to an
// unsigned common type (`sa < ub`) is compared unsigned, as IEEE 1800 11.8.1 requires.
bool is_signed_operation(const BinaryExpression& expr) {
    const Type& type = expr.left().type().get_canonical_type();
    return type.is_integral() && type.is_signed();
}

// A text made only of digits, blanks and "%()*+-/", with at least one digit: a bare number
// that carries no width of its own.
bool is_numeric_only(std::string_view text) {
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (std::string_view(" %()*+-/").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return digit;
}

}  // namespace

std::string unary_to_string(ConversionContext& context, const UnaryExpression& expr) {
    return fmt::format("({}{})", unary_operator_text(expr.op()), expression_to_string(context, expr.operand()));
}

std::string binary_to_string(ConversionContext& context, const BinaryExpression& expr) {
    std::string left = expression_to_string(context, expr.left());
    std::string right = expression_to_string(context, expr.right());
    if (expr.type().get_canonical_type().is_floating())
        return fmt::format("({}{}{})", left, real_operator_text(expr.op()), right);
    BinaryForm form = binary_form(expr.op());
    if (!form.signed_op.empty() && is_signed_operation(expr))
        return fmt::format("({}{}{})", left, form.signed_op, right);
    if (form.wrapped) return fmt::format("core::Logic4({}{}{})", left, form.op, right);
    return fmt::format("({}{}{})", left, form.op, right);
}

std::string conditional_to_string(ConversionContext& context, const ConditionalExpression& expr) {
    std::string condition;
    if (!expr.conditions().empty() && expr.conditions().front().expr)
        condition = expression_to_string(context, *expr.conditions().front().expr);
    std::string when_true = expression_to_string(context, expr.left());
    std::string when_false = expression_to_string(context, expr.right());
    const uint32_t width = expr.type().get_bit_width();
    if (width >= 2) {
        auto give_width = [&](std::string& text) {
            if (is_numeric_only(text)) text = fmt::format("core::Value4({}, {})", width, text);
        };
        give_width(when_true);
        give_width(when_false);
    }
    return fmt::format("({} ? {} : {})", condition, when_true, when_false);
}

std::string inside_to_string(ConversionContext& context, const InsideExpression& expr) {
    const std::string value = expression_to_string(context, expr.left());
    std::string text;
    for (const Expression* element : expr.range_list()) {
        if (!text.empty()) text += " || ";
        if (auto* range = element->as_if<ValueRangeExpression>()) {
            std::string low = expression_to_string(context, range->left());
            std::string high = expression_to_string(context, range->right());
            text += fmt::format("(core::Logic4({0} >= std::min({1}, {2})) && core::Logic4({0} <= std::max({1}, {2})))",
                                value, low, high);
        } else {
            text += fmt::format("core::Logic4({} == {})", value, expression_to_string(context, *element));
        }
    }
    if (text.empty()) return "(false)";
    return fmt::format("({})", text);
}

}  // namespace korvel::frontend
