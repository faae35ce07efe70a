#pragma once

// The function generator: the C++ signature, declaration and definition of one
// SystemVerilog function or task of the IR.
//
// Types follow the four-state value types by width: a result of width 0 is void,
// one bit core::Logic4, wider core::Value4; real kinds are double and string
// results and arguments std::string. Output, inout and ref arguments are passed
// by reference. A self-recursive routine gets an X guard (all-X result when an
// argument holds X or Z) and a depth guard of 64 levels; a function that assigns
// its own name gets a local result variable "<name>_result".
//
// Units:
//   function_code_generator.cpp         types, signatures, definitions, analyses
//   function_code_generator_design.cpp  the design-wide functions.hpp text

#include <string>
#include <vector>

#include "korvel/ir/design.hpp"
#include "korvel/ir/function.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

class StatementCodeGenerator;

class FunctionCodeGenerator {
public:
    // Emits the body statements and receives the routine's local names; not owned.
    // Null selects a plain fallback that writes assignments and returns only.
    StatementCodeGenerator* stmt_gen = nullptr;
    // True when the routines are members of a module or interface class, whose kept output
    // formals (kept_output_members) are members too; free functions keep them in statics.
    bool static_formals_are_members = false;

    // "void" for 0, "core::Logic4" for 1, "core::Value4" otherwise.
    static std::string get_cpp_type_for_width(unsigned width);
    // True for the type texts "real", "shortreal" and "realtime" (any case).
    static bool is_real_type(const std::string& type_text);
    // True for the type text "string" (any case).
    static bool is_string_type(const std::string& type_text);
    static bool is_chandle_type(const std::string& type_text);

    std::string get_cpp_return_type(const ir::Function& fn) const;
    std::string generate_arg_type(const ir::FunctionArgument& arg) const;

    std::string generate_signature_with_prefix(const ir::Function& fn, const std::string& prefix) const;
    std::string generate_signature(const ir::Function& fn) const;
    std::string generate_declaration(const ir::Function& fn) const;
    std::string generate_definition_with_prefix(const ir::Function& fn, const std::string& prefix) const;
    std::string generate_definition(const ir::Function& fn) const;
    std::string generate_call(const ir::FunctionCallStatement& call) const;

    // True when the body calls the routine itself (directly).
    static bool is_self_recursive(const ir::Function& fn);
    // True when the body assigns the routine's own name with a blocking assignment.
    bool uses_implicit_return_variable(const ir::Function& fn) const;

    // Declarations of the kept values of a static routine's output formals, one a line.
    std::string kept_output_members(const ir::Function& fn) const;

private:
    static std::vector<const ir::FunctionArgument*> kept_outputs(const ir::Function& fn);
    static std::string kept_output_name(const ir::Function& fn, const ir::FunctionArgument& arg);
    std::string kept_output_prologue(const ir::Function& fn) const;
    std::string generate_body(const ir::Function& fn) const;
};

// The text of the design-wide "functions.hpp": compilation-unit functions and
// package functions (prefixed with the package name and "_", with plain-named
// aliases for names that only one package defines), inline in korvel::sim.
std::string generate_functions_header(const ir::Design& design);
// True when the design has a compilation-unit function or a package function.
bool design_has_functions(const ir::Design& design);

}  // namespace korvel::codegen
