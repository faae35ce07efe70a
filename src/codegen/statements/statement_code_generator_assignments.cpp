// Blocking and non-blocking assignments. The target is not translated as an
// expression: its shape (concatenation, indexed part select, range, single index,
// plain name) picks the write operation of the runtime value types.

#include <algorithm>
#include <optional>
#include <string>

#include "codegen/expressions/constant_evaluation.hpp"
#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "codegen/statements/statement_code_generator_scan.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

using namespace target_scan;

namespace {

enum class Direction { None, Up, Down };

// The direction of an indexed part select: the first ":" at bracket depth 1
// preceded by "+" (up) or "-" (down).
Direction indexed_direction(const std::string& lhs) {
    if (lhs.size() < 2) return Direction::None;
    int depth = lhs[0] == '[' ? 1 : lhs[0] == ']' ? -1 : 0;
    for (size_t i = 1; i < lhs.size(); ++i) {
        const char c = lhs[i];
        if (c == '[') ++depth;
        else if (c == ']') --depth;
        else if (c == ':' && depth == 1) {
            if (lhs[i - 1] == '+') return Direction::Up;
            if (lhs[i - 1] == '-') return Direction::Down;
        }
    }
    return Direction::None;
}

bool contains_any(const std::string& s, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        if (text::contains(s, p)) return true;
    return false;
}

std::optional<uint32_t> unsigned_number(const std::string& text) {
    const std::string trimmed = text::trim(text);
    if (trimmed.empty() || trimmed.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return static_cast<uint32_t>(std::stoul(trimmed));
}

// The width a trailing select of a concatenation target piece gives it: "[h:l]" and
// "[b +: w]" / "[b -: w]" with constant widths; nothing for a single index or anything else.
std::optional<uint32_t> trailing_select_width(const std::string& piece) {
    const size_t open = find_final_group_open(piece);
    if (open == std::string::npos) return std::nullopt;
    const std::string inner = piece.substr(open + 1, piece.size() - open - 2);
    int depth = 0;
    for (size_t k = 0; k < inner.size(); ++k) {
        const char c = inner[k];
        if (c == '[' || c == '(' || c == '{') ++depth;
        else if (c == ']' || c == ')' || c == '}') --depth;
        else if (c == ':' && depth == 0) {
            if (k > 0 && (inner[k - 1] == '+' || inner[k - 1] == '-')) return unsigned_number(inner.substr(k + 1));
            const auto high = unsigned_number(inner.substr(0, k));
            const auto low = unsigned_number(inner.substr(k + 1));
            if (!high || !low) return std::nullopt;
            return (*high > *low ? *high - *low : *low - *high) + 1;
        }
    }
    return std::nullopt;
}

}  // namespace

// The width of one piece of a concatenation target: a sized literal's width, a part-select's
// width, one bit for a bit-select of a vector, else the width of the named signal (an element
// of an unpacked array).
uint32_t StatementCodeGenerator::concat_piece_width(const std::string& piece) const {
    const std::string cut = piece.substr(0, piece.find('['));
    if (cut.size() > 1 && contains_any(cut, {"'b", "'h", "'d", "'o"})) {
        const size_t quote = cut.find('\'');
        return quote == 0 ? 1 : static_cast<uint32_t>(std::stoul(cut.substr(0, quote)));
    }
    if (const auto select = trailing_select_width(piece)) return *select;
    const uint32_t width = std::max<uint32_t>(get_signal_width(cut), 1);
    const bool bit_select = piece.size() > cut.size() && !tables.array_signals.count(cut);
    return bit_select ? 1 : width;
}

std::string StatementCodeGenerator::concat_target_block(const std::vector<std::string>& pieces,
                                                        const std::string& value, bool nonblocking,
                                                        int indent) const {
    std::vector<uint32_t> widths;
    uint32_t total = 0;
    for (const std::string& piece : pieces) {
        const uint32_t w = concat_piece_width(piece);
        widths.push_back(w);
        total += w;
    }
    const std::string inner = make_indent(indent + 1);
    std::string out = make_indent(indent) + "{\n" + inner + "auto __concat_tmp = " + value + ";\n";
    uint32_t cur = total;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const uint32_t msb = cur - 1, lsb = cur - widths[i];
        cur = lsb;
        const std::string part = widths[i] == 1
                                     ? "core::Logic4(__concat_tmp[" + std::to_string(msb) + "])"
                                     : "__concat_tmp.slice(" + std::to_string(msb) + ", " + std::to_string(lsb) + ")";
        const std::string target = nonblocking
                                       ? transform_to_next_buffer(transform_signal_names(pieces[i]))
                                       : transform_signal_names(apply_lhs_identifier_replacement(pieces[i]));
        out += inner + generate_concat_elem_assign(target, part);
    }
    return out + make_indent(indent) + "}";
}

namespace {

struct IndexedSelect {
    std::string base, start, width, idx2;
    bool up = true;
};

// The first bracket group of lhs holding "+:" or "-:" at its top level, split into
// its parts, with the single index that may follow it.
bool find_indexed_select(const StatementCodeGenerator& gen, const std::string& lhs, IndexedSelect& sel) {
    size_t pos = 0;
    while (true) {
        const size_t open = lhs.find('[', pos);
        if (open == std::string::npos) return false;
        const size_t close = find_matching_bracket(lhs, open);
        if (close == std::string::npos) return false;
        const std::string inside = lhs.substr(open + 1, close - open - 1);
        const size_t colon = find_indexed_colon(inside);
        if (colon == std::string::npos) {
            pos = close + 1;
            continue;
        }
        sel.base = lhs.substr(0, open);
        sel.up = inside[colon - 1] == '+';
        sel.start = gen.widen_narrow_index_arithmetic(gen.transform_part_selects(end_trim(inside.substr(0, colon - 1))));
        sel.width = text::ltrim(inside.substr(colon + 1));
        sel.idx2.clear();
        if (close + 1 < lhs.size() && lhs[close + 1] == '[') {
            const size_t end = lhs.find(']', close + 2);
            if (end != std::string::npos) {
                std::string idx = text::trim(lhs.substr(close + 2, end - close - 2));
                if (!idx.empty() && find_range_colon(idx) == std::string::npos) sel.idx2 = idx;
            }
        }
        return true;
    }
}

std::string indexed_write(const IndexedSelect& sel, bool up, const std::string& value) {
    if (sel.idx2.empty()) {
        const std::string v =
            contains_any(value, {"& 0x", ">> "}) ? "core::Value4(" + sel.width + ", " + value + ")" : value;
        return sel.base + (up ? ".set_slice_up(" : ".set_slice_down(") + sel.start + ", " + sel.width + ", " + v + ");";
    }
    const std::string v = wrap_rhs_for_set_bit(value);
    if (up) return sel.base + ".set_bit((" + sel.start + ") + " + sel.idx2 + ", " + v + ");";
    return sel.base + ".set_bit((" + sel.start + ") - " + sel.width + " + 1 + " + sel.idx2 + ", " + v + ");";
}

// The index of a single-bit write as a machine integer.
std::string blocking_bit_index(const StatementCodeGenerator& gen, const std::string& idx) {
    if (text::ends_with(idx, "_")) return idx + ".to_uint64()";
    if (contains_any(idx, {"core::Value4", ".slice(", ".slice_up(", ".slice_down("})) return "(" + idx + ").to_uint64()";
    if (gen.is_value4_parameter(idx)) return idx + ".to_uint64()";
    return idx;
}

}  // namespace

std::string StatementCodeGenerator::generate(const ir::BlockingAssignment& stmt, int indent) {
    if (auto tree = tree_store(stmt.lhs_tree.get(), stmt.rhs_tree.get(), false, indent)) return *tree;
    note_text_store("blocking assignment", stmt.lhs_tree.get(), stmt.rhs_tree.get(), stmt.lhs + " = " + stmt.rhs);
    std::string target = stmt.lhs;
    if (!target.empty() && target.front() == '{' && target.back() == '}') {
        const std::vector<std::string> pieces = split_concat_target(target);
        if (pieces.size() >= 2) return concat_target_block(pieces, translate_value(stmt.rhs), false, indent);
        if (pieces.size() == 1) target = pieces[0];
    }
    const std::string ind = make_indent(indent);
    const std::string lhs = apply_passes(apply_lhs_identifier_replacement(target), {2, 3, 5});
    const Direction direction = indexed_direction(lhs);
    const std::string value = translate_value(stmt.rhs);

    IndexedSelect sel;
    if (direction != Direction::None && find_indexed_select(*this, lhs, sel))
        return ind + indexed_write(sel, direction == Direction::Up, value);

    const size_t open = find_final_group_open(lhs);
    if (open != std::string::npos) {
        const std::string inside = lhs.substr(open + 1, lhs.size() - open - 2);
        std::string base = lhs.substr(0, open);
        const size_t colon = has_top_level_ternary(inside) ? std::string::npos : find_range_colon(inside);
        if (colon != std::string::npos) {
            const std::string msb = text::trim(inside.substr(0, colon));
            const std::string lsb = text::trim(inside.substr(colon + 1));
            return ind + transform_part_selects(base) + ".set_slice(" + msb + ", " + lsb + ", " +
                   wrap_integer_for_set_slice(value, msb, lsb) + ");";
        }
        std::string name = base;
        if (!name.empty() && name.back() == '_') name.pop_back();
        const bool plain_member =
            !base.empty() && base.back() == '_' && !is_array_identifier(name) && !is_array_signal(name);
        if (scope.value4_locals.count(name) || plain_member) {
            const std::string idx = transform_part_selects(evaluate_constant_expr(text::trim(inside)));
            return ind + transform_part_selects(base) + ".set_bit(" + blocking_bit_index(*this, idx) + ", " +
                   wrap_rhs_for_set_bit(value) + ");";
        }
    }

    const std::string plain = transform_part_selects(lhs);
    std::string v = strip_concat_for_array(plain, value);
    if (scope.local_names.count(plain) && !scope.value4_locals.count(plain) && !scope.array_identifiers.count(plain) &&
        (contains_any(v, {"core::Value4", ".slice(", ".slice_up(", ".slice_down(", ".bit("}) || text::ends_with(v, "_")))
        v = "core::sv_to_uint64(" + v + ")";
    return ind + plain + " = " + v + ";";
}

namespace {

// A ":" inside a single index that makes it a range or a ternary, counted with
// separate depths over ( ) { } and [ ] (first character counted).
bool index_has_colon(const std::string& s) {
    if (s.empty()) return false;
    int round = 0, square = 0;
    const char first = s[0];
    if (first == '(' || first == '{') round = 1;
    else if (first == ')' || first == '}') round = -1;
    else if (first == '[') square = 1;
    else if (first == ']') square = -1;
    else if (first == ':') return !(s.size() > 1 && s[1] == ':');
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '(' || c == '{') ++round;
        else if (c == ')' || c == '}') --round;
        else if (c == '[') ++square;
        else if (c == ']') --square;
        else if (c == ':' && round == 0 && square == 0) {
            if (s[i - 1] == ':' || s[i - 1] == '+' || s[i - 1] == '-') continue;
            if (i + 1 < s.size() && s[i + 1] == ':') continue;
            return true;
        }
    }
    return false;
}

}  // namespace

std::string StatementCodeGenerator::generate(const ir::NonblockingAssignment& stmt, int indent) {
    if (auto tree = tree_store(stmt.lhs_tree.get(), stmt.rhs_tree.get(), true, indent)) return *tree;
    note_text_store("nonblocking assignment", stmt.lhs_tree.get(), stmt.rhs_tree.get(), stmt.lhs + " <= " + stmt.rhs);
    std::string target = stmt.lhs;
    if (!target.empty() && target.front() == '{' && target.back() == '}') {
        const std::vector<std::string> pieces = split_concat_target(target);
        if (pieces.size() >= 2) return concat_target_block(pieces, translate_value(stmt.rhs), true, indent);
        if (pieces.size() == 1) target = pieces[0];
    }
    const std::string ind = make_indent(indent);
    const std::string lhs = apply_passes(target, {2, 5});
    const Direction direction = indexed_direction(lhs);
    const std::string nlhs = transform_to_next_buffer(lhs);
    const std::string value = translate_value(stmt.rhs);

    IndexedSelect sel;
    if (direction != Direction::None && find_indexed_select(*this, nlhs, sel))
        return ind + indexed_write(sel, sel.up, value);

    const size_t open = find_final_group_open(nlhs);
    if (open != std::string::npos) {
        const std::string inside = nlhs.substr(open + 1, nlhs.size() - open - 2);
        const size_t colon = has_top_level_ternary(inside) ? std::string::npos : find_range_colon(inside);
        if (colon != std::string::npos) {
            const std::string msb = text::trim(inside.substr(0, colon));
            const std::string lsb = text::trim(inside.substr(colon + 1));
            return ind + transform_part_selects(nlhs.substr(0, open)) + ".set_slice(" + msb + ", " + lsb + ", " +
                   wrap_integer_for_set_slice(value, msb, lsb) + ");";
        }
        if (!index_has_colon(inside)) {
            const std::string prefix = transform_part_selects(nlhs.substr(0, open));
            const std::string member = prefix.substr(0, prefix.find('['));
            std::string name = member;
            if (name.size() >= 7 && text::ends_with(name, "_next_")) name = name.substr(0, name.size() - 6);
            if (!name.empty() && name.back() == '_') name.pop_back();
            bool element = false;
            if (scope.array_identifiers.count(name) || is_array_signal(name)) {
                const auto n = static_cast<size_t>(std::count(prefix.begin(), prefix.end(), '['));
                const std::vector<uint32_t> dims = get_array_dims(name);
                element = (dims.empty() && n == 0) || dims.size() > n;
            }
            if (!member.empty() && member.back() == '_' && !element) {
                std::string idx = evaluate_constant_expr(transform_part_selects(inside));
                const bool numeric = !idx.empty() && idx.find_first_not_of("0123456789-") == std::string::npos;
                const bool int_local =
                    scope.local_names.count(idx) && !is_value4_parameter(idx) && !is_array_identifier(idx);
                if (!numeric && !int_local &&
                    !contains_any(idx, {".to_uint64()", "static_cast<uint32_t>", ".to_uint32()"}))
                    idx = "(" + idx + ").to_uint64()";
                const size_t first = prefix.find('[');
                if (first != std::string::npos) {
                    const size_t end = prefix.find(']', first);
                    const std::string group = prefix.substr(first + 1, end == std::string::npos ? std::string::npos
                                                                                               : end - first - 1);
                    const size_t range = find_range_colon(group);
                    if (range != std::string::npos) {
                        const std::string lsb = text::trim(group.substr(range + 1));
                        const std::string position = lsb == "0" ? idx : lsb + " + " + idx;
                        return ind + prefix.substr(0, first) + ".set_bit(" + position + ", " + value + ");";
                    }
                }
                return ind + prefix + ".set_bit(" + idx + ", " + value + ");";
            }
        }
    }

    const std::string plain = transform_part_selects(nlhs);
    return ind + plain + " = " + strip_concat_for_array(plain, value) + ";";
}

}  // namespace korvel::codegen
