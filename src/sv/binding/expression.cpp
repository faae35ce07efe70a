/*
 * Holds the out-of-line parts of the expression nodes: the names and spellings of kinds and
 * operators, the bit values of literals that depend on type or length, and call queries that cover
 * both user and system subroutines. The operator tables are indexed directly by enumerator value
 * without a bounds check, so their order must follow the enums in the header.
 */
#include "sv/binding/expression.hpp"

#include "sv/binding/bind_context.hpp"
#include "sv/binding/system_subroutines.hpp"

namespace korvel::sv {

std::string_view to_string(ExpressionKind kind) {
    switch (kind) {
#define KORVEL_SV_CASE(name) \
    case ExpressionKind::name: return #name;
        KORVEL_SV_EXPRESSION_KINDS(KORVEL_SV_CASE)
#undef KORVEL_SV_CASE
    }
    // Reached for a value that is no enumerator; it reads the same as the real Invalid kind.
    return "Invalid";
}

std::string_view to_string(UnaryOperator op) {
    static constexpr std::string_view names[] = {
        "Plus", "Minus", "BitwiseNot", "BitwiseAnd", "BitwiseOr", "BitwiseXor", "BitwiseNand", "BitwiseNor",
        "BitwiseXnor", "LogicalNot", "Preincrement", "Predecrement", "Postincrement", "Postdecrement"};
    return names[static_cast<size_t>(op)];
}

std::string_view to_string(BinaryOperator op) {
    // A new operator must go at the same position here, in the enum and in the operator_text
    // table.
    static constexpr std::string_view names[] = {
        "Add", "Subtract", "Multiply", "Divide", "Mod", "BinaryAnd", "BinaryOr", "BinaryXor", "BinaryXnor",
        "Equality", "Inequality", "CaseEquality", "CaseInequality", "GreaterThanEqual", "GreaterThan",
        "LessThanEqual", "LessThan", "WildcardEquality", "WildcardInequality", "LogicalAnd", "LogicalOr",
        "LogicalImplication", "LogicalEquivalence", "LogicalShiftLeft", "LogicalShiftRight",
        "ArithmeticShiftLeft", "ArithmeticShiftRight", "Power"};
    return names[static_cast<size_t>(op)];
}

std::string_view operator_text(BinaryOperator op) {
    // For example, GreaterThanEqual has value 13 and selects ">=".
    static constexpr std::string_view texts[] = {"+",  "-",   "*",   "/",   "%",  "&",  "|",   "^",  "~^", "==",
                                                 "!=", "===", "!==", ">=",  ">",  "<=", "<",   "==?", "!=?",
                                                 "&&", "||",  "->",  "<->", "<<", ">>", "<<<", ">>>", "**"};
    return texts[static_cast<size_t>(op)];
}

std::string_view operator_text(UnaryOperator op) {
    // Prefix and postfix forms share "++" and "--", so the text alone does not identify the
    // operator.
    static constexpr std::string_view texts[] = {"+",  "-",  "~", "&",  "|",  "^",  "~&",
                                                 "~|", "~^", "!", "++", "--", "++", "--"};
    return texts[static_cast<size_t>(op)];
}

// Fills every bit of the current type with the digit: '1 typed as 8 bits gives 8'hFF. A type that
// is not integral, or has width 0, gives one bit.
SvInt UnbasedUnsizedIntegerLiteral::value() const {
    uint32_t width = type().is_integral() ? type().get_bit_width() : 1;
    if (width == 0) width = 1;
    return SvInt::filled(width, value_, type().is_integral() && type().is_signed());
}

SvInt StringLiteral::int_value() const {
    // Without this case the result would have width 0.
    if (value_.empty()) return SvInt(8, 0, false);
    // "ab" needs one word and gives 16'h6162: 'a' lands at bit 8 and 'b' at bit 0. With nine
    // characters the first lands at bit 64, the start of the second word.
    std::vector<uint64_t> words((value_.size() * 8 + 63) / 64, 0);
    size_t n = value_.size();
    for (size_t i = 0; i < n; ++i) {
        // The last character is the least significant byte.
        size_t bit = (n - 1 - i) * 8;
        // The cast to unsigned char stops characters from 0x80 up being sign-extended over their
        // neighbours' bits.
        words[bit / 64] |= uint64_t(static_cast<unsigned char>(value_[i])) << (bit % 64);
    }
    return SvInt::from_words(uint32_t(n * 8), words, false);
}

// Each constructor sets exactly one of `system_` and `user_`.
std::string_view CallExpression::get_subroutine_name() const {
    if (system_) return system_name_;
    return user_ ? user_->name : std::string_view();
}

SubroutineKind CallExpression::get_subroutine_kind() const {
    if (system_) return system_->kind;
    return user_ ? user_->kind : SubroutineKind::Function;
}

// False for user class methods, even when this_object() is set.
bool CallExpression::is_method() const { return system_ && system_->is_method; }

}  // namespace korvel::sv
