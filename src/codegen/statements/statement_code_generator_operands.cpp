// Tests that decide whether pass 3 wraps an operand as a 32-bit value before it
// calls a method of the four-state value type on it.

#include <string>
#include <string_view>

#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

namespace {

using text::contains;

// Digits and blanks pass whatever allowed holds, and so does an empty string, so both callers turn
// away empty text first.
bool only_chars_of(const std::string& s, std::string_view allowed) {
    for (char c : s)
        if (!text::is_digit(c) && !text::is_blank(c) && allowed.find(c) == std::string_view::npos) return false;
    return true;
}

// A comparison ("==", "!=", "<", "<=", ">", ">=") outside parentheses and brackets.
bool has_top_level_comparison(const std::string& t) {
    int depth = 0;
    for (size_t k = 0; k < t.size(); ++k) {
        const char c = t[k];
        if (c == '(' || c == '[') ++depth;
        else if (c == ')' || c == ']') --depth;
        if (depth != 0 || k + 1 >= t.size()) continue;
        const char n = t[k + 1];
        if ((c == '!' || c == '=') && n == '=') return true;
        if (c == '<' || c == '>') {
            // Both characters of "<<" and ">>" are part of a shift, not a comparison.
            const bool follows_same = k > 0 && t[k - 1] == c;
            // In "a << b" the first "<" fails because n == c and the second because of
            // follows_same, while "a <= b" returns true here.
            if (!follows_same && n != c) return true;
        }
    }
    return false;
}

}  // namespace

bool StatementCodeGenerator::needs_value4_wrap_for_method(const std::string& p) const {
    if (p.empty()) return false;
    const std::string s = text::trim(p);
    if (text::starts_with(s, "core::Value4(") || text::starts_with(s, "core::Logic4(")) return false;
    // The outer parentheses come off for the comparison test alone, so that "(a == b)" is seen at
    // depth 0; the later tests go back to s or p.
    const std::string t = text::outer_parens_enclose_all(s) ? s.substr(1, s.size() - 2) : s;
    if (has_top_level_comparison(t)) return true;
    if (text::ends_with(s, "_")) return false;
    if (s.size() >= 13 && (contains(s, ".zero_extend(") || contains(s, ".sign_extend("))) return false;
    for (const char* marker : {".slice(", ".slice_up(", ".slice_down(", ".signed_", ".arith_shift_"})
        if (contains(s, marker)) return false;
    if (is_value4_parameter(s)) return false;
    if (scope.local_names.count(s)) return true;
    for (const auto& local : scope.local_names)
        if (!is_value4_parameter(local) && contains(p, local)) return true;
    if (!s.empty() && text::is_ident_start(s[0])) {
        bool identifier = true;
        for (char c : s) identifier = identifier && text::is_ident_char(c);
        // A lone name has to leave here: "x" or "UL" consists of characters that the last test
        // allows and would otherwise be wrapped like a number.
        if (identifier) return false;
    }
    // What still qualifies is arithmetic on literals, for example "(4ULL + 1)".
    return only_chars_of(p, "%&()*+-/LU^x|~");
}

bool StatementCodeGenerator::is_integer_operand(const std::string& p) const {
    // A "." marks a member call or a real number, and neither counts as an integer.
    if (p.empty() || contains(p, "core::Value4") || contains(p, ".")) return false;
    const std::string s = text::rtrim(p);
    if (text::ends_with(s, "_")) return false;
    if (scope.local_names.count(s) && !scope.value4_locals.count(s)) return true;
    for (const auto& local : scope.local_names) {
        // Locals listed in value4_locals never make the text an integer; one other local found in
        // it is enough.
        if (scope.value4_locals.count(local)) continue;
        if (local.empty() || contains(p, local)) return true;
    }
    // U, L and x are missing from this set, so "3 * 4" passes but "3ULL" does not.
    return only_chars_of(p, "%()*+-/");
}

}  // namespace korvel::codegen
