// Task and function call statements: memory-file system tasks, DPI imports with
// output arguments (through temporaries of the declared C types, packed vectors
// through korvel::dpi::PackedArgument units; string outputs go to the import's
// string wrapper directly), and plain calls.

#include <string>
#include <vector>

#include "codegen/modules/continuous_assign_code_generator.hpp"
#include "codegen/modules/dpi_code_generator.hpp"
#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

namespace {

// An output or inout argument of a DPI call.
struct DpiOutArg {
    uint64_t index = 0;
    std::string c_type;
    std::string temp_name;
    std::string target;
    uint32_t width = 0;
    bool is_open_array = false;
    bool is_plain = false;
    // A string argument: the import's wrapper takes the std::string target itself.
    bool is_string = false;
    // A packed vector: the temporary is a korvel::dpi::PackedArgument whose
    // units are passed; "bits()" or "logic()" names them.
    std::string packed_units;
};

std::string packed_units(const std::string& type) {
    return DPICodeGenerator::is_four_state(type) ? ".logic()" : ".bits()";
}

// The C type of an output temporary: the type of the import's C parameter, so
// that the temporary's address matches the declared pointer type. An argument of
// unknown type or without a width is a 32-bit int.
std::string dpi_temp_c_type(const std::string& type, uint32_t width, bool has_type) {
    if (!has_type || (width == 0 && type != "chandle")) return "int32_t";
    return DPICodeGenerator::get_c_type(type, width);
}

// A plain decimal integer, optionally negative.
bool is_integer_text(const std::string& text) {
    const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > digits && text::all_digits(text.substr(digits));
}

template <typename T>
T at_or(const std::vector<T>& v, size_t i, T fallback) {
    return i < v.size() ? v[i] : fallback;
}

}  // namespace

std::string StatementCodeGenerator::generate_call(const std::string& name, const std::vector<std::string>& args,
                                                  bool is_task, int indent) {
    const std::string I = make_indent(indent);
    if (is_task && (name == "$readmemb" || name == "$readmemh")) {
        if (args.size() < 2) return I + "// $readmemb/$readmemh: insufficient arguments\n";
        const std::string m = transform_signal_names(args[1]);
        return I + (name == "$readmemb" ? "sv_readmemb(" : "sv_readmemh(") + transform_signal_names(args[0]) + ", " +
               m + ", " + m + "[0].width(), -1);\n";
    }
    if (is_task && (name == "$writememb" || name == "$writememh")) {
        if (args.size() < 2) return I + "// $writememb/$writememh: insufficient arguments\n";
        const std::string m = transform_signal_names(args[1]);
        std::string out = I + (name == "$writememb" ? "sv_writememb(" : "sv_writememh(") +
                          transform_signal_names(args[0]) + ", " + m + ", " + m;
        if (args.size() == 2) return out + "[0].width(), 0, SIZE_MAX, -1);\n";
        const std::string a = transform_signal_names(args[2]);
        if (args.size() == 3) return out + "[0].width(), " + a + ".to_uint64(), SIZE_MAX, -1);\n";
        return out + "[0].width(), " + a + ".to_uint64(), " + transform_signal_names(args[3]) + ".to_uint64(), -1);\n";
    }
    if (tables.dpi_functions.count(name)) {
        for (int32_t dir : get_dpi_arg_dirs(name))
            if (dir == 1 || dir == 2) return dpi_call(name, args, indent);
    }
    const std::vector<int32_t> dirs = get_module_function_arg_dirs(name);
    const std::vector<uint32_t> widths = get_module_function_arg_widths(name);
    std::string out = I + name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = apply_passes(args[i], {2, 5, 6});
        const int32_t dir = at_or<int32_t>(dirs, i, -1);
        auto width = tables.signal_widths.find(args[i]);
        if (tables.in_always_ff && (dir == 1 || dir == 2) && width != tables.signal_widths.end() &&
            width->second != 0) {
            a = transform_to_next_buffer(a);
        } else if (i < widths.size() && widths[i] == 1 && (dir == 0 || dir == -1) &&
                   a.find("core::Logic4") == std::string::npos && a.find(".is_one()") == std::string::npos) {
            a = "core::Logic4(" + a + ")";
        } else if (i < widths.size() && widths[i] > 1 && (dir == 0 || dir == -1) && is_integer_text(a)) {
            // A vector parameter is a core::Value4, which a bare integer does not convert to.
            a = "core::Value4(32, " + a + ")";
        }
        out += (i ? ", " : "") + a;
    }
    return out + ");";
}

std::string StatementCodeGenerator::dpi_call(const std::string& name, const std::vector<std::string>& args,
                                             int indent) {
    const std::string I = make_indent(indent);
    const std::vector<int32_t> dirs = get_dpi_arg_dirs(name);
    const std::vector<std::string> types = get_dpi_arg_types(name);
    const std::vector<uint32_t> widths = get_dpi_arg_widths(name);
    const std::vector<bool> open = get_dpi_arg_open_arrays(name);
    std::string result;
    std::vector<DpiOutArg> outs;
    for (size_t i = 0; i < args.size(); ++i) {
        const int32_t dir = at_or<int32_t>(dirs, i, -1);
        if (dir != 1 && dir != 2) continue;
        DpiOutArg arg;
        arg.index = i;
        arg.width = at_or<uint32_t>(widths, i, 0);
        arg.is_open_array = at_or<bool>(open, i, false);
        arg.is_string = at_or<std::string>(types, i, "") == "string";
        arg.c_type = dpi_temp_c_type(at_or<std::string>(types, i, ""), arg.width, i < types.size());
        arg.temp_name = "__dpi_tmp_" + std::to_string(scope.dpi_temp_counter++);
        const std::string v = apply_passes(args[i], {2, 5, 6});
        auto width = tables.signal_widths.find(args[i]);
        const bool is_signal = width != tables.signal_widths.end() && width->second != 0;
        arg.is_plain = !is_signal;
        arg.target = tables.in_always_ff && is_signal ? transform_to_next_buffer(v) : v;
        const std::string type = at_or<std::string>(types, i, "");
        if (!arg.is_open_array && DPICodeGenerator::is_packed_vector(type, arg.width)) {
            arg.packed_units = packed_units(type);
            const std::string shape =
                std::to_string(arg.width) + (DPICodeGenerator::is_four_state(type) ? ", true)" : ", false)");
            result += I + "korvel::dpi::PackedArgument " + arg.temp_name + "(" + (dir == 2 ? v + ", " : "") + shape +
                      ";\n";
        } else if (!arg.is_open_array && !arg.is_string) {
            result += I + arg.c_type + " " + arg.temp_name;
            // An inout temporary starts as the argument's value in the C encoding of an input.
            if (dir == 2 && arg.c_type != "void*")
                result += " = " + convert_value4_to_dpi_type(v, at_or<std::string>(types, i, ""), arg.width);
            result += ";\n";
        }
        outs.push_back(std::move(arg));
    }
    std::string call = name + "(";
    size_t next_out = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) call += ", ";
        if (next_out < outs.size() && outs[next_out].index == i) {
            const DpiOutArg& arg = outs[next_out++];
            if (arg.is_string) call += arg.target;
            else if (!arg.packed_units.empty()) call += arg.temp_name + arg.packed_units;
            else call += arg.is_open_array ? apply_passes(args[i], {2, 5, 6}) : "&" + arg.temp_name;
            continue;
        }
        std::string text = apply_passes(ContinuousAssignCodeGenerator::strip_signed_unsigned(args[i]), {2, 5, 6});
        const std::string type = at_or<std::string>(types, i, "");
        const bool packed = DPICodeGenerator::is_packed_vector(type, at_or<uint32_t>(widths, i, 0));
        if (!at_or<bool>(open, i, false) && (packed || is_value4_expression(text)) && type != "string")
            text = convert_value4_to_dpi_type(text, type, at_or<uint32_t>(widths, i, 0));
        call += text;
    }
    result += I + call + ");\n";
    for (const DpiOutArg& arg : outs) {
        if (arg.is_open_array || arg.is_string) continue;
        if (!arg.packed_units.empty()) {
            result += I + arg.target + " = " + arg.temp_name + ".value();\n";
        } else if (arg.c_type == "void*") {
            result += I + "// " + arg.target + ": output wider than 64 bits is not copied back\n";
        } else if (arg.is_plain || arg.width == 0 || arg.c_type == "double" || arg.c_type == "float") {
            // Real results are doubles in the model too (their recorded width is 1).
            result += I + arg.target + " = " + arg.temp_name + ";\n";
        } else if (arg.width == 1) {
            // svLogic codes 0, 1, 2 (z), 3 (x) differ from the Logic4State order.
            result += I + arg.target + " = core::Logic4::from_svLogic(" + arg.temp_name + ");\n";
        } else {
            result += I + arg.target + " = core::Value4(" + std::to_string(arg.width) + ", static_cast<uint64_t>(" +
                      arg.temp_name + "));\n";
        }
    }
    return result;
}

}  // namespace korvel::codegen
