// Stand-alone coverage instrumentation: probe texts and the points they record,
// the table declarations and initialisation, and all of it compiled into a
// program linked with the runtime, run, and its tables and collected points read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codegen/fragments/coverage_instr_generator.hpp"
#include "codegen_fragments/fragment_program.hpp"

namespace korvel::codegen {
namespace {

TEST(CoverageInstrGenerator, ProbesRecordPointsOnlyWhileEnabled) {
    // The flags stand for line, toggle and branch coverage in that order: the toggle probe below
    // comes back empty while the other two are produced.
    CoverageInstrGenerator gen(true, false, true);
    EXPECT_TRUE(gen.is_any_coverage_enabled());
    EXPECT_EQ(gen.generate_line_coverage("top.sv", 12), "line_coverage_increment(\"top.sv\", 12);");
    // The probe text is returned again on a repeated call, but the point is stored once, so the
    // count below is 1 and not 2.
    EXPECT_EQ(gen.generate_line_coverage("top.sv", 12), "line_coverage_increment(\"top.sv\", 12);");
    EXPECT_EQ(gen.generate_branch_coverage("top.sv", 12, 1), "branch_coverage_increment(\"top.sv\", 12, 1);");
    // A kind that is off yields an empty probe and records nothing, so its bit count stays 0.
    EXPECT_EQ(gen.generate_toggle_coverage("bus", "bus_", 8), "");
    EXPECT_EQ(gen.get_line_coverage_point_count(), 1u);
    EXPECT_EQ(gen.get_branch_coverage_point_count(), 1u);
    EXPECT_EQ(gen.get_toggle_coverage_bit_count(), 0u);

    gen.set_toggle_coverage_enabled(true);
    EXPECT_EQ(gen.generate_toggle_coverage("bus", "bus_", 8), "toggle_coverage_track(\"bus\", bus_, 8);");
    gen.generate_toggle_coverage("bus", "bus_", 8);
    // Each bit has a rising and a falling point: 8 * 2 = 16. Naming the same signal a second time
    // adds nothing.
    EXPECT_EQ(gen.get_toggle_coverage_bit_count(), 16u);

    // The file name ends up inside a C++ string literal, so quotes, backslashes, tabs and newlines
    // have to be escaped or the generated program would not compile.
    EXPECT_EQ(gen.generate_line_coverage("a\"b\\c\td\ne.sv", 1), "line_coverage_increment(\"a\\\"b\\\\c\\td\\ne.sv\", 1);");
    // Other control characters are escaped as well, so that the literal stays on one line.
    EXPECT_EQ(gen.escape_for_code("a\rb\x01"), "a\\rb\\001");
    EXPECT_EQ(gen.make_branch_key("f", 3, 4), "f:3:4");

    gen.reset_coverage_points();
    // The counts are unsigned, so a sum of zero means that each of them is zero.
    EXPECT_EQ(gen.get_line_coverage_point_count() + gen.get_branch_coverage_point_count() +
                  gen.get_toggle_coverage_bit_count(),
              0u);
    // Resetting drops the points but leaves the three kinds switched on, so the tables are still
    // cleared and only the lines for single points are gone.
    EXPECT_EQ(gen.generate_coverage_initialization(),
              "// Initialize line coverage\nline_coverage_counters.clear();\n"
              "// Initialize toggle coverage\ntoggle_coverage_data.clear();\n"
              "// Initialize branch coverage\nbranch_coverage_counters.clear();\n");
}

TEST(CoverageInstrGenerator, DeclarationsAndInitialisation) {
    // A generator built without arguments has every kind off.
    CoverageInstrGenerator off;
    EXPECT_FALSE(off.is_any_coverage_enabled());
    EXPECT_EQ(off.generate_line_coverage("f", 1), "");
    EXPECT_EQ(off.generate_coverage_data_structures(), "");
    EXPECT_EQ(off.generate_coverage_initialization(), "");
    // The collection call does not depend on the flags and is produced even here, with every kind
    // off.
    EXPECT_EQ(off.generate_coverage_collection_call(), "// Collect and dump coverage data\ncoverage_collect_and_dump();\n");

    CoverageInstrGenerator gen(true, false, true);
    // The declared names are references into the runtime's shared tables, not tables of their own,
    // so the probes and the collector work on the same counters. Toggle coverage is off and adds
    // no declaration.
    EXPECT_EQ(gen.generate_coverage_data_structures(),
              "// Line coverage data\nstatic std::map<std::string, std::map<uint32_t, uint64_t>>& line_coverage_counters = "
              "coverage_probe_tables().line_counters;\n\n"
              "// Branch coverage data\nstatic std::map<std::string, std::map<uint32_t, std::map<uint32_t, uint64_t>>>& "
              "branch_coverage_counters = coverage_probe_tables().branch_counters;\n\n");
    gen.generate_line_coverage("top.sv", 20);
    gen.generate_line_coverage("top.sv", 100);
    gen.generate_branch_coverage("C:/rtl/\"x\".sv", 12, 3);
    EXPECT_EQ(gen.generate_coverage_initialization(),
              "// Initialize line coverage\nline_coverage_counters.clear();\n"
              "line_coverage_counters[\"top.sv\"][100] = 0;\nline_coverage_counters[\"top.sv\"][20] = 0;\n"
              "// Initialize branch coverage\nbranch_coverage_counters.clear();\n"
              "branch_coverage_counters[\"C:/rtl/\\\"x\\\".sv\"][12][3] = 0;\n");
    // A kind switched off later keeps its points but leaves the texts.
    gen.set_line_coverage_enabled(false);
    EXPECT_EQ(gen.get_line_coverage_point_count(), 2u);
    // The two points counted above survive, but neither the clearing nor the entries of the line
    // table are emitted.
    EXPECT_EQ(gen.generate_coverage_initialization().find("line_coverage"), std::string::npos);
}

// Probes of every kind run inside a program linked with the runtime library; the
// tables and the points handed to the collector are printed.
TEST(CoverageInstrGenerator, CompiledProbesFillTablesAndTheCollector) {
    if (testing::fragment_compiler().empty()) GTEST_SKIP() << "no C++ compiler";
    CoverageInstrGenerator gen(true, true, true);
    const std::string file = "C:/rtl/\"top\".sv";
    // The probes have to be requested before the initialisation text is generated below, because
    // that text lists the points recorded so far.
    const std::string line12 = gen.generate_line_coverage(file, 12);
    const std::string line30 = gen.generate_line_coverage(file, 30);  // never reached
    const std::string branch = gen.generate_branch_coverage(file, 12, 1);
    const std::string toggle_bus = gen.generate_toggle_coverage("bus", "bus_", 8);
    const std::string toggle_clk = gen.generate_toggle_coverage("clk", "clk_", 1);
    const std::string dir = std::string(KORVEL_BINARY_DIR) + "/tests/fragments_coverage";

    const std::string declarations =
        gen.generate_coverage_data_structures() +
        "struct Model {\n    Value4 bus_{8, 0};\n    Logic4 clk_{core::Logic4State::ZERO};\n"
        "    void step(unsigned bus, char clk, bool taken) {\n        bus_ = Value4(8, bus);\n        clk_ = bit(clk);\n"
        "        " + line12 + "\n        if (taken) { " + branch + " }\n        if (bus > 255) { " + line30 + " }\n"
        "        " + toggle_bus + "\n        " + toggle_clk + "\n    }\n};\n"
        "void initialise() {\n" + gen.generate_coverage_initialization() + "}\n"
        "void finish() {\n" + gen.generate_coverage_collection_call() + "}\n"
        "std::string flags(const std::vector<bool>& v) {\n    std::string s;\n"
        "    for (size_t i = v.size(); i-- > 0;) s += v[i] ? '1' : '0';\n    return s;\n}\n";
    // The program moves into its own directory and deletes any earlier coverage.info, so finding
    // the file at the end proves that this run wrote it. The tables are printed before finish()
    // hands them to the collector, whose points are then printed under their descriptions.
    const std::string body =
        "    std::filesystem::current_path(\"" + dir + "\");\n    std::filesystem::remove(\"coverage.info\");\n"
        "    initialise();\n    Model m;\n"
        "    m.step(0x00, '0', true);\n    m.step(0x0F, '1', false);\n    m.step(0x05, '0', true);\n"
        "    const std::string f = \"C:/rtl/\\\"top\\\".sv\";\n"
        "    print(\"line12\", std::to_string(line_coverage_counters[f][12]));\n"
        "    print(\"line30\", std::to_string(line_coverage_counters[f][30]));\n"
        "    print(\"branch\", std::to_string(branch_coverage_counters[f][12][1]));\n"
        "    print(\"bus\", flags(toggle_coverage_data[\"bus\"].first) + \"/\" + flags(toggle_coverage_data[\"bus\"].second));\n"
        "    print(\"clk\", flags(toggle_coverage_data[\"clk\"].first) + \"/\" + flags(toggle_coverage_data[\"clk\"].second));\n"
        "    finish();\n"
        "    const auto& c = korvel::CoverageCollector::instance();\n"
        "    print(\"points\", std::to_string(c.get_points().size()));\n"
        "    for (size_t i = 0; i < c.get_points().size(); ++i)\n"
        "        print(c.get_points()[i].description, std::to_string(c.get_counters()[i]));\n"
        "    print(\"file\", std::filesystem::exists(\"coverage.info\") ? \"written\" : \"missing\");\n";
    // The directory has to exist before the program starts, since current_path() throws for a path
    // that does not.
    std::filesystem::create_directories(dir);
    const std::string link = "'" + std::string(KORVEL_BINARY_DIR) + "/lib/libkorvel_lib.a'";
    const auto result = testing::run_fragment_program(declarations, body, "fragments_coverage", link);
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(result.values.at("line12"), "3");
    EXPECT_EQ(result.values.at("line30"), "0");
    EXPECT_EQ(result.values.at("branch"), "2");
    // bus 00 -> 0F -> 05: bits 0-3 rose, bits 1 and 3 fell; clk 0 -> 1 -> 0.
    EXPECT_EQ(result.values.at("bus"), "00001111/00001010");
    EXPECT_EQ(result.values.at("clk"), "1/1");
    // Two lines, one branch, 16 points for the 8-bit bus and 2 for clk make 21.
    EXPECT_EQ(result.values.at("points"), std::to_string(2 + 1 + 2 * 8 + 2));
    EXPECT_EQ(result.values.at("Line 12"), "3");
    EXPECT_EQ(result.values.at("Line 30"), "0");
    EXPECT_EQ(result.values.at("Branch 1"), "2");
    // Bit 3 rises when the bus goes from 00 to 0F and falls when it goes on to 05, so both of its
    // points have a count.
    EXPECT_EQ(result.values.at("bus[3] 0->1"), "1");
    EXPECT_EQ(result.values.at("bus[3] 1->0"), "1");
    // Bit 2 is set in 0F and in 05, so it rose once and did not fall. Its point is still listed,
    // with a count of 0.
    EXPECT_EQ(result.values.at("bus[2] 1->0"), "0");
    EXPECT_EQ(result.values.at("bus[7] 0->1"), "0");
    EXPECT_EQ(result.values.at("clk[0] 1->0"), "1");
    EXPECT_EQ(result.values.at("file"), "written");
}

}  // namespace
}  // namespace korvel::codegen
