#pragma once
// One C++ header per SystemVerilog package, in namespace korvel::pkg::<package>:
// the parameters as constexpr integers, the typedefs as aliases of the
// four-state types and prototypes of the functions.

#include <cstdint>
#include <filesystem>
#include <string>

#include "korvel/ir/package.hpp"

namespace korvel::codegen {

class PackageCodeGenerator {
public:
    std::string generate_header(const ir::Package& package) const;
    std::string generate_includes() const;
    // One line per parameter: its value in the integer type of its width (signed
    // for a signed type), or a comment when the value is not known.
    std::string generate_parameters(const ir::Package& package) const;
    std::string generate_typedefs(const ir::Package& package) const;
    std::string generate_functions(const ir::Package& package) const;
    // Writes the header to `file` (replacing it); false when it cannot be opened or written.
    bool write_header(const ir::Package& package, const std::filesystem::path& file) const;
    // Creates `directory` and writes <base name>.hpp into it, the base name being the
    // package name shortened like module file names.
    bool write_to_directory(const ir::Package& package, const std::filesystem::path& directory) const;

    // "uint8_t" up to 8 bits, "uint16_t" up to 16, "uint32_t" up to 32 and for 0,
    // "uint64_t" above.
    static std::string get_cpp_type_for_width(std::uint32_t width);
};

}  // namespace korvel::codegen
