// Turns the body of a procedural block into a process's sensitivity list and statement list.
//
// Usage:
//   ir::Process process("always_0", ir::ProcessKind::Always);
//   ConversionContext context(compilation.get_source_manager());
//   extract_process_statements(context, process, block.get_body());
//   // @(posedge clk or negedge rst_n) begin ... end gives the entries ("clk", 1), ("rst_n", 2)
//   // and the block's statements, each with its source line.
#pragma once

#include "korvel/ir/process.hpp"
#include "sv/binding/statement.hpp"
#include "sv/source/source_manager.hpp"

namespace korvel::frontend {
class ConversionContext;
}  // namespace korvel::frontend

namespace korvel::frontend {

// Leading event controls become sensitivity entries; the rest of the body (blocks dissolved)
// is converted statement by statement and appended to `process.body`, each with its source line
// when the context has a source manager.
void extract_process_statements(ConversionContext& context, ir::Process& process, const sv::Statement& statement);

// Adds one sensitivity entry for a signal event; an entry for the same signal with another edge
// becomes a both-edges entry.
void extract_signal_event(ConversionContext& context, ir::Process& process, const sv::SignalEventControl& event);

}  // namespace korvel::frontend
