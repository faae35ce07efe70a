// The values a for loop's own variable takes while its body runs: known when the
// header starts from a constant, compares the variable with a constant bound, moves
// it by a constant step, and nothing in the body can write it. Element selects
// indexed by such a variable inside the array's range read and write the element
// with no bounds test.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "codegen/expressions/element_index.hpp"
#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

bool mentions(const ir::Expr& e, const std::string& name) {
    if (e.kind == ir::ExprKind::Signal && e.name == name) return true;
    for (const ir::ExprPtr& operand : e.operands)
        if (operand && mentions(*operand, name)) return true;
    return false;
}

const ir::Expr* signal_named(const ir::Expr& e, const std::string& name) {
    if (e.kind == ir::ExprKind::Signal && e.name == name) return &e;
    for (const ir::ExprPtr& operand : e.operands)
        if (operand)
            if (const ir::Expr* found = signal_named(*operand, name)) return found;
    return nullptr;
}

// The variable a target writes: the signal under its selects (every piece of a
// concatenation is looked at by the caller).
const ir::Expr* written_root(const ir::Expr& target) {
    const ir::Expr* e = &target;
    while ((e->kind == ir::ExprKind::BitSelect || e->kind == ir::ExprKind::PartSelect ||
            e->kind == ir::ExprKind::IndexedSelect || e->kind == ir::ExprKind::ElementSelect ||
            e->kind == ir::ExprKind::Member) &&
           !e->operands.empty() && e->operands[0])
        e = e->operands[0].get();
    return e;
}

bool target_writes(const ir::Expr& target, const std::string& name) {
    if (target.kind == ir::ExprKind::Concat) {
        for (const ir::ExprPtr& piece : target.operands)
            if (!piece || target_writes(*piece, name)) return true;
        return false;
    }
    const ir::Expr* root = written_root(target);
    return root->kind != ir::ExprKind::Signal || root->name == name;
}

// An assignment inside the expression (i++, a ref or output argument of a call)
// whose target reads the variable anywhere may write it.
bool tree_may_write(const ir::Expr& e, const std::string& name) {
    if (e.kind == ir::ExprKind::Assign && !e.operands.empty() && e.operands[0] && mentions(*e.operands[0], name))
        return true;
    for (const ir::ExprPtr& operand : e.operands)
        if (operand && tree_may_write(*operand, name)) return true;
    return false;
}

// A tree that may write the variable; a statement part held only as text counts
// as one that may.
bool part_may_write(const ir::ExprPtr& tree, const std::string& text, const std::string& name) {
    if (!tree) return !text.empty();
    return tree_may_write(*tree, name);
}

bool names_identifier(const std::string& text, const std::string& name) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const bool starts = at == 0 || !text::is_ident_char(text[at - 1]);
        const size_t end = at + name.size();
        if (starts && (end == text.size() || !text::is_ident_char(text[end]))) return true;
    }
    return false;
}

bool body_may_write(const ir::StatementList& body, const std::string& name);

// Conservative: anything not understood may write the variable.
bool statement_may_write(const ir::Statement& statement, const std::string& name) {
    using K = ir::StatementKind;
    switch (statement.kind()) {
    case K::BlockingAssignment: {
        const auto& s = static_cast<const ir::BlockingAssignment&>(statement);
        return !s.lhs_tree || !s.rhs_tree || target_writes(*s.lhs_tree, name) || tree_may_write(*s.lhs_tree, name) ||
               tree_may_write(*s.rhs_tree, name);
    }
    case K::NonblockingAssignment: {
        const auto& s = static_cast<const ir::NonblockingAssignment&>(statement);
        return !s.lhs_tree || !s.rhs_tree || target_writes(*s.lhs_tree, name) || tree_may_write(*s.lhs_tree, name) ||
               tree_may_write(*s.rhs_tree, name);
    }
    case K::If: {
        const auto& s = static_cast<const ir::IfStatement&>(statement);
        return part_may_write(s.condition_tree, s.condition, name) || body_may_write(s.then_body, name) ||
               body_may_write(s.else_body, name);
    }
    case K::Case: {
        const auto& s = static_cast<const ir::CaseStatement&>(statement);
        if (part_may_write(s.selector_tree, s.selector, name)) return true;
        for (const ir::CaseItem& item : s.items) {
            if (item.label_trees.size() != item.labels.size()) return true;
            for (const ir::ExprPtr& label : item.label_trees)
                if (!label || tree_may_write(*label, name)) return true;
            if (body_may_write(item.body, name)) return true;
        }
        return body_may_write(s.default_body, name);
    }
    case K::ForLoop: {
        const auto& s = static_cast<const ir::ForLoopStatement&>(statement);
        // A loop over a variable declared outside it, or one declaring a variable of the
        // same name (whose body the range would then be applied to), is not followed.
        if (s.loop_var.empty() || s.loop_var == name) return true;
        if (part_may_write(s.init_tree, s.init, name) || part_may_write(s.condition_tree, s.condition, name))
            return true;
        if (s.step_targets.size() != s.step_values.size() || (s.step_targets.empty() && !s.step.empty())) return true;
        for (size_t k = 0; k < s.step_targets.size(); ++k)
            if (!s.step_targets[k] || !s.step_values[k] || target_writes(*s.step_targets[k], name) ||
                tree_may_write(*s.step_values[k], name))
                return true;
        return body_may_write(s.body, name);
    }
    case K::WhileLoop: {
        const auto& s = static_cast<const ir::WhileLoopStatement&>(statement);
        return part_may_write(s.condition_tree, s.condition, name) || body_may_write(s.body, name);
    }
    case K::DoWhileLoop: {
        const auto& s = static_cast<const ir::DoWhileLoopStatement&>(statement);
        return part_may_write(s.condition_tree, s.condition, name) || body_may_write(s.body, name);
    }
    case K::RepeatLoop: {
        const auto& s = static_cast<const ir::RepeatLoopStatement&>(statement);
        return part_may_write(s.count_tree, s.count, name) || body_may_write(s.body, name);
    }
    case K::ForeverLoop: return body_may_write(static_cast<const ir::ForeverLoopStatement&>(statement).body, name);
    case K::Break:
    case K::Continue: return false;
    case K::VariableDecl: {
        const auto& s = static_cast<const ir::VariableDeclStatement&>(statement);
        return s.name == name || part_may_write(s.init_tree, s.init, name);
    }
    case K::TaskCall:
    case K::FunctionCall: {
        // Any argument naming the variable may be an output ($sscanf, a task's output).
        const std::vector<std::string>& args = statement.kind() == K::TaskCall
                                                   ? static_cast<const ir::TaskCallStatement&>(statement).args
                                                   : static_cast<const ir::FunctionCallStatement&>(statement).args;
        for (const std::string& arg : args)
            if (names_identifier(arg, name)) return true;
        const std::vector<ir::CallArgument>& trees =
            statement.kind() == K::TaskCall ? static_cast<const ir::TaskCallStatement&>(statement).arg_trees
                                            : static_cast<const ir::FunctionCallStatement&>(statement).arg_trees;
        for (const ir::CallArgument& arg : trees)
            if ((arg.target && mentions(*arg.target, name)) || (arg.value && mentions(*arg.value, name))) return true;
        return false;
    }
    case K::Return: {
        const auto& s = static_cast<const ir::ReturnStatement&>(statement);
        return part_may_write(s.value_tree, s.value, name);
    }
    default: return true;
    }
}

bool body_may_write(const ir::StatementList& body, const std::string& name) {
    for (const auto& s : body)
        if (!s || statement_may_write(*s, name)) return true;
    return false;
}

}  // namespace

std::optional<std::pair<int64_t, int64_t>> StatementCodeGenerator::loop_variable_range(
    const ir::ForLoopStatement& stmt, const std::string& init, const std::string& condition,
    const std::string& step) const {
    const std::string& name = stmt.loop_var;
    if (name.empty() || scope.loop_var_values.count(name)) return std::nullopt;
    int64_t start = 0;
    try {
        start = parse_loop_init(init);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    int32_t bound = 0;
    bool inclusive = false, ascending = true;
    if (condition_reads_state(stmt, name) || !parse_loop_condition(condition, name, bound, inclusive, ascending))
        return std::nullopt;
    if (!is_counting_step(step, name)) return std::nullopt;
    const int64_t delta = parse_loop_step(step, name);
    // A step against the comparison runs until the variable wraps around.
    if (delta == 0 || (delta > 0) != ascending) return std::nullopt;
    const int64_t last = ascending ? (inclusive ? bound : int64_t{bound} - 1) : (inclusive ? bound : int64_t{bound} + 1);
    // A body that never runs needs no range; a step that could carry the C++ int past
    // its limits while the condition still holds is not followed.
    if (ascending ? start > last : start < last) return std::nullopt;
    constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
    if (last + delta > kIntMax || last + delta < kIntMin) return std::nullopt;
    // The condition tree must compare the variable as the header text was read: every
    // value the variable passes through, the one that ends the loop included, is a value
    // of its type (so the C++ int and the variable agree), and a comparison of unsigned
    // operands sees no negative value (`i >= 0` of an unsigned variable never ends).
    const ir::Expr* test = stmt.condition_tree.get();
    if (!test || test->kind != ir::ExprKind::Binary || test->operands.size() != 2 || !test->operands[0] ||
        !test->operands[1])
        return std::nullopt;
    const ir::Expr* variable = signal_named(*test, name);
    const int64_t lowest = std::min({start, last, last + delta});
    const int64_t highest = std::max({start, last, last + delta});
    if (!variable || !holds_values(*variable, lowest, highest)) return std::nullopt;
    if (lowest < 0 && !(test->operands[0]->is_signed && test->operands[1]->is_signed)) return std::nullopt;
    if (body_may_write(stmt.body, name)) return std::nullopt;
    return ascending ? std::pair{start, last} : std::pair{last, start};
}

}  // namespace korvel::codegen
