// Loop statements and the body collector. A loop's header becomes text (the pieces of the C++
// loop header that the statement emitter writes, or of the loop that it unrolls); its body is
// flattened into a list of IR statements.
#include "frontend/loop_converter.hpp"

#include <utility>
#include <vector>

#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/cpp_names.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_text_rules.hpp"
#include "frontend/expression_ir_text.hpp"
#include "frontend/expression_tree.hpp"
#include "frontend/statement_converter.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

void append_converted(ConversionContext& context, const Statement& statement, ir::StatementList& body) {
    std::unique_ptr<ir::Statement> converted = convert_statement_impl(context, statement);
    if (!converted) return;
    // The line must be stamped before the move, which leaves `converted` null.
    apply_source_line(context, *converted, statement);
    body.push_back(std::move(converted));
}

// The collector of forever loops: every declaration is dropped, and a list is walked in place
// (a list nested directly in it is handed to the statement conversion, which drops it).
void collect_forever_body(ConversionContext& context, const Statement& statement, ir::StatementList& body) {
    switch (statement.kind) {
        case StatementKind::Empty:
        case StatementKind::VariableDeclaration:
            return;
        case StatementKind::Block:
            // Through this recursion a list that is a block's body counts as the outermost one
            // again, so its items are walked here instead of being converted as one statement.
            collect_forever_body(context, statement.as<BlockStatement>().body(), body);
            return;
        case StatementKind::List:
            for (const Statement* item : statement.as<sv::StatementList>().list()) {
                if (!item || item->kind == StatementKind::VariableDeclaration) continue;
                if (item->kind == StatementKind::Block)
                    collect_forever_body(context, *item, body);
                else
                    append_converted(context, *item, body);
            }
            return;
        default:
            append_converted(context, statement, body);
            return;
    }
}

// A step of a for loop: "i++", "i = i + 2", "j = j - 1".
std::string step_text(ConversionContext& context, const Expression& step) {
    if (auto* assignment = step.as_if<AssignmentExpression>()) {
        const std::string target = target_text(context, assignment->left());
        // current_lvalue_name is state shared through the context: a compound step sets it while
        // its operand is converted, and the old value is put back before returning so that an
        // enclosing conversion finds its own target again.
        const std::string saved = context.current_lvalue_name;
        std::string text;
        if (assignment->is_compound()) {
            context.current_lvalue_name = target;
            // For `i += 3` the bound right side is itself a binary expression, `i + 3`, possibly
            // under conversions. Its right operand alone, 3, is taken and the target is written in
            // front again, which gives i = i + 3; the whole right side would count `i` twice.
            // Where no binary expression is found, the whole right side is the operand.
            const Expression& right = strip_conversions(assignment->right());
            auto* binary = right.as_if<BinaryExpression>();
            const std::string operand = binary ? value_text(context, binary->right())
                                               : value_text(context, assignment->right());
            const bool signed_target = assignment->left().type().is_signed();
            text = target + " = " + target + compound_operator_text(*assignment->op(), signed_target) + operand;
        } else {
            text = target + " = " + value_text(context, assignment->right());
        }
        context.current_lvalue_name = saved;
        return text;
    }
    // Increments and decrements keep their own form, prefix or postfix; every other unary operator
    // leaves the switch and is written as a plain value below.
    if (auto* unary = step.as_if<UnaryExpression>()) {
        switch (unary->op()) {
            case UnaryOperator::Preincrement:
                return "++" + value_text(context, unary->operand());
            case UnaryOperator::Predecrement:
                return "--" + value_text(context, unary->operand());
            case UnaryOperator::Postincrement:
                return value_text(context, unary->operand()) + "++";
            case UnaryOperator::Postdecrement:
                return value_text(context, unary->operand()) + "--";
            default:
                break;
        }
    }
    return value_text(context, step);
}

// Fills the loop variable and its start in one of three ways. A single declared variable gives the
// bare start value, as text and as a tree: `int i = 0` gives loop_var i and init 0. Several
// declared variables give a list of assignments, as text only: `int i = 0, j = 4` gives loop_var i
// and init "i = 0, j = 4". With none declared, an assignment to an existing variable supplies the
// name and the start text.
void set_for_header_variables(ConversionContext& context, const sv::ForLoopStatement& statement,
                              ir::ForLoopStatement& loop) {
    const auto vars = statement.loop_vars();
    std::vector<std::string> names;
    for (const LocalVariable* var : vars) names.push_back(cpp_safe_name(var->name));
    if (!vars.empty()) {
        loop.loop_var = names.front();
        if (vars.size() == 1) {
            if (const Expression* start = vars.front()->initializer) {
                loop.init_tree = build_expression_tree(context, *start);
                loop.init = value_text(context, *start, loop.init_tree);
            }
            return;
        }
        for (size_t i = 0; i < vars.size(); ++i) {
            const LocalVariable* var = vars[i];
            if (!loop.init.empty()) loop.init += ", ";
            loop.init += names[i] + " = " +
                         (var->initializer ? value_text(context, *var->initializer) : std::string("0"));
        }
        return;
    }
    if (statement.initializers().empty() || !statement.initializers().front()) return;
    if (auto* assignment = statement.initializers().front()->as_if<AssignmentExpression>()) {
        loop.loop_var = target_text(context, assignment->left());
        loop.init = value_text(context, assignment->right());
    }
}

// Trees of the steps written as assignments (`i = i + 2`, `i += 3`) or increments (`i++`,
// `--i`: the variable gets itself plus or minus one). Any other step leaves the trees empty.
void set_step_trees(ConversionContext& context, const sv::ForLoopStatement& statement, ir::ForLoopStatement& loop) {
    // Targets and values are gathered aside and stored only once every step has passed, so the
    // loop holds either a pair for each step or no step trees at all. For `i++, a[0] += 2` the
    // second target is not a plain Signal, so the trees of `i++` are discarded too and the step
    // text alone describes the header.
    std::vector<ir::ExprPtr> targets, values;
    for (const Expression* step : statement.steps()) {
        if (!step) return;
        ir::ExprPtr target, value;
        if (auto* assignment = step->as_if<AssignmentExpression>()) {
            target = build_target_tree(context, assignment->left());
            // The target tree is handed to the conversion of the right side because a compound
            // assignment reads its target there. A null target makes the value null as well, and
            // the check below relies on that before it looks at target->kind.
            value = target ? build_expression_tree(context, assignment->right(), target) : nullptr;
        } else if (ir::ExprPtr increment = build_expression_tree(context, *step);
                   increment && increment->kind == ir::ExprKind::Assign) {
            target = increment->operands[0];
            value = increment->operands[1];
        }
        if (!value || target->kind != ir::ExprKind::Signal) return;
        targets.push_back(std::move(target));
        values.push_back(std::move(value));
    }
    loop.step_targets = std::move(targets);
    loop.step_values = std::move(values);
}

}  // namespace

// The same `skip` goes down through nested lists and blocks, so a name in it is dropped at
// whatever depth this recursion reaches. Statements of other kinds, nested loops included, go to
// convert_statement_impl, which is not given the set.
void collect_body(ConversionContext& context, const Statement& statement, const std::set<std::string>& skip,
                  ir::StatementList& body) {
    switch (statement.kind) {
        case StatementKind::Empty:
            return;
        case StatementKind::List:
            for (const Statement* item : statement.as<sv::StatementList>().list()) {
                if (item) collect_body(context, *item, skip, body);
            }
            return;
        case StatementKind::Block:
            collect_body(context, statement.as<BlockStatement>().body(), skip, body);
            return;
        case StatementKind::VariableDeclaration:
            // The comparison uses the name as the symbol carries it, so `skip` must hold raw names
            // and not the results of cpp_safe_name.
            if (skip.count(std::string(statement.as<VariableDeclStatement>().variable().name))) return;
            append_converted(context, statement, body);
            return;
        default:
            append_converted(context, statement, body);
            return;
    }
}

std::unique_ptr<ir::Statement> convert_for_loop_statement(ConversionContext& context,
                                                          const sv::ForLoopStatement& statement) {
    auto loop = std::make_unique<ir::ForLoopStatement>();
    set_for_header_variables(context, statement, *loop);
    if (statement.stop_expr()) {
        // The tree comes first because value_text takes it along with the expression. A loop such
        // as `for (;;)` has no stop expression and leaves both condition fields unset.
        loop->condition_tree = build_expression_tree(context, *statement.stop_expr());
        loop->condition = value_text(context, *statement.stop_expr(), loop->condition_tree);
    }
    for (const Expression* step : statement.steps()) {
        if (!step) continue;
        if (!loop->step.empty()) loop->step += ", ";
        loop->step += step_text(context, *step);
    }
    set_step_trees(context, statement, *loop);
    std::set<std::string> skip;
    // The loop's own variables belong to the header, so their names must be in `skip` before the
    // body is collected; a declaration of one met there would otherwise become a body statement
    // too.
    for (const LocalVariable* var : statement.loop_vars()) skip.insert(std::string(var->name));
    collect_for_loop_var_names(statement.body(), skip);
    collect_body(context, statement.body(), skip, loop->body);
    return loop;
}

std::unique_ptr<ir::Statement> convert_while_loop_statement(ConversionContext& context,
                                                            const sv::WhileLoopStatement& statement) {
    auto loop = std::make_unique<ir::WhileLoopStatement>();
    loop->condition_tree = build_expression_tree(context, statement.cond());
    loop->condition = value_text(context, statement.cond(), loop->condition_tree);
    // A while header declares no loop variables here, so `skip` starts empty and holds just what
    // collect_for_loop_var_names puts in.
    std::set<std::string> skip;
    collect_for_loop_var_names(statement.body(), skip);
    collect_body(context, statement.body(), skip, loop->body);
    return loop;
}

std::unique_ptr<ir::Statement> convert_do_while_loop_statement(ConversionContext& context,
                                                               const sv::DoWhileLoopStatement& statement) {
    auto loop = std::make_unique<ir::DoWhileLoopStatement>();
    loop->condition_tree = build_expression_tree(context, statement.cond());
    loop->condition = value_text(context, statement.cond(), loop->condition_tree);
    std::set<std::string> skip;
    collect_for_loop_var_names(statement.body(), skip);
    collect_body(context, statement.body(), skip, loop->body);
    return loop;
}

std::unique_ptr<ir::Statement> convert_repeat_loop_statement(ConversionContext& context,
                                                             const sv::RepeatLoopStatement& statement) {
    auto loop = std::make_unique<ir::RepeatLoopStatement>();
    loop->count_tree = build_expression_tree(context, statement.count());
    // A count that folds to a constant is written as that constant; an empty result means that it
    // did not fold, and the text of the count expression is used instead. The tree is built in
    // both cases.
    loop->count = try_get_constant_int(statement.count());
    if (loop->count.empty()) loop->count = value_text(context, statement.count(), loop->count_tree);
    std::set<std::string> skip;
    collect_for_loop_var_names(statement.body(), skip);
    collect_body(context, statement.body(), skip, loop->body);
    return loop;
}

std::unique_ptr<ir::Statement> convert_forever_loop_statement(ConversionContext& context,
                                                              const sv::ForeverLoopStatement& statement) {
    auto loop = std::make_unique<ir::ForeverLoopStatement>();
    // No skip set is needed, since this collector drops declarations whatever their name.
    collect_forever_body(context, statement.body(), loop->body);
    return loop;
}

std::unique_ptr<ir::Statement> convert_foreach_loop_statement(ConversionContext& context,
                                                              const sv::ForeachLoopStatement& statement) {
    auto loop = std::make_unique<ir::ForeachLoopStatement>();
    loop->array = value_text(context, statement.array_ref());
    std::set<std::string> skip;
    for (const auto& dim : statement.loop_dims()) {
        // loop_vars and dim_ranges each get one entry per dimension, so that the same index finds
        // the name and the bounds. A dimension without a loop variable, as the middle one of
        // `foreach (m[i, , k])`, therefore gets an empty name rather than being left out.
        loop->loop_vars.push_back(dim.loop_var ? cpp_safe_name(dim.loop_var->name) : std::string());
        if (dim.loop_var) skip.insert(std::string(dim.loop_var->name));
        // For [7:0] the pair is 0 and 7, lower bound first; a dimension without a range gets 0 and
        // 0, which keeps the two lists the same length.
        if (dim.range)
            loop->dim_ranges.emplace_back(dim.range->lower(), dim.range->upper());
        else
            loop->dim_ranges.emplace_back(0, 0);
    }
    collect_for_loop_var_names(statement.body(), skip);
    collect_body(context, statement.body(), skip, loop->body);
    return loop;
}

}  // namespace korvel::frontend
