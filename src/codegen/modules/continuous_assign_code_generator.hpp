#pragma once

// Turns one continuous assignment into one C++ statement over the four-state value
// types: a plain assignment to the target member, or a set_bit / set_slice /
// set_slice_up / set_slice_down call when the target selects bits.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "korvel/ir/module.hpp"

namespace korvel::codegen {

class StatementCodeGenerator;

class ContinuousAssignCodeGenerator {
public:
    // One DPI import, with the four argument tables the statement generator takes.
    struct DpiRegistration {
        std::string name;
        std::vector<std::string> arg_types;
        std::vector<int32_t> arg_dirs;
        std::vector<uint32_t> arg_widths;
        std::vector<bool> arg_open_arrays;
    };

    // Plain names (no "_" suffix) of the module's array signals: unpacked arrays,
    // associative arrays and arrays of interface ports or instances.
    std::set<std::string> array_signals;
    // Arrays that the gated run calling these assignments notes as changed as a whole
    // before it runs them: their element writes take no note of their own.
    std::set<std::string> arrays_noted_before;
    std::vector<DpiRegistration> dpi_registrations;
    // The functions a value may call (module, design and package functions): argument widths
    // (0 for reals) and directions by C++ name.
    std::map<std::string, std::vector<uint32_t>> function_arg_widths;
    std::map<std::string, std::vector<int32_t>> function_arg_dirs;

    // Indentation followed by one statement, without a line end.
    std::string generate(const ir::ContinuousAssign& assign, int indent_level) const;
    // A statement generator for the typed trees of continuous assignments: it knows the
    // module's arrays, the functions and the DPI imports a value may call.
    StatementCodeGenerator tree_generator() const;
    // The four-blank unit repeated level times; empty for a level of 0 or less.
    static std::string make_indent(int level);
    // Renames target text: identifiers get the member suffix "_", range selects
    // become ".slice(high, low)", literals become their C++ construction.
    std::string transform_signal_names(const std::string& text) const;
    // Removes the $signed(...) and $unsigned(...) wrappers, keeping their argument.
    static std::string strip_signed_unsigned(const std::string& text);
    bool is_array_signal(const std::string& name) const;
    void add_dpi_function(const std::string& name, const std::vector<std::string>& types,
                          const std::vector<int32_t>& dirs, const std::vector<uint32_t>& widths,
                          const std::vector<bool>& open_arrays);

    std::string generate_eval_function(const ir::ContinuousAssign& assign, const std::string& name) const;
    std::string generate_all_eval_functions(const ir::Module& module) const;
    // The distinct identifiers of the value text in ascending byte order.
    std::vector<std::string> extract_rhs_signals(const ir::ContinuousAssign& assign) const;

    static bool is_identifier_start(char c);
    static bool is_identifier_char(char c);
    static bool is_numeric_literal(const std::string& text);
    static bool is_sv_literal(const std::string& text);
    static bool is_cpp_literal(const std::string& text);

private:
    std::string translate_value(const std::string& value) const;
    std::string target_statement(const std::string& target, const std::string& value) const;
};

}  // namespace korvel::codegen
