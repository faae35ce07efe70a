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
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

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

// The start value of a loop when it is a constant.
std::optional<int32_t> constant_start(const std::string& init) {
    try {
        return StatementCodeGenerator::parse_loop_init(init);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

}  // namespace

std::string StatementCodeGenerator::unrolled_case(const ir::CaseStatement& stmt, const std::string& loop_var,
                                                  int value, int indent) {
    const std::string ind = make_indent(indent);
    const std::vector<std::string> conditions = covered_case_conditions(stmt, case_form_of(stmt));
    size_t label_number = 0;
    std::string out;
    bool opened = false;
    auto body = [&](const ir::StatementList& list) {
        for (const auto& s : list) out += generate_with_loop_substitution(*s, loop_var, value, indent + 1) + "\n";
    };
    for (const ir::CaseItem& item : stmt.items) {
        if (item.labels.empty()) body(item.body);
        for (size_t k = 0; k < item.labels.size(); ++k) {
            out += ind + (opened ? "} else if (" : "if (") + conditions[label_number++] + ") {\n";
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
        for (const auto& s : stmt.body) {
            scope.loop_var_values[inner] = v;
            const std::string piece = generate_with_loop_substitution(*s, loop_var, value, indent);
            scope.loop_var_values.erase(inner);
            out += (first ? "" : "\n") + piece;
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
        return generate(static_cast<const ir::BlockingAssignment&>(statement), indent);
    }
    case ir::StatementKind::NonblockingAssignment: {
        return generate(static_cast<const ir::NonblockingAssignment&>(statement), indent);
    }
    case ir::StatementKind::If: {
        const auto& s = static_cast<const ir::IfStatement&>(statement);
        const std::string cond = covered_condition("if condition", s.line, s.condition_tree.get(), s.condition);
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
        // A local declared by an earlier iteration gets its initial value again.
        if (scope.declared_loop_locals.count(d.name)) return repeated_local(d, indent);
        return generate(*unrolled_declaration(d), indent);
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
