#pragma once

// The statement generator: writes statements as C++ over the runtime's four-state
// value types (core::Value4, core::Logic4) from the typed expression trees of the IR
// (expressions/statement_trees.cpp), and holds the tables of the module, process or
// function being generated. A statement whose tree the emitter does not cover is a
// located internal error (expressions/uncovered_expression.hpp).
//
// Units:
//   statement_code_generator.cpp          tables, lookups, indentation
//   constant_evaluation.cpp               integer constant evaluation of loop headers
//
// Statement emission, one unit per statement group:
//   statement_code_generator_statements.cpp  entry, dispatch, if, while/do/repeat/foreach
//   statement_code_generator_probes.cpp      coverage probe texts
//   statement_code_generator_assignments.cpp blocking and non-blocking assignments
//   statement_code_generator_targets.cpp     assignment-target names
//   statement_code_generator_case.cpp        case, casez and casex
//   statement_code_generator_memory_files.cpp memory-file system tasks
//   statement_code_generator_declarations.cpp variable declarations and returns
//   statement_code_generator_loops.cpp       loop-header analysis and real for loops
//   statement_code_generator_unroll.cpp      for statements and unrolled loop bodies

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvel::ir {
struct Expr;
class Statement;
class BlockingAssignment;
class NonblockingAssignment;
class IfStatement;
class CaseStatement;
class ForLoopStatement;
class WhileLoopStatement;
class DoWhileLoopStatement;
class RepeatLoopStatement;
class ForeachLoopStatement;
class VariableDeclStatement;
class ReturnStatement;
class TaskCallStatement;
struct CallArgument;
enum class CaseForm : std::int32_t;
}  // namespace korvel::ir

namespace korvel::codegen {

class CoverageInstrumenter;
class ExpressionEmitter;

// What describes the module (or the routine) being generated: loaded by the owning
// generator before statements are generated, and only read while they are. Keys are
// plain SystemVerilog names (no trailing "_"); interface members also appear as
// "port.member", package functions as "package_function".
struct ModuleTables {
    // Not owned; null when coverage is off.
    CoverageInstrumenter* coverage_instrumenter = nullptr;
    // Result width of the function being generated; 0 outside functions.
    int32_t return_width = 0;
    // Assignment-target identifier to the identifier written instead.
    std::map<std::string, std::string> lhs_replacements;
    // Identifier read in an expression to the identifier read instead (a function's name
    // read as its result variable); calls of that name are left alone.
    std::map<std::string, std::string> value_replacements;
    // Unpacked-array signals, associative arrays and arrays of interface instances.
    std::set<std::string> array_signals;
    // Arrays noted as changed as a whole before the code written with these tables
    // runs (see ExpressionEmitter::write_noted_before).
    std::set<std::string> arrays_noted_before;
    // Unpacked dimension sizes per array signal, outermost first.
    std::map<std::string, std::vector<uint32_t>> array_dims;
    // Per unpacked dimension: true when the range is ascending.
    std::map<std::string, std::vector<bool>> array_flags;
    // Registered DPI imports and their per-argument tables (see add_dpi_function).
    std::set<std::string> dpi_functions;
    std::map<std::string, std::vector<std::string>> dpi_arg_types;
    std::map<std::string, std::vector<int32_t>> dpi_arg_dirs;
    std::map<std::string, std::vector<uint32_t>> dpi_arg_widths;
    std::map<std::string, std::vector<bool>> dpi_arg_open_arrays;
    // Argument widths (0 for real arguments) and directions per function or task.
    std::map<std::string, std::vector<uint32_t>> module_function_arg_widths;
    std::map<std::string, std::vector<int32_t>> module_function_arg_dirs;
    // True while the body of a clocked process method is generated.
    bool in_always_ff = false;
    // Declared width of every signal of the module.
    std::map<std::string, uint32_t> signal_widths;
    // Source file named in coverage probes; "generated.sv" when empty.
    std::string coverage_file;
    // Not owned; calls of functional coverage point methods, written in front of
    // the statement each is keyed by (null: none).
    const std::map<const ir::Statement*, std::string>* functional_point_calls = nullptr;

    // Registers one DPI import; an empty vector leaves its table unchanged.
    void add_dpi_function(const std::string& name, const std::vector<std::string>& types,
                          const std::vector<int32_t>& dirs, const std::vector<uint32_t>& widths,
                          const std::vector<bool>& open_arrays);
};

// The state that generating statements changes: names declared in the body being
// generated, loop variables being unrolled, nesting depths and numbering counters.
struct BodyScope {
    // Next block id for branch coverage points; never reset.
    int32_t branch_block_counter = 0;
    // Names that the signal-name pass leaves unrenamed (arguments, locals, loop
    // variables, the function's name and result variable).
    std::set<std::string> local_names;
    // Locals and arguments held as core::Value4.
    std::set<std::string> value4_locals;
    // Locals declared as std::vector of values (local unpacked arrays), and array formals.
    std::set<std::string> array_identifiers;
    // Names already declared in the C++ scope of the body being generated.
    std::set<std::string> declared_loop_locals;
    // Nesting depth of for statements being unrolled.
    int32_t unroll_depth = 0;
    // Copies of the current body that the loops being unrolled around it make.
    int64_t unrolled_copies = 1;
    // Statements that the loops unrolled so far in the current nest of for statements
    // make (all levels and siblings of the nest share one budget), and whether a for
    // statement is being generated at all (the outermost one starts a new nest).
    int64_t unrolled_statements = 0;
    bool in_loop_nest = false;
    // Nesting depth of the statements being generated.
    int32_t statement_depth = 0;
    // Current value of each loop variable while an unrolled body is emitted.
    std::unordered_map<std::string, int32_t> loop_var_values;
    // The lowest and highest value each variable of a real for loop takes while its
    // body runs, where the loop's header makes them constant and its body never
    // writes the variable: element selects indexed by it then need no bounds test.
    std::unordered_map<std::string, std::pair<int64_t, int64_t>> loop_var_ranges;

    // Empties the declared-name set and the local-array set of the current body.
    // value4_locals is kept: function generation relies on it surviving between
    // routines, and the owners reset it themselves where they need to.
    void clear_declared_loop_locals();
};

class StatementCodeGenerator {
public:
    // The owning generators load `tables` before generating and reset `scope` per body.
    ModuleTables tables;
    BodyScope scope;

    // Past this nesting depth of statements the generation stops with a located
    // error instead of exhausting the stack.
    static constexpr int32_t kMaxStatementDepth = 2048;

    // ---------------------------------------------------------------------------
    // Table operations and lookups (statement_code_generator.cpp)
    // ---------------------------------------------------------------------------

    uint32_t get_signal_width(const std::string& name) const;
    bool is_array_identifier(const std::string& name) const;
    bool is_array_signal(const std::string& name) const;
    bool is_value4_parameter(const std::string& name) const;
    std::vector<uint32_t> get_array_dims(const std::string& name) const;
    bool is_dpi_function(const std::string& name) const;
    std::vector<std::string> get_dpi_arg_types(const std::string& name) const;
    std::vector<int32_t> get_dpi_arg_dirs(const std::string& name) const;
    std::vector<uint32_t> get_dpi_arg_widths(const std::string& name) const;
    std::vector<bool> get_dpi_arg_open_arrays(const std::string& name) const;
    std::vector<uint32_t> get_module_function_arg_widths(const std::string& name) const;
    std::vector<int32_t> get_module_function_arg_dirs(const std::string& name) const;

    // tables.coverage_file, or "generated.sv" when it is empty.
    const std::string& coverage_source_file() const;

    // The indentation unit (four blanks) repeated level times; empty for level <= 0.
    static std::string make_indent(int level);

    // ---------------------------------------------------------------------------
    // Statement emission. Every emitter returns the statement's C++ text starting
    // with its own indentation (make_indent(indent)) and without a final newline,
    // except the memory-file and DPI call forms, which end in "\n".
    // ---------------------------------------------------------------------------

    // How labels of a case statement match the selector (IEEE 1800 12.5): Case by
    // four-state identity, Casez with z (and ?) as don't-care on either side,
    // Casex with x and z as don't-care on either side.
    using CaseForm = ir::CaseForm;
    // The form of an IR case statement.
    static CaseForm case_form_of(const ir::CaseStatement& stmt);

    // Entry: the line probe (with an instrumenter and a source line) followed by
    // the statement's text. Throws "Unknown statement kind" for kinds it cannot emit.
    std::string generate(const ir::Statement& statement, int indent);
    std::string generate(const ir::BlockingAssignment& stmt, int indent);
    std::string generate(const ir::NonblockingAssignment& stmt, int indent);
    std::string generate(const ir::IfStatement& stmt, int indent);
    std::string generate(const ir::CaseStatement& stmt, int indent);
    std::string generate(const ir::ForLoopStatement& stmt, int indent);
    std::string generate(const ir::WhileLoopStatement& stmt, int indent);
    std::string generate(const ir::DoWhileLoopStatement& stmt, int indent);
    std::string generate(const ir::RepeatLoopStatement& stmt, int indent);
    std::string generate(const ir::ForeachLoopStatement& stmt, int indent);
    std::string generate(const ir::VariableDeclStatement& stmt, int indent);
    std::string generate(const ir::ReturnStatement& stmt, int indent);
    // A local array of more than one unpacked dimension (declarations.cpp).
    std::string nested_array_declaration(const ir::VariableDeclStatement& stmt, int indent);
    // A case statement in the form the IR records for it (case_form_of).
    std::string generate_casez_casex(const ir::CaseStatement& stmt, int indent);
    // A case statement as an if / else-if chain matching labels by `form`.
    std::string generate_case(const ir::CaseStatement& stmt, CaseForm form, int indent);

    // Typed expression trees (expressions/statement_trees.cpp): the C++ value of a tree and
    // the statement storing a tree value into a tree target; nothing where the emitter does
    // not cover the whole expression.
    std::optional<std::string> tree_value(const ir::Expr* tree) const;
    std::optional<std::string> tree_store(const ir::Expr* lhs, const ir::Expr* rhs, bool nonblocking,
                                          int indent) const;
    // The C++ target of a signal written by a tree store.
    using TreeTarget = std::function<std::optional<std::string>(const ir::Expr& signal)>;
    // Lines that precede a non-blocking write of some bits of variables (see the definition).
    std::string partial_write_syncs(const ir::Expr& lhs, const TreeTarget& target, const std::string& indent) const;
    // A task or function call statement whose arguments are trees, with the copy-in and
    // copy-out of its formals.
    std::optional<std::string> tree_call(const std::string& name, const std::vector<ir::CallArgument>& args,
                                         int indent) const;
    // $readmemb/$readmemh/$writememb/$writememh with their arguments as trees
    // (statement_code_generator_memory_files.cpp).
    std::optional<std::string> tree_memory_file_task(const ir::TaskCallStatement& call, int indent) const;
    // The same for a DPI import: the formals go to C in the import's C types (dpi_call_trees.cpp).
    std::optional<std::string> tree_dpi_call(const std::string& name, const std::vector<ir::CallArgument>& args,
                                             int indent) const;
    // The callee text of a DPI import called as a value: the C function or a wrapper lambda.
    std::optional<std::string> tree_dpi_callee(const ir::Expr& call) const;
    // The tree emitter over this generator's names; assignments inside expressions write the
    // blocking targets.
    ExpressionEmitter tree_emitter() const;
    // The C++ name of a design name read or written by a tree: "count" -> "count_",
    // "bus.data" -> "bus_.data_", "pkg::k" -> "pkg::k_"; nothing for other text.
    std::optional<std::string> tree_signal_name(const std::string& name) const;
    // The C++ text a tree target signal is written through, or nothing when not covered.
    std::optional<std::string> tree_target(const ir::Expr& signal, bool nonblocking, bool select) const;
    // A condition as a C++ bool: true only when the value is known and nonzero.
    std::optional<std::string> tree_condition(const ir::Expr* tree) const;
    // The condition from its tree, or the located error for `site` of source line `line`
    // when the tree does not cover it (`text` is the condition as written).
    std::string covered_condition(const char* site, uint32_t line, const ir::Expr* tree, const std::string& text) const;
    // Conditions of the labels of a `case inside`, or nothing when a label is not covered.
    std::vector<std::string> tree_inside_conditions(const ir::CaseStatement& stmt) const;
    std::vector<std::string> tree_string_case_conditions(const ir::CaseStatement& stmt) const;
    // One C++ bool per label of the statement matched as `form` says, in order; empty when a
    // tree is missing.
    std::vector<std::string> tree_case_conditions(const ir::CaseStatement& stmt, CaseForm form) const;
    // Stops with the located error (expressions/uncovered_expression.hpp) for the value `tree`,
    // written `text`, at `site` of source line `line`, which has no C++ form.
    [[noreturn]] void fail_uncovered_value(const char* site, uint32_t line, const ir::Expr* tree,
                                           const std::string& text) const;
    // The same for the store of `rhs` into `lhs`, written `text`.
    [[noreturn]] void fail_uncovered_store(const char* site, uint32_t line, const ir::Expr* lhs, const ir::Expr* rhs,
                                           const std::string& text) const;

    // Assignment-target helpers (statement_code_generator_targets.cpp).
    std::string apply_lhs_identifier_replacement(const std::string& target) const;
    // The next-state buffer of a member reference: count_ -> count_next_, mem_[i_] -> mem_next_[i_].
    static std::string transform_to_next_buffer(const std::string& name);

    // Loop-header analysis (statement_code_generator_loops.cpp).
    static bool contains_break_or_continue(const ir::Statement& statement);
    static int32_t parse_loop_init(const std::string& init);
    static bool parse_loop_condition(const std::string& condition, const std::string& variable, int32_t& bound,
                                     bool& inclusive, bool& ascending);
    static int32_t parse_loop_step(const std::string& step, const std::string& variable);
    // True when every part of the step that changes `variable` adds or takes a constant
    // ("i++", "--i", "i = (i + 2)", "i -= 3"); a loop whose variable moves otherwise
    // ("i = i * 2", "i = i + n") cannot be unrolled by counting.
    static bool is_counting_step(const std::string& step, const std::string& variable);
    // Statements of a body as emitted once: nested bodies count with their own statements.
    static size_t count_statements(const std::vector<std::unique_ptr<ir::Statement>>& body);
    static std::string substitute_loop_var(const std::string& expr, const std::string& variable, int32_t value);

    // Real for loops and unrolled bodies.
    std::string generate_actual_for_loop(const ir::ForLoopStatement& stmt, int indent);
    // The C++ condition and step of a for loop that stays a loop: from the typed trees where
    // they cover the header, else from the header text.
    std::string for_loop_condition(const ir::ForLoopStatement& stmt) const;
    std::string for_loop_step(const ir::ForLoopStatement& stmt) const;
    // The declaration of a local initialised from its typed tree ("type name = value;"), or
    // nothing when the tree does not cover the initialiser.
    std::optional<std::string> tree_initializer(const ir::VariableDeclStatement& stmt) const;
    // The local's initialiser value from its tree, and the statement writing it into the local
    // again (a local declared once but initialised on every unrolled iteration).
    std::optional<std::string> tree_local_value(const ir::VariableDeclStatement& stmt) const;
    std::optional<std::string> tree_local_store(const ir::VariableDeclStatement& stmt, int indent) const;
    // A local that an earlier copy of an unrolled body declared already: its initialiser is
    // stored again (a comment when it has none).
    std::string repeated_local(const ir::VariableDeclStatement& stmt, int indent) const;
    // The declaration of such a local in the first copy (automatic, declared once).
    static std::unique_ptr<ir::VariableDeclStatement> unrolled_declaration(const ir::VariableDeclStatement& stmt);
    // The initial values of a local unpacked array of `count` elements of `element_width` bits
    // from its pattern tree, in storage order; nothing when the tree does not cover them.
    std::optional<std::vector<std::string>> tree_array_elements(const ir::VariableDeclStatement& stmt,
                                                                uint32_t count, uint32_t element_width) const;
    // True when the loop's condition tree reads anything but its own variable, `outer` and the
    // variables of enclosing loops being unrolled (a signal, a call): its bound is known only at
    // run time, so the loop is not unrolled.
    bool condition_reads_state(const ir::ForLoopStatement& stmt, const std::string& outer) const;
    // The values the loop's own variable takes in its body (see BodyScope::loop_var_ranges),
    // from the header texts with enclosing unrolled variables replaced; nothing when the
    // header is not a constant count or the body may write the variable.
    std::optional<std::pair<int64_t, int64_t>> loop_variable_range(const ir::ForLoopStatement& stmt,
                                                                   const std::string& init,
                                                                   const std::string& condition,
                                                                   const std::string& step) const;
    std::string generate_with_outer_substitutions(const ir::Statement& statement, int indent);
    std::string generate_with_loop_substitution(const ir::Statement& statement, const std::string& loop_var,
                                                int value, int indent);

    // Iterations a for statement may unroll to, and statements the unrolled copies may
    // add up to; a loop beyond either is emitted as a real loop, so large loops cost
    // neither code size nor C++ compile time.
    static constexpr int32_t MAX_UNROLL_ITERATIONS = 64;
    static constexpr size_t MAX_UNROLLED_STATEMENTS = 4096;

private:
    std::string body_text(const std::vector<std::unique_ptr<ir::Statement>>& body, int indent);
    std::string line_probe_for(const ir::Statement& statement) const;
    std::string branch_probe_for(uint32_t line, int32_t block, uint32_t branch, const std::string& label) const;
    std::string skipped_statement(const ir::Statement& statement, const char* what, int indent) const;
    // The label conditions of a case statement (tree_case_conditions), or the located error
    // when its trees do not cover them.
    std::vector<std::string> covered_case_conditions(const ir::CaseStatement& stmt, CaseForm form) const;
    std::string unrolled_case(const ir::CaseStatement& stmt, const std::string& loop_var, int value,
                              int indent);
    std::string unrolled_nested_for(const ir::ForLoopStatement& stmt, const std::string& loop_var, int value,
                                    int indent);
};

// Change of one named variable per iteration of a loop step (1 when unreadable).
int32_t parse_step_delta(const std::string& step, const std::string& variable);
// The distinct names a loop step changes, in order.
std::vector<std::string> extract_loop_vars_from_step(const std::string& step);

// The C value text of a four-state input argument of a DPI import of the given
// SystemVerilog type and width: cast to the C type of the import's declaration
// (DPICodeGenerator::get_c_type); reals, strings, chandles and vectors wider than
// 64 bits unchanged.
std::string convert_value4_to_dpi_type(const std::string& expr, const std::string& dpi_type, uint32_t width);

}  // namespace korvel::codegen
