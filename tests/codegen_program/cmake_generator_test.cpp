// The generated CMakeLists.txt.

#include <gtest/gtest.h>

#include <string>

#include "codegen/program/cmake_generator.hpp"
#include "program_test_support.hpp"

namespace korvel::codegen {
namespace {

using program_test::count_of;
using program_test::position;

// The match is exact, so blanks and line breaks inside a needle are part of what a test checks.
bool has(const std::string& text, const std::string& needle) { return text.find(needle) != std::string::npos; }

// A design of `count` distinct definitions named m0, m1, ...; the top is "top".
ir::Design design_of(std::size_t count) {
    ir::Design design;
    for (std::size_t i = 0; i < count; ++i) design.add_module(std::make_unique<ir::Module>("m" + std::to_string(i)));
    // The top comes in addition to the numbered modules: design_of(249) holds 250 modules, and
    // design_of(0) holds the top alone.
    design.add_module(std::make_unique<ir::Module>("top"));
    design.set_top_module("top");
    return design;
}

TEST(GeneratedCMake, ChunksOfAtMostOneHundredSources) {
    struct Case {
        std::size_t modules;  // including the top
        // Expected commands in chunk order; an entry's index is also the number of its chunk and
        // library.
        std::vector<std::string> sublists;
    };
    // The last number in each command is a length, not an end index: 250 sources split into 100,
    // 100 and 50. The cases 100 and 101 sit on either side of the limit, where one more source
    // opens a second chunk of length 1.
    const Case cases[] = {
        {250, {"list(SUBLIST SIM_SOURCES 0 100 _chunk_0)", "list(SUBLIST SIM_SOURCES 100 100 _chunk_1)",
               "list(SUBLIST SIM_SOURCES 200 50 _chunk_2)"}},
        {100, {"list(SUBLIST SIM_SOURCES 0 100 _chunk_0)"}},
        {101, {"list(SUBLIST SIM_SOURCES 0 100 _chunk_0)", "list(SUBLIST SIM_SOURCES 100 1 _chunk_1)"}},
    };
    for (const Case& c : cases) {
        // One less than the wanted total, because design_of adds the top itself.
        const std::string text = CMakeGenerator().generate(design_of(c.modules - 1));
        EXPECT_EQ(count_of(text, "list(SUBLIST"), c.sublists.size()) << c.modules;
        for (std::size_t i = 0; i < c.sublists.size(); ++i) {
            EXPECT_TRUE(has(text, c.sublists[i])) << c.sublists[i];
            // The indent and the line break pin a whole line, so top_modules_1 cannot be satisfied
            // by a longer number such as top_modules_10.
            EXPECT_TRUE(has(text, "    top_modules_" + std::to_string(i) + "\n")) << i;
        }
        // The first unused number must not appear: with 250 modules the libraries are 0, 1 and 2,
        // so top_modules_3 is absent.
        EXPECT_FALSE(has(text, "top_modules_" + std::to_string(c.sublists.size())));
        // Starts at 1 because library 0 has another form: it also compiles the shared support
        // sources, as DesignWithoutModules shows.
        for (std::size_t i = 1; i < c.sublists.size(); ++i) {
            const std::string lib = "top_modules_" + std::to_string(i);
            EXPECT_TRUE(has(text, "add_library(" + lib + " OBJECT ${_chunk_" + std::to_string(i) + "})\n"
                                  "target_include_directories(" + lib + " PUBLIC ${INCLUDE_DIRS})\n"));
        }
    }
}

// With no top module set, the name "simulation" stands in for it in both the project and the
// library names.
TEST(GeneratedCMake, DesignWithoutModules) {
    const std::string text = CMakeGenerator().generate(ir::Design());
    EXPECT_TRUE(has(text, "project(simulation_sim LANGUAGES CXX)"));
    EXPECT_TRUE(has(text, "set(SIM_SOURCES\n)\n"));
    // An empty source list still yields one chunk, of length 0, so that library 0 exists to carry
    // the support sources.
    EXPECT_TRUE(has(text, "list(SUBLIST SIM_SOURCES 0 0 _chunk_0)\n"));
    EXPECT_TRUE(has(text, "add_library(simulation_modules_0 OBJECT\n    ${_chunk_0}\n    vpi_api.cpp\n"
                          "    design_metadata.cpp\n    sim_loop.cpp\n)\n"));
}

TEST(GeneratedCMake, SourceListOncePerDefinitionProtectedFromItsSource) {
    ir::Design design;
    // Ten modules with different names share the definition name "cell", so they must collapse
    // into one cell.cpp entry.
    for (int i = 0; i < 10; ++i) {
        auto m = std::make_unique<ir::Module>("u" + std::to_string(i));
        m->set_definition_name("cell");
        design.add_module(std::move(m));
    }
    auto secret = std::make_unique<ir::Module>("secret");
    // A protected module is still listed as an ordinary source, under its own name.
    secret->is_protected = true;
    design.add_module(std::move(secret));
    design.add_module(std::make_unique<ir::Module>("top"));
    design.set_top_module("top");
    EXPECT_EQ(CMakeGenerator().generate_source_list(design),
              "set(SIM_SOURCES\n    cell.cpp\n    secret.cpp\n    top.cpp\n)\n");
    // A name of 200 characters must not reach the source list in full.
    const std::string long_name(200, 'q');
    ir::Design long_design;
    long_design.add_module(std::make_unique<ir::Module>(long_name));
    EXPECT_FALSE(has(CMakeGenerator().generate_source_list(long_design), long_name));
}

TEST(GeneratedCMake, TwoExecutablesBothExportingTheVpiSymbols) {
    const std::string text = CMakeGenerator().generate(design_of(2));
    EXPECT_TRUE(text.starts_with("cmake_minimum_required(VERSION 3.20)\n\n"
                                 "# Enforce clang++ compiler (must be before project())\nif(NOT CMAKE_CXX_COMPILER)\n"));
    // CMake settles the compiler when project() enables the languages, so the search for clang++
    // has to come earlier in the text.
    EXPECT_LT(position(text, "find_program(CLANGXX NAMES clang++-18 clang++)"), position(text, "project(top_sim"));
    EXPECT_TRUE(has(text, "message(FATAL_ERROR \"Korvel generated code requires Clang (not ${CMAKE_CXX_COMPILER_ID})\")"));
    EXPECT_TRUE(has(text, "set(CMAKE_CXX_STANDARD 20)"));
    EXPECT_TRUE(has(text, "set(CMAKE_POSITION_INDEPENDENT_CODE ON)"));
    // The line break after the name keeps this from matching the top_sim target.
    EXPECT_TRUE(has(text, "add_executable(top\n    main.cpp\n)\n"));
    EXPECT_TRUE(has(text, "add_executable(top_sim\n    main.cpp\n)\n"));
    // Two matches mean that each executable links the same modules, runtime archive and system
    // libraries.
    EXPECT_EQ(count_of(text, "    ${_all_modules}\n    ${KORVEL_LIB}\n    ${CMAKE_DL_LIBS}\n    z\n)\n"), 2u);
    // Prefix and suffix make this executable's file libtop.so. ENABLE_EXPORTS lets a library
    // loaded at run time resolve the VPI functions against the executable, which is why both
    // targets need it.
    EXPECT_TRUE(has(text, "set_target_properties(top PROPERTIES\n    PREFIX \"lib\"\n    SUFFIX \".so\"\n"
                          "    ENABLE_EXPORTS ON\n)\n"));
    EXPECT_TRUE(has(text, "set_target_properties(top_sim PROPERTIES\n    ENABLE_EXPORTS ON\n)\n"));
    // No module here has a DPI import, so no DPI text may appear at all.
    EXPECT_FALSE(has(text, "DPI"));
}

TEST(GeneratedCMake, DpiFilesAndStubs) {
    ir::Design design = design_of(1);
    // One import, even a blank one on a module other than the top, is enough to turn on the DPI
    // parts.
    design.modules.front()->dpi_imports.emplace_back();
    CMakeGenerator gen;
    std::string text = gen.generate(design);
    EXPECT_TRUE(has(text, "if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/dpi_stubs.cpp)\n    set(DPI_STUBS dpi_stubs.cpp)\nendif()"));
    EXPECT_TRUE(has(text, "    sim_loop.cpp\n    ${DPI_STUBS}\n)"));
    // Without C files the project stays C++ only; the C language is enabled once dpi_c_files is
    // filled below.
    EXPECT_FALSE(has(text, "DPI_C_SOURCES"));
    EXPECT_TRUE(has(text, "LANGUAGES CXX)"));
    // The second path contains a blank, so the list is only right if each path is quoted.
    gen.dpi_c_files = {"/src/model.c", "/src dir/other.c"};
    text = gen.generate(design);
    EXPECT_TRUE(has(text, "project(top_sim LANGUAGES CXX C)"));
    EXPECT_TRUE(has(text, "set(DPI_C_SOURCES\n    \"/src/model.c\"\n    \"/src dir/other.c\"\n)\n"));
    EXPECT_TRUE(has(text, "set(DPI_C_INCLUDE_DIRS\n    /usr/local/include\n)\n"));
    EXPECT_TRUE(has(text, "    sim_loop.cpp\n    ${DPI_C_SOURCES}\n    ${DPI_STUBS}\n)"));
    EXPECT_TRUE(has(text, "target_include_directories(top_modules_0 PRIVATE ${DPI_C_INCLUDE_DIRS})"));
    // The runtime's svdpi.h folder leads the DPI C include path.
    gen.include_dir = "/opt/korvel/include";
    text = gen.generate(design);
    EXPECT_TRUE(has(text, "set(DPI_C_INCLUDE_DIRS\n    \"/opt/korvel/include/korvel/dpi\"\n    /usr/local/include\n)\n"));
}

TEST(GeneratedCMake, PathsAreQuotedLiterally) {
    CMakeGenerator gen;
    gen.include_dir = "/opt/my tools/$HOME;x/\"include\"";
    const std::string text = gen.generate(design_of(0));
    // In the generated file the dollar sign, semicolon and inner quotes each carry one backslash.
    // A bare semicolon would split the path into two list entries, and a bare quote would end the
    // string early.
    EXPECT_TRUE(has(text, "set(INCLUDE_DIRS\n    ${CMAKE_CURRENT_SOURCE_DIR}\n"
                          "    \"/opt/my tools/\\$HOME\\;x/\\\"include\\\"\"\n)\n"));
}

TEST(GeneratedCMake, LibraryArchiveSearch) {
    program_test::TempDir tmp;
    CMakeGenerator gen;
    gen.include_dir = (tmp.path() / "include").string();
    // With no archive near the include folder, the search is left to CMake at configure time.
    EXPECT_TRUE(has(gen.generate(design_of(0)), "find_library(KORVEL_LIB korvel_lib PATHS /usr/local/lib)"));
    program_test::write_text(tmp.path() / "lib" / "libkorvel_lib.a", "!<arch>\n");
    // An archive in the lib folder beside include is used by its full path, with no search.
    EXPECT_TRUE(has(gen.generate(design_of(0)),
                    "set(KORVEL_LIB \"" + (tmp.path() / "lib" / "libkorvel_lib.a").string() + "\")"));
    program_test::write_text(tmp.path() / "build" / "src" / "libkorvel_lib.a", "!<arch>\n");
    // Both archives exist now, and the one under build/src wins over the one in lib.
    EXPECT_EQ(gen.find_library_archive(), (tmp.path() / "build" / "src" / "libkorvel_lib.a").string());
    // Only source_dir is set here: the archive is found from the build folder beside it, without
    // an include folder.
    CMakeGenerator dev;
    dev.source_dir = (tmp.path() / "src").string();
    EXPECT_EQ(dev.find_library_archive(), (tmp.path() / "build" / "src" / "libkorvel_lib.a").string());
}

TEST(GeneratedCMake, WriteToDirectory) {
    program_test::TempDir tmp;
    const ir::Design design = design_of(3);
    CMakeGenerator gen;
    // Neither a nor b exists yet, so the call has to create the whole chain of folders.
    ASSERT_TRUE(gen.write_to_directory(design, tmp.path() / "a" / "b"));
    EXPECT_EQ(program_test::read_file(tmp.path() / "a" / "b" / "CMakeLists.txt"), gen.generate(design));
    program_test::write_text(tmp.path() / "file", "x");
    // The target is a regular file, so no folder can be made there; the failure comes back as
    // false.
    EXPECT_FALSE(gen.write_to_directory(design, tmp.path() / "file"));
    // Unlike write_to_directory, write does not create a missing parent folder and returns false.
    EXPECT_FALSE(gen.write(design, tmp.path() / "missing" / "CMakeLists.txt"));
}

}  // namespace
}  // namespace korvel::codegen
