// For statements: the unrolling decision, the unrolling itself, and the text of
// each body statement of an unrolled loop with the loop variables replaced by
// their values (nested constant loops unrolled in place).

#include <algorithm>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>

#include "codegen/expressions/constant_evaluation.hpp"
#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "codegen/statements/statement_code_generator_scan.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

using namespace target_scan;

namespace {

bool body_leaves_early(const ir::StatementList& body) {
    for (const auto& s : body)
        if (StatementCodeGenerator::contains_break_or_continue(*s)) return true;
    return false;
}

bool condition_holds(int32_t v, int32_t bound, bool inclusive, bool ascending) {
    if (ascending) return inclusive ? v <= bound : v < bound;
    return inclusive ? v >= bound : v > bound;
}

int32_t wrapping_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The number of iterations of the loop, or 0 when it runs more than may be unrolled.
int32_t unroll_count(int32_t start, int32_t bound, bool inclusive, bool ascending, int32_t step) {
    int32_t v = start;
    int32_t count = 0;
    for (; condition_holds(v, bound, inclusive, ascending); ++count) {
        if (count + 1 > StatementCodeGenerator::MAX_UNROLL_ITERATIONS) return 0;
        v = wrapping_add(v, step);
    }
    return count;
}

// Counts the copies of a body that the loops being unrolled around it make: nested loops
// multiply, so a loop is unrolled only while the product stays within the statement budget
// (a thousand nested two-iteration loops would otherwise make 2^1000 copies).
class UnrolledCopies {
public:
    UnrolledCopies(int64_t& copies, int32_t count) : copies_(copies), saved_(copies) { copies_ *= count; }
    ~UnrolledCopies() { copies_ = saved_; }
    UnrolledCopies(const UnrolledCopies&) = delete;
    UnrolledCopies& operator=(const UnrolledCopies&) = delete;

private:
    int64_t& copies_;
    int64_t saved_;
};

// True when the loop runs at most as many iterations as may be unrolled, the copies of its
// body times the copies already made by the loops unrolled around it stay within the
// statement budget, and the statements this unrolling writes fit in what is left of the
// budget of the whole nest (taken from it then). The nest's budget is needed because loops
// kept as loops may hold unrolled loops again: without it each level of a deep nest would
// spend a budget of its own.
bool take_unroll_budget(int32_t start, int32_t bound, bool inclusive, bool ascending, int32_t step,
                        const ir::StatementList& body, const BodyScope& scope, int64_t& spent) {
    const int32_t count = unroll_count(start, bound, inclusive, ascending, step);
    if (count == 0 && condition_holds(start, bound, inclusive, ascending)) return false;
    const int64_t per_iteration = std::max<int64_t>(1, static_cast<int64_t>(StatementCodeGenerator::count_statements(body)));
    const int64_t written = std::max<int64_t>(count, 1) * per_iteration;
    const auto budget = static_cast<int64_t>(StatementCodeGenerator::MAX_UNROLLED_STATEMENTS);
    if (scope.unrolled_copies * written > budget || spent + written > budget) return false;
    spent += written;
    return true;
}

// Marks the for statements generated while it lives as one nest: the outermost one starts
// the nest with the whole unrolling budget.
class LoopNest {
public:
    explicit LoopNest(BodyScope& scope) : scope_(scope), outermost_(!scope.in_loop_nest) {
        if (!outermost_) return;
        scope_.in_loop_nest = true;
        scope_.unrolled_statements = 0;
    }
    ~LoopNest() {
        if (outermost_) scope_.in_loop_nest = false;
    }
    LoopNest(const LoopNest&) = delete;
    LoopNest& operator=(const LoopNest&) = delete;

private:
    BodyScope& scope_;
    bool outermost_;
};

// Folds the constant content of every top-level bracket group that holds one of
// the markers.
std::string fold_brackets(std::string t, std::initializer_list<const char*> markers) {
    size_t pos = 0;
    while (true) {
        const size_t open = t.find('[', pos);
        if (open == std::string::npos) return t;
        const size_t close = find_matching_bracket(t, open);
        if (close == std::string::npos) return t;
        const std::string content = t.substr(open + 1, close - open - 1);
        bool marked = false;
        for (const char* m : markers) marked = marked || text::contains(content, m);
        size_t next = close + 1;
        if (marked) {
            const std::string folded = evaluate_constant_expr(content);
            if (folded != content) {
                t.replace(open + 1, content.size(), folded);
                next = open + 1 + folded.size() + 1;
            }
        }
        pos = next;
    }
}

// The start value of a loop when it is a constant.
std::optional<int32_t> constant_start(const std::string& init) {
    try {
        return StatementCodeGenerator::parse_loop_init(init);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

const std::initializer_list<const char*> ALL_MARKERS = {"core::Value4", ".signed_multiply(", ".signed_divide(",
                                                        ".signed_modulo("};

struct IndexSlice {
    std::string outer, start, width;
    bool up = true;
};

// The first bracket group of a base holding "+:" or "-:".
bool find_index_slice(const StatementCodeGenerator& gen, const std::string& base, IndexSlice& slice) {
    size_t pos = 0;
    while (true) {
        const size_t open = base.find('[', pos);
        if (open == std::string::npos) return false;
        const size_t close = find_matching_bracket(base, open);
        if (close == std::string::npos) return false;
        const std::string content = base.substr(open + 1, close - open - 1);
        const bool up = text::contains(content, "+:");
        if (up || text::contains(content, "-:")) {
            const size_t split = content.find(up ? "+:" : "-:");
            slice.outer = base.substr(0, open);
            slice.start = gen.transform_part_selects(end_trim(content.substr(0, split)));
            slice.width = text::ltrim(content.substr(split + 2));
            slice.up = up;
            return true;
        }
        pos = close + 1;
    }
}

std::string index_slice_bit_write(const IndexSlice& s, const std::string& idx, const std::string& v) {
    const std::string w = wrap_rhs_for_set_bit(v);
    if (s.up) return s.outer + ".set_bit((" + s.start + ") + " + idx + ", " + w + ");";
    return s.outer + ".set_bit((" + s.start + ") - " + s.width + " + 1 + " + idx + ", " + w + ");";
}

// The first ":" at depth 0 counting only parentheses (first character counted).
size_t find_paren_colon(const std::string& s) {
    if (s.empty()) return std::string::npos;
    if (s[0] == ':') return 0;
    int depth = s[0] == '(' ? 1 : s[0] == ')' ? -1 : 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        else if (s[i] == ')') --depth;
        else if (s[i] == ':' && depth == 0) return i;
    }
    return std::string::npos;
}

bool has_index_slice_marker(const std::string& base) {
    return text::contains(base, "+:") || text::contains(base, "-:");
}

}  // namespace

std::string StatementCodeGenerator::unrolled_bit_index(const std::string& idx) const {
    const std::string i = evaluate_constant_expr(idx);
    if (text::ends_with(i, "_")) return i + ".to_uint64()";
    for (const char* m : {"core::Value4", ".slice(", ".slice_up(", ".slice_down("})
        if (text::contains(i, m)) return "(" + i + ").to_uint64()";
    if (is_value4_parameter(i)) return i + ".to_uint64()";
    return i;
}

std::string StatementCodeGenerator::substitute_all(const std::string& text, const std::string& loop_var,
                                                   int value) const {
    std::string t = substitute_loop_var(text, loop_var, value);
    for (const auto& [name, v] : scope.loop_var_values)
        if (name != loop_var) t = substitute_loop_var(t, name, v);
    return t;
}

// A concatenation target of an unrolled blocking assignment: the block storing every
// piece when it has several pieces; a single piece becomes the target itself.
std::optional<std::string> StatementCodeGenerator::unrolled_concat_target(std::string& target, const std::string& value,
                                                                          int indent) const {
    if (target.empty() || target.front() != '{' || target.back() != '}') return std::nullopt;
    const std::vector<std::string> pieces = split_concat_target(target);
    if (pieces.size() >= 2) return concat_target_block(pieces, translate_value(value), false, indent);
    if (pieces.size() == 1) target = pieces[0];
    return std::nullopt;
}

std::string StatementCodeGenerator::unrolled_blocking(const std::string& target, const std::string& value,
                                                      int indent) const {
    std::string tgt = target;
    if (std::optional<std::string> block = unrolled_concat_target(tgt, value, indent)) return *block;
    const std::string ind = make_indent(indent);
    const std::string t = apply_passes(apply_lhs_identifier_replacement(tgt), {2, 3, 5});
    const std::string v = apply_passes(value, {2, 3, 4, 5, 6, 7});
    auto plain = [&]() {
        const std::string tp = transform_part_selects(fold_brackets(t, {"core::Value4", ".signed_multiply("}));
        return ind + tp + " = " + strip_concat_for_array(tp, v) + ";";
    };
    const size_t open = find_final_group_open(t);
    if (open == std::string::npos) return plain();
    const std::string base = t.substr(0, open);
    const std::string content = t.substr(open + 1, t.size() - open - 2);

    const size_t indexed = find_indexed_colon(content);
    if (indexed != std::string::npos) {
        const std::string start = transform_part_selects(end_trim(content.substr(0, indexed - 1)));
        const std::string width = text::ltrim(content.substr(indexed + 1));
        const std::string vv =
            text::contains(v, "& 0x") || text::contains(v, ">> ") ? "core::Value4(" + width + ", " + v + ")" : v;
        const bool up = content[indexed - 1] == '+';
        return ind + transform_part_selects(base) + (up ? ".set_slice_up(" : ".set_slice_down(") + start + ", " +
               width + ", " + vv + ");";
    }
    IndexSlice slice;
    const size_t colon = find_range_colon(content);
    if (colon != std::string::npos) {
        const std::string msb = end_trim(content.substr(0, colon));
        const std::string lsb = text::ltrim(content.substr(colon + 1));
        const std::string w = wrap_integer_for_set_slice(v, msb, lsb);
        if (has_index_slice_marker(base) && find_index_slice(*this, base, slice)) {
            const std::string sl = slice.up ? "slice_up" : "slice_down";
            const std::string part = "(" + slice.start + ", " + slice.width;
            return ind + "{ auto __ips_t = " + slice.outer + "." + sl + part + "); __ips_t.set_slice(" + msb + ", " +
                   lsb + ", " + w + "); " + slice.outer + ".set_" + sl + part + ", __ips_t); }";
        }
        return ind + base + ".set_slice(" + msb + ", " + lsb + ", " + w + ");";
    }
    const std::string idx = text::ltrim(content);
    if (has_index_slice_marker(base) && find_index_slice(*this, base, slice))
        return ind + index_slice_bit_write(slice, idx, v);
    std::string name = base;
    if (!name.empty() && name.back() == '_') name.pop_back();
    if ((text::ends_with(base, "_") && !is_array_identifier(name) && !is_array_signal(name)) ||
        is_value4_parameter(name))
        return ind + base + ".set_bit(" + unrolled_bit_index(idx) + ", " + wrap_rhs_for_set_bit(v) + ");";
    return plain();
}

// `base[a+:w] = v`, `base[a-:w] = v` or `base[m:l] = v` inside an unrolled loop as a slice
// write of `base`; empty when `content` (the bracket content) is no range.
std::string StatementCodeGenerator::unrolled_slice_write(const std::string& base, const std::string& content,
                                                         const std::string& v) const {
    const bool up = text::contains(content, "+:");
    if (up || text::contains(content, "-:")) {
        const size_t split = content.find(up ? "+:" : "-:");
        const std::string start = transform_part_selects(end_trim(content.substr(0, split)));
        return base + (up ? ".set_slice_up(" : ".set_slice_down(") + start + ", " +
               text::ltrim(content.substr(split + 2)) + ", " + v + ");";
    }
    const size_t colon = find_paren_colon(content);
    if (colon != std::string::npos)
        return base + ".set_slice(" + text::rtrim(content.substr(0, colon)) + ", " + text::ltrim(content.substr(colon + 1)) +
               ", " + v + ");";
    return {};
}

std::string StatementCodeGenerator::unrolled_nested_blocking(const std::string& target, const std::string& value,
                                                             int indent) const {
    std::string tgt = target;
    if (std::optional<std::string> block = unrolled_concat_target(tgt, value, indent)) return *block;
    const std::string ind = make_indent(indent);
    const std::string t = apply_passes(apply_lhs_identifier_replacement(tgt), {2, 3, 5});
    const std::string v = apply_passes(value, {2, 3, 4, 5, 6, 7});
    const std::string plain = ind + t + " = " + strip_concat_for_array(t, v) + ";";
    const size_t open = find_final_group_open(t);
    if (open == std::string::npos) return plain;
    const std::string base = t.substr(0, open);
    const std::string content = t.substr(open + 1, t.size() - open - 2);
    if (std::string write = unrolled_slice_write(base, content, v); !write.empty()) return ind + write;
    IndexSlice slice;
    if (has_index_slice_marker(base) && find_index_slice(*this, base, slice))
        return ind + index_slice_bit_write(slice, content, v);
    std::string name = base;
    while (!name.empty() && name.back() == '_') name.pop_back();
    if ((text::ends_with(base, "_") && !is_array_identifier(name) && !is_array_signal(name)) ||
        is_value4_parameter(name))
        return ind + base + ".set_bit(" + unrolled_bit_index(content) + ", " + wrap_rhs_for_set_bit(v) + ");";
    return plain;
}

std::string StatementCodeGenerator::unrolled_nonblocking(const std::string& target, const std::string& value,
                                                         int indent) const {
    if (!target.empty() && target.front() == '{' && target.back() == '}') {
        const std::vector<std::string> pieces = split_concat_target(target);
        if (pieces.size() >= 2)
            return concat_target_block(pieces, apply_passes(value, {2, 3, 4, 5, 6, 7}), true, indent);
    }
    const std::string ind = make_indent(indent);
    const std::string nt = transform_to_next_buffer(apply_passes(target, {2, 3, 5}));
    const std::string v = apply_passes(value, {2, 3, 4, 5, 6, 7});
    auto plain = [&]() {
        const std::string tp = transform_part_selects(fold_brackets(nt, ALL_MARKERS));
        return ind + tp + " = " + strip_concat_for_array(tp, fold_brackets(v, ALL_MARKERS)) + ";";
    };
    const size_t open = find_final_group_open(nt);
    if (open == std::string::npos) return plain();
    const std::string base = nt.substr(0, open);
    const std::string content = nt.substr(open + 1, nt.size() - open - 2);
    if (std::string write = unrolled_slice_write(base, content, v); !write.empty()) return ind + write;
    if (content.find(':') != std::string::npos) return plain();
    IndexSlice slice;
    if (has_index_slice_marker(base) && find_index_slice(*this, base, slice))
        return ind + index_slice_bit_write(slice, content, v);
    std::string name = base;
    if (name.size() > 6 && text::ends_with(name, "_next_")) name = name.substr(0, name.size() - 6);
    if (!name.empty() && name.back() == '_') name.pop_back();
    if (text::ends_with(base, "_") && !is_array_identifier(name) && !is_array_signal(name))
        return ind + base + ".set_bit(" + content + ", " + v + ");";
    return plain();
}

std::string StatementCodeGenerator::unrolled_case(const ir::CaseStatement& stmt, const std::string& loop_var,
                                                  int value, int indent) {
    const std::string ind = make_indent(indent);
    const CaseForm form = case_form_of(stmt);
    const std::string sel = apply_passes(substitute_all(stmt.selector, loop_var, value), {2, 3, 4, 5, 6});
    const std::vector<std::string> tree_conditions = tree_case_conditions(stmt);
    if (tree_conditions.empty() && !stmt.items.empty())
        note_text_value("unrolled case labels", stmt.selector_tree.get(), stmt.selector);
    size_t label_number = 0;
    std::string out;
    bool opened = false;
    auto body = [&](const ir::StatementList& list) {
        for (const auto& s : list) out += generate_with_loop_substitution(*s, loop_var, value, indent + 1) + "\n";
    };
    for (const ir::CaseItem& item : stmt.items) {
        if (item.labels.empty()) body(item.body);
        for (const std::string& label : item.labels) {
            const std::string cond = tree_conditions.empty()
                                         ? case_label_condition(sel, substitute_all(label, loop_var, value), form, true)
                                         : tree_conditions[label_number];
            ++label_number;
            out += ind + (opened ? "} else if (" : "if (") + cond + ") {\n";
            opened = true;
            body(item.body);
        }
    }
    const bool has_default = !stmt.default_body.empty();
    if (has_default) {
        out += ind + (opened ? "} else {\n" : "{\n");
        body(stmt.default_body);
    }
    if (opened || has_default) out += ind + "}";
    return out;
}

std::string StatementCodeGenerator::unrolled_nested_for(const ir::ForLoopStatement& stmt, const std::string& loop_var,
                                                        int value, int indent) {
    if (body_leaves_early(stmt.body)) return generate_actual_for_loop(stmt, indent);
    const std::string& inner = stmt.loop_var;
    scope.local_names.insert(inner);
    // Every enclosing loop's value goes into the header, so that a condition may
    // name the variable of any outer level.
    auto header = [&](const std::string& text) {
        std::string t = inner == loop_var ? text : substitute_loop_var(text, loop_var, value);
        for (const auto& [name, v] : scope.loop_var_values)
            if (name != loop_var && name != inner) t = substitute_loop_var(t, name, v);
        return t;
    };
    const std::optional<int32_t> start_value = constant_start(header(stmt.init));
    if (!start_value) return generate_actual_for_loop(stmt, indent);
    const int32_t start = *start_value;
    int32_t bound = 0;
    bool inclusive = false, ascending = true;
    if (condition_reads_state(stmt, loop_var) ||
        !parse_loop_condition(header(stmt.condition), inner, bound, inclusive, ascending))
        return generate_actual_for_loop(stmt, indent);
    if (!is_counting_step(header(stmt.step), inner)) return generate_actual_for_loop(stmt, indent);
    const int32_t step = parse_loop_step(header(stmt.step), inner);
    if (step == 0) throw std::runtime_error("Nested loop step cannot be zero");
    if (!take_unroll_budget(start, bound, inclusive, ascending, step, stmt.body, scope, scope.unrolled_statements))
        return generate_actual_for_loop(stmt, indent);
    const UnrolledCopies copies(scope.unrolled_copies, unroll_count(start, bound, inclusive, ascending, step));

    std::string out;
    bool first = true;
    for (int32_t v = start; condition_holds(v, bound, inclusive, ascending); v = wrapping_add(v, step)) {
        auto nested = [&](const std::string& text) {
            std::string t = substitute_loop_var(text, loop_var, value);
            t = substitute_loop_var(t, inner, v);
            for (const auto& [name, val] : scope.loop_var_values)
                if (name != loop_var && name != inner) t = substitute_loop_var(t, name, val);
            return t;
        };
        for (const auto& s : stmt.body) {
            std::string piece;
            if (s->kind() == ir::StatementKind::BlockingAssignment) {
                const auto& a = static_cast<const ir::BlockingAssignment&>(*s);
                scope.loop_var_values[inner] = v;
                std::optional<std::string> tree = tree_store(a.lhs_tree.get(), a.rhs_tree.get(), false, indent);
                scope.loop_var_values.erase(inner);
                if (tree) {
                    piece = *tree;
                } else {
                    note_text_store("nested unrolled assignment", a.lhs_tree.get(), a.rhs_tree.get(), a.lhs + " = " + a.rhs);
                    piece = unrolled_nested_blocking(nested(a.lhs), nested(a.rhs), indent);
                }
            } else if (s->kind() == ir::StatementKind::VariableDecl) {
                const auto& d = static_cast<const ir::VariableDeclStatement&>(*s);
                scope.local_names.insert(d.name);
                const std::string init =
                    d.init.empty() ? d.init : substitute_loop_var(substitute_loop_var(d.init, loop_var, value), inner, v);
                scope.loop_var_values[inner] = v;
                const std::optional<std::string> store =
                    scope.declared_loop_locals.count(d.name) ? tree_local_store(d, indent) : std::nullopt;
                if (store) {
                    piece = *store;
                } else if (scope.declared_loop_locals.count(d.name)) {
                    if (!d.init.empty()) note_text_value("nested unrolled repeated local", d.init_tree.get(), d.init);
                    piece = d.init.empty() ? make_indent(indent) + "/* skipped orphaned loop var: " + d.name + " */"
                                           : make_indent(indent) + d.name + " = " +
                                                 apply_passes(init, {2, 3, 4, 5, 6}) + ";";
                } else {
                    ir::VariableDeclStatement copy(d.name, d.type, d.width, init);
                    copy.four_state = d.four_state;
                    copy.init_tree = d.init_tree;
                    piece = generate(copy, indent);
                }
                scope.loop_var_values.erase(inner);
            } else {
                scope.loop_var_values[inner] = v;
                piece = generate_with_loop_substitution(*s, loop_var, value, indent);
                scope.loop_var_values.erase(inner);
            }
            out += (first ? "" : "\n") + fold_brackets(piece, ALL_MARKERS);
            first = false;
        }
    }
    return out;
}

std::string StatementCodeGenerator::generate_with_loop_substitution(const ir::Statement& statement,
                                                                    const std::string& loop_var, int value,
                                                                    int indent) {
    const std::string ind = make_indent(indent);
    switch (statement.kind()) {
    case ir::StatementKind::BlockingAssignment: {
        const auto& s = static_cast<const ir::BlockingAssignment&>(statement);
        if (auto tree = tree_store(s.lhs_tree.get(), s.rhs_tree.get(), false, indent)) return *tree;
        note_text_store("unrolled blocking assignment", s.lhs_tree.get(), s.rhs_tree.get(), s.lhs + " = " + s.rhs);
        return unrolled_blocking(substitute_all(s.lhs, loop_var, value), substitute_all(s.rhs, loop_var, value),
                                 indent);
    }
    case ir::StatementKind::NonblockingAssignment: {
        const auto& s = static_cast<const ir::NonblockingAssignment&>(statement);
        if (auto tree = tree_store(s.lhs_tree.get(), s.rhs_tree.get(), true, indent)) return *tree;
        note_text_store("unrolled nonblocking assignment", s.lhs_tree.get(), s.rhs_tree.get(), s.lhs + " <= " + s.rhs);
        return unrolled_nonblocking(substitute_all(s.lhs, loop_var, value), substitute_all(s.rhs, loop_var, value),
                                    indent);
    }
    case ir::StatementKind::If: {
        const auto& s = static_cast<const ir::IfStatement&>(statement);
        const std::optional<std::string> tree = tree_condition(s.condition_tree.get());
        if (!tree) note_text_value("unrolled if condition", s.condition_tree.get(), s.condition);
        const std::string cond =
            tree ? *tree
                 : wrap_condition_for_bool(apply_passes(substitute_all(s.condition, loop_var, value), {2, 3, 4, 5, 6}));
        std::string out = ind + "if (" + cond + ") {\n";
        for (const auto& t : s.then_body) out += generate_with_loop_substitution(*t, loop_var, value, indent + 1) + "\n";
        if (!s.else_body.empty()) {
            out += ind + "} else {\n";
            for (const auto& t : s.else_body)
                out += generate_with_loop_substitution(*t, loop_var, value, indent + 1) + "\n";
        }
        return out + ind + "}";
    }
    case ir::StatementKind::Case:
        return unrolled_case(static_cast<const ir::CaseStatement&>(statement), loop_var, value, indent);
    case ir::StatementKind::ForLoop:
        return unrolled_nested_for(static_cast<const ir::ForLoopStatement&>(statement), loop_var, value, indent);
    case ir::StatementKind::VariableDecl: {
        const auto& d = static_cast<const ir::VariableDeclStatement&>(statement);
        scope.local_names.insert(d.name);
        const std::string init = d.init.empty() ? d.init : substitute_all(d.init, loop_var, value);
        if (scope.declared_loop_locals.count(d.name)) {
            if (d.init.empty()) return ind + "/* skipped orphaned loop var: " + d.name + " */";
            if (std::optional<std::string> store = tree_local_store(d, indent)) return *store;
            note_text_value("unrolled repeated local", d.init_tree.get(), d.init);
            return ind + d.name + " = " + apply_passes(init, {2, 3, 4, 5, 6}) + ";";
        }
        ir::VariableDeclStatement copy(d.name, d.type, d.width, init);
        copy.four_state = d.four_state;
        copy.init_tree = d.init_tree;
        return generate(copy, indent);
    }
    case ir::StatementKind::Return: {
        const auto& r = static_cast<const ir::ReturnStatement&>(statement);
        if (r.value.empty()) return generate(r, indent);
        // The tree reads the loop variables through their current values.
        ir::ReturnStatement copy(substitute_all(r.value, loop_var, value));
        copy.value_tree = r.value_tree;
        return generate(copy, indent);
    }
    default: return generate(statement, indent);
    }
}

std::string StatementCodeGenerator::generate(const ir::ForLoopStatement& stmt, int indent) {
    const LoopNest nest(scope);
    if (body_leaves_early(stmt.body)) return generate_actual_for_loop(stmt, indent);
    // A start value known only at run time (a signal, say) makes a real loop.
    const std::optional<int32_t> start_value = constant_start(stmt.init);
    if (!start_value) return generate_actual_for_loop(stmt, indent);
    const int32_t start = *start_value;
    int32_t bound = 0;
    bool inclusive = false, ascending = true;
    if (condition_reads_state(stmt, stmt.loop_var) ||
        !parse_loop_condition(stmt.condition, stmt.loop_var, bound, inclusive, ascending))
        return generate_actual_for_loop(stmt, indent);
    if (!is_counting_step(stmt.step, stmt.loop_var)) return generate_actual_for_loop(stmt, indent);
    const int32_t step = parse_loop_step(stmt.step, stmt.loop_var);
    if (step == 0) throw std::runtime_error("Loop step cannot be zero");
    // A loop too long to unroll (a large memory initialisation, say) stays a loop.
    if (!take_unroll_budget(start, bound, inclusive, ascending, step, stmt.body, scope, scope.unrolled_statements))
        return generate_actual_for_loop(stmt, indent);
    const UnrolledCopies copies(scope.unrolled_copies, unroll_count(start, bound, inclusive, ascending, step));

    std::unordered_map<std::string, int32_t> values;
    static const std::regex assignment("([a-zA-Z_][a-zA-Z0-9_]*)\\s*=\\s*([^,]+)");
    for (auto it = std::sregex_iterator(stmt.init.begin(), stmt.init.end(), assignment); it != std::sregex_iterator();
         ++it) {
        try {
            values[(*it)[1].str()] = eval_const_int_expr(text::trim((*it)[2].str()));
        } catch (const std::exception&) {
        }
    }
    std::unordered_map<std::string, int32_t> deltas;
    const std::vector<std::string> step_vars = extract_loop_vars_from_step(stmt.step);
    for (const std::string& name : step_vars) {
        deltas[name] = parse_step_delta(stmt.step, name);
        scope.local_names.insert(name);
    }
    values.try_emplace(stmt.loop_var, start);
    deltas[stmt.loop_var] = step;
    scope.local_names.insert(stmt.loop_var);
    ++scope.unroll_depth;

    // A loop unrolled inside the body of a real loop that itself stands in an
    // unrolled loop keeps the enclosing values visible and hands them back.
    const std::unordered_map<std::string, int32_t> enclosing = scope.loop_var_values;
    std::string out;
    bool first = true;
    for (int32_t v = start; condition_holds(v, bound, inclusive, ascending); v = wrapping_add(v, step)) {
        scope.loop_var_values = enclosing;
        for (const auto& [name, value] : values) scope.loop_var_values[name] = value;
        for (const auto& s : stmt.body) {
            out += (first ? "" : "\n") + generate_with_loop_substitution(*s, stmt.loop_var, v, indent);
            first = false;
        }
        for (auto& [name, value] : values) {
            auto d = deltas.find(name);
            value = wrapping_add(value, d == deltas.end() ? 0 : d->second);
        }
    }
    scope.loop_var_values = enclosing;
    for (const std::string& name : step_vars) scope.local_names.erase(name);
    scope.local_names.erase(stmt.loop_var);
    --scope.unroll_depth;
    return out;
}

}  // namespace korvel::codegen
