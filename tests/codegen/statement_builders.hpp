#pragma once

// Small builders of IR statements for the statement-emission tests.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "korvel/ir/statements.hpp"

namespace korvel::codegen::testing {

using StatementPtr = std::unique_ptr<ir::Statement>;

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

inline std::unique_ptr<ir::IfStatement> if_stmt(std::string cond, ir::StatementList then_body,
                                                ir::StatementList else_body = {}, uint32_t line = 0) {
    auto s = std::make_unique<ir::IfStatement>();
    s->condition = std::move(cond);
    s->then_body = std::move(then_body);
    s->else_body = std::move(else_body);
    s->line = line;
    return s;
}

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

inline StatementPtr task_call(std::string name, std::vector<std::string> args) {
    return std::make_unique<ir::TaskCallStatement>(std::move(name), std::move(args));
}

inline StatementPtr break_stmt() { return std::make_unique<ir::BreakStatement>(); }

}  // namespace korvel::codegen::testing
