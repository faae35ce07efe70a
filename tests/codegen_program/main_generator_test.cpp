// Settings, naming, predicates and the write sequence of the entry-file writer.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "codegen/program/main_generator.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "program_test_support.hpp"

namespace korvel::codegen {
namespace {

using ir::EdgeType;
using ir::ProcessKind;
using program_test::count_of;
using program_test::design_with_top;
using program_test::make_process;
using program_test::read_file;

TEST(MainGeneratorNaming, PascalCaseTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"my_top", "MyTop"}, {"cpu__core", "CpuCore"}, {"Top_1", "Top1"}, {"a_", "A"}, {"alu", "Alu"}, {"", ""}};
    for (const auto& [in, out] : cases) EXPECT_EQ(MainGenerator::to_pascal_case(in), out) << in;
}

TEST(MainGeneratorNaming, TopClassAndHeaderInEveryTopText) {
    const ir::Design design = design_with_top("alu_top");
    const MainGenerator gen;
    for (const std::string& text :
         {gen.generate_main_entry(design), gen.generate_sim_loop_file(design), gen.generate_design_metadata_file(design)}) {
        EXPECT_NE(text.find("korvel::sim::AluTop"), std::string::npos);
        EXPECT_NE(text.find("#include \"alu_top.hpp\"\n"), std::string::npos);
    }
}

TEST(MainGeneratorNaming, LongTopNameUsesTheModuleGeneratorsTruncatedHeader) {
    const std::string name(170, 'm');
    const ir::Design design = design_with_top(name);
    const std::string base = ModuleCodeGenerator::truncate_def_name(name);
    ASSERT_EQ(base.size(), 150u);
    const std::string text = MainGenerator().generate_main_entry(design);
    EXPECT_NE(text.find("#include \"" + base + ".hpp\""), std::string::npos);
    EXPECT_EQ(text.find("#include \"" + name + ".hpp\""), std::string::npos);
}

TEST(MainGeneratorNaming, NoTopGivesSimulation) {
    const ir::Design design;
    const MainGenerator gen;
    EXPECT_NE(gen.generate_main_entry(design).find("run_generated_simulator<korvel::sim::Simulation>"), std::string::npos);
    EXPECT_NE(gen.generate_main_entry(design).find("settings.top_name = \"simulation\";"), std::string::npos);
    EXPECT_NE(gen.generate_design_metadata_file(design).find("#include \"simulation.hpp\""), std::string::npos);
}

TEST(MainGeneratorPredicates, InitialProcessesFoundInChildren) {
    auto top = std::make_unique<ir::Module>("top");
    auto child = std::make_unique<ir::Module>("u1");
    auto grandchild = std::make_unique<ir::Module>("u2");
    grandchild->processes.push_back(make_process(ProcessKind::Initial));
    EXPECT_FALSE(MainGenerator::has_initial_processes(top.get()));
    child->add_child_instance(std::move(grandchild));
    top->add_child_instance(std::move(child));
    EXPECT_TRUE(MainGenerator::has_initial_processes(top.get()));
    EXPECT_FALSE(MainGenerator::has_initial_processes(nullptr));
}

TEST(MainGeneratorPredicates, SequentialProcessKinds) {
    struct Case {
        ProcessKind kind;
        EdgeType edge;
        bool item;
        bool sequential;
    };
    const Case cases[] = {
        {ProcessKind::AlwaysFF, EdgeType::Level, false, true},
        {ProcessKind::Always, EdgeType::Posedge, true, true},
        {ProcessKind::Always, EdgeType::Negedge, true, true},
        {ProcessKind::Always, EdgeType::BothEdges, true, true},
        {ProcessKind::Always, EdgeType::Level, true, false},
        {ProcessKind::Always, EdgeType::Level, false, false},
        {ProcessKind::AlwaysComb, EdgeType::Posedge, true, false},
        {ProcessKind::AlwaysLatch, EdgeType::Posedge, true, false},
        {ProcessKind::Initial, EdgeType::Posedge, true, false},
    };
    for (const Case& c : cases) {
        ir::Module module("m");
        module.processes.push_back(make_process(c.kind, c.edge, c.item));
        EXPECT_EQ(MainGenerator::has_sequential_processes(&module), c.sequential)
            << static_cast<int>(c.kind) << "/" << static_cast<int>(c.edge);
    }
    auto top = std::make_unique<ir::Module>("top");
    auto child = std::make_unique<ir::Module>("u1");
    child->processes.push_back(make_process(ProcessKind::AlwaysFF));
    top->add_child_instance(std::move(child));
    EXPECT_TRUE(MainGenerator::has_sequential_processes(top.get()));
}

TEST(MainGeneratorFiles, EveryGeneratedFileOpensWithTheHeaderBlock) {
    const ir::Design design = design_with_top("counter");
    const MainGenerator gen;
    const std::pair<std::string, std::string> texts[] = {
        {"vpi_api.cpp", gen.generate_vpi_api()},
        {"design_metadata.cpp", gen.generate_design_metadata_file(design)},
        {"sim_loop.cpp", gen.generate_sim_loop_file(design)},
        {"main.cpp", gen.generate_main_entry(design)},
        {"sim_globals.hpp", gen.generate_sim_globals_header(design)},
        {"sv_helpers.hpp", gen.generate_sv_helpers_header()},
    };
    for (const auto& [file, text] : texts) {
        const bool header = file.ends_with(".hpp");
        const std::string start = (header ? "#pragma once\n\n" : "") + std::string("/**\n * @file ") + file + "\n";
        EXPECT_TRUE(text.starts_with(start)) << file;
        EXPECT_NE(text.find("\n *\n * Auto-generated by Korvel. Do not edit.\n"), std::string::npos) << file;
        EXPECT_EQ(count_of(text, "Auto-generated by Korvel. Do not edit."), 1u) << file;
    }
    EXPECT_NE(gen.generate_vpi_api().find(" * @brief VPI C API function implementations\n"), std::string::npos);
    EXPECT_NE(gen.generate_design_metadata_file(design).find(
                  " * Per-module metadata and bridge registration is in each module's .cpp file.\n */\n\n"),
              std::string::npos);
    EXPECT_NE(gen.generate_sv_helpers_header().find(
                  " * case matching, net resolution and memory file tasks: runtime code.\n */\n"),
              std::string::npos);
}

TEST(MainGeneratorWrite, WritesEveryFileAndIsRepeatable) {
    program_test::TempDir tmp;
    const auto dir = tmp.path() / "nested" / "out";
    const ir::Design design = design_with_top("counter");
    MainGenerator gen;
    gen.trace_vcd_enabled = true;
    ASSERT_TRUE(gen.write_to_directory(design, dir));
    const char* files[] = {"vpi_api.cpp", "design_metadata.cpp", "sim_loop.cpp", "main.cpp", "sim_globals.hpp",
                           "sv_helpers.hpp"};
    std::vector<std::string> first;
    for (const char* f : files) {
        ASSERT_TRUE(std::filesystem::exists(dir / f)) << f;
        first.push_back(read_file(dir / f));
    }
    EXPECT_EQ(first[3], gen.generate_main_entry(design));
    EXPECT_FALSE(std::filesystem::exists(dir / "functions.hpp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "dpi_extern.hpp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "dpi_stubs.cpp"));
    ASSERT_TRUE(gen.write_to_directory(design, dir));
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(read_file(dir / files[i]), first[i]) << files[i];
}

TEST(MainGeneratorWrite, StopsAtTheFirstFileThatCannotBeCreated) {
    program_test::TempDir tmp;
    std::filesystem::create_directories(tmp.path() / "vpi_api.cpp");  // a directory in the file's place
    const ir::Design design = design_with_top("counter");
    EXPECT_FALSE(MainGenerator().write_to_directory(design, tmp.path()));
    for (const char* f : {"design_metadata.cpp", "sim_loop.cpp", "main.cpp", "sim_globals.hpp", "sv_helpers.hpp"})
        EXPECT_FALSE(std::filesystem::exists(tmp.path() / f)) << f;
}

TEST(MainGeneratorWrite, DirectoryThatCannotBeCreatedFails) {
    program_test::TempDir tmp;
    program_test::write_text(tmp.path() / "plain_file", "x");
    const ir::Design design = design_with_top("counter");
    const MainGenerator gen;
    EXPECT_FALSE(gen.write_to_directory(design, tmp.path() / "plain_file" / "out"));
    EXPECT_FALSE(gen.write_sim_globals_header(design, tmp.path() / "plain_file"));
    EXPECT_FALSE(gen.write_sv_helpers_header(tmp.path() / "plain_file" / "sub"));
}

TEST(MainGeneratorWrite, EarlyHeadersMatchTheirTexts) {
    program_test::TempDir tmp;
    const ir::Design design = design_with_top("counter");
    const MainGenerator gen;
    ASSERT_TRUE(gen.write_sv_helpers_header(tmp.path() / "a"));
    ASSERT_TRUE(gen.write_sim_globals_header(design, tmp.path() / "a"));
    EXPECT_EQ(read_file(tmp.path() / "a" / "sv_helpers.hpp"), gen.generate_sv_helpers_header());
    EXPECT_EQ(read_file(tmp.path() / "a" / "sim_globals.hpp"), gen.generate_sim_globals_header(design));
}

TEST(MainGeneratorWrite, DesignWideFilesOnlyWhenNeeded) {
    program_test::TempDir tmp;
    const MainGenerator gen;
    const ir::Design plain = design_with_top("counter");
    EXPECT_TRUE(gen.write_functions_header(plain, tmp.path() / "plain"));
    EXPECT_TRUE(gen.write_dpi_extern_header(plain, tmp.path() / "plain"));
    EXPECT_TRUE(gen.write_dpi_stubs(plain, tmp.path() / "plain"));
    EXPECT_EQ(gen.generate_dpi_extern_header(plain), "");
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "plain"));

    ir::Design with_function = design_with_top("counter");
    with_function.functions.push_back(std::make_unique<ir::Function>("twice", "int", 32));
    ASSERT_TRUE(gen.write_to_directory(with_function, tmp.path() / "fn"));
    const std::string functions = read_file(tmp.path() / "fn" / "functions.hpp");
    EXPECT_EQ(functions, gen.generate_functions_header(with_function));
    EXPECT_NE(functions.find("twice"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "fn" / "dpi_extern.hpp"));

    ir::Design with_dpi = design_with_top("counter");
    with_dpi.modules.front()->dpi_imports.emplace_back("c_model", ir::DPISubroutineKind{}, ir::DPIPurity{});
    ASSERT_TRUE(gen.write_to_directory(with_dpi, tmp.path() / "dpi"));
    EXPECT_EQ(read_file(tmp.path() / "dpi" / "dpi_extern.hpp"), gen.generate_dpi_extern_header(with_dpi));
    EXPECT_NE(read_file(tmp.path() / "dpi" / "dpi_stubs.cpp").find("c_model"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "dpi" / "functions.hpp"));

    program_test::write_text(tmp.path() / "file", "x");
    EXPECT_FALSE(gen.write_functions_header(with_function, tmp.path() / "file"));
    EXPECT_FALSE(gen.write_dpi_extern_header(with_dpi, tmp.path() / "file"));
    EXPECT_FALSE(gen.write_dpi_stubs(with_dpi, tmp.path() / "file"));
}

}  // namespace
}  // namespace korvel::codegen
