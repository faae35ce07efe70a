// DPI type mapping, parameter lists and C declarations of imports.

#include <algorithm>

#include "codegen/modules/dpi_code_generator.hpp"

namespace korvel::codegen {
namespace {

bool is_output(const ir::FunctionArgument& arg) {
    return arg.direction == ir::kArgOutput || arg.direction == ir::kArgInOut;
}

// "8", "16", "32" or "64" bits by width; 0 for anything wider than 64.
int sized_bits(std::uint32_t width) {
    // Widths round up to the next C integer size, so 9 bits take 16. Width 0 would give 8, but
    // get_c_type deals with it before asking.
    if (width <= 8) return 8;
    if (width <= 16) return 16;
    if (width <= 32) return 32;
    if (width <= 64) return 64;
    return 0;
}

}  // namespace

// Checks go from types whose C form is fixed to types sized by width, and the order matters: a
// real recorded with width 0 is still a double, since the zero-width test comes later.
std::string DPICodeGenerator::get_c_type(const std::string& type, std::uint32_t width) {
    if (type == "chandle") return "void*";
    if (type == "string") return "const char*";
    if (type == "void") return "void";
    // IEEE 1800 Annex H: real is a C double and shortreal a C float, whatever
    // width the frontend recorded for them.
    if (type == "real" || type == "realtime") return "double";
    if (type == "shortreal") return "float";
    if (width == 0) return "void";
    // These names fix the C type by themselves; the recorded width matters only in being nonzero.
    if (type == "int") return "int32_t";
    if (type == "shortint") return "int16_t";
    if (type == "byte") return "int8_t";
    if (type == "longint") return "int64_t";
    const int bits = sized_bits(width);
    // Bit and logic map to unsigned types and the remaining names to signed ones: a 12-bit logic
    // gives uint16_t.
    if (type == "bit" || type == "logic") return bits == 0 ? "void*" : "uint" + std::to_string(bits) + "_t";
    return bits == 0 ? "int32_t" : "int" + std::to_string(bits) + "_t";
}

// The type must match exactly and be wider than one bit, so a one-bit logic input is passed by
// value and an int stays a C integer. Export conversions ask this too, and a change here alters
// both sides.
bool DPICodeGenerator::is_packed_vector(const std::string& type, std::uint32_t width) {
    return width > 1 && (type == "bit" || type == "logic" || type == "reg");
}

// Selects svLogicVecVal units, which hold two 32-bit words, over svBitVecVal units, which hold
// one.
bool DPICodeGenerator::is_four_state(const std::string& type) { return type == "logic" || type == "reg"; }

std::string DPICodeGenerator::get_c_argument_type(const ir::FunctionArgument& arg) {
    // Tested first: an open array travels as a handle whatever its direction, so it gets neither
    // const nor a pointer.
    if (arg.is_open_array) return "svOpenArrayHandle";
    // IEEE 1800 Annex H: a packed bit or logic vector is passed by reference as
    // its svBitVecVal or svLogicVecVal units, whatever its width.
    if (is_packed_vector(arg.type, arg.width > 0 ? static_cast<std::uint32_t>(arg.width) : 0)) {
        // The vector is already a pointer, so direction changes constness alone: logic [7:0] gives
        // const svLogicVecVal* as input and svLogicVecVal* as output.
        const std::string unit = is_four_state(arg.type) ? "svLogicVecVal*" : "svBitVecVal*";
        return is_output(arg) ? unit : "const " + unit;
    }
    const std::uint32_t width = arg.width > 0 ? static_cast<std::uint32_t>(arg.width) : 0;
    const std::string type = get_c_type(arg.type, width);
    // Other arguments gain a pointer for output and inout: an int becomes int32_t*, a string const
    // char**.
    return is_output(arg) ? type + "*" : type;
}

bool DPICodeGenerator::has_string_types(const ir::DPIImport& import) {
    return import.return_type == "string" ||
           std::any_of(import.arguments.begin(), import.arguments.end(),
                       [](const ir::FunctionArgument& a) { return a.type == "string"; });
}

bool DPICodeGenerator::has_open_arrays(const ir::DPIImport& import) {
    return std::any_of(import.arguments.begin(), import.arguments.end(),
                       [](const ir::FunctionArgument& a) { return a.is_open_array; });
}

bool DPICodeGenerator::has_packed_vectors(const std::vector<ir::FunctionArgument>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const ir::FunctionArgument& a) {
        // Open arrays are left out because they appear in the signature as handles, not as vector
        // units.
        return !a.is_open_array && is_packed_vector(a.type, a.width > 0 ? static_cast<std::uint32_t>(a.width) : 0);
    });
}

bool DPICodeGenerator::needs_wrapper(const ir::DPIImport& import) {
    return import.purity == ir::DPIPurity::Context ||
           std::any_of(import.arguments.begin(), import.arguments.end(),
                       [](const ir::FunctionArgument& a) { return a.type == "reg" || a.type == "logic"; });
}

std::string DPICodeGenerator::c_function_name(const ir::DPIImport& import) { return import.c_name; }

std::string DPICodeGenerator::packed_vector_includes(const std::vector<ir::DPIImport>& imports,
                                                     const std::vector<ir::DPIExport>& exports) {
    const bool any = std::any_of(imports.begin(), imports.end(), [](const auto& i) { return has_packed_vectors(i.arguments); }) ||
                     std::any_of(exports.begin(), exports.end(), [](const auto& e) { return has_packed_vectors(e.arguments); });
    if (!any) return "";
    return "#include \"korvel/dpi/svdpi.h\"\n#include \"korvel/dpi/dpi_packed_argument.hpp\"\n";
}

// Name forwarders reuse this list, so their parameters match the C declaration they call.
std::string DPICodeGenerator::generate_argument_list(const ir::DPIImport& import) const {
    std::string out;
    for (const auto& arg : import.arguments)
        out += (out.empty() ? "" : ", ") + get_c_argument_type(arg) + " " + arg.name;
    return out;
}

std::string DPICodeGenerator::generate_extern_declaration(const ir::DPIImport& import) const {
    const std::uint32_t width = import.return_width > 0 ? static_cast<std::uint32_t>(import.return_width) : 0;
    return get_c_type(import.return_type, width) + " " + c_function_name(import) + "(" +
           generate_argument_list(import) + ")";
}

}  // namespace korvel::codegen
