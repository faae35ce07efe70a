#include "codegen/modules/continuous_assign_code_generator.hpp"

#include <cctype>
#include <set>

#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

namespace {

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool is_hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_base_letter(char c) {
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l == 'b' || l == 'd' || l == 'h' || l == 'o';
}

// Position of the character that closes the opener at `open`, or npos.
size_t matching_close(const std::string& text, size_t open, char opener, char closer) {
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == opener) ++depth;
        if (text[i] == closer && --depth == 0) return i;
    }
    return std::string::npos;
}

// Range colon of the renaming scan: at depth 0, not after "+", "-" or ":", not before ":".
size_t find_rename_range_colon(const std::string& index) {
    if (index == "::" || index.rfind("::", 0) == 0) return std::string::npos;
    int depth = 0;
    for (size_t i = 0; i < index.size(); ++i) {
        const char c = index[i];
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') --depth;
        if (c != ':' || depth != 0) continue;
        if (i > 0 && (index[i - 1] == '+' || index[i - 1] == '-' || index[i - 1] == ':')) continue;
        if (i + 1 < index.size() && index[i + 1] == ':') continue;
        return i;
    }
    return std::string::npos;
}

// A ":" at depth 0 that is not part of "::".
bool has_range_colon(const std::string& index) {
    int depth = 0;
    for (size_t i = 0; i < index.size(); ++i) {
        const char c = index[i];
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') --depth;
        if (c != ':' || depth != 0) continue;
        const bool double_colon = (i > 0 && index[i - 1] == ':') || (i + 1 < index.size() && index[i + 1] == ':');
        if (!double_colon) return true;
    }
    return false;
}

// End of a sized literal starting with digits at `pos`, or npos when none starts there.
size_t sized_literal_end(const std::string& text, size_t pos) {
    size_t i = pos;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i + 1 >= text.size() || text[i] != '\'') return std::string::npos;
    size_t j = i + 1;
    if (text[j] == 's' || text[j] == 'S') ++j;
    if (j >= text.size() || !is_base_letter(text[j])) return std::string::npos;
    ++j;
    if (j < text.size() && text[j] == '-') ++j;
    while (j < text.size() && (is_hex_digit(text[j]) || text[j] == '_' || text[j] == 'x' || text[j] == 'X' ||
                               text[j] == 'z' || text[j] == 'Z'))
        ++j;
    return j;
}

std::string trim_select_start(std::string s) {
    while (!s.empty() && is_blank(s.back())) s.pop_back();
    if (!s.empty() && (s.back() == '+' || s.back() == '-')) s.pop_back();
    while (!s.empty() && is_blank(s.back())) s.pop_back();
    return s;
}

std::string trim_leading(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && is_blank(s[i])) ++i;
    return s.substr(i);
}

// Negated comparisons "~(a == b)" become "!((a == b))"; every other value stays.
std::string rewrite_negated_comparison(const std::string& value) {
    size_t first = 0, last = value.size();
    while (first < last && is_blank(value[first])) ++first;
    while (last > first && is_blank(value[last - 1])) --last;
    std::string w = value.substr(first, last - first);
    while (w.size() >= 2 && w.front() == '(') {
        if (w.back() != ')') return value;
        if (matching_close(w, 0, '(', ')') != w.size() - 1) break;
        w = w.substr(1, w.size() - 2);
    }
    if (w.size() < 3 || w.compare(0, 2, "~(") != 0) return value;
    const size_t close = matching_close(w, 1, '(', ')');
    if (close != std::string::npos && close != w.size() - 1) return value;
    const std::string e = w.substr(2, w.size() - 3);
    int depth = 0;
    for (size_t i = 0; i + 1 < e.size(); ++i) {
        const char c = e[i];
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') --depth;
        if (depth == 0 && (c == '=' || c == '!') && e[i + 1] == '=') return "!((" + e + "))";
    }
    return value;
}

}  // namespace

std::string ContinuousAssignCodeGenerator::make_indent(int level) {
    static const std::string INDENT_UNIT = "    ";
    std::string out;
    for (int i = 0; i < level; ++i) out += INDENT_UNIT;
    return out;
}

bool ContinuousAssignCodeGenerator::is_identifier_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool ContinuousAssignCodeGenerator::is_identifier_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool ContinuousAssignCodeGenerator::is_numeric_literal(const std::string& text) {
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i)
        if (!is_digit(text[i])) return false;
    return true;
}

bool ContinuousAssignCodeGenerator::is_sv_literal(const std::string& text) {
    if (text.size() <= 2) return false;
    const size_t quote = text.find('\'');
    if (quote == std::string::npos || quote == 0 || quote + 1 >= text.size()) return false;
    for (size_t i = 0; i < quote; ++i)
        if (!is_digit(text[i])) return false;
    return is_base_letter(text[quote + 1]);
}

bool ContinuousAssignCodeGenerator::is_cpp_literal(const std::string& text) {
    if (text.size() < 3 || text[0] != '0') return false;
    const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(text[1])));
    for (size_t i = 2; i < text.size(); ++i) {
        if (kind == 'b' && text[i] != '0' && text[i] != '1') return false;
        if (kind == 'x' && !is_hex_digit(text[i])) return false;
    }
    return kind == 'b' || kind == 'x';
}

bool ContinuousAssignCodeGenerator::is_array_signal(const std::string& name) const {
    std::string base = name;
    if (!base.empty() && base.back() == '_') base.pop_back();
    return array_signals.count(base) != 0;
}

void ContinuousAssignCodeGenerator::add_dpi_function(const std::string& name, const std::vector<std::string>& types,
                                                     const std::vector<int32_t>& dirs,
                                                     const std::vector<uint32_t>& widths,
                                                     const std::vector<bool>& open_arrays) {
    dpi_registrations.push_back({name, types, dirs, widths, open_arrays});
}

std::string ContinuousAssignCodeGenerator::strip_signed_unsigned(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t name_len = 0;
        if (text.compare(i, 7, "$signed") == 0) name_len = 7;
        else if (text.compare(i, 9, "$unsigned") == 0) name_len = 9;
        if (name_len == 0) {
            out += text[i++];
            continue;
        }
        size_t j = i + name_len;
        while (j < text.size() && is_blank(text[j])) ++j;
        if (j >= text.size() || text[j] != '(') {
            out += text[i++];
            continue;
        }
        const size_t close = matching_close(text, j, '(', ')');
        if (close == std::string::npos) {
            out += text.substr(j + 1);
            break;
        }
        out += text.substr(j + 1, close - j - 1);
        i = close + 1;
    }
    return out;
}

std::string ContinuousAssignCodeGenerator::transform_signal_names(const std::string& text) const {
    if (text.empty()) return "_";
    if (is_numeric_literal(text)) return text;
    if (is_sv_literal(text)) return StatementCodeGenerator::convert_sv_literal_to_cpp(text);
    if (is_cpp_literal(text)) return text;

    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '0' && i + 1 < text.size() && std::string("xXbB").find(text[i + 1]) != std::string::npos) {
            out += text.substr(i, 2);
            i += 2;
            while (i < text.size() && is_hex_digit(text[i])) out += text[i++];
        } else if (is_identifier_start(c)) {
            size_t j = i;
            while (j < text.size() && is_identifier_char(text[j])) ++j;
            size_t k = j;
            while (k < text.size() && is_blank(text[k])) ++k;
            const bool call = k < text.size() && text[k] == '(';
            out += text.substr(i, j - i) + (call ? "" : "_");
            i = j;
        } else if (is_digit(c)) {
            const size_t end = sized_literal_end(text, i);
            if (end != std::string::npos) {
                out += StatementCodeGenerator::convert_sv_literal_to_cpp(text.substr(i, end - i));
                i = end;
            } else {
                while (i < text.size() && is_digit(text[i])) out += text[i++];
            }
        } else if (c == '[') {
            const size_t close = matching_close(text, i, '[', ']');
            const size_t end = close == std::string::npos ? text.size() : close;
            const std::string index = text.substr(i + 1, end - i - 1);
            const size_t colon = find_rename_range_colon(index);
            if (colon != std::string::npos)
                out += ".slice(" + transform_signal_names(index.substr(0, colon)) + ", " +
                       transform_signal_names(index.substr(colon + 1)) + ")";
            else {
                out += '[';
                out += transform_signal_names(index);
                out += ']';
            }
            i = close == std::string::npos ? text.size() : close + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string ContinuousAssignCodeGenerator::translate_value(const std::string& value) const {
    StatementCodeGenerator gen;
    for (const auto& r : dpi_registrations)
        gen.tables.add_dpi_function(r.name, r.arg_types, r.arg_dirs, r.arg_widths, r.arg_open_arrays);
    return rewrite_negated_comparison(gen.apply_passes(strip_signed_unsigned(value), {2, 3, 4, 5, 6, 7}));
}

std::string ContinuousAssignCodeGenerator::target_statement(const std::string& t, const std::string& v) const {
    // The last bracket pair at depth 0 and the text around it.
    size_t close = t.rfind(']');
    size_t open = std::string::npos;
    if (close != std::string::npos) {
        int depth = 0;
        for (size_t i = close + 1; i-- > 0;) {
            if (t[i] == ']') ++depth;
            if (t[i] == '[' && --depth == 0) {
                open = i;
                break;
            }
        }
    }
    if (open != std::string::npos) {
        const std::string b = t.substr(0, open);
        const std::string idx = t.substr(open + 1, close - open - 1);
        const std::string r = t.substr(close + 1);
        const bool selectable = r.empty() || r.rfind(".slice(", 0) == 0 || r.rfind(".slice_up(", 0) == 0 ||
                                r.rfind(".slice_down(", 0) == 0;
        if (selectable) {
            StatementCodeGenerator gen;
            for (const char* op : {"+:", "-:"}) {
                const size_t at = idx.find(op);
                if (at == std::string::npos) continue;
                const std::string call = op[0] == '+' ? ".set_slice_up(" : ".set_slice_down(";
                return gen.transform_part_selects(b) + call + trim_select_start(idx.substr(0, at)) + ", " +
                       trim_leading(idx.substr(at + 2)) + ", " + v + ");";
            }
            const bool b_up = b.find("+:") != std::string::npos;
            const size_t b_open = b.find('[');
            if ((b_up || b.find("-:") != std::string::npos) && b_open != std::string::npos) {
                const std::string n = b.substr(0, b_open);
                const size_t b_close = matching_close(b, b_open, '[', ']');
                const std::string j = b.substr(b_open + 1, (b_close == std::string::npos ? b.size() : b_close) -
                                                                b_open - 1);
                const size_t up = j.find("+:"), down = j.find("-:");
                if (b_up && up != std::string::npos)
                    return n + ".set_bit((" + trim_select_start(j.substr(0, up)) + ") + " + idx + ", " + v + ");";
                if (!b_up && down != std::string::npos)
                    return n + ".set_bit((" + trim_select_start(j.substr(0, down)) + ") - " +
                           trim_leading(j.substr(down + 2)) + " + 1 + " + idx + ", " + v + ");";
            }
            if (!has_range_colon(idx) && !b.empty() && b.back() == '_' && !is_array_signal(b))
                return b + ".set_bit(" + idx + ", " + v + ");";
        }
    }
    const size_t p = t.find(".slice(");
    if (p != std::string::npos) {
        const size_t rp = t.find(')', p + 7);
        if (rp != std::string::npos)
            return t.substr(0, p) + ".set_slice(" + t.substr(p + 7, rp - p - 7) + ", " + v + ");";
    }
    return t + " = " + v + ";";
}

StatementCodeGenerator ContinuousAssignCodeGenerator::tree_generator() const {
    StatementCodeGenerator tree_gen;
    tree_gen.tables.array_signals = array_signals;
    tree_gen.tables.arrays_noted_before = arrays_noted_before;
    tree_gen.tables.module_function_arg_widths = function_arg_widths;
    tree_gen.tables.module_function_arg_dirs = function_arg_dirs;
    for (const DpiRegistration& d : dpi_registrations)
        tree_gen.tables.add_dpi_function(d.name, d.arg_types, d.arg_dirs, d.arg_widths, d.arg_open_arrays);
    return tree_gen;
}

std::string ContinuousAssignCodeGenerator::generate(const ir::ContinuousAssign& assign, int indent_level) const {
    const StatementCodeGenerator tree_gen = tree_generator();
    if (auto tree = tree_gen.tree_store(assign.lhs_tree.get(), assign.rhs_tree.get(), false, indent_level))
        return *tree;
    tree_gen.note_text_store("continuous assignment", assign.lhs_tree.get(), assign.rhs_tree.get(),
                             assign.lhs + " = " + assign.rhs);
    std::string target = assign.lhs;
    if (target.size() >= 2 && target.front() == '{' && target.back() == '}')
        target = target.substr(1, target.size() - 2);
    const std::string t = transform_signal_names(target);
    return make_indent(indent_level) + target_statement(t, translate_value(assign.rhs));
}

std::string ContinuousAssignCodeGenerator::generate_eval_function(const ir::ContinuousAssign& assign,
                                                                  const std::string& name) const {
    return "void " + name + "() {\n" + generate(assign, 1) + "\n}\n";
}

std::string ContinuousAssignCodeGenerator::generate_all_eval_functions(const ir::Module& module) const {
    std::string out;
    for (size_t i = 0; i < module.continuous_assigns.size(); ++i) {
        if (i > 0) out += "\n";
        out += generate_eval_function(module.continuous_assigns[i], "eval_assign_" + std::to_string(i));
    }
    return out;
}

std::vector<std::string> ContinuousAssignCodeGenerator::extract_rhs_signals(const ir::ContinuousAssign& assign) const {
    const std::string& text = assign.rhs;
    std::set<std::string> names;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X' || text[i + 1] == 'b' ||
                                                text[i + 1] == 'B')) {
            i += 2;
            while (i < text.size() && is_hex_digit(text[i])) ++i;
        } else if (is_digit(c)) {
            const size_t end = sized_literal_end(text, i);
            if (end != std::string::npos) {
                i = end;
            } else {
                while (i < text.size() && is_digit(text[i])) ++i;
            }
        } else if (is_identifier_start(c)) {
            size_t j = i;
            while (j < text.size() && is_identifier_char(text[j])) ++j;
            names.insert(text.substr(i, j - i));
            i = j;
        } else {
            ++i;
        }
    }
    return {names.begin(), names.end()};
}

}  // namespace korvel::codegen
