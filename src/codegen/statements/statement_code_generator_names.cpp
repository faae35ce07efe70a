// Expression passes 1 (unary plus) and 2 (signal names, system functions,
// literals and call arguments).

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "codegen/expressions/expression_text.hpp"
#include "codegen/modules/dpi_code_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

namespace {

using text::contains;
using text::starts_with;
using text::trim;

// C++ type names that are ordinary identifiers in SystemVerilog: a design signal may be named
// `bool` or `double`, while generated text uses them as types ("static_cast<double>(x)").
const std::unordered_set<std::string>& type_words() {
    static const std::unordered_set<std::string> table = {
        "long", "short", "char", "bool", "float", "double", "uint8_t", "uint16_t", "uint32_t", "uint64_t",
        "int8_t", "int16_t", "int32_t", "int64_t", "size_t", "ptrdiff_t"};
    return table;
}

// True when the type word at [start, end) of `s` stands where a type does: inside template
// brackets, after another type word ("unsigned long") or before a brace initialiser.
bool in_type_position(const std::string& s, size_t start, size_t end) {
    size_t before = start;
    while (before > 0 && text::is_blank(s[before - 1])) --before;
    if (before > 0 && (s[before - 1] == '<' || text::is_ident_char(s[before - 1]))) return true;
    size_t after = end;
    while (after < s.size() && text::is_blank(s[after])) ++after;
    return after < s.size() && (s[after] == '>' || s[after] == '{' || s[after] == '*' || s[after] == '&');
}

const std::unordered_set<std::string>& keywords() {
    static const std::unordered_set<std::string> table = {
        "default", "true", "false", "null", "void", "this", "if", "else", "for", "while", "do", "break",
        "continue", "return", "static_cast", "dynamic_cast", "const_cast", "reinterpret_cast", "int",
        "unsigned", "long", "short", "char", "bool", "float", "double", "uint8_t", "uint16_t", "uint32_t",
        "uint64_t", "int8_t", "int16_t", "int32_t", "int64_t", "size_t", "ptrdiff_t", "nullptr", "__sext",
        "__zext", "__smul", "__sdiv", "__smod", "__slt", "__sle", "__sgt", "__sge"};
    return table;
}

const std::vector<std::pair<std::string, std::string>>& math_funcs() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"$sin(", "std::sin("},     {"$cos(", "std::cos("},     {"$tan(", "std::tan("},
        {"$asin(", "std::asin("},   {"$acos(", "std::acos("},   {"$atan(", "std::atan("},
        {"$sinh(", "std::sinh("},   {"$cosh(", "std::cosh("},   {"$tanh(", "std::tanh("},
        {"$asinh(", "std::asinh("}, {"$acosh(", "std::acosh("}, {"$atanh(", "std::atanh("},
        {"$ln(", "std::log("},      {"$log10(", "std::log10("}, {"$exp(", "std::exp("},
        {"$sqrt(", "std::sqrt("},   {"$floor(", "std::floor("}, {"$ceil(", "std::ceil("}};
    return table;
}

// End of the argument of a call whose "(" ends at arg_start: the index of the
// matching ")" (counting "(" and ")" only), or the text's length when unclosed.
size_t argument_end(const std::string& s, size_t arg_start) {
    int depth = 1;
    for (size_t i = arg_start; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        else if (s[i] == ')' && --depth == 0) return i;
    }
    return s.size();
}

// Text up to the first comma of an argument, trimmed (the whole argument without one).
std::string first_argument(const std::string& argument) {
    return trim(argument.substr(0, argument.find(',')));
}

// Replaces every call with the given prefix by replace(argument), scanning on
// behind each replacement.
std::string replace_calls(const std::string& s, const std::string& prefix,
                          const std::function<std::string(const std::string&)>& replace) {
    std::string out;
    size_t pos = 0;
    while (true) {
        const size_t found = s.find(prefix, pos);
        if (found == std::string::npos) break;
        out += s.substr(pos, found - pos);
        const size_t arg_start = found + prefix.size();
        const size_t end = argument_end(s, arg_start);
        out += replace(s.substr(arg_start, end - arg_start));
        pos = end < s.size() ? end + 1 : s.size();
    }
    return out + s.substr(pos);
}

// Splits the argument of "$pow(" at its first comma outside "()" and "[]".
std::pair<std::string, std::string> split_first_comma(const std::string& argument, bool& found) {
    int depth = 0;
    for (size_t i = 0; i < argument.size(); ++i) {
        const char c = argument[i];
        if (c == '(' || c == '[') ++depth;
        else if (c == ')' || c == ']') --depth;
        else if (c == ',' && depth == 0) {
            found = true;
            return {argument.substr(0, i), argument.substr(i + 1)};
        }
    }
    found = false;
    return {argument, ""};
}

bool only_minus_and_digits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c == '-' || text::is_digit(c); });
}

// A translated argument of a call of a module function whose parameter has the
// given width (none when the function or the position is unknown): one-bit
// parameters take a core::Logic4, a bare integer of a vector parameter becomes a
// 32-bit value; real and string parameters (width 0) take the text as it is.
std::string function_call_argument(const std::string& arg, std::optional<uint32_t> width) {
    if (width && *width == 0) return arg;
    const bool one_bit = width && *width == 1;
    if (only_minus_and_digits(arg)) return one_bit ? "core::Logic4(" + arg + " != 0)" : "core::Value4(32, " + arg + ")";
    return one_bit ? "core::Logic4(" + arg + ")" : arg;
}

}  // namespace

std::string StatementCodeGenerator::transform_unary_plus(const std::string& expr) {
    static const std::string openers = "([{,=?:!~%&|^+-*/<>.";
    std::string out;
    out.reserve(expr.size());
    for (char c : expr) {
        if (c == '+') {
            size_t end = out.size();
            while (end > 0 && text::is_blank(out[end - 1])) --end;
            if (end == 0 || openers.find(out[end - 1]) != std::string::npos) continue;
        }
        out += c;
    }
    return out;
}

// The whole-text rules of pass 2, tried in order; the last one is the scan.
// Pieces of the text are rewritten by the pass recursively (T).
std::string StatementCodeGenerator::transform_signal_names(const std::string& s) const {
    auto T = [this](const std::string& x) { return transform_signal_names(x); };
    if (s.empty()) return "_";
    if (is_numeric_literal(s)) {
        // Only a bare run of digits gets the suffix; text that already carries a
        // C suffix is a C++ literal already.
        const std::string digits = s[0] == '+' ? s.substr(1) : s;
        if (text::all_digits(digits)) {
            const auto value = text::read_uint64(digits, 10);
            if (value && *value > 2147483647ULL) return s + "ULL";
        }
        return s;
    }
    if (is_sv_literal(s)) return convert_sv_literal_to_cpp(s);
    if (is_cpp_literal(s)) return s;

    // Calls replaced as a whole, the rest of the text rewritten by T. A call
    // written with an argument where none is expected loses the argument.
    if (contains(s, "$time(")) return T(replace_calls(s, "$time(", [](const std::string&) { return "get_sim_time()"; }));
    if (contains(s, "$realtime("))
        return T(replace_calls(s, "$realtime(", [](const std::string&) { return "get_sim_realtime()"; }));

    // Calls cut out of the text: the parts between them and their arguments are
    // rewritten by T separately.
    auto split_calls = [&](const std::string& prefix, const std::function<std::string(const std::string&)>& make) {
        std::string out;
        size_t pos = 0;
        while (true) {
            const size_t found = s.find(prefix, pos);
            if (found == std::string::npos) break;
            if (found > pos) out += T(s.substr(pos, found - pos));
            const size_t arg_start = found + prefix.size();
            const size_t end = argument_end(s, arg_start);
            out += make(s.substr(arg_start, end - arg_start));
            pos = end < s.size() ? end + 1 : s.size();
        }
        if (pos < s.size()) out += T(s.substr(pos));
        return out;
    };

    if (contains(s, "$realtobits("))
        return split_calls("$realtobits(", [&](const std::string& a) {
            return "core::Value4(64, std::bit_cast<uint64_t>(" + T(trim(a)) + "))";
        });
    if (contains(s, "$bitstoreal("))
        return split_calls("$bitstoreal(", [&](const std::string& a) {
            return "std::bit_cast<double>((" + T(trim(a)) + ").to_uint64())";
        });
    if (contains(s, "$itor("))
        return split_calls("$itor(", [&](const std::string& a) {
            const std::string arg = trim(a);
            if (arg.size() > 8 && starts_with(arg, "$signed(")) {
                const std::string inner = trim(arg.substr(8, arg.size() - 9));
                return "static_cast<double>((" + T(inner) + ").to_int64())";
            }
            return "static_cast<double>(static_cast<int64_t>((" + T(arg) + ").to_uint64()))";
        });
    if (contains(s, "$rtoi("))
        return split_calls("$rtoi(", [&](const std::string& a) { return "static_cast<int32_t>(" + T(trim(a)) + ")"; });
    for (const auto& [sv_prefix, cpp_prefix] : math_funcs()) {
        if (!contains(s, sv_prefix)) continue;
        const std::string cpp = cpp_prefix;
        return split_calls(sv_prefix, [&](const std::string& a) { return cpp + "sv_to_real(" + T(a) + "))"; });
    }
    if (contains(s, "$pow("))
        return split_calls("$pow(", [&](const std::string& a) {
            bool has_comma = false;
            auto [first, second] = split_first_comma(a, has_comma);
            if (has_comma) return "std::pow(sv_to_real(" + T(first) + "), sv_to_real(" + T(second) + "))";
            return "std::pow(sv_to_real(" + T(a) + "), 1.0)";
        });

    auto replaced = [&](const std::string& prefix, const std::function<std::string(const std::string&)>& make) {
        return T(replace_calls(s, prefix, make));
    };
    if (contains(s, "$atan2(")) return replaced("$atan2(", [&](const std::string& a) { return "std::atan2(" + a + ")"; });
    if (contains(s, "$hypot(")) return replaced("$hypot(", [&](const std::string& a) { return "std::hypot(" + a + ")"; });
    if (contains(s, "$random("))
        return replaced("$random(", [](const std::string&) { return "core::Value4(32, std::rand())"; });
    if (contains(s, "$urandom("))
        return replaced("$urandom(",
                        [](const std::string&) { return "core::Value4(32, static_cast<uint32_t>(std::rand()))"; });
    if (contains(s, "$high("))
        return replaced("$high(", [](const std::string& a) { return "sv_high(" + first_argument(a) + ")"; });
    if (contains(s, "$low(")) return replaced("$low(", [](const std::string&) { return "0"; });
    if (contains(s, "$left("))
        return replaced("$left(", [](const std::string& a) { return "sv_left(" + first_argument(a) + ")"; });
    if (contains(s, "$right(")) return replaced("$right(", [](const std::string&) { return "0"; });
    if (contains(s, "$increment(")) return replaced("$increment(", [](const std::string&) { return "1"; });
    if (contains(s, "$dimensions("))
        return replaced("$dimensions(", [](const std::string& a) { return "sv_dimensions(" + trim(a) + ")"; });
    if (contains(s, "$unpacked_dimensions("))
        return replaced("$unpacked_dimensions(",
                        [](const std::string& a) { return "sv_unpacked_dimensions(" + trim(a) + ")"; });
    if (contains(s, "$size("))
        return replaced("$size(", [](const std::string& a) { return "sv_size(" + first_argument(a) + ")"; });
    if (contains(s, "$bits("))
        return split_calls("$bits(", [&](const std::string& a) { return "sv_bits(" + T(a) + ")"; });
    if (contains(s, "$urandom_range("))
        return replaced("$urandom_range(", [](const std::string& a) {
            const size_t comma = a.find(',');
            if (comma == std::string::npos)
                return "core::Value4(32, std::rand() % (" + trim(a) + " + 1))";
            const std::string max = trim(a.substr(0, comma)), min = trim(a.substr(comma + 1));
            return "core::Value4(32, (std::rand() % (" + max + " - " + min + " + 1)) + " + min + ")";
        });
    return rename_scan(s);
}

namespace {

// Whether `out` ends with a decimal number ("12", "1.", "0.5"): digits and points
// not preceded by an identifier character.
bool ends_with_number(const std::string& out) {
    size_t start = out.size();
    while (start > 0 && (text::is_digit(out[start - 1]) || out[start - 1] == '.')) --start;
    const bool has_digit = std::any_of(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), text::is_digit);
    return has_digit && (start == 0 || !text::is_ident_char(out[start - 1]));
}

}  // namespace

// The left-to-right scan of pass 2 over identifiers, numbers, indices and calls.
std::string StatementCodeGenerator::rename_scan(const std::string& s) const {
    std::string out;
    out.reserve(s.size() * 2);
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // C++ hexadecimal and binary literals.
        if (c == '0' && i + 1 < s.size() && std::string_view("xXbB").find(s[i + 1]) != std::string_view::npos) {
            out += s.substr(i, 2);
            i += 2;
            while (i < s.size() && text::is_hex_digit(s[i])) out += s[i++];
            continue;
        }
        // String literals.
        if (c == '"') {
            out += c;
            ++i;
            while (i < s.size()) {
                if (s[i] == '\\' && i + 1 < s.size()) {
                    out += s.substr(i, 2);
                    i += 2;
                    continue;
                }
                out += s[i];
                if (s[i++] == '"') break;
            }
            continue;
        }
        // Exponent of a real number (not a member named like one, as in "u0_.e1").
        if ((c == 'e' || c == 'E') && ends_with_number(out)) {
            size_t j = i + 1;
            if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
            if (j < s.size() && text::is_digit(s[j])) {
                while (j < s.size() && text::is_digit(s[j])) ++j;
                out += s.substr(i, j - i);
                i = j;
                continue;
            }
        }
        if (text::is_ident_start(c)) {
            const size_t start_of_name = i;
            size_t end = i;
            while (end < s.size() && text::is_ident_char(s[end])) ++end;
            const std::string name = s.substr(i, end - i);
            size_t next = end;
            while (next < s.size() && text::is_blank(s[next])) ++next;
            const bool is_call = next < s.size() && s[next] == '(';
            const bool is_template = end < s.size() && s[end] == '<';
            // A runtime namespace only when "::" follows: a signal or port named `core` or
            // `std` is a design identifier like any other.
            const bool qualified = s.compare(next, 2, "::") == 0;
            const bool scoped = text::ends_with(out, "::");
            i = end;
            if (is_call || is_template) {
                out += name;
                if (is_call && !keywords().count(name) && !qualified && !scoped) {
                    out += s.substr(end, next - end);
                    i = next + 1;
                    out += rewrite_call_arguments(name, s, i);
                }
                continue;
            }
            if (auto replaced = tables.value_replacements.find(name);
                replaced != tables.value_replacements.end() && !scoped)
                out += replaced->second;
            else if (scope.local_names.count(name) || qualified) out += name;
            else if (keywords().count(name) && (!type_words().count(name) || in_type_position(s, start_of_name, end)))
                out += name;
            else out += name + "_";
            continue;
        }
        if (c == '[') {
            out += rename_index(s, i);
            continue;
        }
        if (text::is_digit(c)) {
            out += rename_number(s, i, out);
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// An index "[...]" at pos: its content rewritten, and converted into a machine
// integer when it is a four-state value; moves pos behind the "]".
std::string StatementCodeGenerator::rename_index(const std::string& s, size_t& pos) const {
    int depth = 1;
    size_t j = pos + 1;
    for (; j < s.size(); ++j) {
        if (s[j] == '[') ++depth;
        else if (s[j] == ']' && --depth == 0) break;
    }
    std::string index = transform_signal_names(s.substr(pos + 1, j - pos - 1));
    if (!contains(index, ":")) {
        bool convert = text::ends_with(index, "_") || contains(index, "Value4::concat(") || contains(index, ".slice(") ||
                       contains(index, ".slice_up(") || contains(index, ".slice_down(") ||
                       (text::ends_with(index, ")") &&
                        (contains(index, "_(") || contains(index, "_,") || contains(index, "_)")));
        for (const auto& local : scope.value4_locals) convert = convert || contains(index, local);
        if (convert) index = "static_cast<uint32_t>(" + index + ".to_uint64())";
    }
    pos = j < s.size() ? j + 1 : s.size();
    std::string result(1, '[');
    result += index;
    if (j < s.size()) result += ']';
    return result;
}

// A number at pos: a sized literal converted, or a run of digits with "ULL" when
// it needs more than 31 bits; moves pos behind it.
std::string StatementCodeGenerator::rename_number(const std::string& s, size_t& pos, const std::string& out) {
    size_t end = pos;
    while (end < s.size() && text::is_digit(s[end])) ++end;
    size_t k = end;
    if (k < s.size() && s[k] == '\'') {
        ++k;
        if (k < s.size() && (s[k] == 's' || s[k] == 'S')) ++k;
        if (k < s.size() && std::string_view("bBdDhHoO").find(s[k]) != std::string_view::npos) {
            ++k;
            if (k < s.size() && s[k] == '-') ++k;
            while (k < s.size() &&
                   (text::is_hex_digit(s[k]) || std::string_view("_xXzZ?").find(s[k]) != std::string_view::npos))
                ++k;
            const std::string literal = s.substr(pos, k - pos);
            pos = k;
            return convert_sv_literal_to_cpp(literal);
        }
    }
    std::string digits = s.substr(pos, end - pos);
    pos = end;
    const bool fraction = out.size() >= 2 && out.back() == '.' && text::is_digit(out[out.size() - 2]);
    if (digits.size() >= 10 && digits[0] != '0' && !fraction) {
        const auto value = text::read_uint64(digits, 10);
        if (value && *value > 2147483647ULL) digits += "ULL";
    }
    return digits;
}

// Rewrites the argument list of a call of callee that starts at pos (just after
// its "("); returns the list with its closing ")" and moves pos behind it.
std::string StatementCodeGenerator::rewrite_call_arguments(const std::string& callee, const std::string& s,
                                                           size_t& pos) const {
    std::string out = "(";
    std::vector<std::string> pieces;
    std::vector<bool> ends_at_comma;
    int depth = 0;
    size_t start = pos, i = pos;
    bool closed = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '(' || c == '[' || c == '{') ++depth;
        else if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) {
                closed = true;
                break;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            pieces.push_back(s.substr(start, i - start));
            ends_at_comma.push_back(true);
            start = i + 1;
        }
    }
    pieces.push_back(s.substr(start, i - start));
    ends_at_comma.push_back(false);
    pos = closed ? i + 1 : s.size();

    const bool dpi = is_dpi_function(callee);
    const auto types = get_dpi_arg_types(callee);
    const auto dirs = get_dpi_arg_dirs(callee);
    const auto open_arrays = get_dpi_arg_open_arrays(callee);
    const auto dpi_widths = get_dpi_arg_widths(callee);
    const auto widths = get_module_function_arg_widths(callee);
    for (size_t n = 0; n < pieces.size(); ++n) {
        const bool last = !ends_at_comma[n];
        // Arguments are classified without the blanks around them ("f(a, 3)").
        const std::string piece = trim(pieces[n]);
        if (last && piece.empty()) break;
        std::string arg = transform_signal_names(piece);
        if (dpi) {
            const std::string type = n < types.size() ? types[n] : "";
            const int32_t dir = n < dirs.size() ? dirs[n] : 0;
            const bool open = n < open_arrays.size() && open_arrays[n];
            const uint32_t width = n < dpi_widths.size() ? dpi_widths[n] : 0;
            // Output and inout arguments are passed as written: the call
            // statement emitter writes their results back through temporaries.
            const bool packed = DPICodeGenerator::is_packed_vector(type, width);
            if (!open && (packed || is_value4_expression(arg)) && type != "string" && dir != 1 && dir != 2)
                arg = convert_value4_to_dpi_type(arg, type, width);
        } else {
            arg = function_call_argument(arg, n < widths.size() ? std::optional<uint32_t>(widths[n]) : std::nullopt);
        }
        out += arg;
        if (!last) out += ", ";
    }
    // An unclosed list stays unclosed: it is a piece of a longer text whose
    // closing parenthesis follows in another piece.
    if (closed) out += ")";
    return out;
}

}  // namespace korvel::codegen
