// The import side of the DPI glue: the extern "C" block, the string and
// open-array wrappers and the import header.

#include <string>
#include <vector>

#include "codegen/modules/dpi_code_generator.hpp"

namespace korvel::codegen {
namespace {

bool is_output(const ir::FunctionArgument& arg) {
    return arg.direction == ir::kArgOutput || arg.direction == ir::kArgInOut;
}

std::uint32_t return_width(const ir::DPIImport& import) {
    return import.return_width > 0 ? static_cast<std::uint32_t>(import.return_width) : 0;
}

// A void call cannot initialise __result, so the wrappers ask this before they declare one.
bool returns_value(const ir::DPIImport& import) {
    return import.return_type != "void" && import.return_width != 0;
}

bool is_output_string(const ir::FunctionArgument& arg) { return arg.type == "string" && is_output(arg); }

// Wrapper parameter of an argument that is not an open array.
std::string plain_parameter(const ir::FunctionArgument& arg) {
    if (arg.type == "string") return (is_output(arg) ? "std::string& " : "const std::string& ") + arg.name;
    return DPICodeGenerator::get_c_argument_type(arg) + " " + arg.name;
}

// Call argument of an argument that is not an open array.
std::string plain_call_argument(const ir::FunctionArgument& arg) {
    if (arg.type != "string") return arg.name;
    // For outputs the C function gets the address of the temporary that string_temporaries
    // declares, so both must build the same __str_ name. Input text is borrowed with c_str() for
    // the length of the call.
    return is_output(arg) ? "&__str_" + arg.name : arg.name + ".c_str()";
}

// Output and inout strings go through a const char* that the C function may
// replace; the wrapper copies it back into the caller's std::string.
std::string string_temporaries(const ir::DPIImport& import) {
    std::string out;
    for (const auto& arg : import.arguments) {
        if (!is_output_string(arg)) continue;
        // An output starts at "" rather than null, so C code that reads it first finds a valid
        // empty string.
        out += "    const char* __str_" + arg.name + " = " +
               (arg.direction == ir::kArgInOut ? arg.name + ".c_str()" : std::string("\"\"")) + ";\n";
    }
    return out;
}

std::string string_copy_back(const ir::DPIImport& import) {
    std::string out;
    for (const auto& arg : import.arguments) {
        if (!is_output_string(arg)) continue;
        // Null becomes an empty string. An inout that C left alone still points into the caller's
        // own buffer; the temporary std::string is finished before the assignment changes that
        // buffer.
        out += "    " + arg.name + " = __str_" + arg.name + " ? std::string(__str_" + arg.name + ") : std::string();\n";
    }
    return out;
}

bool has_output_strings(const ir::DPIImport& import) {
    for (const auto& arg : import.arguments)
        if (is_output_string(arg)) return true;
    return false;
}

// Open arrays of one to three unpacked dimensions are laid out for C; the model
// holds them as std::vector nested once per dimension.
bool is_passed_open_array(const ir::FunctionArgument& arg) { return arg.open_dims >= 1 && arg.open_dims <= 3; }

std::string open_parameter(const ir::FunctionArgument& arg) {
    // An array outside the supported dimensions keeps a std::vector<T> parameter, but the wrapper
    // passes nullptr for it.
    if (!is_passed_open_array(arg)) return "std::vector<T>& " + arg.name;
    std::string type = "T";
    // Wraps once per dimension, from the inside out: 2 gives std::vector<std::vector<T>>.
    for (int d = 0; d < arg.open_dims; ++d) type = "std::vector<" + type + ">";
    return (is_output(arg) ? "" : "const ") + type + "& " + arg.name;
}

// Four-state elements (svLogicVecVal units): the 4-state integral types, also
// as the base of a packed element type such as "logic[7:0]".
std::string four_state_flag(const ir::FunctionArgument& arg) {
    const std::string& t = arg.element_type;
    for (const char* base : {"logic", "reg", "integer", "time"}) {
        const std::string b = base;
        // The character after the base name must end the word: "logic[7:0]" matches because index
        // 5 is a bracket, while "timer_t" starts with "time" but goes on with "r" and is rejected.
        if (t.compare(0, b.size(), b) == 0 && (t.size() == b.size() || t[b.size()] == '[' || t[b.size()] == ' '))
            return "true";
    }
    return "false";
}

// The element storage of one open-array argument and the descriptor over it.
std::string open_array_storage(const ir::FunctionArgument& arg, const std::string& k) {
    // k numbers the storage so that several open arrays do not clash. The extra false is passed
    // for pure outputs alone; input and inout leave that parameter at its default.
    return "    // Storage for " + arg.name + " (one svBitVecVal or svLogicVecVal unit per 32 bits of an element)\n" +
           "    korvel::dpi::OpenArrayStorage __storage_" + k + "(" + arg.name + ", " +
           std::to_string(arg.element_width) + ", " + four_state_flag(arg) +
           (arg.direction == ir::kArgOutput ? ", false" : "") + ");\n";
}

bool has_multi_dim_open_array(const ir::DPIImport& import) {
    // The cast turns a negative dimension count into a very large number, so it counts as
    // multi-dimensional as well.
    for (const auto& arg : import.arguments)
        if (arg.is_open_array && static_cast<std::uint32_t>(arg.open_dims) > 1) return true;
    return false;
}

// Forwards to the template wrapper of the same name: the vector taken from each SvArray makes
// overload resolution choose the template rather than this function. String arguments go through
// untouched, since that wrapper converts them.
std::string sv_array_overload(const ir::DPIImport& import, const std::string& r) {
    std::string params, args;
    for (const auto& arg : import.arguments) {
        if (!params.empty()) params += ", ";
        if (!args.empty()) args += ", ";
        if (arg.is_open_array) {
            params += (is_output(arg) ? "SvArray& " : "const SvArray& ") + arg.name;
            args += arg.name + (is_output(arg) ? ".written_data()" : ".data_");
        } else {
            params += plain_parameter(arg);
            args += arg.name;
        }
    }
    return "\n// SvArray overload for " + import.name + "\ninline " + r + " " + import.name + "(" + params + ") {\n    " +
           (returns_value(import) ? "return " : "") + import.name + "(" + args + ");\n}\n";
}

}  // namespace

// Emission order matters: the extern "C" block comes first because the forwarders and wrappers
// after it call those names. Each later section prints its heading at the first import that needs
// it, tracked by the reused flag first.
std::string DPICodeGenerator::generate_extern_declarations(const std::vector<ir::DPIImport>& imports) const {
    if (imports.empty()) return "";
    std::string out = "extern \"C\" {\n";
    for (const auto& import : imports) {
        if (import.purity == ir::DPIPurity::Context) out += "    // Context function (can access SV scope)\n";
        else if (import.purity == ir::DPIPurity::Pure) out += "    // Pure function (no side effects)\n";
        if (import.kind == ir::DPISubroutineKind::Task) out += "    // DPI Task: " + import.name + "\n";
        out += "    " + generate_extern_declaration(import) + ";\n";
    }
    out += "}\n";
    bool first = true;
    for (const auto& import : imports) {
        const std::string forwarder = generate_name_forwarder(import);
        if (forwarder.empty()) continue;
        if (first) out += "\n// Imports called under a SystemVerilog name that differs from their C name\n";
        first = false;
        out += forwarder + "\n";
    }
    first = true;
    for (const auto& import : imports) {
        if (!has_string_types(import)) continue;
        if (first) out += "\n// String type wrappers (convert std::string <-> const char*)\nnamespace korvel::sim {\n\n";
        first = false;
        out += generate_string_wrapper(import) + "\n";
    }
    // The flag is false here only if a string wrapper was written, which is also when the
    // namespace was opened.
    if (!first) out += "} // namespace korvel::sim\n";
    first = true;
    for (const auto& import : imports) {
        if (!has_open_arrays(import)) continue;
        if (first) {
            out += "\n// Open array wrappers (convert std::vector<T> <-> svOpenArrayHandle)\n";
            out += "#include \"korvel/dpi/dpi_open_array.hpp\"\n#include <vector>\n\n";
        }
        first = false;
        out += generate_open_array_wrapper(import) + "\n";
    }
    return out;
}

std::string DPICodeGenerator::generate_name_forwarder(const ir::DPIImport& import) const {
    // No forwarder is needed when the names are equal, as the extern declaration serves, nor when
    // a string or open-array wrapper already carries the SystemVerilog name.
    if (import.c_name == import.name || has_string_types(import) || has_open_arrays(import)) return "";
    std::string args;
    for (const auto& arg : import.arguments) args += (args.empty() ? "" : ", ") + arg.name;
    // An import add with C name c_add and int arguments a and b gives add(int32_t a, int32_t b),
    // whose body is return c_add(a, b).
    return "inline " + get_c_type(import.return_type, return_width(import)) + " " + import.name + "(" +
           generate_argument_list(import) + ") {\n    " + (returns_value(import) ? "return " : "") + import.c_name +
           "(" + args + ");\n}\n";
}

// Without output strings a non-string result is returned straight from the call. With them it is
// held in __result, because the strings must be copied back between the call and the return.
std::string DPICodeGenerator::generate_string_wrapper(const ir::DPIImport& import) const {
    const bool returns_string = import.return_type == "string";
    const std::string r = returns_string ? "std::string" : get_c_type(import.return_type, return_width(import));
    std::string params, args;
    for (const auto& arg : import.arguments) {
        params += (params.empty() ? "" : ", ") + plain_parameter(arg);
        args += (args.empty() ? "" : ", ") + plain_call_argument(arg);
    }
    // The C function has the same name at global scope; the wrapper lives in korvel::sim.
    const std::string call = "::" + import.c_name + "(" + args + ");\n";
    std::string out = "inline " + r + " " + import.name + "(" + params + ") {\n";
    if (!has_output_strings(import)) {
        out += "    ";
        // C may return null for a string, so the pointer is held and tested before a std::string
        // is built from it.
        if (returns_string) out += "const char* __result = ";
        else if (returns_value(import)) out += "return ";
        out += call;
        if (returns_string) out += "    return __result ? std::string(__result) : std::string();\n";
        return out + "}\n";
    }
    out += string_temporaries(import);
    out += "    ";
    if (returns_string) out += "const char* __result = ";
    else if (returns_value(import)) out += r + " __result = ";
    out += call;
    out += string_copy_back(import);
    if (returns_string) out += "    return __result ? std::string(__result) : std::string();\n";
    else if (returns_value(import)) out += "    return __result;\n";
    return out + "}\n";
}

// Lays each supported open array out in a storage object, passes its handle to C and copies
// outputs back before returning. When the C name equals the SystemVerilog name, the inner call
// still reaches the C function, because T cannot be deduced from a handle or nullptr.
std::string DPICodeGenerator::generate_open_array_wrapper(const ir::DPIImport& import) const {
    const std::string r = get_c_type(import.return_type, return_width(import));
    std::string params, setup, args, back;
    int k = 0;
    for (const auto& arg : import.arguments) {
        if (!params.empty()) params += ", ";
        if (!args.empty()) args += ", ";
        if (!arg.is_open_array) {
            params += plain_parameter(arg);
            args += plain_call_argument(arg);
            continue;
        }
        // Counts open arrays, not arguments: for an int n followed by arrays a and b, a gets
        // __storage_0 and b gets __storage_1.
        const std::string ks = std::to_string(k++);
        params += open_parameter(arg);
        if (is_passed_open_array(arg)) {
            setup += open_array_storage(arg, ks);
            args += "__storage_" + ks + ".handle()";
            if (is_output(arg)) back += "    // Copy back " + arg.name + "\n    __storage_" + ks + ".copy_back(" + arg.name + ");\n";
        } else {
            setup += "    // " + arg.name + ": open arrays of " + std::to_string(arg.open_dims) +
                     " dimensions are not passed; the C function receives a null handle\n";
            args += "nullptr";
        }
    }
    // One T serves the whole signature, so the open arrays of one call must share their element
    // type.
    std::string out = "template<typename T>\ninline " + r + " " + import.name + "(" + params + ") {\n";
    out += string_temporaries(import) + setup;
    out += "    " + (returns_value(import) ? r + " __result = " : std::string()) + c_function_name(import) + "(" +
           args + ");\n";
    out += back + string_copy_back(import);
    if (returns_value(import)) out += "    return __result;\n";
    out += "}\n";
    // The SvArray overload hands over a single vector for each open array, so it is left out as
    // soon as one of them has more than one dimension.
    if (!has_multi_dim_open_array(import)) out += sv_array_overload(import, r);
    return out;
}

std::string DPICodeGenerator::generate_dpi_header(const std::vector<ir::DPIImport>& imports,
                                                  const std::string& ns) const {
    std::string out = "#pragma once\n\n/**\n * @file dpi_declarations.hpp\n";
    out += " * @brief DPI extern \"C\" declarations for linking with C code\n *\n";
    out += " * Generated from SystemVerilog DPI import declarations.\n";
    out += " * IEEE 1800-2023 Section 35.5: Imported tasks and functions\n */\n\n";
    out += "#include <cstdint>\n#include <cstddef>\n#include <string>\n";
    // The unit types must be declared before the extern block names them.
    out += packed_vector_includes(imports);
    for (const auto& import : imports) {
        if (!has_open_arrays(import)) continue;
        out += "typedef void* svOpenArrayHandle;  // IEEE 1800-2023 DPI open array handle\n";
        break;
    }
    out += "\n";
    // With an empty ns the C functions stay at global scope, where the leading :: in the string
    // wrappers finds them.
    if (!ns.empty()) out += "namespace " + ns + " {\n\n";
    out += generate_extern_declarations(imports);
    if (!ns.empty()) out += "\n} // namespace " + ns + "\n";
    return out;
}

}  // namespace korvel::codegen
