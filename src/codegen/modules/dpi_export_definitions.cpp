// The C-callable definitions of a module's DPI-C exports (IEEE 1800-2023 clause
// 35.6): each one converts its C arguments to the model's value types, calls the
// exported function or task of the module instance and converts the results
// back. C code calls exports from within an import, while the model runs; the
// instance called is the module's most recently constructed one.

#include <string>
#include <vector>

#include "codegen/modules/dpi_code_generator.hpp"

namespace korvel::codegen {
namespace {

// Clamps negative widths to 0, so -1 does not wrap to 4294967295 when it becomes unsigned.
std::uint32_t width_of(std::int32_t width) { return width > 0 ? static_cast<std::uint32_t>(width) : 0; }

bool is_real(const std::string& type) { return type == "real" || type == "shortreal" || type == "realtime"; }

bool is_output(const ir::FunctionArgument& arg) {
    return arg.direction == ir::kArgOutput || arg.direction == ir::kArgInOut;
}

// Uses the test shared with get_c_argument_type: a 32-bit int is not packed, a logic of two or
// more bits is.
bool is_packed(const ir::FunctionArgument& arg) {
    return DPICodeGenerator::is_packed_vector(arg.type, width_of(arg.width));
}

std::string four_state_text(const std::string& type) { return DPICodeGenerator::is_four_state(type) ? "true" : "false"; }

// The model value of a C value `c` of the argument's type (a pointer to units
// for packed vectors).
std::string model_value(const ir::FunctionArgument& arg, const std::string& c) {
    const std::string w = std::to_string(width_of(arg.width));
    if (is_real(arg.type)) return c;
    // Building a std::string from a null pointer is undefined, so null becomes an empty string.
    // The text of c is pasted twice and must have no side effects.
    if (arg.type == "string") return "std::string(" + c + " ? " + c + " : \"\")";
    if (is_packed(arg))
        return "korvel::dpi::load_open_array_value(reinterpret_cast<const std::uint32_t*>(" + c + "), " + w + ", " +
               four_state_text(arg.type) + ")";
    if (width_of(arg.width) == 1) return "korvel::core::Logic4::from_svLogic(" + c + ")";
    return "korvel::core::Value4(" + w + ", " + c + ")";
}

// Statements that store the model value `v` into the C output `p`.
std::string store_output(const ir::FunctionArgument& arg, const std::string& v, const std::string& p) {
    const std::uint32_t width = width_of(arg.width);
    if (is_real(arg.type)) return "    *" + p + " = " + v + ";\n";
    // The model's string is a local of the generated function, so its characters are copied to a
    // static that outlives the return. The pointer C receives holds until the same export runs
    // again on that thread.
    if (arg.type == "string")
        return "    static thread_local std::string " + v + "_text;\n    " + v + "_text = " + v + ";\n    *" + p +
               " = " + v + "_text.c_str();\n";
    // The unit count rounds up: 32 bits give 63 / 32 = 1 unit, 33 bits give 64 / 32 = 2.
    if (is_packed(arg))
        return "    korvel::dpi::store_open_array_element(" + v + ", reinterpret_cast<std::uint32_t*>(" + p + "), " +
               std::to_string((width + 31) / 32) + ", " + four_state_text(arg.type) + ");\n";
    if (width == 1) return "    *" + p + " = " + v + ".to_svLogic();\n";
    return "    *" + p + " = static_cast<" + DPICodeGenerator::get_c_type(arg.type, width) + ">(" + v +
           ".to_uint64());\n";
}

// The C result of the model's result `r`.
std::string c_result(const ir::DPIExport& exp, const std::string& r) {
    // Each form ends in a return statement, so the stores into the C outputs have to be emitted
    // ahead of this text.
    const std::uint32_t width = width_of(exp.return_width);
    if (is_real(exp.return_type)) return "    return " + r + ";\n";
    // The result is copied to a static because the returned pointer must outlive the local that
    // holds it; the next call on the same thread overwrites it.
    if (exp.return_type == "string")
        return "    static thread_local std::string __text;\n    __text = " + r + ";\n    return __text.c_str();\n";
    if (width == 1) return "    return " + r + ".to_svLogic();\n";
    return "    return static_cast<" + DPICodeGenerator::get_c_type(exp.return_type, width) + ">(" + r +
           ".to_uint64());\n";
}

bool returns_value(const ir::DPIExport& exp) {
    return exp.kind != ir::DPISubroutineKind::Task && exp.return_type != "void" && exp.return_width != 0;
}

}  // namespace

// Collects three texts in one pass over the arguments: locals in out, call arguments in args, and
// stores in back, which run after the call. For int f(input int a, output int b) the call becomes
// __self.f(korvel::core::Value4(32, a), __b), followed by the store into *b and then the return.
std::string DPICodeGenerator::generate_export_definition(const ir::DPIExport& exp, const std::string& instance) const {
    // An exported task returns int to C: 0, as it cannot be disabled here.
    const bool task = exp.kind == ir::DPISubroutineKind::Task;
    const std::string type = task ? "int" : get_c_type(exp.return_type, width_of(exp.return_width));
    std::string out = "extern \"C\" " + type + " " + exp.c_name + "(" + generate_export_argument_list(exp) + ") {\n";
    out += "    auto& __self = " + instance + "(\"" + exp.name + "\");\n";
    std::string args, back;
    for (const auto& arg : exp.arguments) {
        if (!args.empty()) args += ", ";
        if (!is_output(arg)) {
            args += model_value(arg, arg.name);
            continue;
        }
        // Outputs need a named local because the model takes them by reference; the prefix keeps
        // it apart from the C parameter of the same name.
        const std::string local = "__" + arg.name;
        // An empty start marks a pure output, which then gets a default instead of the caller's
        // value, such as 0.0 for a real or 0 for an int.
        const std::string start = arg.direction == ir::kArgInOut ? model_value(arg, "*" + arg.name) : "";
        if (is_real(arg.type)) out += "    double " + local + " = " + (start.empty() ? "0.0" : start) + ";\n";
        else if (arg.type == "string") out += "    std::string " + local + (start.empty() ? "" : " = " + start) + ";\n";
        else if (width_of(arg.width) == 1) out += "    korvel::core::Logic4 " + local + (start.empty() ? "" : " = " + start) + ";\n";
        else
            out += "    korvel::core::Value4 " + local + " = " +
                   (start.empty() ? "korvel::core::Value4(" + std::to_string(width_of(arg.width)) + ", 0)" : start) + ";\n";
        args += local;
        back += store_output(arg, local, arg.name);
    }
    const std::string call = "__self." + exp.name + "(" + args + ")";
    if (returns_value(exp)) {
        out += "    auto __result = " + call + ";\n" + back + c_result(exp, "__result");
    } else {
        out += "    " + call + ";\n" + back;
        if (task) out += "    return 0;\n";
    }
    return out + "}\n";
}

// The emitted text defines the constructor and destructor of cls, so the class must declare both
// and define neither elsewhere. With no exports nothing is emitted.
std::string DPICodeGenerator::generate_export_definitions(const std::vector<ir::DPIExport>& exports,
                                                          const std::string& cls) const {
    if (exports.empty()) return "";
    const std::string instance = "dpi_export_instance_" + cls;
    std::string out = "// DPI exports: C code calls the exported routines of the most recently\n";
    out += "// constructed " + cls + ".\n";
    out += "namespace korvel::sim {\nnamespace {\n" + cls + "* g_" + instance + " = nullptr;\n}  // namespace\n\n";
    out += cls + "& " + instance + "(const char* routine) {\n";
    out += "    if (g_" + instance + " == nullptr) {\n";
    out += "        std::fprintf(stderr, \"Error: DPI export '%s' was called from C while no " + cls +
           " exists\\n\", routine);\n        std::exit(1);\n    }\n";
    out += "    return *g_" + instance + ";\n}\n\n";
    out += cls + "::" + cls + "() { g_" + instance + " = this; }\n";
    // Clears the pointer only when it still names this object: if A and then B are constructed,
    // destroying A leaves B in place.
    out += cls + "::~" + cls + "() {\n    if (g_" + instance + " == this) g_" + instance + " = nullptr;\n}\n";
    out += "}  // namespace korvel::sim\n\n";
    // The C definitions come after the namespace is closed, so the accessor needs its qualified
    // name.
    for (const auto& exp : exports) out += generate_export_definition(exp, "korvel::sim::" + instance) + "\n";
    return out;
}

}  // namespace korvel::codegen
