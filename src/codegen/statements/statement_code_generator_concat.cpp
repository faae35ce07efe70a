// Expression pass 5: concatenation, replication, streaming and assignment
// patterns, with the element wrapping and the repair of ".replicate(" calls.

#include <string>
#include <string_view>
#include <vector>

#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

namespace {

using text::contains;
using text::is_blank;
using text::trim;

// End (exclusive, behind the "}") of the brace group opened at open.
size_t brace_group_end(const std::string& s, size_t open) {
    // The brace at open is already counted, so the scan starts behind it. Braces nested inside
    // raise the depth and only the one that brings it back to 0 ends the group: "{a{b}c}" with
    // open 0 gives 7, not 5.
    int depth = 1;
    for (size_t k = open + 1; k < s.size(); ++k) {
        if (s[k] == '{') ++depth;
        else if (s[k] == '}' && --depth == 0) return k + 1;
    }
    // An unclosed group extends to the end of the text, so callers get a usable position and their
    // cursor still moves forward.
    return s.size();
}

// Text between the braces of the group that starts at open and ends before end. The last character
// is cut off only when it is a "}", since brace_group_end can also stop at the end of an unclosed
// text. For "{a, b}" with open 0 and end 6 the result is "a, b".
std::string group_content(const std::string& s, size_t open, size_t end) {
    const size_t content_end = (end <= s.size() && end > open + 1 && s[end - 1] == '}') ? end - 1 : end;
    return s.substr(open + 1, content_end - open - 1);
}

// Elements separated by commas outside parentheses and braces, trimmed, empty ones dropped.
std::vector<std::string> split_elements(const std::string& s) { return text::split_comma_list(s, "({"); }

// Tells whether s has a comma at which split_elements separates. Square brackets are not tracked,
// in step with the "({" passed there; has_top_level_comma does track them. The comma in "m[1,2]"
// therefore counts here but not there.
bool has_split_comma(const std::string& s) {
    int paren = 0, brace = 0;
    for (char c : s) {
        if (c == '(') ++paren;
        else if (c == ')') --paren;
        else if (c == '{') ++brace;
        else if (c == '}') --brace;
        else if (c == ',' && paren == 0 && brace == 0) return true;
    }
    return false;
}

// A "," outside all three bracket kinds.
bool has_top_level_comma(const std::string& s) {
    int depth = 0;
    for (char c : s) {
        if (c == '(' || c == '[' || c == '{') ++depth;
        else if (c == ')' || c == ']' || c == '}') --depth;
        else if (c == ',' && depth == 0) return true;
    }
    return false;
}

// Accepts a plain decimal count such as "3 " and refuses an empty text. Letters and quotes fail,
// so neither a name nor a sized literal such as 2'd3 is taken for a count.
bool only_digits_and_blanks(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!text::is_digit(c) && !is_blank(c)) return false;
    return true;
}

// Replication content "count{...}": the count prefix before the first "{".
bool replication_prefix(const std::string& c, std::string& count) {
    // The count must reach from the start of c to its first brace. "3{a}" yields count "3"; "{a},
    // b" has nothing before the brace, and "a, {b}" has a letter there, so both are ordinary
    // element lists. count is written only on success.
    const size_t brace = c.find('{');
    if (brace == std::string::npos || brace == 0 || !only_digits_and_blanks(std::string_view(c).substr(0, brace)))
        return false;
    count = trim(c.substr(0, brace));
    return true;
}

// A comparison operator at position k of s: "==", "!=", "&&", "||", or "<", ">",
// "<=", ">=" not part of a shift. The arrow "->" is no comparison.
bool pair_operator_at(const std::string& s, size_t k, bool logical) {
    // Each operator is judged with its following character, so one that is the last character of s
    // is not reported.
    if (k + 1 >= s.size()) return false;
    const char c = s[k], n = s[k + 1];
    if ((c == '=' || c == '!') && n == '=') return true;
    if (logical && ((c == '&' && n == '&') || (c == '|' && n == '|'))) return true;
    if (c != '<' && c != '>') return false;
    // The character before k exposes the second half of a shift. In "a << 2" the first "<" fails
    // because another "<" follows it, and the second fails because one stands before it.
    const char before = k > 0 ? s[k - 1] : '\0';
    if (before == '<' || before == '>') return false;
    if (c == '>' && before == '-') return false;
    return n == '=' || (n != '<' && n != '>');
}

// Peels repeatedly, so "((a))" becomes "a". The wrapping code compares the result with its input
// to learn whether there were enclosing parentheses at all.
std::string strip_enclosing_parens(std::string s) {
    while (text::outer_parens_enclose_all(s)) s = s.substr(1, s.size() - 2);
    return s;
}

// Decides in two stages whether s yields a truth value. An operator outside parentheses is enough
// by itself. Failing that, a comparison anywhere in s counts if a single "&" or "|" joins the
// parts at the top level: "(a == b) & (c == d)" is boolean, while "(a == b) + c" is not.
bool has_boolean_operator(const std::string& s) {
    if (s.size() < 2) return false;
    // The scan below skips position 0, so an operator that opens the text is tested here.
    for (const char* op : {"==", "!=", "<=", ">=", "&&", "||"})
        if (text::starts_with(s, op)) return true;
    int depth = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        if (s[k] == '(') ++depth;
        else if (s[k] == ')') --depth;
        else if (k > 0 && depth == 0 && pair_operator_at(s, k, true)) return true;
    }
    // Only comparisons count in this stage, at any depth; "&&" and "||" are left out by passing
    // false for logical.
    bool comparison = false;
    for (size_t k = 1; k < s.size() && !comparison; ++k) comparison = pair_operator_at(s, k, false);
    if (!comparison) return false;
    depth = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        const char c = s[k];
        // Comparing both neighbours with c keeps either half of "&&" or "||" from passing as a
        // single bitwise operator.
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (depth == 0 && (c == '&' || c == '|') && k + 1 < s.size() && s[k + 1] != c &&
                 (k == 0 || s[k - 1] != c))
            return true;
    }
    return false;
}

// The true branch of the first top-level conditional in s begins with a negation.
bool conditional_branch_negated(const std::string& s) {
    int depth = 0;
    size_t question = std::string::npos;
    for (size_t k = 0; k < s.size(); ++k) {
        if (s[k] == '(') ++depth;
        else if (s[k] == ')') --depth;
        else if (s[k] == '?' && depth == 0 && k + 1 < s.size()) {
            question = k;
            break;
        }
    }
    if (question == std::string::npos) return false;
    depth = 0;
    // The colon found may be the first half of a "::" inside the branch. That does not change the
    // result, since only the start of the branch matters: "c ? !core::f(x) : b" is cut to "!core"
    // and still counts as negated.
    size_t colon = std::string::npos;
    for (size_t k = question + 1; k < s.size(); ++k) {
        if (s[k] == '(') ++depth;
        else if (s[k] == ')') --depth;
        else if (s[k] == ':' && depth == 0) {
            colon = k;
            break;
        }
    }
    if (colon == std::string::npos) return false;
    std::string branch = text::ltrim(std::string_view(s).substr(question + 1, colon - question - 1));
    if (branch.size() >= 2 && branch.front() == '(' && branch.back() == ')')
        branch = text::ltrim(std::string_view(branch).substr(1, branch.size() - 2));
    // "!=" at the start is a comparison operator, not a negation.
    return branch.size() >= 2 && branch[0] == '!' && branch[1] != '=';
}

// X of the replicate repair counts as a boolean value.
bool is_boolean_text(const std::string& x) {
    // x is the inside of a parenthesised group, without its parentheses and leading blanks. The
    // start of x is tested separately because the loop below looks at x[k - 1] and so begins at 1.
    if (x.empty()) return false;
    if (x[0] == '!' && (x.size() == 1 || x[1] != '=')) return true;
    for (const char* op : {"==", "!=", "&&", "||", "<=", ">="})
        if (text::starts_with(x, op)) return true;
    if ((x[0] == '<' || x[0] == '>') && (x.size() == 1 || std::string_view("<=>").find(x[1]) == std::string_view::npos))
        return true;
    if (text::starts_with(x, ".is_one()")) return true;
    if (x.size() < 2) return false;
    // Starts with the effect of x[0], which the loop does not visit. In "(a == b) + c" the
    // comparison thus lies at depth 1 and does not make the whole text boolean.
    int depth = (x[0] == '(' || x[0] == '[') ? 1 : (x[0] == ')' || x[0] == ']') ? -1 : 0;
    for (size_t k = 1; k < x.size(); ++k) {
        const char c = x[k];
        if (c == '(' || c == '[') {
            ++depth;
            continue;
        }
        if (c == ')' || c == ']') {
            --depth;
            continue;
        }
        if (depth != 0) continue;
        if (x.compare(k, 9, ".is_one()") == 0) return true;
        // "<" and ">" are settled here, including one at the very end of x, which pair_operator_at
        // would refuse for lack of a following character. That function is then left with "==",
        // "!=", "&&" and "||".
        if (c == '<' || c == '>') {
            const char before = x[k - 1];
            const char next = k + 1 < x.size() ? x[k + 1] : '\0';
            if (before == '<' || before == '>' || (c == '>' && before == '-')) continue;
            if (next == '=' || (next != '<' && next != '>')) return true;
            continue;
        }
        if (pair_operator_at(x, k, true)) return true;
    }
    return false;
}

}  // namespace

// One run of pass 5 over one text.
class ConcatenationRewriter {
public:
    // Both arguments are kept as references, so they must outlive the object;
    // transform_concatenations creates and runs it within one expression.
    ConcatenationRewriter(const StatementCodeGenerator& gen, const std::string& in) : gen_(gen), in_(in) {
        out_.reserve(in.size() * 2);
    }

    std::string run() {
        while (p_ < in_.size()) {
            const char c = in_[p_];
            if (c == '\'' && p_ + 1 < in_.size() && in_[p_ + 1] == '{') {
                // Steps over the apostrophe, because take_group expects p_ to stand on the opening
                // brace.
                ++p_;
                assignment_pattern();
            } else if (c == '{') {
                brace();
            } else {
                out_ += c;
                ++p_;
            }
        }
        // The repair needs the assembled text, as a ".replicate(" copied from the input may follow
        // an operand that this run has just produced. Nested runs end here too, so their results
        // arrive already repaired.
        return StatementCodeGenerator::fix_replicate_on_literals(out_);
    }

private:
    const StatementCodeGenerator& gen_;
    const std::string& in_;
    std::string out_;
    size_t p_ = 0;

    // Handles nested braces by running the whole pass on the inner text, with its own cursor and
    // output.
    std::string pass(const std::string& s) const { return gen_.transform_concatenations(s); }
    std::string wrap(const std::string& s) const { return gen_.wrap_concat_element_if_bool(s); }

    // Consumes the brace group at p_ and returns its content.
    std::string take_group() {
        const size_t end = brace_group_end(in_, p_);
        std::string content = group_content(in_, p_, end);
        p_ = end;
        return content;
    }

    // Builds the concat call from elements in source order. Wrapping comes last because it judges
    // the final text of an element, after nested braces and, if requested, part-selects have been
    // rewritten. The elements "a_" and "b_" without part-selects give "core::Value4::concat({a_,
    // b_})".
    std::string concat_of(const std::vector<std::string>& elements, bool part_selects) const {
        std::string list;
        for (const auto& element : elements) {
            std::string e = pass(element);
            if (part_selects) e = gen_.transform_part_selects(e);
            if (!list.empty()) list += ", ";
            list += wrap(e);
        }
        return "core::Value4::concat({" + list + "})";
    }

    // The order of the tests matters: braces that belong to C++ text must be recognised before the
    // content is read as a concatenation. Each test that declines leaves p_ on the brace, so the
    // next one starts from the same place.
    void brace() {
        if (call_argument()) return;
        // A brace directly behind ">" is copied with its whole content, as in the initializer
        // std::vector<int>{1, 2}.
        if (p_ > 0 && in_[p_ - 1] == '>') {
            take_verbatim();
            return;
        }
        if (lambda_body()) {
            take_verbatim();
            return;
        }
        if (stream()) return;
        const std::string content = take_group();
        std::string count;
        if (replication_prefix(content, count) && contains(content, "}")) {
            out_ += replication(content, count);
            return;
        }
        const auto elements = split_elements(content);
        // A single element needs no concat call: "{a}" becomes the rewritten a, without the
        // boolean wrapping that concat_of applies.
        if (elements.size() == 1) out_ += gen_.transform_part_selects(pass(elements[0]));
        else out_ += concat_of(elements, true);
    }

    void take_verbatim() {
        const size_t end = brace_group_end(in_, p_);
        out_ += in_.substr(p_, end - p_);
        p_ = end;
    }

    // Handles a brace that directly follows the "(" of a call, with blanks allowed between name
    // and parenthesis. It declines for a mere grouping such as "({a, b})", where no identifier
    // stands before the parenthesis, and brace() goes on with its other rules.
    bool call_argument() {
        if (p_ == 0 || in_[p_ - 1] != '(') return false;
        size_t k = p_ - 1;
        while (k > 0 && is_blank(in_[k - 1])) --k;
        if (k == 0 || !text::is_ident_char(in_[k - 1])) return false;
        size_t name_start = k - 1;
        while (name_start > 0 && text::is_ident_char(in_[name_start - 1])) --name_start;
        // The braces of an existing concat call are its finished argument list. Rewriting them
        // would put a second concat call inside the first, so they are copied as they stand.
        if (in_.compare(name_start, k - name_start, "concat") == 0 && k - name_start == 6) {
            take_verbatim();
            return true;
        }
        if (stream()) return true;
        const std::string content = take_group();
        std::string count;
        if (replication_prefix(content, count)) {
            // The braces are put back so that the group opens the nested text. At position 0 there
            // is no call in front of it, and brace() there reaches the replication rule.
            out_ += pass("{" + content + "}");
            return true;
        }
        const auto elements = split_elements(content);
        if (elements.size() == 1) out_ += pass(elements[0]);
        else out_ += concat_of(elements, false);
        return true;
    }

    // "]", "()", an optional "-> type", then the "{" of a lambda body.
    bool lambda_body() const {
        // Walks backwards from the brace. For "[&]() -> core::Value4 {" it passes the type, then
        // the arrow, then expects ")" directly preceded by "(", and finally "]". A parameter list
        // with anything in it is not matched.
        if (p_ < 3) return false;
        size_t pos = std::string::npos;
        for (size_t j = p_ - 1; j >= 1; --j) {
            if (!is_blank(in_[j])) {
                pos = j;
                break;
            }
        }
        if (pos == std::string::npos) return false;
        if (text::is_ident_char(in_[pos])) {
            auto type_char = [](char c) { return text::is_alnum(c) || c == ':' || c == '_'; };
            while (pos > 0 && type_char(in_[pos])) --pos;
            if (type_char(in_[pos])) return false;  // the type reaches the start of the text
            while (pos > 0 && is_blank(in_[pos])) --pos;
            if (pos < 1 || in_[pos] != '>' || in_[pos - 1] != '-') return false;
            // pos is unsigned, so stepping back over the arrow needs at least two characters
            // before it.
            if (pos < 2) return false;
            pos -= 2;
            while (pos > 0 && is_blank(in_[pos])) --pos;
        }
        if (in_[pos] != ')' || pos == 0 || in_[pos - 1] != '(') return false;
        size_t before = pos - 1;
        while (before > 0 && is_blank(in_[before - 1])) --before;
        return before > 0 && in_[before - 1] == ']';
    }

    // Rules for "{>>{...}}" and "{<<N{...}}"; false when the "{" opens neither.
    bool stream() {
        if (in_.compare(p_ + 1, 3, ">>{") == 0 && p_ + 4 <= in_.size()) {
            // Moves to the inner brace, so take_group reads the streamed list alone; the outer
            // closing brace is skipped afterwards.
            p_ += 3;
            std::string r = pass(take_group());
            if (p_ < in_.size() && in_[p_] == '}') ++p_;
            // take_group removed the braces, so several operands come back as a bare comma list
            // and need a concat call to form one value. A single operand is used directly, in
            // unchanged order.
            if (has_top_level_comma(r)) r = "core::Value4::concat({" + r + "})";
            out_ += r;
            return true;
        }
        if (in_.compare(p_ + 1, 2, "<<") != 0) return false;
        size_t k = p_ + 3;
        while (k < in_.size() && text::is_digit(in_[k])) ++k;
        // Anything but digits between "<<" and the inner brace is declined here, before p_ has
        // been moved.
        if (k >= in_.size() || in_[k] != '{') return false;
        const std::string digits = in_.substr(p_ + 3, k - p_ - 3);
        p_ = k;
        std::string r = pass(take_group());
        if (p_ < in_.size() && in_[p_] == '}') ++p_;
        if (has_top_level_comma(r)) r = "core::Value4::concat({" + r + "})";
        // Without a slice size the reversal works on single bits, as the language defines:
        // "{<<{a_}}" gives "sv_stream_reverse(a_, 1)" and "{<<8{a_}}" gives "sv_stream_reverse(a_,
        // 8)".
        const uint32_t slice = digits.empty() ? 1u : static_cast<uint32_t>(std::stoul(digits));
        out_ += "sv_stream_reverse(" + r + ", " + std::to_string(slice) + ")";
        return true;
    }

    // Takes the text between the first "{" and the last "}", so nested groups stay whole. "3{a_,
    // b_}" with count "3" becomes "core::Value4::concat({a_, b_}).replicate(3)".
    std::string replication(const std::string& content, const std::string& count) const {
        const size_t first = content.find('{');
        const size_t last = content.rfind('}');
        const std::string x = trim(content.substr(first + 1, last > first ? last - first - 1 : 0));
        if (has_split_comma(x)) return concat_of(split_elements(x), false) + ".replicate(" + count + ")";
        const std::string e = pass(x);
        // A bare number cannot carry a member call in C++, so it is built as a Value4 first:
        // "4{1}" becomes "core::Value4(1, 1).replicate(4)".
        if (text::all_digits(e)) return "core::Value4(1, " + e + ").replicate(" + count + ")";
        if (e == "core::Logic4(true)") return "core::Value4(1, 1).replicate(" + count + ")";
        if (e == "core::Logic4(false)") return "core::Value4(1, 0).replicate(" + count + ")";
        if (text::starts_with(e, "core::Logic4(")) return e + ".replicate(" + count + ")";
        return wrap(e) + ".replicate(" + count + ")";
    }

    // Tries the special forms first, then chooses between two outputs for a plain list: a concat
    // call if an element looks like a runtime value, otherwise a C++ brace list.
    void assignment_pattern() {
        const std::string c = trim(take_group());
        if (c.empty()) {
            out_ += "{}";
            return;
        }
        if (c.size() > 7 && (text::starts_with(c, "default:") || text::starts_with(c, "default :"))) {
            const size_t colon = c.find(':');
            const std::string rest = c.substr(colon + 1);
            // Only a lone default is handled here. "default: 0" becomes its value behind a
            // comment, without braces; with further entries the text goes on to the keyed form.
            if (!has_split_comma(rest)) {
                out_ += "/* default: */ " + trim(rest);
                return;
            }
        }
        const size_t brace = c.find('{');
        if (brace != std::string::npos && brace > 0 && only_digits_and_blanks(std::string_view(c).substr(0, brace)) &&
            c.find('}', brace) != std::string::npos) {
            // A brace list has no repeat count, so the content is written out count times: "3{0}"
            // gives "{0, 0, 0}", and "2{a, b}" gives "{a, b, a, b}". A count of 0 gives "{}".
            const int count = std::stoi(c.substr(0, brace));
            const std::string x = trim(c.substr(brace + 1, c.rfind('}') - brace - 1));
            std::string list;
            for (int n = 0; n < count; ++n) list += (n ? ", " : "") + x;
            out_ += "{" + list + "}";
            return;
        }
        if (contains(c, ":")) {
            // A colon may also come from a "::" or lie inside brackets. keyed_values then finds
            // nothing and the pattern is treated as a plain list.
            const auto values = keyed_values(c);
            if (!values.empty()) {
                out_ += concat_of(values, false);
                return;
            }
        }
        const auto elements = split_elements(c);
        // The decision rests on the text alone: a core type, a concat or slice call, or a name
        // ending in "_". One such element turns the entire pattern into a concat call, so "a_, 1"
        // is concatenated while "0, 1" stays a list.
        bool values = false;
        for (const auto& e : elements) {
            for (const char* marker : {"Value4", "Logic4", "core::", ".concat(", ".slice(", "_.", "_[", "_)"})
                values = values || contains(e, marker);
            values = values || text::ends_with(e, "_");
        }
        if (values) {
            out_ += concat_of(elements, false);
            return;
        }
        std::string list;
        for (const auto& e : elements) list += (list.empty() ? "" : ", ") + pass(e);
        out_ += "{" + list + "}";
    }

    // Returns the values of "key: value" entries in the order written and drops the keys. "a: 1,
    // b: f(2, 3)" gives "1" and "f(2, 3)", because the comma inside the call is not at the top
    // level. Entries without a key add nothing.
    static std::vector<std::string> keyed_values(const std::string& c) {
        std::vector<std::string> values;
        int paren = 0, bracket = 0, brace = 0;
        bool collecting = false;
        std::string current;
        auto finish = [&] {
            const std::string v = trim(current);
            if (collecting && !v.empty()) values.push_back(v);
            current.clear();
            collecting = false;
        };
        for (size_t k = 0; k < c.size(); ++k) {
            const char ch = c[k];
            const bool top = paren == 0 && bracket == 0 && brace == 0;
            // Both neighbours are checked so that neither half of "::" is taken for the end of a
            // key.
            if (top && ch == ':' && !(k > 0 && c[k - 1] == ':') && !(k + 1 < c.size() && c[k + 1] == ':')) {
                current.clear();
                collecting = true;
                continue;
            }
            if (top && ch == ',') {
                finish();
                continue;
            }
            if (ch == '(') ++paren;
            else if (ch == ')') --paren;
            else if (ch == '[') ++bracket;
            else if (ch == ']') --bracket;
            else if (ch == '{') ++brace;
            else if (ch == '}') --brace;
            if (collecting) current += ch;
        }
        // No comma follows the last entry, so it is stored here.
        finish();
        return values;
    }
};

std::string StatementCodeGenerator::transform_concatenations(const std::string& expr) const {
    return ConcatenationRewriter(*this, expr).run();
}

// Gives an element a type that concat can take, judging by its text. The tests look at s, without
// enclosing parentheses, but the output uses t as given. The order matters: boolean forms are
// caught before the general 32-bit conversion at the end can claim them.
std::string StatementCodeGenerator::wrap_concat_element_if_bool(const std::string& t) const {
    if (text::starts_with(t, "core::")) return t;
    if (t == "get_sim_time()") return "core::Value4(64, get_sim_time())";
    if (t == "get_sim_realtime()") return "core::Value4(64, static_cast<uint64_t>(get_sim_realtime()))";
    const std::string s = strip_enclosing_parens(t);
    if (has_boolean_operator(s)) return "core::Logic4(" + t + ")";
    const std::string u = s.empty() ? t : s;
    if (u.size() >= 2 && u[0] == '!' && (u[1] == '_' || text::is_alpha(u[1]))) return "core::Logic4(" + t + ")";
    // In C++ a comparison yields bool, and "~" on it works on the promoted int, giving -1 or -2,
    // both nonzero. The complement is therefore written as a logical negation: "~(a == b)" becomes
    // "core::Value4(1, !(a == b) ? 1ULL : 0ULL)".
    if (text::starts_with(u, "~(")) {
        size_t close = text::find_matching_paren(u, 1);
        if (close == std::string::npos) close = u.size() - 1;
        const std::string group = u.substr(1, close);
        const std::string inner = group.size() >= 2 ? group.substr(1, group.size() - 2) : std::string();
        int depth = 0;
        for (size_t k = 0; k + 1 < inner.size(); ++k) {
            if (inner[k] == '(') ++depth;
            else if (inner[k] == ')') --depth;
            else if (depth == 0 && (inner[k] == '=' || inner[k] == '!') && inner[k + 1] == '=')
                return "core::Value4(1, !" + group + " ? 1ULL : 0ULL)";
        }
    }
    if (conditional_branch_negated(s)) return "core::Logic4(" + t + ")";
    // Equal texts mean that there were no enclosing parentheses; such an element is passed on
    // unchanged.
    if (s == t) return t;
    if (contains(s, "core::") || contains(s, "Value4") || contains(s, "Logic4")) return t;
    for (size_t k = 0; k < s.size();) {
        const char c = s[k];
        if (c == '_' && k > 0 && text::is_alnum(s[k - 1]) && (k + 1 == s.size() || !text::is_alnum(s[k + 1])))
            return t;
        if (c == '_' || text::is_alpha(c)) {
            const size_t start = k;
            while (k < s.size() && text::is_ident_char(s[k])) ++k;
            const std::string id = s.substr(start, k - start);
            // One name ending in "_" is enough to treat the entire expression as a value already,
            // so "(a_ + 1)" stays as it is.
            if (id.size() >= 2 && id.back() == '_' && text::is_alnum(id[id.size() - 2])) return t;
            if (is_value4_parameter(id)) return t;
            continue;
        }
        ++k;
    }
    // Reaching this point means t still has its enclosing parentheses, and the cast relies on
    // them: "(n + 1)" becomes "core::Value4(32, static_cast<uint64_t>(n + 1))".
    return "core::Value4(32, static_cast<uint64_t>" + t + ")";
}

// Visits each ".replicate(" from left to right and repairs the operand before it. pos stays on the
// dot of the current call; after a change it is set to the dot's new place, so the same call is
// examined again with its new operand.
std::string StatementCodeGenerator::fix_replicate_on_literals(const std::string& input) {
    static const std::string call = ".replicate(";
    std::string s = input;
    size_t pos = s.find(call);
    while (pos != std::string::npos) {
        if (pos == 0) {
            pos = s.find(call, pos + 1);
            continue;
        }
        const char c = s[pos - 1];
        if (c == '?') {
            s.erase(pos - 1, 1);
            --pos;
            continue;
        }
        if (text::is_digit(c)) {
            size_t start = pos - 1;
            while (start > 0 && text::is_digit(s[start - 1])) --start;
            if (start > 0 && s[start - 1] == '-') {
                // A minus is a sign only if no operand stands directly before it. In
                // "a-1.replicate(2)" it is a subtraction and just the 1 is wrapped; at the start
                // of the text or behind "(" it belongs to the number.
                const bool sign = start - 1 == 0 || !(text::is_alnum(s[start - 2]) || s[start - 2] == ')' ||
                                                      s[start - 2] == ']' || s[start - 2] == '_');
                if (sign) --start;
            }
            // Digits that end an identifier, as in "v12", are not a literal.
            if (start > 0 && (s[start - 1] == '_' || text::is_alnum(s[start - 1]))) {
                pos = s.find(call, pos + 1);
                continue;
            }
            const std::string wrapped = "core::Value4(1, " + s.substr(start, pos - start) + ")";
            s.replace(start, pos - start, wrapped);
            pos = start + wrapped.size();
            continue;
        }
        if (c == ')') {
            int depth = 0;
            size_t open = std::string::npos;
            // Searches backwards from the ")" before the call for its partner. The decrement
            // inside the condition lets the unsigned index reach 0 without wrapping round.
            for (size_t k = pos; k-- > 0;) {
                if (s[k] == ')') ++depth;
                else if (s[k] == '(' && --depth == 0) {
                    open = k;
                    break;
                }
            }
            if (open != std::string::npos) {
                // Each prefix is 13 characters long with its parenthesis at open, so it starts at
                // open - 12. A wrapper already present ends the work on this call; otherwise
                // "core::Logic4(a == b)" would be wrapped a second time.
                const bool built = open >= 12 && (s.compare(open - 12, 13, "core::Logic4(") == 0 ||
                                                  s.compare(open - 12, 13, "core::Value4(") == 0);
                const std::string x = text::ltrim(std::string_view(s).substr(open + 1, pos - 1 - open - 1));
                if (!built && is_boolean_text(x)) {
                    const std::string wrapped = "core::Logic4(" + x + ")";
                    // The old parentheses are replaced together with their content: "(a ==
                    // b).replicate(3)" becomes "core::Logic4(a == b).replicate(3)".
                    s.replace(open, pos - open, wrapped);
                    pos = open + wrapped.size();
                    continue;
                }
            }
        }
        pos = s.find(call, pos + 1);
    }
    return s;
}

}  // namespace korvel::codegen
