// Converts bound procedural statements into IR statements.
//
// Usage:
//   std::unique_ptr<ir::Statement> s = convert_statement_impl(stmt);   // null: dropped
//   // "count += 1;" gives BlockingAssignment("count", "count + 1")
// Callers flatten statement lists and blocks themselves and set each result's line.
#pragma once

#include <memory>
#include <string>

#include "korvel/ir/statements.hpp"
#include "sv/binding/statement.hpp"

namespace korvel::frontend {

class ConversionContext;

// One bound statement as at most one IR statement; null for a statement kind that is not
// converted (timing controls, system tasks other than the memory-file tasks, increments ...).
std::unique_ptr<ir::Statement> convert_statement_impl(ConversionContext& context, const sv::Statement& statement);

// The converters of the conditional and case statements (never null).
std::unique_ptr<ir::Statement> convert_if_statement(ConversionContext& context,
                                                    const sv::ConditionalStatement& statement);
std::unique_ptr<ir::Statement> convert_case_statement(ConversionContext& context, const sv::CaseStatement& statement);

// A call used as a statement: the memory-file system tasks and user tasks and functions give a
// call statement; every other system task or function gives null.
std::unique_ptr<ir::Statement> convert_call_statement(ConversionContext& context, const sv::CallExpression& call);

// The operator text of a compound assignment in its expanded form (" + " for +=). `>>>=` is an
// arithmetic shift (" >>> ") only when `signed_left` is set; otherwise it is " >> ".
std::string compound_operator_text(sv::BinaryOperator op, bool signed_left);

// Sets `ir_statement.line` from the start of `statement` when the conversion's source manager
// is set and the location lies in a source buffer; otherwise leaves it unchanged.
void apply_source_line(ConversionContext& context, ir::Statement& ir_statement, const sv::Statement& statement);

}  // namespace korvel::frontend
