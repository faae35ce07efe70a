#pragma once

// Turns one IR process into one member function of the generated module class:
// "eval_" + name for combinational and level-sensitive blocks and initial blocks,
// "eval_ff_" + name for clocked blocks.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "codegen/statements/statement_code_generator.hpp"
#include "codegen/coverage/toggle_tracker.hpp"
#include "korvel/ir/module.hpp"
#include "korvel/ir/process.hpp"

namespace korvel::codegen {

class CoverageInstrumenter;

class ProcessCodeGenerator {
public:
    ProcessCodeGenerator() = default;

    // Emits the body statements; its tables are loaded by the module generator.
    // Mutable: generating a process resets its per-process state.
    mutable StatementCodeGenerator stmt_gen;
    // Not owned; null when coverage is off.
    CoverageInstrumenter* coverage_instrumenter = nullptr;
    // Source file named in coverage probes; set by the module form of generate.
    mutable std::string coverage_file;
    // Keeps clock and reset signals out of toggle coverage (by the signal's own name).
    mutable ToggleTracker toggle_tracker;

    std::string coverage_source_file() const;

    std::string generate(const ir::Process& process, int indent_level) const;
    // Also sets the coverage file from the module and appends toggle coverage code.
    std::string generate(const ir::Process& process, const ir::Module& module, int indent_level) const;
    std::string generate_always_comb(const ir::Process& process, int indent_level) const;
    std::string generate_always_ff(const ir::Process& process, int indent_level) const;
    std::string generate_always_comb_with_toggle(const ir::Process& process, const ir::Module& module,
                                                 int indent_level) const;
    std::string generate_always_ff_with_toggle(const ir::Process& process, const ir::Module& module,
                                               int indent_level) const;

    static std::string make_indent(int level);
    static std::string make_method_name(const std::string& name);
    static std::string make_ff_method_name(const std::string& name);
    // True for always_ff and for always blocks with an edge in their sensitivity list.
    static bool is_clocked(const ir::Process& process);
    // True for an always block waiting on a list of values without edges
    // (@(a[3:0] or b)): its body runs only when one of the listed values changed.
    static bool waits_on_level_events(const ir::Process& process);
    // The member keeping the value of entry `index` of such a list at the last look.
    static std::string event_member_name(const ir::Process& process, size_t index);

    // "@(posedge clk or negedge rst_n)"; empty for an empty sensitivity list.
    std::string generate_sensitivity_comment(const ir::Process& process) const;
    std::string generate_toggle_instrumentation(const ir::Process& process, const ir::Module& module,
                                                int indent_level) const;
    // Base names (text before the first "[") of the assignment targets of a body.
    void collect_assigned_signals(const ir::StatementList& body, std::set<std::string>& names) const;

private:
    std::string method_text(const ir::Process& process, const ir::Module* module, int indent_level,
                            bool clocked) const;
    std::string body_text(const ir::Process& process, int indent_level) const;
    // The test opening the method of a process waiting on level events: it
    // returns unless one of the listed values changed since the last look.
    std::string level_event_guard(const ir::Process& process, int indent_level) const;
    // The C++ value an entry of a level event list is noted by, from its tree.
    std::string event_value(const ir::SensitivityItem& item) const;
};

}  // namespace korvel::codegen
