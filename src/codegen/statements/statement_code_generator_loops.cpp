// Loop-header analysis (start value, condition, step, step variables, loop
// variable substitution) and real C++ for loops.

#include <algorithm>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "codegen/expressions/constant_evaluation.hpp"
#include "codegen/modules/continuous_assign_code_generator.hpp"
#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

// Turns loop headers, held as text and as expression trees, into numbers and into C++ for loops.
// The parsing functions work on header text alone and yield the start, bound, direction and step,
// while the emitting ones prefer the trees and report a failure where these do not cover the
// source. generate_actual_for_loop evaluates the start, then emits condition, step and body,
// sharing names, enclosing loop values, variable ranges and declared locals through scope. Its
// order matters: the start still sees the enclosing loops' values, later parts see the loop's own
// variables, and the scope entries it hides are put back at the end.
bool body_leaves_early(const ir::StatementList& body) {
    for (const auto& s : body)
        if (StatementCodeGenerator::contains_break_or_continue(*s)) return true;
    return false;
}

// Removes parentheses that enclose the whole text, as often as they do.
std::string strip_enclosing_parens(std::string s, bool trim_each) {
    // Trimming after each removal exposes the next pair: "( (a) )" first becomes " (a) ", and only
    // without its blanks does the text start and end with parentheses again.
    if (trim_each) s = text::trim(s);
    while (text::outer_parens_enclose_all(s)) {
        s = s.substr(1, s.size() - 2);
        if (trim_each) s = text::trim(s);
    }
    return s;
}

}  // namespace

bool StatementCodeGenerator::contains_break_or_continue(const ir::Statement& statement) {
    switch (statement.kind()) {
    case ir::StatementKind::Break:
    case ir::StatementKind::Continue: return true;
    case ir::StatementKind::If: {
        const auto& s = static_cast<const ir::IfStatement&>(statement);
        return body_leaves_early(s.then_body) || body_leaves_early(s.else_body);
    }
    case ir::StatementKind::Case: {
        const auto& s = static_cast<const ir::CaseStatement&>(statement);
        for (const auto& item : s.items)
            if (body_leaves_early(item.body)) return true;
        // The default branch is stored apart from the items, so it needs its own look after them.
        return body_leaves_early(s.default_body);
    }
    // Nested loops end the search here on purpose: a break or continue inside one binds to that
    // inner loop and does not leave the body being examined.
    default: return false;
    }
}

// Evaluates what follows the "=" of a leading assignment, up to the first comma, so "i = 0, j = 5"
// gives 0. Text that does not begin with such an assignment is evaluated whole. Anything that is
// not a constant ends in a runtime_error that quotes the full header text.
int32_t StatementCodeGenerator::parse_loop_init(const std::string& init) {
    try {
        static const std::regex assignment("^[a-zA-Z_][a-zA-Z0-9_]*\\s*=\\s*([^,]+)");
        std::smatch m;
        const std::string value = std::regex_search(init, m, assignment) ? m[1].str() : init;
        return eval_const_int_expr(text::trim(value));
    } catch (const std::exception&) {
        throw std::runtime_error("Cannot parse loop initial value: " + init);
    }
}

// Recognises only comparisons with the variable alone on the left and a constant on the right; "8
// > i" yields false. The direction comes from the operator, not from the step. On false the three
// output parameters keep the values they had.
bool StatementCodeGenerator::parse_loop_condition(const std::string& condition, const std::string& variable,
                                                  int32_t& bound, bool& inclusive, bool& ascending) {
    std::string c = condition;
    // The wrapper's prefix has 13 characters and its closing parenthesis is the fourteenth one
    // dropped. "core::Logic4(i < 8)" has 19 characters, so 5 remain: "i < 8". The minimum size of
    // 15 guarantees that at least one character is left.
    if (c.size() >= 15 && text::starts_with(c, "core::Logic4(") && c.back() == ')') c = c.substr(13, c.size() - 14);
    c = strip_enclosing_parens(c, false);
    struct Form {
        const char* op;
        bool inclusive, ascending;
    };
    // Two-character operators stand before their one-character beginnings, so "i <= 8" is read as
    // inclusive before "<" is tried. The signed forms are expected between the operands as well:
    // "i __slt 8" gives bound 8, exclusive, ascending.
    static const Form forms[] = {{"<=", true, true},   {">=", true, false},   {"<", false, true},
                                 {">", false, false},  {"__sle", true, true}, {"__sge", true, false},
                                 {"__slt", false, true}, {"__sgt", false, false}};
    for (const Form& form : forms) {
        const std::string op = form.op;
        const size_t at = c.find(op);
        if (at == std::string::npos) continue;
        if (op.size() == 1 && at + 1 < c.size() && c[at + 1] == '=') continue;
        if (text::trim(c.substr(0, at)) != variable) continue;
        try {
            bound = eval_const_int_expr(text::ltrim(c.substr(at + op.size())));
        } catch (const std::exception&) {
            // A bound that is no constant ends the search at once, since the operator has already
            // been matched to the variable.
            return false;
        }
        inclusive = form.inclusive;
        ascending = form.ascending;
        return true;
    }
    return false;
}

// Tries the patterns in order and takes the first one found anywhere in the step text. The answer
// is the signed change per iteration, or 1 when no pattern fits, so a caller cannot tell an
// unrecognised step from a real increment by one.
int32_t parse_step_delta(const std::string& step, const std::string& variable) {
    const std::string& n = variable;
    struct Pattern {
        std::string text;
        int sign;
        bool counted;
    };
    const Pattern patterns[] = {
        {"\\b" + n + "\\s*\\+\\+|\\+\\+\\s*" + n + "\\b", 1, false},
        {"\\b" + n + "\\s*\\-\\-|\\-\\-\\s*" + n + "\\b", -1, false},
        {n + "\\s*=\\s*\\(?\\s*" + n + "\\s*\\+\\s*(\\d+)\\s*\\)?", 1, true},
        {n + "\\s*=\\s*\\(?\\s*" + n + "\\s*\\-\\s*(\\d+)\\s*\\)?", -1, true},
        {n + "\\s*\\+=\\s*(\\d+)", 1, true},
        {n + "\\s*\\-=\\s*(\\d+)", -1, true},
    };
    for (const Pattern& p : patterns) {
        std::smatch m;
        if (!std::regex_search(step, m, std::regex(p.text))) continue;
        if (!p.counted) return p.sign;
        // The captured digits carry no sign of their own; the pattern supplies it. "i += 4" gives
        // 1 * 4 = 4 and "i = i - 2" gives -1 * 2 = -2.
        return p.sign * std::stoi(m[1].str());
    }
    return 1;
}

// Tells whether the step moves the variable by literal amounts only. Parts that change other
// variables are ignored, so "i++, j = j * 2" is accepted for i, while "i *= 2" and "i += n" are
// refused. A step that never changes the variable is refused too.
bool StatementCodeGenerator::is_counting_step(const std::string& step, const std::string& variable) {
    const std::string n = variable;
    // This pattern finds a change of the variable of whatever kind, and the next one accepts only
    // the countable kinds. The lookahead keeps the comparison "i == 3" from passing as an
    // assignment, and the word boundaries keep "idx++" from counting as a change of i.
    const std::regex changes("^\\s*((\\+\\+|--)\\s*" + n + "\\b|" + n + "\\b\\s*(\\+\\+|--|[-+*/%&|^<>]*=(?!=)))");
    const std::regex counting("^\\s*(" + n + "\\s*(\\+\\+|--)|(\\+\\+|--)\\s*" + n + "|" + n +
                              "\\s*[-+]=\\s*\\d+|" + n + "\\s*=\\s*\\(?\\s*" + n +
                              "\\s*[-+]\\s*\\d+\\s*\\)?)\\s*$");
    bool changed = false;
    for (const std::string& part : text::split_comma_list(step, "([{")) {
        if (!std::regex_search(part, changes)) continue;
        if (!std::regex_match(part, counting)) return false;
        changed = true;
    }
    return changed;
}

// Measures the size of the source text, not the work done: a loop body is counted once, however
// often it runs. A for loop around an if with one statement in each branch gives 1 + 1 + 1 + 1 =
// 4.
size_t StatementCodeGenerator::count_statements(const ir::StatementList& body) {
    size_t count = 0;
    for (const auto& s : body) {
        ++count;
        switch (s->kind()) {
        case ir::StatementKind::If: {
            const auto& i = static_cast<const ir::IfStatement&>(*s);
            count += count_statements(i.then_body) + count_statements(i.else_body);
            break;
        }
        case ir::StatementKind::Case: {
            const auto& c = static_cast<const ir::CaseStatement&>(*s);
            for (const auto& item : c.items) count += count_statements(item.body);
            count += count_statements(c.default_body);
            break;
        }
        case ir::StatementKind::ForLoop:
            count += count_statements(static_cast<const ir::ForLoopStatement&>(*s).body);
            break;
        case ir::StatementKind::WhileLoop:
            count += count_statements(static_cast<const ir::WhileLoopStatement&>(*s).body);
            break;
        case ir::StatementKind::DoWhileLoop:
            count += count_statements(static_cast<const ir::DoWhileLoopStatement&>(*s).body);
            break;
        case ir::StatementKind::RepeatLoop:
            count += count_statements(static_cast<const ir::RepeatLoopStatement&>(*s).body);
            break;
        default:
            break;
        }
    }
    return count;
}

int32_t StatementCodeGenerator::parse_loop_step(const std::string& step, const std::string& variable) {
    const int32_t delta = parse_step_delta(step, variable);
    // Unrecognised steps already come back as 1, so the code below is reached only when a pattern
    // matched the amount 0. The right-hand side is then taken apart as text, with a change of one
    // as the fallback.
    if (delta != 0) return delta;
    const size_t eq = step.find('=');
    if (eq == std::string::npos || text::trim(step.substr(0, eq)) != variable) return 1;
    const std::string rhs = strip_enclosing_parens(step.substr(eq + 1), true);
    if (rhs.empty()) return 1;
    const size_t plus = rhs.find('+');
    if (plus != std::string::npos && text::trim(rhs.substr(0, plus)) == variable)
        return text::read_int32(text::trim(rhs.substr(plus + 1))).value_or(1);
    const size_t minus = rhs.find('-');
    if (minus != std::string::npos && text::trim(rhs.substr(0, minus)) == variable) {
        const auto n = text::read_int32(text::trim(rhs.substr(minus + 1)));
        // The number is read without its sign, so it is negated here; an unreadable amount after
        // the minus still counts downwards, by one.
        return n ? -*n : -1;
    }
    return 1;
}

// Lists names without duplicates, those with "++" or "--" first and assigned ones after them,
// whatever their order in the text: "j = j + 1, i++" gives i, then j.
std::vector<std::string> extract_loop_vars_from_step(const std::string& step) {
    std::vector<std::string> names;
    auto add = [&](const std::string& name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    static const std::regex increments("([a-zA-Z_][a-zA-Z0-9_]*)\\s*[+\\-]{2}|[+\\-]{2}\\s*([a-zA-Z_][a-zA-Z0-9_]*)");
    // The pattern has one group for the postfix and one for the prefix form; only one of them
    // takes part in a match, so the name is read from whichever did.
    for (auto it = std::sregex_iterator(step.begin(), step.end(), increments); it != std::sregex_iterator(); ++it)
        add((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    static const std::regex assignments("([a-zA-Z_][a-zA-Z0-9_]*)\\s*=");
    for (auto it = std::sregex_iterator(step.begin(), step.end(), assignments); it != std::sregex_iterator(); ++it)
        add((*it)[1].str());
    return names;
}

// Compares whole identifiers, never parts of them: with i = 3, "idx[i+1]" becomes "idx[3+1]" and
// idx stays intact. An empty text or variable name returns the text unchanged.
std::string StatementCodeGenerator::substitute_loop_var(const std::string& expr, const std::string& variable,
                                                        int32_t value) {
    if (expr.empty() || variable.empty()) return expr;
    const std::string number = std::to_string(value);
    std::string out;
    out.reserve(expr.size() * 2);
    size_t i = 0;
    while (i < expr.size()) {
        if (text::is_ident_start(expr[i])) {
            size_t end = i + 1;
            while (end < expr.size() && text::is_ident_char(expr[end])) ++end;
            const std::string_view ident(expr.data() + i, end - i);
            out += ident == variable ? number : std::string(ident);
            i = end;
        } else {
            out += expr[i++];
        }
    }
    return out;
}

std::string StatementCodeGenerator::for_loop_condition(const ir::ForLoopStatement& stmt) const {
    // Both forms being absent means the header has no condition, as in "for (;;)"; the empty
    // result leaves that place empty in C++, where it means loop forever.
    if (stmt.condition.empty() && !stmt.condition_tree) return "";
    return covered_condition("for condition", stmt.line, stmt.condition_tree.get(), stmt.condition);
}

std::string StatementCodeGenerator::for_loop_step(const ir::ForLoopStatement& stmt) const {
    // Targets and values are paired by position, so lists of different length cannot be used. If
    // step text exists without usable pairs, that is reported as a failure rather than dropped,
    // which would leave the loop without its step.
    if (stmt.step_targets.empty() || stmt.step_targets.size() != stmt.step_values.size()) {
        if (!stmt.step.empty()) fail_uncovered_value("for step", stmt.line, nullptr, stmt.step);
        return "";
    }
    std::string steps;
    for (size_t k = 0; k < stmt.step_targets.size(); ++k) {
        std::optional<std::string> store = tree_store(stmt.step_targets[k].get(), stmt.step_values[k].get(), false, 0);
        // The store must be one statement on one line ending in ";", because it becomes an operand
        // of a comma expression in the header. The lines below dereference the result, so they
        // rely on fail_uncovered_store not returning.
        if (!store || store->empty() || store->back() != ';' || store->find('\n') != std::string::npos)
            fail_uncovered_store("for step", stmt.line, stmt.step_targets[k].get(), stmt.step_values[k].get(),
                                 stmt.step);
        // A semicolon left in place would end the step part of the for header early: "a;" and "b;"
        // must join as "a, b".
        store->pop_back();
        steps += (steps.empty() ? "" : ", ") + *store;
    }
    return steps;
}

namespace {

// Searches the tree for something other than counters and constants. A call counts as reading
// state whatever its arguments, since its result cannot be judged from the tree; null operands are
// skipped.
bool reads_state(const ir::Expr& e, const std::function<bool(const std::string&)>& is_counter) {
    if (e.kind == ir::ExprKind::Call) return true;
    if (e.kind == ir::ExprKind::Signal && !is_counter(e.name)) return true;
    return std::any_of(e.operands.begin(), e.operands.end(),
                       [&](const ir::ExprPtr& operand) { return operand && reads_state(*operand, is_counter); });
}

}  // namespace

// Counters are this loop's variable, the one named by outer, and the variables that currently have
// a value in scope. Without a condition tree the answer is false.
bool StatementCodeGenerator::condition_reads_state(const ir::ForLoopStatement& stmt, const std::string& outer) const {
    if (!stmt.condition_tree) return false;
    return reads_state(*stmt.condition_tree, [&](const std::string& name) {
        return name == stmt.loop_var || name == outer || scope.loop_var_values.count(name) > 0;
    });
}

std::string StatementCodeGenerator::generate_actual_for_loop(const ir::ForLoopStatement& stmt, int indent) {
    const std::vector<std::string> step_vars = extract_loop_vars_from_step(stmt.step);
    // rename_scan appends an underscore to design names but leaves those in local_names as they
    // are, so the names must be registered before header or body text is generated.
    scope.local_names.insert(stmt.loop_var);
    for (const auto& v : step_vars) scope.local_names.insert(v);
    // Reads scope when it is called, not when it is defined. The call for the start therefore
    // replaces enclosing values that the later calls for condition and step no longer find. With
    // an enclosing i of 2, the start "i + 1" becomes "2 + 1", while "i < 8" keeps its i.
    auto outer = [&](std::string t) {
        for (const auto& [name, value] : scope.loop_var_values) t = substitute_loop_var(t, name, value);
        return t;
    };
    const std::string init = outer(stmt.init);
    // The start value read from its tree where it has one (before the loop's own variables
    // hide those of enclosing loops).
    const ir::Expr* start_tree = stmt.init_tree.get();
    const std::optional<std::string> tree_start =
        start_tree && start_tree->type == ir::ValueType::Integral ? tree_value(start_tree) : std::nullopt;
    // The loop's own variables hide those of enclosing unrolled loops of the same name
    // (`for (int i ...) for (int i ...)`): from the condition on they are not replaced.
    std::unordered_map<std::string, int32_t> hidden;
    for (const std::string& name : step_vars)
        if (auto it = scope.loop_var_values.find(name); it != scope.loop_var_values.end()) {
            // Copied before the erase, which invalidates the iterator; the saved pairs go back
            // into scope at the end.
            hidden.insert(*it);
            scope.loop_var_values.erase(it);
        }
    // Needed for a loop variable that the step does not name. If the step did name it, the entry
    // is already gone and this finds nothing.
    if (auto it = scope.loop_var_values.find(stmt.loop_var); it != scope.loop_var_values.end()) {
        hidden.insert(*it);
        scope.loop_var_values.erase(it);
    }
    // `for (;;)` and loops over variables declared outside have no loop variable of their own.
    std::string start;
    if (!stmt.loop_var.empty()) try {
        start = std::to_string(eval_const_int_expr(init));
    } catch (const std::exception&) {
        // Reached when the text is no plain constant expression. A result equal to the input is
        // taken to mean that the literal conversion did not apply either.
        start = sv_literal_to_int(init);
        // A start known only at run time is translated like any expression and
        // read as a machine integer when it is a four-state value.
        if (start == init && tree_start) start = "static_cast<int>((" + *tree_start + ").to_uint64())";
        else if (start == init) fail_uncovered_value("for start", stmt.line, stmt.init_tree.get(), stmt.init);
    }
    const std::string cond = for_loop_condition(stmt);
    const std::string step = for_loop_step(stmt);
    const std::string ind = make_indent(indent);
    // The variable becomes a plain C++ int, marked so that a body that never uses it causes no
    // unused-variable warning. Without a loop variable the header starts with an empty
    // declaration: "for (; ".
    const std::string declaration =
        stmt.loop_var.empty() ? std::string() : "[[maybe_unused]] int " + stmt.loop_var + " = " + start;
    std::string out = ind + "for (" + declaration + "; " + cond + "; " + step + ") {\n";
    // The body sees the loop variable's range (or none, hiding that of an enclosing
    // loop's variable of the same name).
    std::optional<std::pair<int64_t, int64_t>> enclosing_range;
    if (!stmt.loop_var.empty()) {
        if (auto it = scope.loop_var_ranges.find(stmt.loop_var); it != scope.loop_var_ranges.end()) {
            enclosing_range = it->second;
            scope.loop_var_ranges.erase(it);
        }
        const std::string header_step = outer(ContinuousAssignCodeGenerator::strip_signed_unsigned(stmt.step));
        if (const auto range = loop_variable_range(stmt, init, outer(stmt.condition), header_step))
            scope.loop_var_ranges[stmt.loop_var] = *range;
    }
    // Locals declared in the body live in its C++ scope: a later copy of this loop (in an
    // enclosing unrolled loop) declares them again.
    const std::set<std::string> enclosing_locals = scope.declared_loop_locals;
    // The choice depends on the values left after hiding. While an enclosing loop still supplies
    // some, the body may be one of several copies, so declarations take the route that recognises
    // repeated names.
    for (const auto& s : stmt.body)
        out += (scope.loop_var_values.empty() ? generate(*s, indent + 1)
                                               : generate_with_outer_substitutions(*s, indent + 1)) +
               "\n";
    scope.declared_loop_locals = enclosing_locals;
    out += ind + "}";
    if (!stmt.loop_var.empty()) {
        // The range holds only inside this body. It is removed before the enclosing one returns,
        // so that no range remains where there was none before.
        scope.loop_var_ranges.erase(stmt.loop_var);
        if (enclosing_range) scope.loop_var_ranges[stmt.loop_var] = *enclosing_range;
    }
    scope.local_names.erase(stmt.loop_var);
    for (const auto& v : step_vars) scope.local_names.erase(v);
    // insert does not overwrite existing keys; it restores the values because these keys were
    // erased above.
    scope.loop_var_values.insert(hidden.begin(), hidden.end());
    return out;
}

// Walks through if statements itself so that declarations nested in their branches reach the
// duplicate check below; handing the whole if to generate would bypass this function. The returned
// text has no final newline, which callers add.
std::string StatementCodeGenerator::generate_with_outer_substitutions(const ir::Statement& statement,
                                                                      int indent) {
    const std::string ind = make_indent(indent);
    switch (statement.kind()) {
    case ir::StatementKind::If: {
        const auto& s = static_cast<const ir::IfStatement&>(statement);
        const std::string condition = covered_condition("if condition", s.line, s.condition_tree.get(), s.condition);
        std::string out = ind + "if (" + condition + ") {\n";
        for (const auto& t : s.then_body) out += generate_with_outer_substitutions(*t, indent + 1) + "\n";
        out += ind + "}";
        if (!s.else_body.empty()) {
            out += " else {\n";
            for (const auto& t : s.else_body) out += generate_with_outer_substitutions(*t, indent + 1) + "\n";
            out += ind + "}";
        }
        return out;
    }
    case ir::StatementKind::Break: return ind + "break;";
    case ir::StatementKind::Continue: return ind + "continue;";
    case ir::StatementKind::VariableDecl: {
        const auto& s = static_cast<const ir::VariableDeclStatement&>(statement);
        // C++ forbids declaring a name twice in one scope, so only its first appearance yields a
        // declaration. A repeat without an initialiser leaves just a comment, and one with an
        // initialiser goes to repeated_local.
        if (!scope.declared_loop_locals.count(s.name)) {
            std::string out = generate(*unrolled_declaration(s), indent);
            scope.declared_loop_locals.insert(s.name);
            return out;
        }
        if (s.init.empty()) return ind + "/* skipped duplicate var: " + s.name + " */";
        return repeated_local(s, indent);
    }
    default: return generate(statement, indent);
    }
}

}  // namespace korvel::codegen
