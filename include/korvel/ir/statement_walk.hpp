#pragma once

#include <functional>
#include <vector>

#include "korvel/ir/statement.hpp"

namespace korvel::ir {

// The bodies a statement holds directly, in source order: the then and else
// branches of an if, the items of a case followed by its default, the body of a
// loop. Empty for statements that hold no body.
std::vector<const StatementList*> nested_bodies(const Statement& statement);

// Calls `visit` on every statement of `body` and of every body nested in it,
// each statement before the statements it holds. Null entries are skipped.
void for_each_statement(const StatementList& body, const std::function<void(const Statement&)>& visit);

// Calls `visit` on `body` and on every body nested in it, each body before the
// bodies its statements hold. Null entries are skipped.
void for_each_body(const StatementList& body, const std::function<void(const StatementList&)>& visit);

}  // namespace korvel::ir
