// Display-style formatting of constant arguments (IEEE 1800 21.2.1) for $sformatf in constant
// functions and for the elaboration system tasks ($fatal, $error, $warning, $info; IEEE 20.11).
//
// Usage:
//   std::optional<std::string> text = format_constant_message(call.arguments(), ctx);
//   report_elab_system_task(elab_task_syntax, ctx);   // reports FatalTask / ErrorTask / WarningTask / InfoTask
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sv/binding/bind_context.hpp"
#include "sv/binding/expression.hpp"
#include "sv/binding/value_format.hpp"
#include "sv/numeric/constant_value.hpp"

namespace korvel::sv {

class ElabSystemTaskSyntax;

// Evaluates `args` as constants (reporting what is not constant) and formats them.
std::optional<std::string> format_constant_message(std::span<const Expression* const> args, const BindContext& context);
// Binds and runs an elaboration-time `$fatal/$error/$warning/$info` item: reports its
// diagnostic at the task name, with ": <message>" when it has message arguments ($fatal's
// leading finish number is not part of the message).
void report_elab_system_task(const ElabSystemTaskSyntax& syntax, const BindContext& context);

}  // namespace korvel::sv
