// DPI import calls as statements with their arguments as trees (IEEE 1800 35.5, Annex H). Every
// argument goes through a temporary of its formal's type, as for other routines: inputs and
// inouts are read into it when the call starts, and outputs and inouts copied out of it to
// their actuals, in order, when the call returns. Between the formal and C stands the C form of
// the argument: a C number, an svLogic code for scalars, svBitVecVal or svLogicVecVal units
// (korvel::dpi::PackedArgument) for packed vectors, a void* for a chandle, and the import's
// wrapper takes strings. Open arrays are laid out in storage whose descriptor C receives.

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "codegen/expressions/expression_emitter.hpp"
#include "codegen/expressions/expression_text.hpp"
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
    // A chandle is a void* on both sides.
    if (type == "chandle") {
        if (input) return CSide{"", formal, ""};
        return CSide{"void* " + c + " = " + (copied_in ? formal : "nullptr") + ";", "&" + c, formal + " = " + c + ";"};
    }
    if (DPICodeGenerator::is_packed_vector(type, width)) {
        const std::string four = DPICodeGenerator::is_four_state(type) ? "true" : "false";
        const std::string units = DPICodeGenerator::is_four_state(type) ? ".logic()" : ".bits()";
        return CSide{"korvel::dpi::PackedArgument " + c + "(" + (copied_in ? formal + ", " : "") +
                         std::to_string(width) + ", " + four + ");",
                     c + units, formal + " = " + c + ".value();"};
    }
    if (width == 0) return std::nullopt;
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

// An open-array argument (IEEE 1800 35.5.6.1, H.12): the formal node (type Other) carries the
// actual array and its declared ranges, and marks elements of a C type. The array is laid out
// in a korvel::dpi::OpenArrayStorage (copied in unless the argument is an output), the
// storage's descriptor is the svOpenArrayHandle passed, and outputs and inouts are copied
// back into the array on return.
std::optional<CSide> open_array_side(const StatementCodeGenerator& gen, const ir::Expr& formal, int32_t direction,
                                     const std::string& c) {
    if (formal.type != ir::ValueType::Other || formal.operands.size() < 2) return std::nullopt;
    const ir::Expr& actual = *formal.operands[0];
    if (actual.kind != ir::ExprKind::Signal || actual.type != ir::ValueType::Other) return std::nullopt;
    const std::optional<std::string> array = gen.tree_target(actual, false, false);
    if (!array) return std::nullopt;
    std::string ranges;
    for (size_t d = 1; d < formal.operands.size(); ++d) {
        const ir::Expr& range = *formal.operands[d];
        if (range.kind != ir::ExprKind::Range) return std::nullopt;
        ranges += (d > 1 ? ", {" : "{") + std::to_string(range.range_left) + ", " + std::to_string(range.range_right) + "}";
    }
    const std::string four = formal.two_state ? "false" : "true";
    // Elements of a C type (formal.count 1) are stored as that type, others as vector units.
    const std::string copy_in = direction == ir::kArgOutput ? ", false" : ", true";
    std::string tail = direction == ir::kArgOutput ? copy_in : "";
    if (formal.count == 1) tail = copy_in + ", korvel::dpi::ElementLayout::CType";
    CSide side;
    side.declaration = "korvel::dpi::OpenArrayStorage " + c + "(korvel::dpi::open_array_elements(" + *array + "), " +
                       std::to_string(formal.width) + ", " + four + ", {" + ranges + "}" + tail + ");";
    // Elements declared with other packed bounds than [width-1:0] show those to C.
    const int64_t span = std::llabs(int64_t{formal.msb} - formal.lsb) + 1;
    if (span == int64_t{formal.width} && formal.width > 1 &&
        (formal.msb != static_cast<int32_t>(formal.width) - 1 || formal.lsb != 0))
        side.declaration += " " + c + ".set_packed_range(" + std::to_string(formal.msb) + ", " +
                            std::to_string(formal.lsb) + ");";
    side.passed = c + ".handle()";
    if (direction != ir::kArgInput) side.back = c + ".copy_back(korvel::dpi::open_array_written(" + *array + "));";
    return side;
}

// The DPI types of two-state integers and reals (IEEE 1800 Annex H), which the argument proxy
// (core::ex::Arg) and the result read (core::ex::v) convert to and from directly.
bool is_c_number(const std::string& type, uint32_t width) {
    static const std::set<std::string> kNumbers = {"int", "shortint", "longint", "byte", "real", "shortreal"};
    return kNumbers.count(type) > 0 || (type == "bit" && width == 1);
}

// The C++ type of a formal of a DPI import as the value-call wrapper receives it: the tree
// emitter's type for the formal (outputs and inouts by reference, the caller copies them out).
std::string wrapper_parameter(const ir::Expr& operand, const std::string& type, uint32_t width) {
    if (operand.kind == ir::ExprKind::Assign) return formal_cpp_type(*operand.operands.at(2)) + "&";
    if (type == "string") return "const std::string&";
    if (type == "chandle") return "void*";
    if (type == "real" || type == "shortreal") return "double";
    return width == 1 ? "core::Logic4" : "core::Value4";
}

}  // namespace

// A DPI import called as a value, when its result is a two-state integer, a real, a string,
// a logic scalar or a chandle: the import itself when every argument is an input of a C number
// type, a string (its C++ overload takes std::string) or a chandle, else a wrapper lambda that
// takes the formals in the tree emitter's types, converts each to its C form (as a call
// statement does), calls the import and brings outputs and inouts back into the formals, which
// the call emitter then copies out to their actuals. Open arrays take no parameter: the
// wrapper lays them out in storage itself and copies outputs and inouts back.
std::optional<std::string> StatementCodeGenerator::tree_dpi_callee(const ir::Expr& call) const {
    const std::vector<std::string> types = get_dpi_arg_types(call.name);
    const std::vector<int32_t> dirs = get_dpi_arg_dirs(call.name);
    const std::vector<uint32_t> widths = get_dpi_arg_widths(call.name);
    const std::vector<bool> open = get_dpi_arg_open_arrays(call.name);
    const size_t n = call.operands.size();
    if (types.size() != n || dirs.size() != n || widths.size() != n || open.size() != n) return std::nullopt;
    const bool logic_result = call.type == ir::ValueType::Integral && !call.two_state;
    // A string result comes back from the import's wrapper as a std::string, a chandle as a void*.
    if (logic_result ? call.width != 1
                     : call.type != ir::ValueType::Real && call.type != ir::ValueType::Integral &&
                           call.type != ir::ValueType::String && call.type != ir::ValueType::Chandle)
        return std::nullopt;
    bool wrapped = logic_result;
    std::string parameters;
    std::string setup;
    std::string passed;
    std::string back;
    for (size_t k = 0; k < n; ++k) {
        const ir::Expr& operand = *call.operands[k];
        if (open[k]) {
            // The call emitter passes no value for an open array: the wrapper reads and writes
            // the array itself.
            const std::optional<CSide> c = open_array_side(*this, operand, dirs[k], "__c" + std::to_string(k));
            if (!c || dirs[k] == ir::kArgRef) return std::nullopt;
            wrapped = true;
            setup += c->declaration + " ";
            passed += (k ? ", " : "") + c->passed;
            if (!c->back.empty()) back += c->back + " ";
            continue;
        }
        const bool copied = operand.kind == ir::ExprKind::Assign;
        const int32_t direction = copied ? dirs[k] : ir::kArgInput;
        if (dirs[k] == ir::kArgRef || dirs[k] != direction || (copied && operand.operands.size() != 3))
            return std::nullopt;
        const ir::Expr& formal = copied ? *operand.operands[2] : operand;
        const bool real = types[k] == "real" || types[k] == "shortreal";
        if (real != (formal.type == ir::ValueType::Real) || (types[k] == "string") != (formal.type == ir::ValueType::String) ||
            (types[k] == "chandle") != (formal.type == ir::ValueType::Chandle))
            return std::nullopt;
        const std::string a = "__dpi" + std::to_string(k);
        const std::optional<CSide> c = c_side(types[k], widths[k], direction, a, "__c" + std::to_string(k));
        if (!c) return std::nullopt;
        // Strings reach the import's C++ overload as they are, chandles the C function.
        wrapped = wrapped || copied || !(is_c_number(types[k], widths[k]) || types[k] == "string" || types[k] == "chandle");
        parameters += (parameters.empty() ? "" : ", ") + wrapper_parameter(operand, types[k], widths[k]) + " " + a;
        if (!c->declaration.empty()) setup += c->declaration + " ";
        passed += (k ? ", " : "") + c->passed;
        if (!c->back.empty()) back += c->back + " ";
    }
    if (!wrapped) return call.name;
    std::string result = call.name + "(" + passed + ")";
    if (logic_result) result = "core::Logic4::from_svLogic(" + result + ")";
    if (back.empty()) return "[&](" + parameters + ") { " + setup + "return " + result + "; }";
    return "[&](" + parameters + ") { " + setup + "auto __result = " + result + "; " + back + "return __result; }";
}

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
        if (!arg.formal || dirs[k] != arg.direction || arg.direction == ir::kArgRef) return std::nullopt;
        if (open[k]) {
            const std::optional<CSide> c = open_array_side(*this, *arg.formal, arg.direction, "__c" + std::to_string(k));
            if (!c) return std::nullopt;
            setup += inner + c->declaration + "\n";
            passed += (k ? ", " : "") + c->passed;
            if (!c->back.empty()) back += inner + c->back + "\n";
            continue;
        }
        const bool string = arg.formal->type == ir::ValueType::String;
        const bool chandle = arg.formal->type == ir::ValueType::Chandle;
        if (string != (types[k] == "string") || chandle != (types[k] == "chandle")) return std::nullopt;
        const std::string formal = "__formal" + std::to_string(k);
        const std::optional<std::string> value = arg.value ? emitter.value(*arg.value) : std::nullopt;
        if (arg.direction != ir::kArgOutput && !value) return std::nullopt;
        const std::string start = value ? formal_argument(*arg.formal, *value) : output_start_value(*arg.formal);
        setup += inner + formal_cpp_type(*arg.formal) + " " + formal + " = " + start + ";\n";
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

std::string convert_value4_to_dpi_type(const std::string& expr, const std::string& dpi_type, uint32_t width) {
    // Reals, strings and chandles are passed as they are.
    if (dpi_type == "real" || dpi_type == "shortreal" || dpi_type == "realtime" || dpi_type == "string" ||
        dpi_type == "chandle")
        return expr;
    // Packed vectors go as svBitVecVal or svLogicVecVal units held for the call.
    if (DPICodeGenerator::is_packed_vector(dpi_type, width)) {
        // The value itself, not an integer read of it, so that x and z bits reach C.
        const std::string read = ".to_uint64()";
        const bool integer_read = expr.size() > read.size() && text::ends_with(expr, read);
        return "korvel::dpi::PackedArgument(" + (integer_read ? expr.substr(0, expr.size() - read.size()) : expr) + ", " + std::to_string(width) + ", " +
               (DPICodeGenerator::is_four_state(dpi_type) ? "true).logic()" : "false).bits()");
    }
    // An argument of unknown type or width goes as the 32-bit int of an untyped argument.
    const std::string c_type =
        dpi_type.empty() ? "int32_t" : DPICodeGenerator::get_c_type(dpi_type, width == 0 ? 32 : width);
    // Vectors wider than 64 bits are passed by reference, not as a C integer.
    if (c_type == "void*" || c_type == "void") return expr;
    // A one-bit four-state argument carries its bit in the svLogic encoding (0, 1, z = 2, x = 3).
    const bool four_state = dpi_type == "logic" || dpi_type == "reg";
    const char* read = width == 1 && four_state ? ".to_svLogic()" : ".to_uint64()";
    return "static_cast<" + c_type + ">((" + expr + ")" + read + ")";
}

}  // namespace korvel::codegen
