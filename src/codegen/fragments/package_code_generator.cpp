/*
 * Turns a package record into the text of a C++ header and, on request, into a file.
 * generate_header joins the include block with the parameter, typedef and function sections, each
 * built by a method that walks one list of the package. write_to_directory creates the directory
 * and passes on to write_header, which takes its text from generate_header. The methods keep no
 * state between calls, so they can be called in whatever order suits the caller.
 */
#include "codegen/fragments/package_code_generator.hpp"

#include <cstdint>
#include <fstream>
#include <limits>
#include <system_error>

#include "codegen/modules/module_code_generator.hpp"

namespace korvel::codegen {
namespace {

// The cast keeps the bit pattern: a width of -1 becomes 4294967295 and so lands in the uint64_t
// case.
std::uint32_t unsigned_width(std::int32_t width) { return static_cast<std::uint32_t>(width); }

std::string parameter_type(const ir::Parameter& parameter) {
    const std::string type = PackageCodeGenerator::get_cpp_type_for_width(unsigned_width(parameter.width));
    // Cutting one character relies on get_cpp_type_for_width returning names that all begin with
    // "u".
    return parameter.is_signed ? type.substr(1) : type;  // "uint8_t" -> "int8_t"
}

// The value as a C++ literal of the parameter's type: an unsigned value from its
// bit pattern, a signed one with its sign.
std::string parameter_literal(const ir::Parameter& parameter, std::int64_t value) {
    if (!parameter.is_signed) {
        const auto bits = static_cast<std::uint64_t>(value);
        // A value of -1 has the bits 18446744073709551615, above the signed 64-bit maximum, so it
        // needs the suffix; an unsuffixed decimal literal has a signed type.
        return std::to_string(bits) + (bits > std::numeric_limits<std::int64_t>::max() ? "ULL" : "");
    }
    // C++ reads a negative literal as minus applied to a positive one, and 9223372036854775808
    // does not fit a signed 64-bit type, hence the subtraction.
    if (value == std::numeric_limits<std::int64_t>::min()) return "(-9223372036854775807LL - 1)";
    return std::to_string(value);
}

std::string argument_type(const ir::FunctionArgument& argument) {
    // One bit is tested first, otherwise a one-bit input would become a Value4 reference.
    if (argument.width == 1) return "core::Logic4";
    if (argument.direction == 0 && argument.width != 0) return "const core::Value4&";
    return "core::Value4";
}

}  // namespace

std::string PackageCodeGenerator::generate_header(const ir::Package& package) const {
    const std::string& n = package.name;
    std::string out = "#pragma once\n\n" + generate_includes() + "\nnamespace korvel {\nnamespace pkg {\nnamespace " + n +
                      " {\n\n";
    // A section without text loses its heading too. The sections can write core:: because name
    // lookup climbs from korvel::pkg::<name> to korvel.
    if (const std::string text = generate_parameters(package); !text.empty()) out += "// Parameters\n" + text + "\n";
    if (const std::string text = generate_typedefs(package); !text.empty())
        out += "// Type definitions\n" + text + "\n";
    if (const std::string text = generate_functions(package); !text.empty()) out += "// Functions\n" + text + "\n";
    return out + "} // namespace " + n + "\n} // namespace pkg\n} // namespace korvel\n";
}

std::string PackageCodeGenerator::generate_includes() const {
    return "#include <cstdint>\n#include <array>\n#include \"korvel/core/logic4.hpp\"\n"
           "#include \"korvel/core/value4.hpp\"\n";
}

std::string PackageCodeGenerator::generate_parameters(const ir::Package& package) const {
    std::string out;
    for (const auto& p : package.parameters) {
        if (!p) continue;
        const std::string kind = p->is_local ? "localparam" : "parameter";
        const std::string width = std::to_string(unsigned_width(p->width));
        if (!p->value) {
            out += "// " + kind + " " + p->name + ": value not known at compile time (width: " + width + ")\n";
            continue;
        }
        out += "constexpr " + parameter_type(*p) + " " + p->name + " = " + parameter_literal(*p, *p->value) + ";  // " +
               kind + " (width: " + width + ")\n";
    }
    return out;
}

std::string PackageCodeGenerator::generate_typedefs(const ir::Package& package) const {
    std::string out;
    for (const auto& t : package.typedefs) {
        if (!t) continue;
        if (t->width == 1) {
            out += "using " + t->name + " = core::Logic4;  // " + t->type + "\n";
        } else {
            // The range is the width less one down to 0, so 8 bits give "[7:0]".
            out += "using " + t->name + " = core::Value4;  // " + t->type + " [" +
                   std::to_string(unsigned_width(t->width) - 1) + ":0]\n";
        }
    }
    return out;
}

std::string PackageCodeGenerator::generate_functions(const ir::Package& package) const {
    std::string out;
    for (const auto& f : package.functions) {
        if (!f) continue;
        std::string arguments;
        for (const auto& a : f->arguments) arguments += (arguments.empty() ? "" : ", ") + argument_type(a) + " " + a.name;
        out += std::string(f->return_width == 1 ? "core::Logic4" : "core::Value4") + " " + f->name + "(" + arguments +
               ");\n";
    }
    return out;
}

bool PackageCodeGenerator::write_header(const ir::Package& package, const std::filesystem::path& file) const {
    // The text is complete before the file is opened, so an exception while generating leaves an
    // existing file untouched.
    const std::string text = generate_header(package);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    return static_cast<bool>(out);
}

bool PackageCodeGenerator::write_to_directory(const ir::Package& package,
                                              const std::filesystem::path& directory) const {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // create_directories also returns false when the directory already exists, so the error code
    // decides, not the result.
    if (error) return false;
    // Only the file name is shortened; the namespace inside keeps the full package name.
    const std::string base = ModuleCodeGenerator::truncate_def_name(package.name);
    return write_header(package, directory / (base + ".hpp"));
}

std::string PackageCodeGenerator::get_cpp_type_for_width(std::uint32_t width) {
    // Zero must be tested before the ladder, where it would count as up to 8 bits.
    if (width == 0) return "uint32_t";
    if (width <= 8) return "uint8_t";
    if (width <= 16) return "uint16_t";
    if (width <= 32) return "uint32_t";
    return "uint64_t";
}

}  // namespace korvel::codegen
