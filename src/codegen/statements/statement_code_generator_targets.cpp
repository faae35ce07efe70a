// Helpers of the assignment emitters: target replacement, concatenation pieces,
// set_bit and set_slice values, whole-array values and next-state buffer names.

#include <string>

#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "codegen/statements/statement_code_generator_scan.hpp"

namespace korvel::codegen {

namespace target_scan {

size_t find_range_colon(const std::string& s) {
    if (s.empty()) return std::string::npos;
    int depth = 0;
    const char first = s[0];
    if (first == '(' || first == '[') depth = 1;
    else if (first == ')' || first == ']') depth = -1;
    else if (first == ':' && !(s.size() > 1 && s[1] == ':')) return 0;
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '(' || c == '[') ++depth;
        else if (c == ')' || c == ']') --depth;
        else if (c == ':' && depth == 0) {
            if (s[i - 1] == ':' || s[i - 1] == '-' || s[i - 1] == '+') continue;
            if (i + 1 < s.size() && s[i + 1] == ':') continue;
            return i;
        }
    }
    return std::string::npos;
}

size_t find_indexed_colon(const std::string& s) {
    if (s.empty()) return std::string::npos;
    int depth = 0;
    const char first = s[0];
    if (first == '(' || first == '[') depth = 1;
    else if (first == ')' || first == ']') depth = -1;
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '(' || c == '[') ++depth;
        else if (c == ')' || c == ']') --depth;
        else if (c == ':' && depth == 0 && (s[i - 1] == '+' || s[i - 1] == '-')) return i;
    }
    return std::string::npos;
}

size_t find_final_group_open(const std::string& t) {
    if (t.size() < 2 || t.back() != ']') return std::string::npos;
    int depth = 1;
    for (size_t i = t.size() - 1; i-- > 0;) {
        if (t[i] == ']') ++depth;
        else if (t[i] == '[' && --depth == 0) return i;
    }
    return std::string::npos;
}

size_t find_matching_bracket(const std::string& t, size_t open) {
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i] == '[') ++depth;
        else if (t[i] == ']' && --depth == 0) return i;
    }
    return std::string::npos;
}

bool has_top_level_ternary(const std::string& s) {
    int depth = 0;
    for (char c : s) {
        if (c == '(' || c == '[') ++depth;
        else if (c == ')' || c == ']') --depth;
        else if (c == '?' && depth == 0) return true;
    }
    return false;
}

std::string end_trim(const std::string& s) {
    std::string r = text::rtrim(s);
    if (!r.empty() && (r.back() == '+' || r.back() == '-')) r = text::rtrim(r.substr(0, r.size() - 1));
    return r;
}

}  // namespace target_scan

using namespace target_scan;

std::string wrap_rhs_for_set_bit(const std::string& value) {
    if (value == "0") return "core::Logic4State::ZERO";
    if (value == "1") return "core::Logic4State::ONE";
    return value;
}

std::vector<std::string> split_concat_target(const std::string& target) {
    return text::split_comma_list(std::string_view(target).substr(1, target.size() - 2), "{");
}

std::string StatementCodeGenerator::apply_lhs_identifier_replacement(const std::string& target) const {
    if (tables.lhs_replacements.empty()) return target;
    const size_t bracket = target.find('[');
    const std::string base = target.substr(0, bracket);
    auto it = tables.lhs_replacements.find(base);
    if (it == tables.lhs_replacements.end()) return target;
    return it->second + (bracket == std::string::npos ? std::string() : target.substr(bracket));
}

std::string StatementCodeGenerator::generate_concat_elem_assign(const std::string& target, const std::string& value) {
    const size_t open = find_final_group_open(target);
    if (open != std::string::npos) {
        const std::string inner = target.substr(open + 1, target.size() - open - 2);
        // An indexed part select "[b +: w]" / "[b -: w]" (the colon is preceded by the sign).
        const size_t indexed = find_indexed_colon(inner);
        if (indexed != std::string::npos) {
            const bool up = inner[indexed - 1] == '+';
            return target.substr(0, open) + (up ? ".set_slice_up(" : ".set_slice_down(") +
                   text::trim(inner.substr(0, indexed - 1)) + ", " + text::trim(inner.substr(indexed + 1)) + ", " +
                   value + ");\n";
        }
        const size_t colon = find_range_colon(inner);
        if (colon != std::string::npos) {
            return target.substr(0, open) + ".set_slice(" + text::trim(inner.substr(0, colon)) + ", " +
                   text::trim(inner.substr(colon + 1)) + ", " + value + ");\n";
        }
    }
    return target + " = " + value + ";\n";
}

namespace {

bool is_two_char_comparison(const std::string& s, size_t i) {
    if (i + 1 >= s.size()) return false;
    const std::string two = s.substr(i, 2);
    return two == "==" || two == "!=" || two == "<=" || two == ">=" || two == "&&" || two == "||";
}

// True when the value is a comparison or logical operation at its top level.
bool is_boolean_value(const std::string& v) {
    int depth = 0;
    const char first = v[0];
    if (first == '(' || first == '[') depth = 1;
    else if (first == ')' || first == ']') depth = -1;
    else if (is_two_char_comparison(v, 0)) return true;
    for (size_t i = 1; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '(' || c == '[') ++depth;
        else if (c == ')' || c == ']') --depth;
        else if (depth == 0 && i + 1 < v.size()) {
            if (is_two_char_comparison(v, i)) return true;
            if ((c == '<' || c == '>') && v[i - 1] != '<' && v[i - 1] != '>' && v[i + 1] != '=' && v[i + 1] != '<' &&
                v[i + 1] != '>')
                return true;
        }
    }
    return false;
}

}  // namespace

std::string StatementCodeGenerator::wrap_integer_for_set_slice(const std::string& value, const std::string& msb,
                                                               const std::string& lsb) {
    if (value.empty()) return value;
    if (value.size() >= 6 &&
        (text::contains(value, "core::") || text::contains(value, "Value4") || text::contains(value, "Logic4")))
        return value;
    const bool numeric = text::is_digit(value[0]) || (value.size() > 1 && value[0] == '-' && text::is_digit(value[1]));
    bool boolean = false;
    if (!numeric) {
        if (has_top_level_ternary(value)) return value;
        if (value.size() == 1) return value;
        boolean = is_boolean_value(value);
        if (!boolean) return value;
    }
    const auto high = text::read_int32(msb);
    const auto low = text::read_int32(lsb);
    if (!high || !low) return value;
    const int64_t width = int64_t{*high} - *low;
    if (width < 0) return value;
    const std::string w = std::to_string(width + 1);
    if (boolean) return "core::Value4(" + w + ", static_cast<uint64_t>(" + value + "))";
    return "core::Value4(" + w + ", " + value + ")";
}

namespace {

std::string repeated_list(const std::string& item, uint32_t count) {
    std::string out = "{";
    for (uint32_t i = 0; i < count; ++i) out += (i ? ", " : "") + item;
    return out + "}";
}

// Replaces every core::Value4::concat(...) call by its argument text.
std::string unwrap_concat_calls(const std::string& r) {
    static const std::string call = "core::Value4::concat(";
    std::string out;
    size_t pos = 0;
    while (true) {
        const size_t at = r.find(call, pos);
        if (at == std::string::npos) break;
        out += r.substr(pos, at - pos);
        const size_t arg = at + call.size();
        int depth = 1;
        size_t i = arg;
        for (; i < r.size(); ++i) {
            if (r[i] == '(') ++depth;
            else if (r[i] == ')' && --depth == 0) break;
        }
        out += r.substr(arg, i - arg);
        pos = i < r.size() ? i + 1 : r.size();
    }
    return out + r.substr(pos);
}

}  // namespace

std::string StatementCodeGenerator::strip_concat_for_array(const std::string& target, const std::string& value) const {
    std::string name = target;
    bool indexed = false;
    for (size_t b = name.rfind('['); b != std::string::npos; b = name.rfind('[')) {
        name = name.substr(0, b);
        indexed = true;
    }
    if (!name.empty() && name.back() == '_') name.pop_back();
    if (indexed || !is_array_signal(name)) return value;
    const std::vector<uint32_t> dims = get_array_dims(name);
    static const std::string default_prefix = "/* default: */ ";
    if (text::starts_with(value, default_prefix)) {
        const std::string v = value.substr(default_prefix.size());
        if (dims.empty()) return value;
        if (dims.size() == 1) return repeated_list(v, dims[0]);
        return repeated_list(repeated_list(v, dims[1]), dims[0]);
    }
    static const std::string call = "core::Value4::concat(";
    std::string r = value;
    if (text::starts_with(r, call)) {
        r = r.substr(call.size());
        if (!r.empty() && r.back() == ')') r.pop_back();
        if (r.empty()) return r;
    }
    if (r.size() > 20 && text::contains(r, call) && (dims.size() >= 2 || r[0] == '{')) r = unwrap_concat_calls(r);
    return r;
}

std::string StatementCodeGenerator::transform_to_next_buffer(const std::string& name) {
    if (name.empty()) return "next_";
    const size_t bracket = name.find('[');
    std::string base = name.substr(0, bracket);
    if (!base.empty() && base.back() == '_') base.pop_back();
    return base + "_next_" + (bracket == std::string::npos ? std::string() : name.substr(bracket));
}

}  // namespace korvel::codegen
