#pragma once

// The DPI glue generator: the C++ text between generated models and user C code
// for DPI-C imports and exports (IEEE 1800-2023 clauses 35.5 and 35.6).
//
// Model code calls an import by its SystemVerilog name; the C code defines it
// under its C name. An import that passes strings gets an inline wrapper in
// korvel::sim under the SystemVerilog name that converts std::string and const
// char* and calls the C function at global scope; model code, which lives in
// korvel::sim, finds the wrapper first. Open-array arguments are passed through inline wrapper templates that
// lay each array out in a korvel::dpi::OpenArrayStorage on the stack (the
// svBitVecVal or svLogicVecVal layout of its element type, any width, one to
// three dimensions), pass its descriptor as the svOpenArrayHandle and copy
// output and inout arrays back after the call.
//
// C types. Arguments and results use the C type of the SystemVerilog type
// (get_c_type); output and inout arguments are pointers to it. Packed bit and
// logic vector arguments are passed as svBitVecVal or svLogicVecVal units
// (IEEE 1800 Annex H), which a korvel::dpi::PackedArgument holds at the call. The statement
// emitter declares the call temporaries of output arguments with the same
// types, so their addresses are passed without a cast.
//
// Units:
//   dpi_import_types.cpp     type mapping, parameter lists, declarations
//   dpi_import_wrappers.cpp  declaration block, string and open-array wrappers,
//                            the import header
//   dpi_export_glue.cpp      weak stubs, exports, combined header, plain wrappers
//   dpi_export_definitions.cpp  the C-callable definitions of a module's exports
//   dpi_import_design.cpp    the design-wide dpi_extern.hpp and dpi_stubs.cpp texts

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/ir/design.hpp"
#include "korvel/ir/dpi_export.hpp"
#include "korvel/ir/dpi_import.hpp"

namespace korvel::codegen {

class DPICodeGenerator {
public:
    // ---- types and declarations (dpi_import_types.cpp) -------------------------
    static std::string get_c_type(const std::string& type, std::uint32_t width);
    static std::string get_c_argument_type(const ir::FunctionArgument& arg);
    static bool has_string_types(const ir::DPIImport& import);
    static bool has_open_arrays(const ir::DPIImport& import);
    static bool needs_wrapper(const ir::DPIImport& import);
    // A packed bit, logic or reg vector of more than one bit: passed as
    // svBitVecVal or svLogicVecVal units.
    static bool is_packed_vector(const std::string& type, std::uint32_t width);
    static bool is_four_state(const std::string& type);
    static bool has_packed_vectors(const std::vector<ir::FunctionArgument>& arguments);
    // The include lines of the svBitVecVal and svLogicVecVal types and of the
    // packed argument holder, when any import or export passes a packed vector.
    static std::string packed_vector_includes(const std::vector<ir::DPIImport>& imports,
                                              const std::vector<ir::DPIExport>& exports = {});
    // The symbol that the C code defines: the import's C name.
    static std::string c_function_name(const ir::DPIImport& import);

    std::string generate_argument_list(const ir::DPIImport& import) const;
    std::string generate_extern_declaration(const ir::DPIImport& import) const;

    // ---- import glue (dpi_import_wrappers.cpp) ----------------------------------
    std::string generate_extern_declarations(const std::vector<ir::DPIImport>& imports) const;
    std::string generate_string_wrapper(const ir::DPIImport& import) const;
    std::string generate_open_array_wrapper(const ir::DPIImport& import) const;
    // An inline function under the SystemVerilog name that calls the C name, for
    // an import whose two names differ and that gets no other wrapper.
    std::string generate_name_forwarder(const ir::DPIImport& import) const;
    std::string generate_dpi_header(const std::vector<ir::DPIImport>& imports, const std::string& ns) const;

    // ---- exports, stubs, plain wrappers (dpi_export_glue.cpp) ----------------------
    std::string generate_dpi_stubs(const std::vector<ir::DPIImport>& imports) const;
    std::string generate_export_declaration(const ir::DPIExport& exp) const;
    std::string generate_export_argument_list(const ir::DPIExport& exp) const;
    std::string generate_export_declarations(const std::vector<ir::DPIExport>& exports) const;
    std::string generate_export_wrapper(const ir::DPIExport& exp) const;
    std::string generate_dpi_header(const std::vector<ir::DPIImport>& imports,
                                    const std::vector<ir::DPIExport>& exports, const std::string& ns) const;
    std::string generate_wrapper_function(const ir::DPIImport& import) const;

    // ---- C-callable export definitions (dpi_export_definitions.cpp) --------------
    // One extern "C" function under the export's C name that calls the routine
    // on the instance returned by `instance` (a function taking the routine's
    // name). An exported task returns int 0 to C (IEEE 1800 35.9).
    std::string generate_export_definition(const ir::DPIExport& exp, const std::string& instance) const;
    // The definitions of a module's exports, with the constructor and destructor
    // of module class `cls` that record its latest instance; empty without exports.
    std::string generate_export_definitions(const std::vector<ir::DPIExport>& exports, const std::string& cls) const;
};

// ---- design-wide files (dpi_import_design.cpp) -------------------------------------
// The design-level imports in order (duplicates included), then each module
// import whose SystemVerilog name is not collected yet (the first one wins).
std::vector<ir::DPIImport> collect_design_dpi_imports(const ir::Design& design);
// Text of "dpi_extern.hpp"; empty when the design has no DPI import.
std::string generate_dpi_extern_header(const ir::Design& design);
// Text of "dpi_stubs.cpp"; empty when the design has no DPI import.
std::string generate_dpi_stubs_file(const ir::Design& design);

}  // namespace korvel::codegen
