/*
 * Turns one interface definition into the text of a C++ header, built entirely by string
 * concatenation. generate_header asks one method per section for its text and joins the results,
 * while write_to_directory picks the file name and passes through write_header to reach it. The
 * section methods share no stored state, but they do share a naming rule: signal `s` becomes the
 * member `s_` and its buffer `s_next_`. A change to either suffix has to be made in the
 * declarations, the commit and the buffer initialisation together.
 */
#include "codegen/modules/interface_code_generator.hpp"

#include <fstream>
#include <limits>
#include <system_error>
#include <type_traits>

#include "codegen/modules/function_code_generator.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "codegen/naming.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {
namespace {

std::string num(std::int64_t v) { return std::to_string(v); }

// Negative widths become 0 here, because the cast to unsigned would otherwise turn them into huge
// values.
std::uint32_t width_of(const ir::Signal& s) { return s.width > 0 ? static_cast<std::uint32_t>(s.width) : 0; }

// Four-state variables start with every bit x, everything else at 0.
std::string initialiser(const ir::Signal& s) {
    const std::uint32_t w = width_of(s);
    const bool unknown = ir::starts_unknown(s);
    // Widths 0 and 1 both take the Logic4 form, the same split as get_cpp_type_for_width; the two
    // must agree or the initialiser won't match the member's type.
    if (w < 2) return unknown ? "{core::Logic4State::X}" : "{core::Logic4State::ZERO}";
    // For width 8 this gives "{8}" when the signal starts unknown and "{8, 0ULL}" when it starts
    // at zero.
    return "{" + std::to_string(w) + (unknown ? "}" : ", 0ULL}");
}

// Width 8 gives " [7:0]". The test also keeps width 0 away from the unsigned subtraction, which
// would wrap.
std::string range_comment(std::uint32_t w) { return w > 1 ? " [" + std::to_string(w - 1) + ":0]" : ""; }

// Integer type of a parameter constant: the narrowest of the unsigned types by
// the value (0 counts as 32 bits), int64_t for negative values.
std::string parameter_type(std::int64_t v) {
    if (v < 0) return "int64_t";
    if (v == 0) return "uint32_t";
    // The limits are compared with the value itself, not with its bit count: 8 gives uint8_t, 9
    // gives uint16_t and 33 already gives uint64_t.
    if (v <= 8) return "uint8_t";
    if (v <= 16) return "uint16_t";
    if (v <= 32) return "uint32_t";
    return "uint64_t";
}

std::string parameter_literal(std::int64_t v) {
    // C++ has no negative literals: the minus is applied to 9223372036854775808, which doesn't fit
    // in a signed 64-bit integer. The smallest value is therefore spelled as a subtraction.
    if (v == std::numeric_limits<std::int64_t>::min()) return "(-9223372036854775807LL - 1)";
    return num(v);
}

// Adds each line of `text` indented by four blanks; empty lines stay empty.
std::string indent_lines(const std::string& text) {
    std::string out;
    size_t start = 0;
    // Text ending in a newline gets no extra blank line, since start then equals the size. A last
    // line without a newline gains one.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        out += line.empty() ? "\n" : "    " + line + "\n";
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string InterfaceCodeGenerator::generate_parameter_line(const std::string& name,
                                                            std::optional<std::int64_t> value, bool is_local) {
    const std::string kind = is_local ? "localparam" : "parameter";
    if (!value) return "    // " + kind + " " + name + ": value not known at compile time\n";
    return "    static constexpr " + parameter_type(*value) + " " + name + " = " + parameter_literal(*value) +
           ";  // " + kind + "\n";
}

std::string InterfaceCodeGenerator::to_pascal_case(const std::string& name) { return naming::to_pascal_case(name); }

std::string InterfaceCodeGenerator::get_cpp_type_for_width(std::uint32_t width) {
    // Width 0 also gives Logic4 here, whereas the method of the same name in FunctionCodeGenerator
    // returns "void" for it.
    return width > 1 ? "core::Value4" : "core::Logic4";
}

std::string InterfaceCodeGenerator::direction_to_string(ir::SignalDirection direction) {
    switch (direction) {
    case ir::SignalDirection::Input: return "input";
    case ir::SignalDirection::Output: return "output";
    case ir::SignalDirection::InOut: return "inout";
    // The empty text tells generate_signals to leave the direction out of the trailing comment.
    default: return "";
    }
}

std::string InterfaceCodeGenerator::generate_includes() const {
    return "#include <cstdint>\n#include <array>\n#include \"korvel/core/logic4.hpp\"\n"
           "#include \"korvel/core/value4.hpp\"\n#include \"korvel/core/value4_expression.hpp\"\n";
}

std::string InterfaceCodeGenerator::generate_parameters(const ir::Interface& iface) const {
    std::string out;
    for (const auto& p : iface.parameters)
        if (p) out += generate_parameter_line(p->name, p->value, p->is_local);
    return out;
}

std::string InterfaceCodeGenerator::generate_signals(const ir::Interface& iface) const {
    std::string out;
    for (const auto& s : iface.signals) {
        const std::uint32_t w = width_of(s);
        const std::string d = direction_to_string(s.direction);
        // An 8-bit input `data` that starts at zero becomes "core::Value4 data_{8, 0ULL};  //
        // input [7:0]".
        out += "    " + get_cpp_type_for_width(w) + " " + s.name + "_" + initialiser(s) + ";";
        if (!d.empty() || w > 1) out += "  //" + (d.empty() ? "" : " " + d) + range_comment(w);
        out += "\n";
    }
    return out;
}

// Each buffer gets the same initialiser as its signal, so a commit before any write leaves the
// starting values unchanged.
std::string InterfaceCodeGenerator::generate_next_buffers(const ir::Interface& iface) const {
    std::string out;
    for (const auto& s : iface.signals) {
        const std::uint32_t w = width_of(s);
        out += "    " + get_cpp_type_for_width(w) + " " + s.name + "_next_" + initialiser(s) +
               ";  // next-state buffer" + range_comment(w) + "\n";
    }
    return out;
}

// The generated method copies every buffer, written or not. A buffer not refreshed by
// initialize_next_buffers therefore puts its old value back over a signal that was changed
// directly in the meantime.
std::string InterfaceCodeGenerator::generate_commit_registers(const ir::Interface& iface) const {
    std::string out = "    void commit_registers() {\n";
    for (const auto& s : iface.signals) out += "        " + s.name + "_ = " + s.name + "_next_;\n";
    return out + "    }\n";
}

std::string InterfaceCodeGenerator::generate_initialize_next_buffers(const ir::Interface& iface) const {
    std::string out = "    void initialize_next_buffers() {\n";
    for (const auto& s : iface.signals) out += "        " + s.name + "_next_ = " + s.name + "_;\n";
    return out + "    }\n";
}

std::string InterfaceCodeGenerator::generate_modports(const ir::Interface& iface) const {
    // Must be the same conversion generate_header uses for the struct name, because the views
    // refer to that struct by name.
    const std::string st = to_pascal_case(iface.name);
    std::string out;
    for (const auto& m : iface.modports) {
        if (!m) continue;
        const std::string& n = m->name;
        out += "    /**\n     * @brief Modport view: " + n + "\n     */\n";
        out += "    struct " + n + "_ref {\n";
        // The port list ends up only in comments. The view itself holds a reference to the whole
        // struct and doesn't restrict access by direction.
        for (const auto& [port, dir] : m->ports)
            out += "        // " + direction_to_string(static_cast<ir::SignalDirection>(dir)) + ": " + port + "\n";
        out += "        " + st + "& parent_;\n";
        out += "        explicit " + n + "_ref(" + st + "& p) : parent_(p) {}\n";
        out += "    };\n\n";
        // The accessor returns the view by value, but the view refers to this object and so must
        // not outlive it.
        out += "    [[nodiscard]] " + n + "_ref " + n + "() {\n        return " + n + "_ref(*this);\n    }\n\n";
    }
    return out;
}

std::string InterfaceCodeGenerator::generate_functions(const ir::Interface& iface) const {
    if (iface.functions.empty()) return "";
    // The bodies run inside the struct: interface signals are its members.
    StatementCodeGenerator stmt;
    for (const auto& s : iface.signals) stmt.tables.signal_widths[s.name] = width_of(s);
    // Argument widths and directions of all functions are recorded before any body is generated,
    // so a body can call a function that comes later in the list.
    for (const auto& fn : iface.functions) {
        if (!fn) continue;
        std::vector<uint32_t> widths;
        std::vector<int32_t> dirs;
        for (const auto& arg : fn->arguments) {
            const bool real = FunctionCodeGenerator::is_real_type(arg.type);
            // Real arguments and negative widths are recorded as 0. The entry is still added,
            // which keeps widths and directions aligned by argument position.
            widths.push_back(real || arg.width < 0 ? 0 : static_cast<uint32_t>(arg.width));
            dirs.push_back(arg.direction);
        }
        stmt.tables.module_function_arg_widths[fn->name] = widths;
        stmt.tables.module_function_arg_dirs[fn->name] = dirs;
    }
    FunctionCodeGenerator gen;
    gen.stmt_gen = &stmt;
    // Goes together with the kept_output_members text emitted below: the bodies expect those
    // values as struct members, so neither can be dropped alone.
    gen.static_formals_are_members = true;
    std::string out;
    for (const auto& fn : iface.functions)
        if (fn) out += indent_lines(gen.kept_output_members(*fn) + gen.generate_definition(*fn)) + "\n";
    return out;
}

std::string InterfaceCodeGenerator::generate_header(const ir::Interface& iface) const {
    std::string out = "#pragma once\n\n" + generate_includes();
    // Generated ahead of its place in the file because the include list depends on whether this
    // text mentions std::string.
    const std::string functions = generate_functions(iface);
    if (functions.find("std::string") != std::string::npos) out += "#include <string>\n";
    out += "\nnamespace korvel {\nnamespace sim {\n\n";
    out += "/**\n * @brief Generated interface struct: " + iface.name + "\n */\n";
    out += "struct " + to_pascal_case(iface.name) + " {\n";
    if (const auto s = generate_parameters(iface); !s.empty()) out += "    // Parameters\n" + s;
    if (const auto s = generate_signals(iface); !s.empty()) out += "\n    // Signals\n" + s;
    if (const auto s = generate_next_buffers(iface); !s.empty())
        out += "\n    // Next-state buffers for nonblocking assignment semantics\n" + s;
    out += "\n";
    // Written even when there are no signals, so that the struct still has both buffer methods,
    // with empty bodies.
    out += generate_commit_registers(iface);
    out += "\n";
    out += generate_initialize_next_buffers(iface);
    out += "\n    void eval() {}\n    bool eval_ff() { return false; }\n";
    if (const auto s = generate_modports(iface); !s.empty()) out += "\n    // Modports\n" + s;
    if (!functions.empty()) out += "\n    // Functions\n" + functions;
    out += "};\n\n} // namespace sim\n} // namespace korvel\n";
    return out;
}

bool InterfaceCodeGenerator::write_header(const ir::Interface& iface, const std::filesystem::path& path) const {
    // The text is complete before the file is opened, so an exception during generation doesn't
    // truncate an existing header.
    const std::string text = generate_header(iface);
    std::ofstream file(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file) return false;
    file << text;
    // Pushes buffered output out now, so that a failed write shows in the stream state tested next
    // instead of being lost when the file closes.
    file.flush();
    return static_cast<bool>(file);
}

bool InterfaceCodeGenerator::write_to_directory(const ir::Interface& iface,
                                                const std::filesystem::path& directory) const {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    // The error_code overloads report failure through `ec` instead of throwing. A directory that
    // already exists is not an error.
    if (ec || !std::filesystem::is_directory(directory, ec)) return false;
    return write_header(iface, directory / (ModuleCodeGenerator::truncate_def_name(iface.name) + ".hpp"));
}

}  // namespace korvel::codegen
