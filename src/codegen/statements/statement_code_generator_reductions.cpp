// Expression passes 4 (unary reductions) and 7 (conditions of ?:), and the
// conversion of a translated condition into a C++ bool.

#include <string>
#include <string_view>

#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

namespace {

using text::contains;
using text::is_blank;

// End (exclusive) of the group opened at start by open, counting only that kind.
size_t group_end(const std::string& s, size_t start, char open, char close) {
    // An unclosed group ends at s.size(), so the result is a valid end for substr in either case.
    int depth = 0;
    for (size_t k = start; k < s.size(); ++k) {
        if (s[k] == open) ++depth;
        else if (s[k] == close && --depth == 0) return k + 1;
    }
    return s.size();
}

// End (exclusive) of the operand of a reduction that begins at start.
size_t reduction_operand_end(const std::string& s, size_t start) {
    // The caller must ensure start < s.size(); transform_reduction_operators checks this before
    // the call, because s[start] is read without a test.
    const char first = s[start];
    if (first == '(') return group_end(s, start, '(', ')');
    if (first == '{') return group_end(s, start, '{', '}');
    size_t k = start;
    while (k < s.size() && text::is_ident_char(s[k])) ++k;
    // A qualified name, its call group and its bracket group are taken as one operand. In
    // "core::f(x)[3]" the end moves past "core", then "::f", then "(x)", then "[3]".
    while (k + 2 < s.size() && s.compare(k, 2, "::") == 0 && text::is_ident_char(s[k + 2])) {
        k += 2;
        while (k < s.size() && text::is_ident_char(s[k])) ++k;
    }
    if (k < s.size() && s[k] == '(') k = group_end(s, k, '(', ')');
    if (k < s.size() && s[k] == '[') k = group_end(s, k, '[', ']');
    return k;
}

// A parenthesised group holding a comparison directly inside its outer parentheses.
bool group_holds_comparison(const std::string& group) {
    // The text must begin with "(", so that depth 1 in the scan below means directly inside the
    // outer parentheses.
    if (group.size() < 2 || group.front() != '(') return false;
    int depth = 0;
    for (size_t k = 0; k < group.size(); ++k) {
        const char c = group[k];
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
            continue;
        }
        if (c == ')' || c == ']' || c == '}') {
            --depth;
            continue;
        }
        // Deeper comparisons do not count: "((a == b) + c)" has its "==" at depth 2, so the group
        // as a whole is not a one-bit result.
        if (depth != 1) continue;
        const char next = k + 1 < group.size() ? group[k + 1] : '\0';
        if ((c == '=' || c == '!') && next == '=') return true;
        if (c == '<' || c == '>') {
            const char prev = k > 0 ? group[k - 1] : '\0';
            // A doubled sign is a shift, not a comparison. In "(a << 2)" the first "<" fails on
            // next and the second on prev, while "<=" passes because its neighbour is "=".
            if (prev != c && next != c) return true;
        }
    }
    return false;
}

// One row of the operator choice: op is the source spelling whose length is consumed, function the
// suffix behind "core::sv_", and negated blocks the shortcut for comparisons. An empty op means
// that no reduction was recognised.
struct Reduction {
    std::string_view op;
    std::string_view function;
    bool negated;
};

}  // namespace

// Scans left to right and either copies a character or replaces an operator and its operand by a
// call. In "a & |b" the "&" follows a name and is copied as binary, while the "|" follows an
// operator, which gives "a & core::sv_reduce_or(b)".
std::string StatementCodeGenerator::transform_reduction_operators(const std::string& s) const {
    // An operator is unary at the start of the text or when the last non-blank character before it
    // is one of these. They include "&", "|", "^" and "~" themselves, which is why the second half
    // of a pair such as "&&" needs its own test below.
    static const std::string_view unary_openers = "([{,=?:+-*/%&|^~";
    std::string out;
    out.reserve(s.size() * 2);
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (is_blank(c)) {
            out += c;
            ++i;
            continue;
        }
        size_t p = i;
        while (p > 0 && is_blank(s[p - 1])) --p;
        const bool unary_position = p == 0 || unary_openers.find(s[p - 1]) != std::string_view::npos;
        // "&&", "||" and the binary XNOR "~^" / "^~" are not reductions.
        const char before = i > 0 ? s[i - 1] : '\0';
        const bool second_of_pair =
            ((c == '&' || c == '|') && before == c) || (c == '^' && before == '~') || (c == '~' && before == '^');
        if (!unary_position || second_of_pair) {
            out += c;
            ++i;
            continue;
        }
        Reduction reduction{"", "", false};
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (c == '&' && next != '\0' && next != '&') reduction = {"&", "reduce_and", false};
        else if (c == '|' && next != '\0' && next != '|') reduction = {"|", "reduce_or", false};
        else if (c == '^') reduction = {"^", "reduce_xor", false};
        else if (c == '~' && next == '&') reduction = {"~&", "reduce_nand", true};
        else if (c == '~' && next == '|') reduction = {"~|", "reduce_nor", true};
        else if (c == '~' && next == '^') reduction = {"~^", "reduce_xnor", true};
        // A "~" before a plain operand ends here and is copied as an ordinary bitwise inversion.
        if (reduction.op.empty()) {
            out += c;
            ++i;
            continue;
        }
        size_t start = i + reduction.op.size();
        while (start < s.size() && is_blank(s[start])) ++start;
        // Without a name, "(" or "{" behind it, the operator is copied whole, both characters of
        // "~&" included, so that its second half is not examined again as an operator.
        if (start >= s.size() || !(text::is_ident_start(s[start]) || s[start] == '(' || s[start] == '{')) {
            out += reduction.op;
            i += reduction.op.size();
            continue;
        }
        const size_t end = reduction_operand_end(s, start);
        // The operand may hold reductions of its own ("^(~&(&a))").
        const std::string operand = transform_reduction_operators(s.substr(start, end - start));
        // "|(a == b)" becomes "(a == b)", while "~|(a == b)" becomes "core::sv_reduce_nor((a ==
        // b))". The test looks at the operand after its own reductions were rewritten.
        if (s[start] == '(' && group_holds_comparison(operand) && !reduction.negated) {
            // A comparison yields one bit, which is its own AND/OR/XOR reduction.
            // The negated reductions keep the call, which inverts that bit.
            out += operand;
        } else {
            out += "core::sv_" + std::string(reduction.function) + "(" + operand + ")";
        }
        // The operand was already rewritten by the recursive call, so scanning resumes behind it.
        i = end;
    }
    return out;
}

// Each round handles one "?": it copies the text before the condition, rewrites the condition,
// then both branches, and moves off behind them. Blanks aside, "en_ ? 3 : f(x)" becomes
// "en_.is_one() ? core::Value4(1, 3) : f(x)".
std::string StatementCodeGenerator::transform_ternary_conditions(const std::string& s) const {
    std::string out;
    out.reserve(s.size() * 2);
    size_t off = 0;
    while (true) {
        const size_t question = s.find('?', off);
        if (question == std::string::npos) {
            out += s.substr(off);
            break;
        }
        size_t end = question;
        while (end > off && is_blank(s[end - 1])) --end;
        // The condition is found by walking back from the "?". The walk ends at an unmatched "(",
        // at a "," or ":" outside parentheses, at a plain "=", or at off, which keeps it out of
        // text already written.
        size_t start = end;
        int depth = 0;
        while (start > off) {
            const char c = s[start - 1];
            if (c == ')') ++depth;
            else if (c == '(') {
                if (depth == 0) break;
                --depth;
            } else if (depth == 0 && (c == ',' || c == ':')) break;
            else if (depth == 0 && c == '=') {
                // An "=" with "<", ">", "!" or "=" just before it is part of a comparison and is
                // passed over. Another one ends the walk, so "x = en_ ? 1 : 0" has the condition
                // "en_".
                const char left = start >= 2 ? s[start - 2] : '\0';
                if (start - 1 == 0 || std::string_view("<=>!").find(left) == std::string_view::npos || left == '\0')
                    break;
            }
            --start;
        }
        out += s.substr(off, start - off);
        // Leading blanks go to the output first, since is_simple_signal_ref accepts nothing but a
        // bare name.
        size_t cond_start = start;
        while (cond_start < end && is_blank(s[cond_start])) {
            out += ' ';
            ++cond_start;
        }
        const std::string cond = s.substr(cond_start, end - cond_start);
        out += is_simple_signal_ref(cond) ? cond + ".is_one()" : cond;
        out += " ?";
        off = question + 1;
        while (off < s.size() && is_blank(s[off])) out += s[off++];

        // The ":" that matches this "?".
        size_t colon = std::string::npos;
        // Each inner "?" claims one later ":". In "b ? c : d : e" the first ":" lowers nesting to
        // 0 and the second is the match. Both characters of "::" are skipped, so qualified names
        // do not count.
        int paren = 0, nesting = 0;
        for (size_t k = off; k < s.size(); ++k) {
            const char c = s[k];
            if (c == '(') ++paren;
            else if (c == ')') --paren;
            else if (c == ':' && k + 1 < s.size() && s[k + 1] == ':') ++k;
            else if (c == '?') ++nesting;
            else if (c == ':') {
                if (paren == 0 && nesting == 0) {
                    colon = k;
                    break;
                }
                if (nesting > 0) --nesting;
            }
        }
        // With no matching ":", the next round goes on from off, just behind this "?", so the
        // remaining text is still copied.
        if (colon == std::string::npos) continue;
        const std::string true_branch = text::rtrim(std::string_view(s).substr(off, colon - off));
        size_t f = colon + 1;
        while (f < s.size() && is_blank(s[f])) ++f;
        // The false branch runs to the ")" that closes an enclosing group, to a "]", "," or ";"
        // outside parentheses, or to the end of the text.
        size_t f_end = f;
        paren = 0;
        for (; f_end < s.size(); ++f_end) {
            const char c = s[f_end];
            if (c == '(') ++paren;
            else if (c == ')') {
                if (paren == 0) break;
                --paren;
            } else if (paren == 0 && (c == ']' || c == ',' || c == ';')) break;
        }
        const std::string false_branch = text::rtrim(std::string_view(s).substr(f, f_end - f));
        // The last character decides: a closing ")" or "]", or the "_" that ends a signal name,
        // marks a branch as a value rather than a number.
        auto looks_like_value = [](const std::string& branch) {
            return !branch.empty() && (branch.back() == ')' || branch.back() == ']' || branch.back() == '_');
        };
        // Both branches of a C++ ?: must convert to a common type, so a bare number beside a value
        // is wrapped: "sel_ ? 0 : data_" gets "core::Value4(1, 0)" as its true branch. Two numbers
        // stay as they are.
        if (text::all_digits(true_branch) && looks_like_value(false_branch))
            out += " core::Value4(1, " + true_branch + ") :";
        else out += true_branch + " :";
        if (text::all_digits(false_branch) && looks_like_value(true_branch))
            out += " core::Value4(1, " + false_branch + ")";
        else out += " " + false_branch;
        off = f_end;
    }
    return out;
}

// Accepts a single identifier that ends in "_", such as "data_"; "data_[0]" fails on its last
// character. The empty test must come first, because t[0] and t.back() need a character.
bool StatementCodeGenerator::is_simple_signal_ref(const std::string& t) {
    if (t.empty() || !text::is_ident_start(t[0]) || t.back() != '_') return false;
    for (char c : t)
        if (!text::is_ident_char(c)) return false;
    return true;
}

}  // namespace korvel::codegen
