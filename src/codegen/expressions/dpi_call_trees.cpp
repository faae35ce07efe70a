// DPI import calls as statements with their arguments as trees (IEEE 1800 35.5, Annex H). Every
// argument goes through a temporary of its formal's type, as for other routines: inputs and
// inouts are read into it when the call starts, and outputs and inouts copied out of it to
// their actuals, in order, when the call returns. Between the formal and C stands the C form of
// the argument: a C number, an svLogic code for scalars, svBitVecVal or svLogicVecVal units
// (korvel::dpi::PackedArgument) for packed vectors, and the import's wrapper takes strings.

#include <string>
#include <vector>

#include "codegen/expressions/expression_emitter.hpp"
#include "codegen/modules/dpi_code_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

// The C side of one argument: its declaration (when it needs a variable), the text passed to
// the import, and the statement bringing an output's C value back into the formal.
struct CSide {
    std::string declaration;
    std::string passed;
    std::string back;
};

std::optional<CSide> c_side(const std::string& type, uint32_t width, int32_t direction, const std::string& formal,
                            const std::string& c) {
    const bool input = direction == ir::kArgInput;
    const bool copied_in = direction != ir::kArgOutput;
    if (type == "string") return CSide{"", formal, ""};
    if (DPICodeGenerator::is_packed_vector(type, width)) {
        const std::string four = DPICodeGenerator::is_four_state(type) ? "true" : "false";
        const std::string units = DPICodeGenerator::is_four_state(type) ? ".logic()" : ".bits()";
        return CSide{"korvel::dpi::PackedArgument " + c + "(" + (copied_in ? formal + ", " : "") +
                         std::to_string(width) + ", " + four + ");",
                     c + units, formal + " = " + c + ".value();"};
    }
    if (type == "chandle" || width == 0) return std::nullopt;
    const std::string c_type = DPICodeGenerator::get_c_type(type, width);
    if (c_type == "void*" || c_type == "void") return std::nullopt;
    const bool real = c_type == "double" || c_type == "float";
    // Scalars go as svLogic codes (0, 1, z = 2, x = 3).
    const std::string read = real ? formal : convert_value4_to_dpi_type(formal, type, width);
    if (input) return CSide{"", read, ""};
    std::string back;
    if (real) back = formal + " = " + c + ";";
    else if (width == 1) back = formal + " = core::Logic4::from_svLogic(" + c + ");";
    else back = formal + " = core::Value4(" + std::to_string(width) + ", static_cast<uint64_t>(" + c + "));";
    return CSide{c_type + " " + c + (copied_in ? " = " + read : "") + ";", "&" + c, back};
}

}  // namespace

std::optional<std::string> StatementCodeGenerator::tree_dpi_call(const std::string& name,
                                                                 const std::vector<ir::CallArgument>& args,
                                                                 int indent) const {
    const std::vector<std::string> types = get_dpi_arg_types(name);
    const std::vector<int32_t> dirs = get_dpi_arg_dirs(name);
    const std::vector<uint32_t> widths = get_dpi_arg_widths(name);
    const std::vector<bool> open = get_dpi_arg_open_arrays(name);
    const size_t n = args.size();
    if (types.size() != n || dirs.size() != n || widths.size() != n || open.size() != n) return std::nullopt;
    const ExpressionEmitter emitter = tree_emitter();
    const std::string inner = make_indent(indent + 1);
    std::string setup;
    std::string passed;
    std::string back;
    std::string copy_out;
    for (size_t k = 0; k < n; ++k) {
        const ir::CallArgument& arg = args[k];
        if (!arg.formal || open[k] || dirs[k] != arg.direction || arg.direction == ir::kArgRef) return std::nullopt;
        const bool string = arg.formal->type == ir::ValueType::String;
        if (string != (types[k] == "string")) return std::nullopt;
        const std::string formal = "__formal" + std::to_string(k);
        const std::optional<std::string> value = arg.value ? emitter.value(*arg.value) : std::nullopt;
        if (arg.direction != ir::kArgOutput && !value) return std::nullopt;
        const std::string formal_type = string ? "std::string" : formal_cpp_type(*arg.formal);
        std::string start = string ? "std::string()" : output_start_value(*arg.formal);
        if (value) start = string ? *value : formal_argument(*arg.formal, *value);
        setup += inner + formal_type + " " + formal + " = " + start + ";\n";
        const std::optional<CSide> c = c_side(types[k], widths[k], arg.direction, formal, "__c" + std::to_string(k));
        if (!c) return std::nullopt;
        if (!c->declaration.empty()) setup += inner + c->declaration + "\n";
        passed += (k ? ", " : "") + c->passed;
        if (!c->back.empty()) back += inner + c->back + "\n";
        if (arg.direction == ir::kArgInput) continue;
        const std::optional<std::string> store =
            arg.target && arg.copy_out ? emitter.copy_out_statement(*arg.target, *arg.copy_out, formal) : std::nullopt;
        if (!store) return std::nullopt;
        copy_out += inner + *store + "\n";
    }
    const std::string outer = make_indent(indent);
    return outer + "{\n" + setup + inner + name + "(" + passed + ");\n" + back + copy_out + outer + "}";
}

}  // namespace korvel::codegen
