// Converts bound loop statements into IR loop statements, and fills statement bodies.
//
// Usage:
//   auto loop = convert_for_loop_statement(for_stmt);   // loop_var "i", init "0", step "i++"
//   collect_body(stmt, skip, body);                     // flattens lists and blocks into body
#pragma once

#include <memory>
#include <set>
#include <string>

#include "korvel/ir/statements.hpp"
#include "sv/binding/statement.hpp"

namespace korvel::frontend {

class ConversionContext;

std::unique_ptr<ir::Statement> convert_for_loop_statement(ConversionContext& context,
                                                          const sv::ForLoopStatement& statement);
std::unique_ptr<ir::Statement> convert_while_loop_statement(ConversionContext& context,
                                                            const sv::WhileLoopStatement& statement);
std::unique_ptr<ir::Statement> convert_repeat_loop_statement(ConversionContext& context,
                                                             const sv::RepeatLoopStatement& statement);
std::unique_ptr<ir::Statement> convert_forever_loop_statement(ConversionContext& context,
                                                              const sv::ForeverLoopStatement& statement);
std::unique_ptr<ir::Statement> convert_do_while_loop_statement(ConversionContext& context,
                                                               const sv::DoWhileLoopStatement& statement);
std::unique_ptr<ir::Statement> convert_foreach_loop_statement(ConversionContext& context,
                                                              const sv::ForeachLoopStatement& statement);

// Appends the IR statements of `statement` to `body`: lists and blocks (sequential or parallel)
// are flattened, declarations of names in `skip` are dropped, every other statement is converted
// with convert_statement_impl and stamped with its source line; null results are left out.
void collect_body(ConversionContext& context, const sv::Statement& statement, const std::set<std::string>& skip,
                  ir::StatementList& body);

}  // namespace korvel::frontend
