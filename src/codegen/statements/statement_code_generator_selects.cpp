// Expression pass 6: bit, part and indexed part selects and array indexing, with
// the conversion of indices into machine integers.

#include <optional>
#include <utility>
#include <vector>
#include <string>
#include <string_view>

#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

namespace {

using text::contains;

// The forms of a bracket's content: a single index, "high:low", "start +: width" and "start -:
// width".
enum class SelectKind { Index, Range, Up, Down };

// The kind decides which fields are filled: high and low for Range, start and width for Up and
// Down, none for Index. A default Select therefore means a plain index, whose text the caller
// still holds. The fields keep source text that has not been through the pass yet.
struct Select {
    SelectKind kind = SelectKind::Index;
    std::string high, low;      // range bounds
    std::string start, width;   // indexed part select
};

// The model-member references of a text, as the ECMAScript pattern
// MEMBER_REF_PATTERN "([a-zA-Z_][a-zA-Z0-9_]*_)(?![a-zA-Z0-9])" finds them when its
// matches are iterated left to right: from each start position the longest run
// that ends in "_" and is not followed by a letter or digit. Matched by hand so
// that long texts cannot exhaust the stack of a backtracking regex engine.
std::vector<std::string> member_refs(const std::string& t) {
    // "mem_[idx_]" yields "mem_" and "idx_", while "a_b" yields nothing, because its "_" is
    // followed by a letter.
    std::vector<std::string> refs;
    size_t start = 0;
    while (start < t.size()) {
        if (!text::is_ident_start(t[start])) {
            ++start;
            continue;
        }
        size_t run_end = start + 1;
        while (run_end < t.size() && text::is_ident_char(t[run_end])) ++run_end;
        size_t end = run_end;
        bool found = false;
        // The bound start + 2 demands at least one character before the final "_", so a lone "_"
        // is no reference. Going down from run_end makes the longest match win.
        for (; end >= start + 2; --end) {
            if (t[end - 1] == '_' && (end == t.size() || !text::is_alnum(t[end]))) {
                found = true;
                break;
            }
        }
        if (found) {
            refs.push_back(t.substr(start, end - start));
            start = end;
        } else {
            // Advancing by one character lets a later position in the same run be tried, as the
            // pattern would.
            ++start;
        }
    }
    return refs;
}

// Recognises text that earlier rewriting turned into a slice or concatenation. The index rules
// convert such a result to an integer before it serves as a subscript.
bool has_slice_marker(const std::string& t) {
    return contains(t, ".slice(") || contains(t, ".slice_up(") || contains(t, ".slice_down(") ||
           contains(t, "Value4::concat(");
}

// Text that already holds a conversion is left alone by to_uint64 and rule_c, so that no second
// one is added.
bool has_integral_marker(const std::string& t) {
    return contains(t, ".to_uint64()") || contains(t, "static_cast<uint32_t>") || contains(t, ".to_uint32()");
}

// The whole text, blanks trimmed, as a 32-bit signed decimal integer.
std::optional<int32_t> whole_integer(const std::string& t) {
    // Text that is not a decimal integer gives nullopt, and callers then fall back to the textual
    // form instead of computing a shift and mask.
    const std::string s = text::trim(t);
    if (!text::is_decimal_integer(s)) return std::nullopt;
    return text::read_int32(s);
}

// End (exclusive, behind the "]") of the bracket group opened at open; the
// content runs from open + 1 to content_end.
size_t bracket_group(const std::string& s, size_t open, size_t& content_end) {
    // Nested brackets are counted, so the content of "[a[1]]" is "a[1]". If the group is not
    // closed, the content runs to the end of the text and the same position is returned.
    int depth = 1;
    for (size_t k = open + 1; k < s.size(); ++k) {
        if (s[k] == '[') ++depth;
        else if (s[k] == ']' && --depth == 0) {
            content_end = k;
            return k + 1;
        }
    }
    content_end = s.size();
    return s.size();
}

// The first range-separating ":" of a select's content, or npos; with
// skip_indexed, a colon preceded by "+" or "-" is passed over.
size_t separator_colon(const std::string& c, bool skip_indexed) {
    // The first character is handled apart because the loop looks at c[k - 1]; depth starts from
    // what that character opens or closes. A ":" with another ":" on either side belongs to "::",
    // so in "core::x:0" the result is 7.
    if (c.empty()) return std::string::npos;
    if (c[0] == ':' && (c.size() == 1 || c[1] != ':')) return 0;
    int depth = (c[0] == '(' || c[0] == '[') ? 1 : (c[0] == ')' || c[0] == ']') ? -1 : 0;
    for (size_t k = 1; k < c.size(); ++k) {
        const char ch = c[k];
        if (ch == '(' || ch == '[') ++depth;
        else if (ch == ')' || ch == ']') --depth;
        else if (ch == ':' && depth == 0 && c[k - 1] != ':' && (k + 1 >= c.size() || c[k + 1] != ':')) {
            if (skip_indexed && (c[k - 1] == '+' || c[k - 1] == '-')) continue;
            return k;
        }
    }
    return std::string::npos;
}

// Blanks are trimmed only on the sides facing the colon: "7 : 0" gives high "7" and low "0".
Select make_range(const std::string& c, size_t colon) {
    Select s;
    s.kind = SelectKind::Range;
    s.high = text::rtrim(std::string_view(c).substr(0, colon));
    s.low = text::ltrim(std::string_view(c).substr(colon + 1));
    return s;
}

// sign is the position of the "+" or "-", not of the colon, so the width begins two characters
// later. "i*8 +: 8" gives start "i*8" and width "8".
Select make_indexed(const std::string& c, size_t sign, bool up) {
    Select s;
    s.kind = up ? SelectKind::Up : SelectKind::Down;
    s.start = text::rtrim(std::string_view(c).substr(0, sign));
    s.width = text::ltrim(std::string_view(c).substr(sign + 2));
    return s;
}

// Finds a conditional expression in an index; a "?" inside parentheses or brackets does not count.
bool question_at_depth_zero(const std::string& c) {
    int depth = 0;
    for (char ch : c) {
        if (ch == '(' || ch == '[') ++depth;
        else if (ch == ')' || ch == ']') --depth;
        else if (ch == '?' && depth == 0) return true;
    }
    return false;
}

// Name, chain and number variants of the classification.
Select classify(const std::string& c, bool conditional_rule) {
    // The ":" of "sel_ ? 1 : 0" would otherwise be taken for a range separator, so such content is
    // a plain index. Only the first group after a name asks for this test.
    if (conditional_rule && question_at_depth_zero(c)) return {};
    const size_t colon = separator_colon(c, false);
    if (c.empty() || colon == std::string::npos || (c.size() == 1 && c[0] != ':')) return {};
    if (colon > 0 && c[colon - 1] == '+') return make_indexed(c, colon - 1, true);
    if (colon > 0 && c[colon - 1] == '-') return make_indexed(c, colon - 1, false);
    return make_range(c, colon);
}

// Expression variant: "+:" anywhere wins over "-:", which wins over a range.
Select classify_after_expression(const std::string& c) {
    if (c.empty() || (c.size() == 1 && c[0] != ':')) return {};
    // Colons of "+:" and "-:" are passed over here, because the two searches below look for them
    // on their own, at whatever depth they stand.
    const size_t colon = separator_colon(c, true);
    if (const size_t up = c.find("+:"); up != std::string::npos) return make_indexed(c, up, true);
    if (const size_t down = c.find("-:"); down != std::string::npos) return make_indexed(c, down, false);
    if (colon != std::string::npos) return make_range(c, colon);
    return {};
}

// A member call binds tighter than arithmetic, so text with a blank or an operator is put in
// parentheses first: "i_ + 1" becomes "(i_ + 1).to_uint64()", while "i_" becomes "i_.to_uint64()".
std::string to_uint64(const std::string& t) {
    if (has_integral_marker(t)) return t;
    for (char c : t)
        if (text::is_blank(c) || c == '+' || c == '-' || c == '*' || c == '/') return "(" + t + ").to_uint64()";
    return t + ".to_uint64()";
}

std::string hex_mask(int64_t width) {
    // Shifting a 64-bit value by 64 or more is undefined in C++, so those widths take the all-ones
    // mask directly. A width of 4 gives "f".
    const uint64_t mask = width >= 64 ? ~0ULL : ((1ULL << width) - 1);
    static const char* digits = "0123456789abcdef";
    std::string out;
    uint64_t v = mask;
    // Digits come out lowest first and are inserted at the front. The body runs once even for
    // zero, so the text is never empty.
    do {
        out.insert(out.begin(), digits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    return out;
}

// Width and shift of a constant range [h:l]; a reversed range selects the same bits.
void range_shape(int32_t h, int32_t l, int64_t& width, int32_t& low) {
    // After the swap h >= l, so the width is at least 1. The subtraction is done in 64 bits
    // because the distance between two int32_t bounds may not fit in 32. Both [7:0] and [0:7] give
    // width 8 and low 0.
    if (h < l) std::swap(h, l);
    width = static_cast<int64_t>(h) - l + 1;
    low = l;
}

// Builds a part select on a plain integer: bounds 11 and 8 on "v" give "((v >> 8) & 0xf)". The
// shift is dropped when low is 0, and the outer parentheses let the result stand inside a larger
// expression.
std::string shift_and_mask(const std::string& value, int32_t h, int32_t l) {
    int64_t width = 0;
    int32_t low = 0;
    range_shape(h, l, width, low);
    if (low != 0) return "((" + value + " >> " + std::to_string(low) + ") & 0x" + hex_mask(width) + ")";
    return "(" + value + " & 0x" + hex_mask(width) + ")";
}

// Picks the smallest of the widths 8, 16, 32 and 64 that holds the value: 255 gives 8 and 256
// gives 16.
int number_width(uint64_t value) {
    if (value <= 255) return 8;
    if (value <= 65535) return 16;
    if (value <= 4294967295ULL) return 32;
    return 64;
}

// Rewrites one text in a single pass from left to right. Each handler consumes whole bracket
// groups at i_ and appends to out_, and the handler for brackets behind an expression also looks
// back at the end of out_ to see what is being selected from. Nested contents go through a fresh
// rewriter by way of pass. The input is held by reference and must outlive the object.
class SelectRewriter {
public:
    SelectRewriter(const StatementCodeGenerator& gen, const std::string& in) : gen_(gen), in_(in) {
        out_.reserve(in.size() * 2);
    }

    std::string run() {
        while (i_ < in_.size()) {
            const char c = in_[i_];
            // Names and numbers are read whole, so the digits in "a1" do not start a number, and a
            // "[" directly behind one goes to the handler for that kind of operand.
            if (text::is_ident_start(c)) {
                const size_t start = i_;
                while (i_ < in_.size() && text::is_ident_char(in_[i_])) ++i_;
                const std::string name = in_.substr(start, i_ - start);
                if (i_ < in_.size() && in_[i_] == '[') selects_after_name(name);
                else out_ += name;
            } else if (text::is_digit(c)) {
                const size_t start = i_;
                while (i_ < in_.size() && text::is_digit(in_[i_])) ++i_;
                const std::string number = in_.substr(start, i_ - start);
                if (i_ < in_.size() && in_[i_] == '[') selects_after_number(number);
                else out_ += number;
            } else if (c == '[') {
                // value_list is asked first and consumes nothing when it returns false, so the
                // second handler still finds the "[" at i_.
                if (!value_list()) brackets_after_expression();
            } else {
                out_ += c;
                ++i_;
            }
        }
        return out_;
    }

private:
    const StatementCodeGenerator& gen_;
    const std::string& in_;
    // Not purely appended to: dpi_result_select removes a call from its end and writes it back in
    // another form.
    std::string out_;
    // Position of the next unread character of in_. Each branch of run must move it forward, or
    // the loop would not end.
    size_t i_ = 0;

    // Sends nested text through the whole pass again, so selects within an index are rewritten
    // too. The recursion ends because bracket content is shorter than the text around it.
    std::string pass(const std::string& s) const { return gen_.transform_part_selects(s); }

    // A local that is not a Value4 is a C++ integer as far as this pass goes; it needs no
    // conversion as an index and takes shifts and masks instead of slice calls.
    bool plain_integer_local(const std::string& name) const {
        return gen_.scope.local_names.count(name) && !gen_.scope.value4_locals.count(name);
    }

    // Consumes the bracket group at i_; returns its content.
    std::string take_group() {
        // Requires in_[i_] to be "[".
        size_t content_end = 0;
        const size_t end = bracket_group(in_, i_, content_end);
        std::string content = in_.substr(i_ + 1, content_end - i_ - 1);
        i_ = end;
        return content;
    }

    // True if some reference ending in "_" is not a declared local; a local whose name happens to
    // end in "_" does not count as a model member.
    bool member_test(const std::string& t) const {
        for (const auto& ref : member_refs(t))
            if (!gen_.scope.local_names.count(ref)) return true;
        return false;
    }

    // Text without identifiers passes too, so "1 + 2" is accepted. One name that is not a plain
    // integer local is enough to fail.
    bool only_integer_locals(const std::string& t) const {
        for (size_t k = 0; k < t.size();) {
            if (!text::is_ident_start(t[k])) {
                ++k;
                continue;
            }
            const size_t start = k;
            while (k < t.size() && text::is_ident_char(t[k])) ++k;
            if (!plain_integer_local(t.substr(start, k - start))) return false;
        }
        return true;
    }

    // Index rule for the first subscript after a name. With an array name, one identifier that is
    // not a plain integer local forces the conversion; with other names it takes a member
    // reference. "mem_[ptr_]" becomes "mem_[ptr_.to_uint64()]", and "mem_[i]" with an integer
    // local i stays.
    std::string rule_a(const std::string& name, const std::string& t) const {
        if (has_slice_marker(t) || gen_.scope.value4_locals.count(t)) return to_uint64(t);
        if (gen_.scope.array_identifiers.count(name)) {
            const bool simple = t.empty() || text::all_digits(t) || plain_integer_local(t);
            if (!simple && !only_integer_locals(t)) return to_uint64(t);
        }
        return member_test(t) ? to_uint64(t) : t;
    }

    // Index rule for the second and later subscripts of a chain. Digits and local names stay as
    // they are for arrays; for other names, text that is neither a slice result nor a Value4 local
    // is returned unchanged.
    std::string rule_b(const std::string& name, const std::string& t) const {
        if (has_slice_marker(t) || gen_.scope.value4_locals.count(t)) return t + ".to_uint64()";
        if (gen_.scope.array_identifiers.count(name)) {
            if (text::all_digits(t) || gen_.scope.local_names.count(t)) return t;
            return t + ".to_uint64()";
        }
        return t;
    }

    // Index rule for brackets behind an expression. There is no name to look up, so a slice call
    // in the index that has no conversion yet is what decides.
    static std::string rule_c(const std::string& t) {
        const bool slice = contains(t, ".slice(") || contains(t, ".slice_up(") || contains(t, ".slice_down(");
        return slice && !has_integral_marker(t) ? t + ".to_uint64()" : t;
    }

    // Index rule for a subscript on a number. Unlike rule_a it does not ask whether a reference is
    // a local: a name ending in "_" is enough for the conversion.
    std::string rule_d(const std::string& t) const {
        if (has_slice_marker(t) || gen_.scope.value4_locals.count(t) || !member_refs(t).empty())
            return to_uint64(t);
        return t;
    }

    // Only the start goes through the pass; the width is inserted as written. widen is set for
    // selects behind a name or a subscript chain and not for those behind another expression.
    std::string slice_call(const Select& s, bool widen) const {
        std::string start = pass(s.start);
        if (widen) start = gen_.widen_narrow_index_arithmetic(start);
        return std::string(s.kind == SelectKind::Up ? ".slice_up(" : ".slice_down(") + start + ", " + s.width + ")";
    }

    void selects_after_name(const std::string& name) {
        const std::string content = take_group();
        // The raw content is classified before nested selects are rewritten, so the separator is
        // looked for in the source form.
        const Select first = classify(content, true);
        // A C++ integer cannot be subscripted, so its bits are taken by shift and mask: "i[3]"
        // becomes "((i >> 3) & 1)" and "i[0]" becomes "(i & 1)".
        const bool integer_local = plain_integer_local(name) && !gen_.scope.array_identifiers.count(name);
        switch (first.kind) {
            case SelectKind::Index:
                if (integer_local) {
                    const auto v = whole_integer(content);
                    if (v && *v == 0) out_ += "(" + name + " & 1)";
                    else out_ += "((" + name + " >> " + (v ? std::to_string(*v) : content) + ") & 1)";
                    return;
                }
                subscript_chain(name, content);
                return;
            case SelectKind::Range: {
                // Shift and mask need both bounds as constants: "i[7:4]" on an integer local
                // becomes "((i >> 4) & 0xf)". In other cases a slice call with the bounds as
                // written is produced.
                const auto h = whole_integer(first.high), l = whole_integer(first.low);
                if (integer_local && h && l) out_ += shift_and_mask(name, *h, *l);
                else out_ += name + ".slice(" + first.high + ", " + first.low + ")";
                return;
            }
            case SelectKind::Up:
            case SelectKind::Down: out_ += name + slice_call(first, true); return;
        }
    }

    // Joins the subscripts that follow a name and closes with at most one part select:
    // "mem_[i][7:0]" with an integer local i becomes "mem_[i].slice(7, 0)". Groups behind that
    // select are left to run, which then sees a ")" at the end of out_.
    void subscript_chain(const std::string& name, const std::string& first_content) {
        std::string result = name + "[" + rule_a(name, pass(first_content)) + "]";
        while (i_ < in_.size() && in_[i_] == '[') {
            // The group is classified without being consumed; both paths below then take it
            // exactly once.
            const Select next = classify(take_group_peek(), false);
            if (next.kind == SelectKind::Index) {
                const std::string index = rule_b(name, pass(take_group()));
                result += '[';
                result += index;
                result += ']';
                continue;
            }
            take_group();
            if (next.kind == SelectKind::Range) result += ".slice(" + next.high + ", " + next.low + ")";
            else result += slice_call(next, true);
            break;
        }
        out_ += result;
    }

    std::string take_group_peek() const {
        size_t content_end = 0;
        bracket_group(in_, i_, content_end);
        return in_.substr(i_ + 1, content_end - i_ - 1);
    }

    bool value_list() {
        size_t k = i_ + 1;
        while (k < in_.size() && text::is_blank(in_[k])) ++k;
        // Requires the list to begin with "core:" after blanks, as in "[core::Value4(8, 1), x]",
        // which becomes a std::vector with the same elements. k is at most in_.size(), so compare
        // does not throw.
        if (in_.compare(k, 5, "core:") != 0 || k + 5 >= in_.size()) return false;
        out_ += "std::vector<core::Value4>{" + take_group() + "}";
        // A subscript directly behind the list is copied as written, without the pass or an index
        // rule.
        if (i_ < in_.size() && in_[i_] == '[') {
            const std::string subscript = take_group();
            out_ += '[';
            out_ += subscript;
            out_ += ']';
        }
        return true;
    }

    void brackets_after_expression() {
        const std::string trimmed = text::rtrim(out_);
        // A "[" that follows neither "]" nor ")" selects from nothing. That one character is
        // copied, and run goes on to scan the content as ordinary text.
        if (trimmed.empty() || (trimmed.back() != ']' && trimmed.back() != ')')) {
            out_ += '[';
            ++i_;
            return;
        }
        const std::string content = take_group();
        const Select s = classify_after_expression(content);
        switch (s.kind) {
            case SelectKind::Up:
            case SelectKind::Down: out_ += slice_call(s, false); return;
            case SelectKind::Range:
                // The DPI form is tried first because it replaces the call already in out_; when
                // it returns false, out_ is untouched and the slice call can be appended.
                if (!dpi_result_select(s)) out_ += ".slice(" + s.high + ", " + s.low + ")";
                return;
            case SelectKind::Index: {
                const std::string index = rule_c(pass(content));
                out_ += '[';
                out_ += index;
                out_ += ']';
                return;
            }
        }
    }

    // A constant part select of the integer result of a DPI import call.
    bool dpi_result_select(const Select& s) {
        // With f a DPI function, "f(x)[15:8]" becomes "core::Value4(8, (f(x) >> 8) & 0xff)". Both
        // bounds must be constants, since the width and mask are computed here.
        const auto h = whole_integer(s.high), l = whole_integer(s.low);
        if (!h || !l) return false;
        const std::string trimmed = text::rtrim(out_);
        if (trimmed.empty() || trimmed.back() != ')') return false;
        int open = 0;
        size_t k = trimmed.size();
        // Walks back to the "(" that matches the final ")". If none is found, k wraps around to
        // npos, which is tested right after the loop.
        while (k-- > 0) {
            if (trimmed[k] == ')') ++open;
            else if (trimmed[k] == '(' && --open == 0) break;
        }
        if (k == std::string::npos || open != 0) return false;
        size_t name_start = k;
        while (name_start > 0 && text::is_ident_char(trimmed[name_start - 1])) --name_start;
        const std::string name = trimmed.substr(name_start, k - name_start);
        if (name.empty() || !gen_.is_dpi_function(name)) return false;
        // The call must be copied before out_ is cut. name_start was found in the trimmed text but
        // fits out_ as well, because only trailing blanks were removed.
        const std::string call = out_.substr(name_start);
        int64_t width = 0;
        int32_t low = 0;
        range_shape(*h, *l, width, low);
        out_.erase(name_start);
        out_ += "core::Value4(" + std::to_string(width) + ", " +
                (low != 0 ? "(" + call + " >> " + std::to_string(low) + ")" : call) + " & 0x" + hex_mask(width) + ")";
        return true;
    }

    void selects_after_number(const std::string& number) {
        const std::string content = take_group();
        const Select s = classify(content, false);
        // A C++ literal cannot be subscripted, so the number is first wrapped in a Value4: "5[2]"
        // becomes "core::Value4(8, 5)[2]". If the number cannot be read, it keeps its brackets and
        // no value is built.
        const auto value = text::all_digits(number) ? text::read_uint64(number, 10) : std::nullopt;
        const std::string constant =
            value ? "core::Value4(" + std::to_string(number_width(*value)) + ", " + number + ")" : std::string();
        switch (s.kind) {
            case SelectKind::Up:
            case SelectKind::Down: out_ += number + "[" + content + "]"; return;
            case SelectKind::Range:
                out_ += value ? constant + ".slice(" + s.high + ", " + s.low + ")" : number + "[" + content + "]";
                return;
            case SelectKind::Index: {
                const std::string index = pass(content);
                out_ += value ? constant + "[" + rule_d(index) + "]" : number + "[" + index + "]";
                return;
            }
        }
    }
};

}  // namespace

// Entry point of the pass, also called by the rewriter itself for nested text. The rewriter lives
// only for this call, so its reference to expr stays valid.
std::string StatementCodeGenerator::transform_part_selects(const std::string& expr) const {
    return SelectRewriter(*this, expr).run();
}

// Converts the operand left of the first operator outside brackets, so the arithmetic is carried
// out on a 64-bit integer: "idx_ + 1" becomes "(idx_).to_uint64()+ 1". The "-" of "->" is not an
// operator here.
std::string StatementCodeGenerator::widen_narrow_index_arithmetic(const std::string& t) const {
    int depth = 0;
    size_t p = std::string::npos;
    for (size_t k = 0; k < t.size(); ++k) {
        const char c = t[k];
        if (c == '(' || c == '[') ++depth;
        else if (c == ')' || c == ']') --depth;
        else if (depth == 0 && (c == '*' || c == '/' || c == '+' || (c == '-' && (k + 1 >= t.size() || t[k + 1] != '>')))) {
            p = k;
            break;
        }
    }
    if (p == std::string::npos) return t;
    const std::string left = text::rtrim(std::string_view(t).substr(0, p));
    // Nothing stands before a leading sign, as in "-1", so there is no operand to convert.
    if (left.empty()) return t;
    // The left operand must be a bare member name or end in a slice call; with other operands the
    // text is returned unchanged.
    const bool member = text::ends_with(left, "_") && !contains(left, ".");
    const bool slice = text::ends_with(left, ")") &&
                       (contains(left, ".slice(") || contains(left, ".slice_up(") || contains(left, ".slice_down("));
    if (member || slice) return "(" + left + ").to_uint64()" + t.substr(p);
    return t;
}

}  // namespace korvel::codegen
