/*
 * Lets a test write a statement tree as nested calls, with `body` collecting the children and each
 * builder returning an object that owns what it was given. Most builders exist twice: the overload
 * taking strings fills just the text fields, and the overload taking expressions derives the text
 * and stores the trees beside it. Emission can thus be tested with and without trees. The
 * expression overloads write the text first and move the tree in afterwards, an order they depend
 * on. Expressions must not be null, except for the start value of a loop and the initializer of a
 * declaration.
 */
#pragma once

// Small builders of IR statements for the statement-emission tests. Statements built from
// trees (tree_builders.hpp) carry the IR text the frontend writes for them as well.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "korvel/ir/ir_text.hpp"
#include "korvel/ir/statements.hpp"
#include "tree_builders.hpp"

namespace korvel::codegen::testing {

using StatementPtr = std::unique_ptr<ir::Statement>;

// Statements are taken by value and moved in, because a `unique_ptr` cannot be copied out of a
// braced list. The comma fold keeps the argument order, pointers to derived statements convert to
// the element type of the list, and `body()` without arguments gives an empty list.
template <typename... S>
ir::StatementList body(S... statements) {
    ir::StatementList list;
    (list.push_back(std::move(statements)), ...);
    return list;
}

inline StatementPtr blocking(std::string lhs, std::string rhs, uint32_t line = 0) {
    auto s = std::make_unique<ir::BlockingAssignment>(std::move(lhs), std::move(rhs));
    s->line = line;
    return s;
}

inline StatementPtr nonblocking(std::string lhs, std::string rhs) {
    return std::make_unique<ir::NonblockingAssignment>(std::move(lhs), std::move(rhs));
}

// `lhs = rhs`, the value resized to an integral target.
template <typename Assignment = ir::BlockingAssignment>
std::unique_ptr<Assignment> assignment(ir::ExprPtr lhs, ir::ExprPtr rhs, uint32_t line = 0) {
    // The resize has to come before the text is written, so that text and tree both describe the
    // value at the width of the target. Targets that are not integral, such as reals, take the
    // value as it is.
    if (lhs->type == ir::ValueType::Integral) rhs = tree::resize(rhs, lhs->width);
    // Both texts are read through the pointers here, before the next two lines move them away and
    // leave them null.
    auto s = std::make_unique<Assignment>(ir::to_ir_target_text(*lhs), ir::to_ir_text(*rhs));
    s->lhs_tree = std::move(lhs);
    s->rhs_tree = std::move(rhs);
    s->line = line;
    return s;
}

// Converts the result to the base pointer. Tests that need the concrete assignment type call
// `assignment` directly.
inline StatementPtr blocking(ir::ExprPtr lhs, ir::ExprPtr rhs, uint32_t line = 0) {
    return assignment(std::move(lhs), std::move(rhs), line);
}

inline StatementPtr nonblocking(ir::ExprPtr lhs, ir::ExprPtr rhs, uint32_t line = 0) {
    return assignment<ir::NonblockingAssignment>(std::move(lhs), std::move(rhs), line);
}

inline std::unique_ptr<ir::IfStatement> if_stmt(std::string cond, ir::StatementList then_body,
                                                ir::StatementList else_body = {}, uint32_t line = 0) {
    auto s = std::make_unique<ir::IfStatement>();
    s->condition = std::move(cond);
    s->then_body = std::move(then_body);
    s->else_body = std::move(else_body);
    s->line = line;
    return s;
}

// The condition is dereferenced for its text while the pointer is still held here; it is moved
// into the statement once the string overload has built the rest.
inline std::unique_ptr<ir::IfStatement> if_stmt(ir::ExprPtr cond, ir::StatementList then_body,
                                                ir::StatementList else_body = {}, uint32_t line = 0) {
    auto s = if_stmt(ir::to_ir_text(*cond), std::move(then_body), std::move(else_body), line);
    s->condition_tree = std::move(cond);
    return s;
}

inline ir::CaseItem case_item(std::vector<ir::ExprPtr> labels, ir::StatementList item_body) {
    ir::CaseItem item;
    // Writes one text per label in the order of the trees, so that `labels[k]` and
    // `label_trees[k]` belong together. The loop must run before the vector is moved on the next
    // line, or it would find no labels.
    for (const ir::ExprPtr& label : labels) item.labels.push_back(ir::to_ir_text(*label));
    item.label_trees = std::move(labels);
    item.body = std::move(item_body);
    return item;
}

// `label_trees` stays empty here, so an item built this way is known by its label texts alone.
inline ir::CaseItem case_item(std::vector<std::string> labels, ir::StatementList item_body) {
    ir::CaseItem item;
    item.labels = std::move(labels);
    item.body = std::move(item_body);
    return item;
}

inline std::unique_ptr<ir::CaseStatement> case_stmt(std::string selector, std::vector<ir::CaseItem> items,
                                                    ir::StatementList default_body = {}, uint32_t line = 0) {
    auto s = std::make_unique<ir::CaseStatement>();
    s->selector = std::move(selector);
    s->items = std::move(items);
    s->default_body = std::move(default_body);
    s->line = line;
    return s;
}

inline std::unique_ptr<ir::CaseStatement> case_stmt(ir::ExprPtr selector, std::vector<ir::CaseItem> items,
                                                    ir::StatementList default_body = {}, uint32_t line = 0) {
    // Delegates to the string overload for the items, the default branch and the line number, and
    // adds the selector tree afterwards.
    auto s = case_stmt(ir::to_ir_text(*selector), std::move(items), std::move(default_body), line);
    s->selector_tree = std::move(selector);
    return s;
}

inline std::unique_ptr<ir::ForLoopStatement> for_stmt(std::string var, std::string init, std::string cond,
                                                      std::string step, ir::StatementList loop_body) {
    auto s = std::make_unique<ir::ForLoopStatement>();
    s->loop_var = std::move(var);
    s->init = std::move(init);
    s->condition = std::move(cond);
    s->step = std::move(step);
    s->body = std::move(loop_body);
    return s;
}

inline StatementPtr decl(std::string name, std::string type, int32_t width, std::string init = "",
                         bool is_static = false) {
    auto s = std::make_unique<ir::VariableDeclStatement>(std::move(name), std::move(type), width, std::move(init));
    s->is_static = is_static;
    return s;
}

// One step of a for loop: `target` gets `value`.
struct Step {
    // The width of `target` decides the width to which the loop builder resizes `value`.
    ir::ExprPtr target, value;
};

// for (int var = start; cond; steps) with the header's trees; `step` is its IR text.
inline std::unique_ptr<ir::ForLoopStatement> for_stmt(std::string var, ir::ExprPtr start, ir::ExprPtr cond,
                                                      std::string step, std::vector<Step> steps,
                                                      ir::StatementList loop_body) {
    // A null `start` gives an empty initializer text and a null `init_tree`. The condition has no
    // such fallback and must be present.
    auto s = for_stmt(std::move(var), start ? ir::to_ir_text(*start) : "", ir::to_ir_text(*cond), std::move(step),
                      std::move(loop_body));
    s->init_tree = std::move(start);
    s->condition_tree = std::move(cond);
    for (Step& k : steps) {
        // The target is copied, not moved, because the next line still reads its width. The two
        // vectors grow together, so the entry at one index assigns the value at the same index.
        s->step_targets.push_back(k.target);
        s->step_values.push_back(tree::resize(k.value, k.target->width));
    }
    return s;
}

// for (int var = start; var < / <= / > / >= bound; var += delta): the usual counting loop.
inline std::unique_ptr<ir::ForLoopStatement> count_loop(const std::string& var, int64_t start, ir::BinaryOp compare,
                                                        ir::ExprPtr bound, int64_t delta, ir::StatementList loop_body) {
    // This one node is shared by the comparison, the step target and the step value.
    const ir::ExprPtr v = tree::int_var(var);
    // The text takes the short form for steps of one, giving `i++` or `i--`. A delta of 3 gives `i
    // = (i + 3)` and one of -2 gives `i = (i + -2)`.
    const std::string step = delta == 1 ? var + "++" : delta == -1 ? var + "--"
                                                     : var + " = (" + var + " + " + std::to_string(delta) + ")";
    // The step tree is an addition for any delta: the text `i--` goes with a tree that adds -1.
    return for_stmt(var, tree::int_num(start), tree::op(compare, v, std::move(bound)), step,
                    {{v, tree::op(ir::BinaryOp::Add, v, tree::int_num(delta))}}, std::move(loop_body));
}

// The initializer has no default here, unlike in the string overload, so a call with just name,
// type and width selects that one. Pass a null expression to leave the variable without an
// initializer.
inline StatementPtr decl(std::string name, std::string type, int32_t width, ir::ExprPtr init, bool is_static = false) {
    auto s = std::make_unique<ir::VariableDeclStatement>(std::move(name), std::move(type), width,
                                                         init ? ir::to_ir_text(*init) : "");
    // Resizes the tree alone: the text above was written from the initializer at its own width, in
    // contrast to `assignment`, which resizes first. The null check comes first because `init` may
    // be absent.
    s->init_tree = init && init->type == ir::ValueType::Integral ? tree::resize(init, static_cast<uint32_t>(width))
                                                                 : init;
    s->is_static = is_static;
    return s;
}

inline StatementPtr return_stmt(ir::ExprPtr value) {
    auto s = std::make_unique<ir::ReturnStatement>(ir::to_ir_text(*value));
    s->value_tree = std::move(value);
    return s;
}

// Sets the argument texts. A test that needs argument trees has to build the statement itself and
// fill `arg_trees`.
inline StatementPtr task_call(std::string name, std::vector<std::string> args) {
    return std::make_unique<ir::TaskCallStatement>(std::move(name), std::move(args));
}

inline StatementPtr break_stmt() { return std::make_unique<ir::BreakStatement>(); }

}  // namespace korvel::codegen::testing
