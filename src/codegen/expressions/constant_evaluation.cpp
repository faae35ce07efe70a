/*
 * Computes a 32-bit integer by recursion on the expression text itself, without building a tree.
 * eval_const_int_expr peels outer parentheses and sign casts, turns marker words into plain
 * operators and splits where split_operator says; both sides are evaluated the same way, then
 * combined. Text with no such operator is read as a literal, through sv_literal_to_int. Failures
 * leave as exceptions.
 */
#include "codegen/expressions/constant_evaluation.hpp"

#include <cctype>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "codegen/expressions/expression_text.hpp"

namespace korvel::codegen {

namespace {

using text::is_blank;

constexpr int32_t INT32_MIN_VALUE = std::numeric_limits<int32_t>::min();

// Keeps the low 32 bits, so overflow wraps: 2147483647 + 1 arrives as 2147483648 and becomes
// -2147483648.
int32_t wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// The lowest value divided by -1 would be 2147483648, which overflows int32_t and is undefined in
// C++, so the wrapped result is returned directly. The caller must rule out a zero divisor.
int32_t divide(int32_t left, int32_t right) {
    if (left == INT32_MIN_VALUE && right == -1) return INT32_MIN_VALUE;
    return left / right;
}

int32_t modulo(int32_t left, int32_t right) {
    if (left == INT32_MIN_VALUE && right == -1) return 0;
    return left % right;
}

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

// Index at which an enclosing "(" of s (starting at open) closes only at the last character.
bool closes_at_end(const std::string& s, size_t open) {
    int depth = 0;
    for (size_t k = open; k + 1 < s.size(); ++k) {
        if (s[k] == '(') ++depth;
        else if (s[k] == ')') --depth;
        // In "$signed(1) + (2)" the depth is back at 0 after the 1, so the cast covers only part
        // of the text and must not be peeled.
        if (depth == 0) return false;
    }
    return s.size() >= 1 && s.back() == ')';
}

// The operator at which a constant expression splits: the rightmost top-level
// "+" or "-" that is no sign and not part of a literal, else the rightmost
// top-level "*", "/" or "%".
size_t split_operator(const std::string& s) {
    int depth = 0;
    size_t multiplicative = std::string::npos;
    for (size_t k = s.size(); k-- > 0;) {
        const char c = s[k];
        if (c == ')') {
            ++depth;
            continue;
        }
        if (c == '(') {
            --depth;
            continue;
        }
        if (depth != 0) continue;
        if (c == '+' || c == '-') {
            if (k == 0) continue;
            // A sign directly after an operator stays with its number: "3*-2" splits at the "*"
            // and keeps "-2" whole.
            if (std::string_view("(*+-/").find(s[k - 1]) != std::string_view::npos) continue;
            bool in_literal = false;
            for (size_t j = k; j-- > 0 && !is_blank(s[j]);) {
                if (s[j] == '\'') {
                    in_literal = true;
                    break;
                }
            }
            if (in_literal) continue;
            // Splitting at the rightmost one gives left associativity: "10 - 3 - 2" becomes "10 -
            // 3" and "2", so 5.
            return k;
        }
        // Only remembered for now, since a "+" or "-" further left binds more loosely: "2 + 3 * 4"
        // must split at the "+".
        if ((c == '*' || c == '/' || c == '%') && multiplicative == std::string::npos) multiplicative = k;
    }
    return multiplicative;
}

[[noreturn]] void cannot_evaluate(const std::string& received) {
    throw std::runtime_error("Cannot evaluate constant expression: " + received);
}

}  // namespace

std::string sv_literal_to_int(const std::string& t) {
    const size_t apostrophe = t.find('\'');
    if (t.empty() || apostrophe == std::string::npos || apostrophe + 1 >= t.size()) return t;
    const char base = static_cast<char>(std::tolower(static_cast<unsigned char>(t[apostrophe + 1])));
    std::string digits;
    // Underscores only group digits: "8'hF_F" leaves "FF", which base 16 turns into "255".
    for (char c : t.substr(apostrophe + 2))
        if (c != '_') digits += c;
    int radix = 0;
    switch (base) {
        case 'b': radix = 2; break;
        case 'd': radix = 10; break;
        case 'h': radix = 16; break;
        case 'o': radix = 8; break;
        default: return t;
    }
    const auto value = text::read_uint64(digits, radix);
    return value ? std::to_string(*value) : t;
}

int32_t eval_const_int_expr(const std::string& received) {
    std::string s = text::trim(received);
    if (s.empty()) throw std::runtime_error("Empty expression in eval_const_int_expr");
    while (s.size() >= 2 && text::outer_parens_enclose_all(s)) {
        s = text::trim(std::string_view(s).substr(1, s.size() - 2));
        if (s.empty()) cannot_evaluate(received);
    }
    // The cast is dropped without changing the value, because results are int32_t either way:
    // "$unsigned(-1)" still gives -1.
    if (s.size() >= 9 && text::starts_with(s, "$signed(") && closes_at_end(s, 7))
        return eval_const_int_expr(s.substr(8, s.size() - 9));
    if (s.size() >= 11 && text::starts_with(s, "$unsigned(") && closes_at_end(s, 9))
        return eval_const_int_expr(s.substr(10, s.size() - 11));
    s = replace_all(s, " __smul ", " * ");
    s = replace_all(s, " __sdiv ", " / ");
    s = replace_all(s, " __smod ", " % ");
    const size_t op = split_operator(s);
    if (op == std::string::npos) {
        const auto value = text::read_int32(sv_literal_to_int(s));
        // In a recursive call `received` is just that operand, so the message names the part that
        // failed, not the whole expression.
        if (!value) cannot_evaluate(received);
        return *value;
    }
    const int32_t left = eval_const_int_expr(s.substr(0, op));
    const int32_t right = eval_const_int_expr(s.substr(op + 1));
    switch (s[op]) {
        case '+': return wrap32(static_cast<int64_t>(left) + right);
        case '-': return wrap32(static_cast<int64_t>(left) - right);
        case '*': return wrap32(static_cast<int64_t>(left) * right);
        case '/':
            if (right == 0) throw std::runtime_error("Division by zero in eval_const_int_expr");
            return divide(left, right);
        default:
            if (right == 0) throw std::runtime_error("Modulo by zero in eval_const_int_expr");
            return modulo(left, right);
    }
}

}  // namespace korvel::codegen
