// Deep copies of IR records. Expression trees are immutable and shared between the copy and
// the original; statements, processes, functions and child instances are copied.
//
// Usage:
//   std::unique_ptr<ir::Module> copy = ir::clone_module(converted);
//   copy->set_name("u_other");
#pragma once

#include <memory>

#include "korvel/ir/module.hpp"
#include "korvel/ir/statement.hpp"

namespace korvel::ir {

std::unique_ptr<Statement> clone_statement(const Statement& statement);
StatementList clone_statements(const StatementList& statements);
std::unique_ptr<Module> clone_module(const Module& module);

}  // namespace korvel::ir
