/*
 * Turns a design and a few path settings into the text of a CMakeLists.txt and writes it to disk.
 * generate() assembles the text strictly in the order CMake evaluates it: compiler choice,
 * project(), settings, variables, object libraries, then the two executables that expand those
 * variables. source_files() feeds both the emitted source list and the chunk arithmetic, so the
 * two agree on how many sources exist. The generator methods are const and work from the public
 * fields, which therefore have to be set before generate() or a write method is called.
 */
#include "codegen/program/cmake_generator.hpp"

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

#include "codegen/modules/dpi_code_generator.hpp"
#include "codegen/modules/module_code_generator.hpp"

namespace korvel::codegen {
namespace {

// A quoted CMake argument holding `text` literally: backslashes, double quotes,
// dollar signs and semicolons are escaped, so blanks and shell or CMake
// metacharacters in paths neither split nor expand.
std::string cmake_quote(const std::string& text) {
    // Example: the text a$b comes back as "a\$b" with its surrounding quotes, so CMake does not
    // look for a variable reference in it.
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"' || c == '$' || c == ';') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Decides about stub sources from the design's imports alone. It is independent of dpi_c_files, so
// a design with imports but no C files still gets the stub section.
bool has_dpi_imports(const ir::Design& design) { return !collect_design_dpi_imports(design).empty(); }

// Has to be emitted before project(), because project() enables the languages and fixes the
// compiler. The outer if() leaves a compiler given on the cmake command line in place.
const char* const kCompilerChoice =
    "# Enforce clang++ compiler (must be before project())\n"
    "if(NOT CMAKE_CXX_COMPILER)\n"
    "    find_program(CLANGXX NAMES clang++-18 clang++)\n"
    "    if(CLANGXX)\n"
    "        set(CMAKE_CXX_COMPILER \"${CLANGXX}\" CACHE STRING \"\" FORCE)\n"
    "    else()\n"
    "        message(FATAL_ERROR \"clang++ not found; Korvel generated code requires Clang\")\n"
    "    endif()\n"
    "endif()\n\n";

// Has to be emitted after project(), which is what sets CMAKE_CXX_COMPILER_ID. The warning flags
// apply to C sources as well, while the generator expression limits the bracket depth option to
// C++.
const char* const kSettings =
    "if(NOT CMAKE_CXX_COMPILER_ID STREQUAL \"Clang\")\n"
    "    message(FATAL_ERROR \"Korvel generated code requires Clang (not ${CMAKE_CXX_COMPILER_ID})\")\n"
    "endif()\n\n"
    "# C++20 required for generated simulation code\n"
    "set(CMAKE_CXX_STANDARD 20)\n"
    "set(CMAKE_CXX_STANDARD_REQUIRED ON)\n"
    "set(CMAKE_CXX_EXTENSIONS OFF)\n\n"
    "# Enable PIC for shared library build\n"
    "set(CMAKE_POSITION_INDEPENDENT_CODE ON)\n\n"
    "# Compiler warnings; a bracket depth that covers the deepest nesting the frontend accepts\n"
    "add_compile_options(\n"
    "    -Wall\n"
    "    -Wextra\n"
    "    -Wpedantic\n"
    "    $<$<COMPILE_LANGUAGE:CXX>:-fbracket-depth=4096>\n"
    ")\n\n";

// One executable target over main.cpp with the shared link line.
std::string executable(const std::string& target) {
    // ${INCLUDE_DIRS}, ${_all_modules} and ${KORVEL_LIB} are expanded when cmake reaches these
    // commands, so generate() must have set them earlier in the text. main.cpp is compiled once
    // per executable; the objects behind ${_all_modules} are shared.
    return "add_executable(" + target + "\n    main.cpp\n)\n\n" + "target_include_directories(" + target +
           " PUBLIC\n    ${INCLUDE_DIRS}\n)\n\n" + "target_link_libraries(" + target +
           " PRIVATE\n    ${_all_modules}\n    ${KORVEL_LIB}\n    ${CMAKE_DL_LIBS}\n    z\n)\n";
}

}  // namespace

std::vector<std::string> CMakeGenerator::source_files(const ir::Design& design) const {
    std::vector<std::string> files;
    std::set<std::string> seen;
    for (const auto& module : design.modules) {
        if (!module) continue;
        const std::string base = ModuleCodeGenerator::truncate_def_name(module->definition_name);
        // Modules whose truncated names are equal share one source file, and the first one fixes
        // its position. Listing the file twice could put it in two chunks and define its symbols
        // twice at link time.
        if (!seen.insert(base).second) continue;
        // Protected modules are compiled from their generated source like the others; the
        // driver removes that source once the build is done.
        files.push_back(base + ".cpp");
    }
    return files;
}

std::string CMakeGenerator::generate_source_list(const ir::Design& design) const {
    std::string out = "set(SIM_SOURCES\n";
    for (const auto& file : source_files(design)) out += "    " + file + "\n";
    return out + ")\n";
}

// Scans from the left and reports the first hit: a;b" gives the semicolon. A dollar sign or a
// blank is accepted here, since cmake_quote() deals with both.
std::optional<char> CMakeGenerator::unrepresentable_character(const std::string& path) {
    for (const char c : path) {
        if (c == ';' || c == '"' || c == '\\' || c == '\n' || c == '\r') return c;
    }
    return std::nullopt;
}

std::string CMakeGenerator::find_library_archive() const {
    // Candidates are ordered by preference: the build tree beside source_dir, then the build tree
    // beside include_dir, then a lib directory beside include_dir. With source_dir /w/src the
    // first one is /w/build/src/libkorvel_lib.a.
    std::vector<std::filesystem::path> candidates;
    if (!source_dir.empty())
        candidates.push_back(std::filesystem::path(source_dir).parent_path() / "build" / "src" / "libkorvel_lib.a");
    if (!include_dir.empty()) {
        const auto parent = std::filesystem::path(include_dir).parent_path();
        candidates.push_back(parent / "build" / "src" / "libkorvel_lib.a");
        candidates.push_back(parent / "lib" / "libkorvel_lib.a");
    }
    for (const auto& candidate : candidates) {
        // The error_code overload keeps an unreadable directory from throwing; such a candidate
        // counts as absent and the search goes on.
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec)) return candidate.string();
    }
    return {};
}

std::string CMakeGenerator::generate(const ir::Design& design) const {
    const std::string project = design.top != nullptr ? design.top->name : "simulation";
    const bool dpi_c = !dpi_c_files.empty();
    const bool stubs = has_dpi_imports(design);
    const std::size_t count = source_files(design).size();
    // Rounds up: 250 sources give (250 + 99) / 100 = 3 chunks, and 100 give 1. An empty design
    // still gets one chunk, because library 0 also carries the entry files.
    const std::size_t chunks = count == 0 ? 1 : (count + kChunkSize - 1) / kChunkSize;

    std::string out = "cmake_minimum_required(VERSION 3.20)\n\n";
    out += kCompilerChoice;
    // C is enabled only when there are DPI C files to compile, so other projects do not need a C
    // compiler.
    out += "project(" + project + (dpi_c ? "_sim LANGUAGES CXX C)\n\n" : "_sim LANGUAGES CXX)\n\n");
    out += kSettings;
    out += "# Source files\n" + generate_source_list(design) + "\n";
    out += "# Include directories\nset(INCLUDE_DIRS\n    ${CMAKE_CURRENT_SOURCE_DIR}\n";
    if (!include_dir.empty()) out += "    " + cmake_quote(include_dir) + "\n";
    out += ")\n\n";
    if (dpi_c) {
        out += "# DPI C implementation files\nset(DPI_C_SOURCES\n";
        for (const auto& file : dpi_c_files) out += "    " + cmake_quote(file.string()) + "\n";
        out += ")\n\n# C compiler include dirs for DPI code\n";
        // The runtime's own svdpi.h comes first, so DPI C files include it as "svdpi.h".
        out += "set(DPI_C_INCLUDE_DIRS\n";
        if (!include_dir.empty())
            out += "    " + cmake_quote((std::filesystem::path(include_dir) / "korvel" / "dpi").string()) + "\n";
        out += "    /usr/local/include\n)\n\n";
    }
    out += "# Korvel library (for VPI infrastructure and IR types)\n";
    const std::string archive = find_library_archive();
    // Without an archive on disk now, the search is left to cmake at configure time.
    out += archive.empty() ? "find_library(KORVEL_LIB korvel_lib PATHS /usr/local/lib)\n\n"
                           : "set(KORVEL_LIB " + cmake_quote(archive) + ")\n\n";
    if (stubs) {
        out += "# DPI stub implementations (weak symbols, overridden by user C files)\n";
        // The file is tested for at configure time because MainGenerator::write_dpi_stubs() may
        // leave it out. DPI_STUBS then stays unset and expands to nothing in library 0.
        out += "if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/dpi_stubs.cpp)\n    set(DPI_STUBS dpi_stubs.cpp)\nendif()\n\n";
    }
    out += "# Split module sources into chunks to reduce per-directory file count\n";
    out += "list(LENGTH SIM_SOURCES _src_count)\n";
    for (std::size_t i = 0; i < chunks; ++i) {
        const std::size_t start = kChunkSize * i;
        // Both ends are clamped to count, so the last chunk takes what remains: with 250 sources,
        // chunk 2 starts at 200 and has length 250 - 200 = 50. With no sources the single chunk is
        // 0 0.
        const std::size_t length = std::min(count, kChunkSize * (i + 1)) - std::min(count, start);
        out += "list(SUBLIST SIM_SOURCES " + std::to_string(start) + " " + std::to_string(length) + " _chunk_" +
               std::to_string(i) + ")\n";
    }
    out += "\n# Module object libraries (compiled once, shared by both targets)\n";
    const std::string lib0 = project + "_modules_0";
    // Library 0 is written apart from the loop below since it alone takes the entry sources, the
    // DPI C files and the stubs. These names must match the files MainGenerator writes.
    out += "add_library(" + lib0 + " OBJECT\n    ${_chunk_0}\n    vpi_api.cpp\n    design_metadata.cpp\n    sim_loop.cpp\n";
    if (dpi_c) out += "    ${DPI_C_SOURCES}\n";
    if (stubs) out += "    ${DPI_STUBS}\n";
    out += ")\ntarget_include_directories(" + lib0 + " PUBLIC ${INCLUDE_DIRS})\n";
    if (dpi_c) out += "target_include_directories(" + lib0 + " PRIVATE ${DPI_C_INCLUDE_DIRS})\n";
    out += "\n";
    for (std::size_t i = 1; i < chunks; ++i) {
        const std::string lib = project + "_modules_" + std::to_string(i);
        out += "add_library(" + lib + " OBJECT ${_chunk_" + std::to_string(i) + "})\n";
        out += "target_include_directories(" + lib + " PUBLIC ${INCLUDE_DIRS})\n";
        if (dpi_c) out += "target_include_directories(" + lib + " PRIVATE ${DPI_C_INCLUDE_DIRS})\n";
        out += "\n";
    }
    out += "# Collect all module object libraries\nset(_all_modules\n";
    // Must name the same libraries as the add_library() calls above, 0 to chunks - 1; a chunk left
    // out here would be missing from both links.
    for (std::size_t i = 0; i < chunks; ++i) out += "    " + project + "_modules_" + std::to_string(i) + "\n";
    out += ")\n\n";

    out += "# Simulation executable (for VPI/cocotb)\n" + executable(project) + "\n";
    out += "# Use lib prefix and .so extension for cocotb compatibility\n";
    out += "# -rdynamic exports VPI C API symbols for dlopen'd VPI libraries\n";
    // For a top named cpu this target produces libcpu.so, which is still an executable with its
    // own main, and the second target produces cpu_sim.
    out += "set_target_properties(" + project + " PROPERTIES\n    PREFIX \"lib\"\n    SUFFIX \".so\"\n";
    out += "    ENABLE_EXPORTS ON\n)\n\n";
    out += "# Standalone simulation executable (for testing without cocotb)\n" + executable(project + "_sim");
    out += "\n# Export the VPI C API symbols here too: --vpi-load works in both executables\n";
    out += "set_target_properties(" + project + "_sim PROPERTIES\n    ENABLE_EXPORTS ON\n)\n";
    return out;
}

bool CMakeGenerator::write(const ir::Design& design, const std::filesystem::path& file) const {
    // The text is complete before the file is opened, so an exception during generation does not
    // truncate an existing file.
    const std::string text = generate(design);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    // Flushing before the state is tested lets a failed write of buffered data, such as on a full
    // disk, show up in the return value.
    out.flush();
    return static_cast<bool>(out);
}

bool CMakeGenerator::write_to_directory(const ir::Design& design, const std::filesystem::path& dir) const {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // An existing directory is not an error for create_directories(). The second test makes sure
    // the path really is a directory before a file is placed in it.
    if (ec || !std::filesystem::is_directory(dir)) return false;
    return write(design, dir / "CMakeLists.txt");
}

}  // namespace korvel::codegen
