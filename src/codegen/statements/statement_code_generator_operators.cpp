// Expression pass 3: signed-operator markers, conversion pseudo-calls, power,
// arithmetic and logical shifts, wildcard and case equality, implication,
// equivalence and binary XNOR.

#include <array>
#include <string>
#include <string_view>

#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

namespace {

using text::contains;
using text::is_blank;
using text::rtrim;
using text::trim;

// Stops ends the operand at any colon outside tracked brackets. Pair steps over "::" as a unit and
// ends only at a lone ":", so a qualified name stays whole.
enum class LeftColon { Stops, Pair, Single };
// Pair and PairStopsOutsideBrackets both step over "::". They differ at a lone ":": Pair lets it
// end the operand only outside parentheses, brackets and braces, the other ignores the brace
// level. With None a colon is an ordinary character.
enum class RightColon { Stops, Pair, PairStopsOutsideBrackets, None };
// Says what an unmatched closing bracket does. General ends the operand there, ArithShift ignores
// it while the other kind of bracket is still open, and CaseEquality handles braces before
// everything else and skips their contents.
enum class RightClosing { General, ArithShift, CaseEquality };

// How the operand walks of one operator row find the ends of their operands.
struct OperandRow {
    // Left walk.
    bool left_paren, left_bracket, left_brace;
    // Stops count only outside tracked brackets. A bracket kind whose flag is false is not tracked
    // at all, so it ends the operand only when it is listed here.
    std::string_view left_stops;
    LeftColon left_colon;
    // Right walk.
    bool right_paren, right_bracket, right_brace;
    std::string_view right_stops;
    RightColon right_colon;
    RightClosing right_closing;
};

constexpr OperandRow POWER_ROW{true, false, false, "%+,-/;=?[{", LeftColon::Stops,
                               true, false, false, "%*+,-/;=?]}", RightColon::Pair, RightClosing::General};
constexpr OperandRow MARKER_ROW{true, true, true, "%*+,-/;=?", LeftColon::Pair,
                                true, true, false, "%*+,-/;=?}", RightColon::Pair, RightClosing::General};
constexpr OperandRow ARITH_SHIFT_ROW{true, false, false, "%*+,-/;=?[{", LeftColon::Pair,
                                     true, true, false, "%*+,-/;=?}", RightColon::Pair, RightClosing::ArithShift};
// The right half is blank because logical_shift walks only to the left and leaves the right
// operand to the main loop.
constexpr OperandRow LOGICAL_SHIFT_ROW{true, false, false, "%&*+,-/;=?[{|", LeftColon::Single,
                                       false, false, false, "", RightColon::None, RightClosing::General};
constexpr OperandRow WILDCARD_ROW{true, true, false, "%&*+,-/;<=>?{|", LeftColon::Single,
                                  true, true, false, "%&*+,-/;=?|", RightColon::None, RightClosing::General};
constexpr OperandRow IMPLICATION_ROW{true, false, false, "%&*+,-/;<=>?{|", LeftColon::Stops,
                                     true, false, false, "%&*+,-/;=?|", RightColon::None, RightClosing::General};
// "^" and "~" are right stops, so chains group from the left: "a ~^ b ~^ c" first gives "~(a ^
// b)", which then becomes the left operand of the second operator, giving "~(~(a ^ b) ^ c)".
constexpr OperandRow XNOR_ROW{true, true, true, "%&*+,-/;<=>?|", LeftColon::Stops,
                              true, true, true, "%&*+,-/;=?^~|", RightColon::PairStopsOutsideBrackets,
                              RightClosing::General};
constexpr OperandRow CASE_EQ_ROW{true, true, false, "%&*+,-/;<=>?{|", LeftColon::Stops,
                                 true, true, false, "%&*+,-/;=?|", RightColon::PairStopsOutsideBrackets,
                                 RightClosing::CaseEquality};

struct Marker {
    std::string_view word;
    std::string_view method;
    // A true value puts the call inside "core::Logic4(...)", which needs one more closing
    // parenthesis in signed_marker.
    bool comparison;
};
// No word is a prefix of another, so their order does not matter. The shortest has five
// characters, which is the length tested before the table is searched.
constexpr std::array<Marker, 7> MARKERS{{{"__smul", ".signed_multiply(", false},
                                         {"__sdiv", ".signed_divide(", false},
                                         {"__smod", ".signed_modulo(", false},
                                         {"__slt", ".signed_less_than(", true},
                                         {"__sle", ".signed_less_equal(", true},
                                         {"__sgt", ".signed_greater_than(", true},
                                         {"__sge", ".signed_greater_equal(", true}}};

std::string wrap32(const std::string& operand) { return "core::Value4(32, " + operand + ")"; }

// The outer-parentheses rule: first "(" and last ")" removed, then the blanks.
std::string strip_outer_parens(const std::string& s) {
    // The two parentheses need not belong together: "(a)+(b)" turns into "a)+(b". Callers
    // therefore use the result only once it has proved to be a plain number and otherwise keep the
    // original text.
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') return trim(s.substr(1, s.size() - 2));
    return s;
}

bool is_ull_literal(const std::string& s) {
    // A length of at least 4 guarantees a character before the suffix, so a bare "ULL" is refused
    // without asking all_digits about an empty view.
    return s.size() >= 4 && text::ends_with(s, "ULL") && text::all_digits(std::string_view(s).substr(0, s.size() - 3));
}

// Start index of the left operand at the end of out (after skipping its trailing
// blanks); returns out.size() when there is nothing but blanks.
size_t left_operand_start(const std::string& out, const OperandRow& row) {
    size_t last = out.size();
    while (last > 0 && is_blank(out[last - 1])) --last;
    if (last == 0) return out.size();
    int paren = 0, bracket = 0, brace = 0;
    // Everything from j up to last already belongs to the operand, so returning j at a stop leaves
    // the stop character itself in the output.
    size_t j = last;  // walk position is j - 1
    while (j > 0) {
        const char c = out[j - 1];
        int* level = nullptr;
        bool opening = false;
        if (row.left_paren && (c == '(' || c == ')')) level = &paren, opening = c == '(';
        else if (row.left_bracket && (c == '[' || c == ']')) level = &bracket, opening = c == '[';
        else if (row.left_brace && (c == '{' || c == '}')) level = &brace, opening = c == '{';
        if (level) {
            // The walk runs backwards, so closing brackets raise the level and opening ones lower
            // it. An opening bracket at level 0 encloses the operand: for "f(a" the result is 2,
            // the index of "a".
            if (!opening) ++*level;
            else if (*level == 0) return j;
            else --*level;
            --j;
            continue;
        }
        // Inside a tracked bracket neither colons nor stops count, so the commas of an earlier
        // rewritten call do not split the operand.
        if (paren > 0 || bracket > 0 || brace > 0) {
            --j;
            continue;
        }
        if (c == ':') {
            const bool pair = j >= 2 && out[j - 2] == ':';
            if (row.left_colon == LeftColon::Pair && pair) {
                j -= 2;
                continue;
            }
            if (row.left_colon == LeftColon::Single && pair) {
                --j;  // the neighbour is judged by the same rule
                continue;
            }
            return j;
        }
        if (row.left_stops.find(c) != std::string_view::npos) return j;
        --j;
    }
    // No stop was met, so the whole output is the left operand.
    return 0;
}

// End index (exclusive) of the right operand starting at start.
size_t right_operand_end(const std::string& in, size_t start, const OperandRow& row) {
    int paren = 0, bracket = 0, brace = 0;
    size_t j = start;
    for (; j < in.size(); ++j) {
        const char c = in[j];
        // Braces come first in this mode. While one is open, nothing but further braces is looked
        // at, so parentheses, colons and stops inside a concatenation have no effect.
        if (row.right_closing == RightClosing::CaseEquality) {
            if (c == '{') {
                ++brace;
                continue;
            }
            if (c == '}') {
                if (brace > 0) --brace;
                else if (paren == 0 && bracket == 0) return j;
                continue;
            }
            if (brace > 0) continue;
        }
        if (c == ':' && row.right_colon != RightColon::None) {
            const bool pair = j + 1 < in.size() && in[j + 1] == ':';
            if (pair) {
                // Together with the loop's own increment this passes both colons, so the second
                // one is not judged as a lone colon.
                ++j;
                continue;
            }
            if (row.right_colon == RightColon::PairStopsOutsideBrackets) {
                if (paren == 0 && bracket == 0) return j;
                continue;
            }
            if (paren == 0 && bracket == 0 && brace == 0) return j;
            continue;
        }
        if (row.right_paren && c == '(') {
            ++paren;
            continue;
        }
        if (row.right_bracket && c == '[') {
            ++bracket;
            continue;
        }
        if (row.right_brace && c == '{' && row.right_closing != RightClosing::CaseEquality) {
            ++brace;
            continue;
        }
        if (row.right_paren && c == ')') {
            // An unmatched ")" belongs to the surrounding expression and ends the operand without
            // being consumed: in "(a >>> 2)" the operand is "2" and the caller resumes at ")". In
            // ArithShift mode an open "[" lets the walk go on.
            if (paren > 0) --paren;
            else if (row.right_closing == RightClosing::ArithShift && bracket > 0) {
            } else return j;
            continue;
        }
        if (row.right_bracket && c == ']') {
            if (bracket > 0) --bracket;
            else if (row.right_closing == RightClosing::ArithShift && paren > 0) {
            } else return j;
            continue;
        }
        if (row.right_brace && c == '}' && row.right_closing != RightClosing::CaseEquality) {
            if (brace > 0) --brace;
            else return j;
            continue;
        }
        if (paren > 0 || bracket > 0 || brace > 0) continue;
        // Reached only at level 0 of the tracked brackets; the stop is left for the caller to
        // process next.
        if (row.right_stops.find(c) != std::string_view::npos) return j;
    }
    // Running off the end is normal and gives in.size(), also when start is already there and the
    // operand is empty.
    return j;
}

}  // namespace

// One run of pass 3 over one text; operands are rewritten by fresh runs.
class OperatorRewriter {
public:
    // Both arguments are kept by reference and must outlive the object. The uses here construct it
    // and call run() in a single expression, which meets that rule.
    OperatorRewriter(const StatementCodeGenerator& gen, const std::string& in) : gen_(gen), in_(in) {
        out_.reserve(in.size() * 2);
    }

    std::string run() {
        while (i_ < in_.size()) step(1);
        return out_;
    }

private:
    const StatementCodeGenerator& gen_;
    const std::string& in_;
    // Holds text that is already rewritten. Left operands are cut from its end and must not be
    // rewritten again, while right operands come raw from in_ and need rewrite() first.
    std::string out_;
    // Each handler that returns true must have moved this forward, or run() would not end. One
    // that returns false must leave it and out_ untouched, since the next row or the plain copy
    // goes on from the same state.
    size_t i_ = 0;

    // Near the end of the text fewer characters are compared, which makes the words unequal, so no
    // length check is needed.
    bool at(std::string_view word) const { return in_.compare(i_, word.size(), word) == 0; }
    std::string rewrite(const std::string& s) const { return OperatorRewriter(gen_, s).run(); }

    // Cuts the left operand off the output; the blanks before the operator go too.
    std::string cut_left(const OperandRow& row) {
        const size_t start = left_operand_start(out_, row);
        std::string operand = rtrim(std::string_view(out_).substr(start));
        out_.erase(start);
        // Rows that stop at a colon cut "core::Value4(32, 2)" behind the "::". The qualifier left
        // at the end of the output is moved back to the operand; otherwise the method call would
        // be built around a name torn from its namespace.
        if (out_.size() > 5 && text::ends_with(out_, "core::")) {
            operand = "core::" + operand;
            out_.erase(out_.size() - 6);
        }
        return operand;
    }

    // Takes the right operand after an operator of length len; sets the resume point.
    std::string take_right(size_t len, const OperandRow& row, size_t& resume) const {
        size_t start = i_ + len;
        while (start < in_.size() && is_blank(in_[start])) ++start;
        // resume lies behind the operand's trailing blanks, so these disappear: for "a -> b & c"
        // the operand is "b" and resume points at "&".
        resume = right_operand_end(in_, start, row);
        return rtrim(std::string_view(in_).substr(start, resume - start));
    }

    // Applies the recognition table at the current position, from row first_row on.
    void step(int first_row) {
        // Every row starts with one of these characters: other text is copied at once, which
        // keeps very long texts (the bits of a wide constant) fast.
        static constexpr std::string_view row_starts = "*_$<>=!-^~";
        // A new row whose operator begins with another character must add it to row_starts, or it
        // will never be tried.
        if (row_starts.find(in_[i_]) == std::string_view::npos) {
            out_ += in_[i_++];
            return;
        }
        // signedness passes 9 to skip the first group of rows; the main loop passes 1.
        if (first_row <= 8 && try_rows_1_to_8()) return;
        if (try_rows_9_to_19()) return;
        out_ += in_[i_++];
    }

    bool try_rows_1_to_8() {
        if (at("**")) return power();
        if (at("__sext(")) return extension(".sign_extend(", 7);
        if (at("__zext(")) return extension(".zero_extend(", 7);
        if (at("__to_real_s(")) return to_real(true, 12);
        if (at("__to_real(")) return to_real(false, 10);
        if (at("__to_int(")) return to_int(9);
        if (in_.size() - i_ >= 5 && at("__s")) {
            for (const auto& marker : MARKERS)
                if (at(marker.word)) return signed_marker(marker);
        }
        if (at("$signed") && i_ + 7 < in_.size()) return signedness(7);
        if (at("$unsigned") && i_ + 9 < in_.size()) return signedness(9);
        return false;
    }

    bool try_rows_9_to_19() {
        // A shift right after "{" is the operator of a streaming concatenation,
        // which the concatenation pass reads as it stands.
        const bool after_brace = i_ > 0 && in_[i_ - 1] == '{';
        // The left shift needs no method call, so "<<<" simply becomes "<<" with both operands
        // left in place. It has to be tested before "<<", which would match its first two
        // characters.
        if (at("<<<") && !after_brace) {
            out_ += "<<";
            i_ += 3;
            return true;
        }
        if (at(">>>")) return arith_shift_right();
        if (at(">>") && !at(">>>") && !after_brace) return logical_shift(" >> ");
        if (at("==?")) return binary_method(WILDCARD_ROW, ".wildcard_eq(");
        // If this row did not take "<->" whole, the "<" would be copied and the remaining "->"
        // read as an implication.
        if (at("<->")) return equivalence();
        if (at("!=?")) return binary_method(WILDCARD_ROW, ".wildcard_neq(");
        if (at("->")) return implication();
        if (at("^~") || at("~^")) return binary_xnor();
        if (at("!==")) return case_equality(false);
        if (at("===")) return case_equality(true);
        if (at("<<") && !at("<<<") && !after_brace) return logical_shift(" << ");
        return false;
    }

    bool power() {
        const std::string left = cut_left(POWER_ROW);
        size_t resume = 0;
        const std::string right = rewrite(take_right(2, POWER_ROW, resume));
        const std::string ls = strip_outer_parens(left), rs = strip_outer_parens(right);
        // Only plain numbers lose their parentheses and get wrapped; other operands keep theirs.
        // "(a+b) ** (2)" becomes "(a+b).pow(core::Value4(32, 2))".
        const std::string exponent = text::is_decimal_integer(rs) ? wrap32(rs) : right;
        out_ += text::is_decimal_integer(ls) ? wrap32(ls) + ".pow(" + exponent + ")" : left + ".pow(" + exponent + ")";
        i_ = resume;
        return true;
    }

    // Finds the argument list of a pseudo-call whose "(" ends at i_ + len; returns
    // the index of its closing ")" (or the end) and the last level-1 comma.
    size_t pseudo_call_end(size_t len, size_t& last_comma) const {
        // The level starts at 1 because len already covers the opening parenthesis.
        int level = 1;
        last_comma = std::string::npos;
        size_t j = i_ + len;
        for (; j < in_.size(); ++j) {
            if (in_[j] == '(') ++level;
            else if (in_[j] == ')' && --level == 0) break;
            else if (in_[j] == ',' && level == 1) last_comma = j;
        }
        return j;
    }

    bool extension(const char* method, size_t len) {
        size_t comma = 0;
        const size_t end = pseudo_call_end(len, comma);
        const size_t arg_start = i_ + len;
        // i_ moves past the call now, which is why arg_start was saved first. An unclosed call
        // uses up the rest of the text.
        i_ = end < in_.size() ? end + 1 : in_.size();
        if (comma == std::string::npos) {
            // Without a width there is nothing to extend to: the operand stands alone.
            out_ += rewrite(gen_.transform_concatenations(in_.substr(arg_start, end - arg_start)));
            return true;
        }
        std::string operand = rewrite(gen_.transform_concatenations(in_.substr(arg_start, comma - arg_start)));
        const std::string width = trim(std::string_view(in_).substr(comma + 1, end - comma - 1));
        // A literal has no methods to call. If transform_concatenations leaves the 5 of "__zext(5,
        // 8)" as it is, the result is "core::Value4(32, 5).zero_extend(8)".
        if (gen_.needs_value4_wrap_for_method(operand)) operand = wrap32(operand);
        out_ += operand + method + width + ")";
        return true;
    }

    std::string pseudo_call_argument(size_t len) {
        size_t comma = 0;
        // The comma position is ignored here, because these calls take everything between the
        // parentheses as one argument.
        const size_t end = pseudo_call_end(len, comma);
        const size_t arg_start = i_ + len;
        i_ = end < in_.size() ? end + 1 : in_.size();
        return rewrite(gen_.transform_concatenations(in_.substr(arg_start, end - arg_start)));
    }

    bool to_real(bool is_signed, size_t len) {
        const std::string x = pseudo_call_argument(len);
        // The choice rests on the rewritten text alone: the exact name of a Value4 local, a slice
        // call, a Value4 construction or a trailing underscore. "__to_real_s(count_)" thus becomes
        // "static_cast<double>(count_.to_int64())".
        const bool four_state = gen_.scope.value4_locals.count(x) || contains(x, ".slice(") ||
                                contains(x, ".slice_up(") || contains(x, ".slice_down(") ||
                                contains(x, "core::Value4") || text::ends_with(x, "_");
        if (four_state) out_ += "static_cast<double>(" + x + (is_signed ? ".to_int64())" : ".to_uint64())");
        else out_ += "static_cast<double>(" + x + ")";
        return true;
    }

    bool to_int(size_t len) {
        const std::string x = pseudo_call_argument(len);
        const bool value = !x.empty() && (contains(x, "core::Value4") || contains(x, ".slice(") ||
                                          contains(x, ".slice_up(") || contains(x, ".slice_down(") ||
                                          contains(x, ".sign_extend("));
        // Other operands go through std::lround, which rounds halves away from zero, so 2.5 gives
        // 3 where a bare cast would cut it to 2.
        out_ += value ? "static_cast<int>((" + x + ").to_int64())" : "static_cast<int>(std::lround(" + x + "))";
        return true;
    }

    std::string marker_operand(const std::string& as_cut, const std::string& trimmed) const {
        if (gen_.is_integer_operand(trimmed)) return wrap32(trimmed);
        if (gen_.scope.value4_locals.count(trimmed)) return trimmed + ".sign_extend(32)";
        // An operand of neither kind goes back exactly as cut, including any leading blanks; the
        // trimmed form serves the lookups.
        return as_cut;
    }

    bool signed_marker(const Marker& marker) {
        // The left operand has to leave out_ before the call is appended. With a as the only local
        // and a Value4, "a __slt 3" becomes
        // "core::Logic4(a.sign_extend(32).signed_less_than(core::Value4(32, 3)))".
        const std::string left = cut_left(MARKER_ROW);
        size_t resume = 0;
        const std::string right = rewrite(take_right(marker.word.size(), MARKER_ROW, resume));
        const std::string l = marker_operand(left, trim(left));
        const std::string r = marker_operand(right, trim(right));
        if (marker.comparison) out_ += "core::Logic4(" + l + std::string(marker.method) + r + "))";
        else out_ += l + std::string(marker.method) + r + ")";
        i_ = resume;
        return true;
    }

    bool signedness(size_t len) {
        size_t j = i_ + len;
        while (j < in_.size() && is_blank(in_[j])) ++j;
        if (j < in_.size() && in_[j] == '(') {
            int level = 1;
            size_t k = j + 1;
            for (; k < in_.size(); ++k) {
                if (in_[k] == '(') ++level;
                else if (in_[k] == ')' && --level == 0) break;
            }
            // The word and its parentheses are dropped; only the rewritten argument reaches the
            // output.
            out_ += rewrite(in_.substr(j + 1, k - j - 1));
            i_ = k < in_.size() ? k + 1 : in_.size();
            return true;
        }
        // Without an argument the word is dropped and the next character is
        // judged by the operator rows alone.
        i_ = j;
        // step() reads in_[i_] without a check, so the end of the text has to be ruled out here.
        if (i_ < in_.size()) step(9);
        return true;
    }

    bool arith_shift_right() {
        const std::string left = cut_left(ARITH_SHIFT_ROW);
        size_t resume = 0;
        const std::string right = rewrite(take_right(3, ARITH_SHIFT_ROW, resume));
        // Only a bare number is wrapped: "a >>> 2" becomes
        // "a.arith_shift_right_signed(core::Value4(32, 2))", while any other shift amount is
        // passed on as rewritten.
        if (text::all_digits(right)) out_ += left + ".arith_shift_right_signed(" + wrap32(right) + ")";
        else out_ += left + ".arith_shift_right_signed(" + right + ")";
        i_ = resume;
        return true;
    }

    bool logical_shift(const char* op) {
        const size_t start = left_operand_start(out_, LOGICAL_SHIFT_ROW);
        const std::string left = strip_outer_parens(trim(std::string_view(out_).substr(start)));
        // The shift stays a C++ operator, so a literal on its left would make it a built-in
        // integer shift. "1 << n" becomes "core::Value4(32, 1) << n"; any other left operand stays
        // where it is in the output.
        if (text::is_decimal_integer(left) || is_ull_literal(left)) {
            out_.erase(start);
            out_ += wrap32(left);
        }
        // Blanks are trimmed here and skipped after the operator because op brings its own,
        // leaving one on each side.
        out_ = rtrim(out_);
        out_ += op;
        i_ += 2;
        while (i_ < in_.size() && is_blank(in_[i_])) ++i_;
        return true;
    }

    bool binary_method(const OperandRow& row, const char* method) {
        const std::string left = cut_left(row);
        size_t resume = 0;
        // The length 3 is fixed, so this helper suits only three-character operators such as "==?"
        // and "!=?".
        const std::string right = rewrite(take_right(3, row, resume));
        out_ += left + method + right + ")";
        i_ = resume;
        return true;
    }

    bool equivalence() {
        const std::string left = cut_left(IMPLICATION_ROW);
        size_t resume = 0;
        const std::string right = rewrite(take_right(3, IMPLICATION_ROW, resume));
        // The outer parentheses keep the comparison together when further operators follow; "a <->
        // b" gives "(a == b)".
        out_ += "(" + left + " == " + right + ")";
        i_ = resume;
        return true;
    }

    // True when the ")" ending the output closes the "()" of a lambda head "[...]()".
    bool output_ends_in_lambda_head() const {
        size_t last = out_.size();
        while (last > 0 && is_blank(out_[last - 1])) --last;
        if (last == 0 || out_[last - 1] != ')') return false;
        int level = 1;
        // Walks back to the "(" that matches the final ")" and looks at the character directly
        // before it. "[&]()" qualifies, "(x)" does not, since nothing precedes its parenthesis.
        for (size_t j = last - 1; j-- > 0;) {
            if (out_[j] == ')') ++level;
            else if (out_[j] == '(' && --level == 0) return j > 0 && out_[j - 1] == ']';
        }
        return false;
    }

    bool implication() {
        // With no left operand, or after a lambda head where "->" introduces the return type, the
        // arrow is copied unchanged.
        if (rtrim(out_).empty() || output_ends_in_lambda_head()) {
            out_ += "->";
            i_ += 2;
            return true;
        }
        const std::string left = cut_left(IMPLICATION_ROW);
        size_t resume = 0;
        const std::string right = rewrite(take_right(2, IMPLICATION_ROW, resume));
        // Parentheses around a compound left side are kept, so the "!" covers all of it: "(a && b)
        // -> c" becomes "(!(a && b) || c)".
        out_ += "(!" + left + " || " + right + ")";
        i_ = resume;
        return true;
    }

    bool binary_xnor() {
        const std::string before = rtrim(out_);
        const char last = before.empty() ? '\0' : before.back();
        // The operator is binary only if an operand ends right before it. For a reduction as in "a
        // & ~^b" the answer is false and the characters are copied. This must be settled before
        // cut_left changes the output.
        if (!(text::is_alnum(last) || last == ')' || last == ']' || last == '_')) return false;
        const std::string left = cut_left(XNOR_ROW);
        size_t resume = 0;
        const std::string right = rewrite(take_right(2, XNOR_ROW, resume));
        out_ += "~(" + left + " ^ " + right + ")";
        i_ = resume;
        return true;
    }

    bool case_equality(bool equal) {
        const std::string left = cut_left(CASE_EQ_ROW);
        size_t resume = 0;
        const std::string right = rewrite(take_right(3, CASE_EQ_ROW, resume));
        // A left side that already holds a case comparison is compared with plain "==" or "!=". "a
        // === b === c" first gives "core::Logic4(a.case_eq(b))" and then
        // "core::Logic4(core::Logic4(a.case_eq(b)) == c)".
        if (contains(left, ".case_eq(") || contains(left, ".case_neq("))
            out_ += "core::Logic4(" + left + (equal ? " == " : " != ") + right + ")";
        else out_ += "core::Logic4(" + left + (equal ? ".case_eq(" : ".case_neq(") + right + "))";
        i_ = resume;
        return true;
    }
};

// Despite the name, this runs the whole operator table, not only the shifts. The generator itself
// is passed along because the rewriter reads its scope and calls its operand tests and
// transform_concatenations.
std::string StatementCodeGenerator::transform_arithmetic_shifts(const std::string& expr) const {
    return OperatorRewriter(*this, expr).run();
}

}  // namespace korvel::codegen
