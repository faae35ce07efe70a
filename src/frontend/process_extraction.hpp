// Turns the body of a procedural block into a process's sensitivity list and statement list.
//
// Usage:
//   ir::Process process("always_0", ir::ProcessKind::Always);
//   extract_process_statements(process, block.get_body(), compilation.get_source_manager());
//   // @(posedge clk or negedge rst_n) begin ... end gives the entries ("clk", 1), ("rst_n", 2)
//   // and the block's statements, each with its source line.
#pragma once

#include "korvel/ir/process.hpp"
#include "sv/binding/statement.hpp"
#include "sv/source/source_manager.hpp"

namespace korvel::frontend {

// Leading event controls become sensitivity entries; the rest of the body (blocks dissolved)
// is converted statement by statement and appended to `process.body`. `source_manager` may be
// null, in which case the statements keep the line the statement conversion gave them.
void extract_process_statements(ir::Process& process, const sv::Statement& statement,
                                const sv::SourceManager* source_manager);

// Adds one sensitivity entry for a signal event; an entry for the same signal with another edge
// becomes a both-edges entry.
void extract_signal_event(ir::Process& process, const sv::SignalEventControl& event);

}  // namespace korvel::frontend
