#pragma once
// Writes the CMakeLists.txt of a generated simulator project: every module
// source compiled once into object libraries (chunks of at most 100 files),
// linked with the entry files into two executables from the same main.cpp:
// "lib<top>.so" for VPI clients and "<top>_sim" for stand-alone runs. Both
// export their symbols so that VPI libraries loaded with --vpi-load resolve the
// VPI C functions against the executable.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "korvel/ir/design.hpp"

namespace korvel::codegen {

class CMakeGenerator {
public:
    std::string include_dir;    // runtime include directory (holds korvel/)
    bool coverage_enabled = false;
    std::string source_dir;     // the system's own source tree, to find a development archive
    std::vector<std::filesystem::path> dpi_c_files;

    std::string generate(const ir::Design& design) const;
    std::string generate_source_list(const ir::Design& design) const;
    bool write(const ir::Design& design, const std::filesystem::path& file) const;
    bool write_to_directory(const ir::Design& design, const std::filesystem::path& dir) const;

    // Number of module sources per object library.
    static constexpr std::size_t kChunkSize = 100;

    // The first character of `path` that the generated build cannot carry (";" splits CMake
    // lists, CMake's own rules break on '"' and "\\", a line break ends a build statement), or
    // nothing when every character is fine.
    static std::optional<char> unrepresentable_character(const std::string& path);

    // The korvel_lib archive found from source_dir or include_dir; empty when none exists.
    std::string find_library_archive() const;

private:
    // Base names of the module sources with their extension, in design order.
    std::vector<std::string> source_files(const ir::Design& design) const;
};

}  // namespace korvel::codegen
