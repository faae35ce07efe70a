#pragma once

// Turns one continuous assignment into one C++ statement over the four-state value
// types, emitted from the typed trees of its target and value: a plain assignment to the
// target member, or a bit, slice or element store when the target selects.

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
    // Where the assignments come from ("file:line" of their module), for the located error of
    // an assignment without a C++ form.
    std::string place = "generated.sv";

    // Indentation followed by one statement, without a line end. Throws UncoveredExpression
    // when the target or the value has no tree the emitter covers.
    std::string generate(const ir::ContinuousAssign& assign, int indent_level) const;
    // A statement generator for the typed trees of continuous assignments: it knows the
    // module's arrays, the functions and the DPI imports a value may call.
    StatementCodeGenerator tree_generator() const;
    // Stops with the located error for an assignment (or a part of one, `site`) that has no
    // C++ form.
    [[noreturn]] void fail_uncovered(const char* site, const ir::ContinuousAssign& assign) const;
    // Removes the $signed(...) and $unsigned(...) wrappers, keeping their argument (used by
    // the statement generator's loop steps).
    static std::string strip_signed_unsigned(const std::string& text);
    void add_dpi_function(const std::string& name, const std::vector<std::string>& types,
                          const std::vector<int32_t>& dirs, const std::vector<uint32_t>& widths,
                          const std::vector<bool>& open_arrays);

    std::string generate_eval_function(const ir::ContinuousAssign& assign, const std::string& name) const;
    std::string generate_all_eval_functions(const ir::Module& module) const;
};

}  // namespace korvel::codegen
