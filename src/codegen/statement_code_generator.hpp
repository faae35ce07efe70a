#pragma once

// The statement generator: turns IR expression text into C++ over the runtime's
// four-state value types (core::Value4, core::Logic4), and holds the tables of the
// module, process or function being generated that the text passes consult.
//
// Expression passes, always applied in this order (each takes the previous result):
//   1 transform_unary_plus           5 transform_concatenations
//   2 transform_signal_names         6 transform_part_selects
//   3 transform_arithmetic_shifts    7 transform_ternary_conditions
//   4 transform_reduction_operators
// Conditions run passes 1 to 6 and then wrap_condition_for_bool instead of pass 7.
//
// The passes live in separate units, one per pass group:
//   statement_code_generator.cpp          tables, lookups, indentation
//   statement_code_generator_names.cpp    passes 1 and 2
//   statement_code_generator_operators.cpp pass 3
//   statement_code_generator_operands.cpp operand-wrapping tests used by pass 3
//   statement_code_generator_reductions.cpp passes 4 and 7, boolean conditions
//   statement_code_generator_literals.cpp sized-literal conversion and predicates
//   statement_code_generator_selects.cpp  pass 6 and index conversion
//   statement_code_generator_concat.cpp   pass 5
//   constant_evaluation.cpp               integer constant evaluation and folding
//   expression_text.cpp                   text helpers shared by the passes

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvel::codegen {

class CoverageInstrumenter;
class OperatorRewriter;

class StatementCodeGenerator {
public:
    // ---------------------------------------------------------------------------
    // Tables and per-scope state. The generators that own a statement generator
    // load and reset these fields directly. Keys are plain SystemVerilog names
    // (no trailing "_"); interface members also appear as "port.member", package
    // functions as "package_function".
    // ---------------------------------------------------------------------------

    // Not owned; null when coverage is off.
    CoverageInstrumenter* coverage_instrumenter = nullptr;
    // Next block id for branch coverage points; never reset.
    mutable int32_t branch_block_counter = 0;
    // Names that the signal-name pass leaves unrenamed (arguments, locals, loop
    // variables, the function's name and result variable).
    mutable std::set<std::string> local_names;
    // Locals and arguments held as core::Value4.
    mutable std::set<std::string> value4_locals;
    // Locals declared as std::vector of values (local unpacked arrays).
    mutable std::set<std::string> array_identifiers;
    // Names already declared in the C++ scope of the body being generated.
    mutable std::set<std::string> declared_loop_locals;
    // Nesting depth of for statements being unrolled.
    mutable int32_t unroll_depth = 0;
    // Current value of each loop variable while an unrolled body is emitted.
    mutable std::unordered_map<std::string, int32_t> loop_var_values;
    // Result width of the function being generated; 0 outside functions.
    int32_t return_width = 0;
    // Assignment-target identifier to the identifier written instead.
    std::map<std::string, std::string> lhs_replacements;
    // Unpacked-array signals, associative arrays and arrays of interface instances.
    std::set<std::string> array_signals;
    // Unpacked dimension sizes per array signal, outermost first.
    std::map<std::string, std::vector<uint32_t>> array_dims;
    // Per unpacked dimension: true when the range is ascending.
    std::map<std::string, std::vector<bool>> array_flags;
    // Registered DPI imports and their per-argument tables (see add_dpi_function).
    mutable std::set<std::string> dpi_functions;
    mutable std::map<std::string, std::vector<std::string>> dpi_arg_types;
    mutable std::map<std::string, std::vector<int32_t>> dpi_arg_dirs;
    mutable std::map<std::string, std::vector<uint32_t>> dpi_arg_widths;
    mutable std::map<std::string, std::vector<bool>> dpi_arg_open_arrays;
    // Argument widths (0 for real arguments) and directions per function or task.
    std::map<std::string, std::vector<uint32_t>> module_function_arg_widths;
    std::map<std::string, std::vector<int32_t>> module_function_arg_dirs;
    // True while the body of a clocked process method is generated.
    bool in_always_ff = false;
    // Number of the next DPI output temporary ("__dpi_tmp_" + number).
    mutable int32_t dpi_temp_counter = 0;
    // Declared width of every signal of the module.
    std::map<std::string, uint32_t> signal_widths;
    // Source file named in coverage probes; "generated.sv" when empty.
    std::string coverage_file;

    // ---------------------------------------------------------------------------
    // Table operations and lookups (statement_code_generator.cpp)
    // ---------------------------------------------------------------------------

    // Registers one DPI import; an empty vector leaves its table unchanged.
    void add_dpi_function(const std::string& name, const std::vector<std::string>& types,
                          const std::vector<int32_t>& dirs, const std::vector<uint32_t>& widths,
                          const std::vector<bool>& open_arrays) const;
    // Empties the declared-name set and the local-array set of the current body.
    // value4_locals is kept: function generation relies on it surviving between
    // routines, and the owners reset it themselves where they need to.
    void clear_declared_loop_locals() const;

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

    // coverage_file, or "generated.sv" when it is empty.
    const std::string& coverage_source_file() const;

    // The indentation unit (four blanks) repeated level times; empty for level <= 0.
    static std::string make_indent(int level);

    // ---------------------------------------------------------------------------
    // Expression passes
    // ---------------------------------------------------------------------------

    // Pass 1: removes unary plus signs (statement_code_generator_names.cpp).
    static std::string transform_unary_plus(const std::string& expr);
    // Pass 2: design identifiers become model members, literals and system
    // functions become C++, call arguments are adapted (..._names.cpp).
    std::string transform_signal_names(const std::string& expr) const;
    // Pass 3: signed markers, conversions, power, shifts, equalities (..._operators.cpp).
    std::string transform_arithmetic_shifts(const std::string& expr) const;
    // Pass 4: unary reductions become core::sv_reduce_* calls (..._reductions.cpp).
    std::string transform_reduction_operators(const std::string& expr) const;
    // Pass 5: concatenation, replication, streaming, assignment patterns (..._concat.cpp).
    std::string transform_concatenations(const std::string& expr) const;
    // Pass 6: selects and array indexing (..._selects.cpp).
    std::string transform_part_selects(const std::string& expr) const;
    // Pass 7: conditions of ?: become bool tests (..._reductions.cpp).
    std::string transform_ternary_conditions(const std::string& expr) const;
    // A condition after passes 1 to 6 as a C++ bool expression.
    static std::string wrap_condition_for_bool(const std::string& cond);
    // Name characters only, not starting with a digit, ending with "_".
    static bool is_simple_signal_ref(const std::string& text);

    // ---------------------------------------------------------------------------
    // Literals (statement_code_generator_literals.cpp)
    // ---------------------------------------------------------------------------

    // Sized literal to its construction text; other text unchanged.
    static std::string convert_sv_literal_to_cpp(const std::string& literal);
    // Plain decimal integer or real number with optional sign, exponent and suffixes.
    static bool is_numeric_literal(const std::string& text);
    // Width digits, "'", base letter and value characters.
    static bool is_sv_literal(const std::string& text);
    // C++ binary ("0b...") or hexadecimal ("0x...") literal.
    static bool is_cpp_literal(const std::string& text);

    // ---------------------------------------------------------------------------
    // Index and operand helpers
    // ---------------------------------------------------------------------------

    // Start of an indexed part select as 64-bit arithmetic (..._selects.cpp).
    std::string widen_narrow_index_arithmetic(const std::string& text) const;
    // A concatenation element as a valid operand of concat/replicate (..._concat.cpp).
    std::string wrap_concat_element_if_bool(const std::string& element) const;
    // Repairs ".replicate(" calls on literals and comparisons (..._concat.cpp).
    static std::string fix_replicate_on_literals(const std::string& text);
    // True when x must be wrapped as a 32-bit value before a value method is
    // called on it (..._operands.cpp).
    bool needs_value4_wrap_for_method(const std::string& x) const;

    // Substitutes var by value and folds one "*" or "/" (constant_evaluation.cpp).
    static std::string evaluate_loop_expr(const std::string& expr, const std::string& var, int32_t value);

private:
    friend class OperatorRewriter;
    friend struct StatementCodeGeneratorProbe;  // test access to the private tests

    // True when an operand of a signed-operator marker is a plain C++ integer.
    bool is_integer_operand(const std::string& text) const;

    std::string rename_scan(const std::string& expr) const;
    std::string rename_index(const std::string& text, size_t& pos) const;
    static std::string rename_number(const std::string& text, size_t& pos, const std::string& out);
    std::string rewrite_call_arguments(const std::string& callee, const std::string& text, size_t& pos) const;
};

// True when the text denotes a four-state value (a model member, a value
// construction, a concatenation or a slice) rather than a plain C++ integer.
bool is_value4_expression(const std::string& text);
// The C value text of a four-state argument of a DPI import of the given type.
std::string convert_value4_to_dpi_type(const std::string& expr, const std::string& dpi_type);

}  // namespace korvel::codegen
