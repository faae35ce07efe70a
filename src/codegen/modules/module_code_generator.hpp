#pragma once

// The module generator: every IR module definition becomes one C++ class in
// korvel::sim, written as a header and a source file named after the definition.
//
// The operations are spread over focused units:
//   module_frame.cpp            file naming, header and source assembly, writers,
//                               out-of-line rewriting, the generatability checks
//   module_members.cpp          includes and member declarations, merged lists,
//                               edge signals, interface helpers
//   module_coverage.cpp         FSM constants, coverage previous values and
//                               coverage evaluation methods
//   module_registers.cpp        register detection, next-state buffers,
//                               commit_registers() and initialize_next_buffers()
//   module_edges.cpp            eval_ff() with edge detection
//   module_assigns.cpp          continuous assignment methods
//   module_net_resolution.cpp   multi-driver resolution and tri0/tri1 pulls
//   module_processes.cpp        process methods, eval() and initial()
//   module_functions.cpp        member functions for SystemVerilog functions/tasks
//   module_ir_metadata.cpp      build_ir_metadata()
//   module_signal_bridge.cpp    register_signal_bridges()

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "codegen/assertion_info.hpp"
#include "codegen/coverage/fsm_detector.hpp"
#include "codegen/coverage/pragma_parser.hpp"
#include "codegen/modules/definition_bodies.hpp"
#include "korvel/ir/design.hpp"
#include "korvel/ir/module.hpp"

namespace korvel::codegen {

class CoverageInstrumenter;
class StatementCodeGenerator;

// A module that cannot be turned into compilable C++ (for example an array with
// more than three unpacked dimensions). The message is a complete "Error: " line.
class ModuleGenerationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ModuleCodeGenerator {
public:
    // ---------------------------------------------------------------------------
    // Configuration, set directly by the compile command (value-initialised).
    // ---------------------------------------------------------------------------
    CoverageInstrumenter* coverage_instrumenter = nullptr;  // not owned; null: coverage off
    const ir::Design* design = nullptr;                      // not owned; may be null
    bool has_functions = false;  // design or package functions exist
    bool has_dpi = false;        // the design has DPI imports
    std::vector<FsmInfo> fsm_infos;
    std::vector<CoveragePointPragma> coverage_pragmas;
    std::vector<AssertionInfo> assertions;
    FsmDetector fsm_detector;
    PragmaParser pragma_parser;

    // Replaces coverage_pragmas with the coverage point comments of the text.
    void set_source_for_pragma_parsing(const std::string& source, const std::string& file_name);
    // Keeps the coverage point comments that lie within the module: from its
    // first line to the first line of the next module of the same source file.
    void select_module_pragmas(const ir::Module& module);
    // The module's state machines whose state signal and states the generated
    // code can compare (signals, or literals of known value), named in the
    // module's coverage file.
    void detect_fsms(const ir::Module& module);
    void add_assertions(const std::vector<AssertionInfo>& list);

    // ---------------------------------------------------------------------------
    // Files and naming (module_frame.cpp)
    // ---------------------------------------------------------------------------
    // Both throw ModuleGenerationError for a module that cannot be generated.
    std::string generate_header(const ir::Module& module) const;
    std::string generate_implementation(const ir::Module& module) const;
    // Report failures on standard error and return false.
    bool write_header(const ir::Module& module, const std::filesystem::path& path) const;
    bool write_to_directory(const ir::Module& module, const std::filesystem::path& directory) const;

    static std::string truncate_def_name(const std::string& name);
    static std::string to_pascal_case(const std::string& name);
    std::string generate_ir_metadata_declaration() const;
    std::string generate_signal_bridge_declaration() const;
    // The "Error: " lines of everything in the module's definition that cannot be
    // generated; empty when the module can be generated.
    std::vector<std::string> check_module(const ir::Module& module) const;

    // ---------------------------------------------------------------------------
    // Members (module_members.cpp)
    // ---------------------------------------------------------------------------
    std::string generate_child_includes(const ir::Module& module) const;
    std::string generate_interface_includes(const ir::Module& module) const;
    std::string generate_port_declarations(const ir::Module& module) const;
    std::string generate_interface_port_declarations(const ir::Module& module) const;
    std::string generate_interface_instance_declarations(const ir::Module& module) const;
    std::string generate_internal_signal_declarations(const ir::Module& module) const;
    std::string generate_child_instance_declarations(const ir::Module& module) const;
    // The last member of the class, which runs the initialisers that member initialisers
    // cannot hold (see declaration_initializers.hpp); empty when there are none.
    std::string generate_declaration_initializer_member(const ir::Module& module) const;
    std::string generate_edge_prev_declarations(const ir::Module& module) const;
    std::vector<const ir::Signal*> collect_merged_signals(const ir::Module& module) const;
    std::vector<std::pair<std::string, std::string>> collect_merged_child_instances(const ir::Module& module) const;
    // Clock and reset signal texts of the definition's clocked processes, mapped to
    // true when every edge item of that signal is a negedge.
    std::map<std::string, bool> collect_edge_signals(const ir::Module& module) const;
    // The C++ bool of the level of each edge signal of collect_edge_signals, from its tree.
    std::map<std::string, std::string> edge_levels(const ir::Module& module) const;

    // ---------------------------------------------------------------------------
    // Coverage sections (module_coverage.cpp)
    // ---------------------------------------------------------------------------
    std::string generate_fsm_state_constants() const;
    std::string generate_toggle_prev_declarations(const ir::Module& module) const;
    std::string generate_coverage_method_declarations() const;
    std::string generate_coverage_methods() const;
    // Calls of the state-machine and assertion methods for eval_ff(), made when
    // one of the module's clocked processes ran.
    std::string generate_coverage_sampling_calls() const;
    // The evaluation method of each coverage point comment, parallel to coverage_pragmas.
    std::vector<std::string> functional_method_names() const;
    // The calls of the functional point methods, keyed by the statement that
    // follows each comment in the module's processes.
    std::map<const ir::Statement*, std::string> functional_point_calls(const ir::Module& module) const;

    // ---------------------------------------------------------------------------
    // Registers (module_registers.cpp)
    // ---------------------------------------------------------------------------
    static std::vector<const ir::Signal*> get_register_signals(const ir::Module& module);
    std::string generate_next_buffer_declarations(const ir::Module& module) const;
    std::string generate_commit_registers_method(const ir::Module& module) const;
    std::string generate_initialize_next_buffers_method(const ir::Module& module) const;

    // ---------------------------------------------------------------------------
    // Clocked evaluation (module_edges.cpp)
    // ---------------------------------------------------------------------------
    std::string generate_eval_ff_method(const ir::Module& module) const;
    // settled(): true while evaluating again (eval(), eval_ff(), eval()) would
    // change nothing: no clock moved since eval_ff() last looked, eval() settles
    // in one call and has no other effect, and so for every child; false for a
    // module whose evaluation cannot tell.
    std::string generate_settled_method(const ir::Module& module) const;

    // ---------------------------------------------------------------------------
    // Continuous assignments (module_assigns.cpp, module_net_resolution.cpp)
    // ---------------------------------------------------------------------------
    std::string generate_continuous_assign_methods(const ir::Module& module) const;
    std::string generate_continuous_assign_declarations(const ir::Module& module) const;

    // ---------------------------------------------------------------------------
    // Processes, eval() and initial() (module_processes.cpp)
    // ---------------------------------------------------------------------------
    std::string generate_process_methods(const ir::Module& module) const;
    std::string generate_process_declarations(const ir::Module& module) const;
    std::string generate_eval_method(const ir::Module& module) const;
    // Members that remember the inputs of the processes eval() runs only on a change.
    std::string generate_eval_input_declarations(const ir::Module& module) const;
    // Method declarations (as generated) with the methods that eval() calls in its
    // gated runs declared to be inlined there.
    std::string mark_inlined_run_methods(const ir::Module& module, std::string declarations) const;
    // Arrays that a gated run of eval() notes as changed as a whole before it runs its
    // units: every unit writing one of them belongs to that run, and more of them than
    // an array's change log keeps notes for. The run's continuous assignments write
    // their elements with no note of their own.
    std::set<std::string> arrays_noted_before_runs(const ir::Module& module) const;
    std::string generate_eval_passes(const ir::Module& module,
                                     const std::vector<std::pair<std::string, std::string>>& children) const;
    std::string generate_initial_method(const ir::Module& module) const;
    // True when the class offers initial(): an initial block in some body of the
    // definition, or in a child definition below it.
    bool needs_initial_method(const ir::Module& module) const;
    // eval() called again right after it returned changes nothing and has no
    // other effect: its units run in dependency order, none repeats in a loop,
    // reads what it writes or has effects beyond its writes (or there is
    // nothing to evaluate).
    bool eval_repeats_nothing(const ir::Module& module) const;
    void collect_assigned_signals_recursive(const ir::StatementList& statements, std::set<std::string>& names) const;
    void collect_assigned_signals_from_process(const ir::Process& process, std::set<std::string>& names) const;

    // ---------------------------------------------------------------------------
    // Functions (module_functions.cpp), IR metadata (module_ir_metadata.cpp),
    // signal bridge (module_signal_bridge.cpp)
    // ---------------------------------------------------------------------------
    std::string generate_function_declarations(const ir::Module& module) const;
    // Definitions in class-body form; empty when the module has no function.
    std::string generate_function_definitions(const ir::Module& module) const;
    // Out-of-line definitions at column 0.
    std::string generate_ir_metadata_method(const ir::Module& module) const;
    std::string generate_signal_bridge_method(const ir::Module& module) const;

private:
    // The bodies of every definition of `design`, indexed on first use (again when
    // `design` is replaced).
    const DefinitionBodies& bodies() const;
    // Design modules that share the module's definition name, in design order.
    const std::vector<const ir::Module*>& same_definition_modules(const ir::Module& module) const;
    std::string generate_register_walk(const ir::Module& module, bool commit) const;

    mutable std::shared_ptr<const DefinitionBodies> bodies_;
};

// Rewrites method text written in class-body form into out-of-class definitions.
std::string make_out_of_line(const std::string& text, const std::string& prefix);
// True when the definition, or a definition below it, has an initial block.
bool has_initial_recursive(const std::string& definition_name, const ir::Design* design,
                           std::set<std::string>& visited);
// An identifier for an edge entry's text: "]" and blanks are removed, every other character
// that cannot be part of an identifier becomes "_": a.b[3] becomes a_b_3.
std::string flatten_signal_name(const std::string& name);

// Fills the generator's tables with what a process or routine of `module` may name: its
// arrays (also those of its interfaces), signal widths and the routines it may call.
void load_statement_tables(StatementCodeGenerator& gen, const ir::Module& module, const ir::Design* design);
std::string strip_modport(const std::string& interface_type);
std::string extract_modport(const std::string& interface_type);
const ir::Interface* find_interface_fuzzy(const ir::Design* design, const std::string& name);
// The single (not arrayed) interface instances of the body as (instance name,
// unique definition name of the interface body), in instance order.
std::vector<std::pair<std::string, std::string>> single_interface_instances(const ir::Module& module);
// Errors for calls through interface ports of interface routines that write the
// interface's variables where the writes cannot be copied to the interface: a
// port of an array of interfaces (calls in this module), and a variable that
// something else writes too (calls in this module's children); empty when none.
std::vector<std::string> interface_port_call_errors(const DefinitionBodies& bodies, const ir::Module& module);

}  // namespace korvel::codegen
