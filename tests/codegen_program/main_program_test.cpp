// The text of the generated main.cpp.

#include <gtest/gtest.h>

#include <string>

#include "codegen/coverage/coverage_instrumenter.hpp"
#include "codegen/program/main_generator.hpp"
#include "program_test_support.hpp"

namespace korvel::codegen {
namespace {

using program_test::count_of;
using program_test::design_with_top;
using program_test::position;

// The search is case-sensitive, which is why some tests look for both "Coverage" and "coverage".
bool has(const std::string& text, const std::string& needle) { return text.find(needle) != std::string::npos; }

// A default MainGenerator has tracing off and no instrumenter, so neither main.cpp nor
// sim_loop.cpp may mention waveforms or coverage.
TEST(GeneratedMain, DefaultsHaveNoWaveformAndNoCoverageCode) {
    const ir::Design design = design_with_top("counter");
    const std::string text = MainGenerator().generate_main_entry(design);
    for (const char* absent : {"vcd_file", "fst_file", "trace_max_width", "Coverage", "coverage"})
        EXPECT_FALSE(has(text, absent)) << absent;
    const std::string loop = MainGenerator().generate_sim_loop_file(design);
    for (const char* absent : {"waveforms", "trace_record_values", "Coverage"}) EXPECT_FALSE(has(loop, absent)) << absent;
}

// The program is runtime code: the generated file names the top model, the
// functions generated for it and the settings, and hands them over.
TEST(GeneratedMain, ThinProgramOverTheRuntime) {
    const ir::Design design = design_with_top("counter");
    const std::string text = MainGenerator().generate_main_entry(design);
    const char* ordered[] = {
        "#include \"korvel/sim/simulator_main.hpp\"\n#include \"sim_globals.hpp\"\n#include \"counter.hpp\"\n",
        "// Forward declarations for split file functions\n"
        "std::unique_ptr<korvel::ir::Design> build_design_metadata();\n"
        "void register_signal_bridges(korvel::vpi::SignalBridge& bridge, korvel::sim::Counter& top);\n"
        "void run_simulation(korvel::sim::Counter& top, uint64_t run_time);\n"
        "void run_vpi_event_loop(korvel::sim::Counter& top, korvel::vpi::VpiValueContext& vpi_ctx, "
        "korvel::vpi::SignalBridge& bridge);\n",
        "int main(int argc, char** argv) {\n    korvel::sim::SimulatorSettings settings;\n",
        "    settings.top_name = \"counter\";\n",
        "    return korvel::sim::run_generated_simulator<korvel::sim::Counter>(\n"
        "        argc, argv, settings, {build_design_metadata, register_signal_bridges, run_simulation, "
        "run_vpi_event_loop});\n}\n",
    };
    // Each search starts where the previous part was found, so a part that occurs only earlier in
    // the text counts as missing. The ASSERT stops the loop before npos could become a start
    // position.
    std::size_t at = 0;
    for (const char* part : ordered) {
        const std::size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part;
        at = found;
    }
    // Nothing may follow main in the file.
    EXPECT_TRUE(text.ends_with("run_vpi_event_loop});\n}\n"));
    // These strings stand for work left to the runtime; finding one would mean that the generated
    // file does that work itself.
    for (const char* runtime : {"g_vpi_ctx", "dlopen", "SignalBridge bridge", "Simulation complete"})
        EXPECT_FALSE(has(text, runtime)) << runtime;
}

TEST(GeneratedMain, TraceSettingsAreEscapedAndShareTheWidthLimitWithTheLoop) {
    const ir::Design design = design_with_top("counter");
    MainGenerator gen;
    gen.trace_vcd_enabled = true;
    // The actual name is out dir/a"b\c.vcd. In the generated source the quote and the backslash
    // each need a backslash of their own, and the expected text below escapes that result once
    // more for this file.
    gen.trace_vcd_filename = "out dir/a\"b\\c.vcd";
    gen.trace_fst_enabled = true;
    gen.trace_max_width = 8;
    const std::string text = gen.generate_main_entry(design);
    EXPECT_TRUE(has(text, "    settings.vcd_file = \"out dir/a\\\"b\\\\c.vcd\";\n"));
    // No FST name was set above, so this is the default one.
    EXPECT_TRUE(has(text, "    settings.fst_file = \"trace.fst\";\n"));
    EXPECT_TRUE(has(text, "    settings.trace_max_width = 8;\n"));
    // The settings have to be filled in before the call that receives them. A missing first string
    // would give npos, the largest value, and fail the comparison too.
    EXPECT_LT(position(text, "settings.vcd_file"), position(text, "run_generated_simulator"));
    // The loop's recorder skips the same bindings.
    EXPECT_TRUE(has(gen.generate_sim_loop_file(design), "g_vcd_prev_narrow, g_vcd_prev_wide, 8u);"));
    // The top name is escaped in the same way as the file names.
    EXPECT_TRUE(has(MainGenerator().generate_main_entry(design_with_top("a\"b")), "settings.top_name = \"a\\\"b\";"));
}

// Uses one generator before and after a point is registered. It holds only a pointer to the
// instrumenter, so points added later are seen without setting it again.
TEST(GeneratedMain, CoverageTextOnlyWithRegisteredPoints) {
    const ir::Design design = design_with_top("counter");
    CoverageInstrumenter instrumenter;
    MainGenerator gen;
    gen.coverage_instrumenter = &instrumenter;
    // Leaving out the first letter matches both "Coverage" and "coverage".
    EXPECT_FALSE(has(gen.generate_main_entry(design), "overage"));

    // The type is left unset; the LINE expected below is the default of a CoveragePoint.
    CoveragePoint line;
    line.source_file = "counter.sv";
    line.line_number = 7;
    line.description = "Line 7";
    instrumenter.points.push_back(line);
    coverage::ExclusionContext exclusions;
    // The same four values must come back in the same order in the generated add_region call,
    // which repeats the exclusion in the built program.
    exclusions.add_region({3, 5, "counter.sv", "LINE"});
    // Only the address is stored, so exclusions must outlive the generation calls below.
    instrumenter.exclusion_context = &exclusions;
    gen.coverage_output_file = "cov/run.info";
    const std::string text = gen.generate_main_entry(design);
    EXPECT_TRUE(has(text, "#include \"korvel/coverage/coverage_collector.hpp\"\n"
                          "#include \"korvel/coverage/coverage_types.hpp\"\nusing namespace korvel;\n"));
    EXPECT_TRUE(has(text, "static inline void register_coverage_points() {"));
    // A line point ends at its description: the toggle and branch members are left out, and the
    // last member has no comma.
    EXPECT_TRUE(has(text, "        .source_file = \"counter.sv\",\n        .line_number = 7,\n"
                          "        .type = CoverageType::LINE,\n        .description = \"Line 7\"\n    });"));
    EXPECT_TRUE(has(text, "static void write_coverage_file() {\n    {\n"));
    EXPECT_TRUE(has(text, "        excl_ctx.add_region({3, 5, \"counter.sv\", \"LINE\"});"));
    EXPECT_TRUE(has(text, "    CoverageCollector::instance().write_coverage(\"cov/run.info\");\n}\n"));
    // The program hands both functions to the runtime through the settings and does not call them
    // itself here.
    EXPECT_TRUE(has(text, "    settings.register_coverage = register_coverage_points;\n"
                          "    settings.write_coverage = write_coverage_file;\n"));
    // main uses the function by name, so its definition has to come first.
    EXPECT_LT(position(text, "write_coverage_file() {"), position(text, "int main("));
}

// Checks which members each kind of point writes, and that the initializer closes properly
// whichever member comes last.
TEST(CoverageRegistration, KindMembersAndEndings) {
    CoverageInstrumenter instrumenter;
    // Without points the result is an empty string, not an empty function, so a caller can test
    // for it.
    EXPECT_EQ(instrumenter.generate_registration_code("Top"), "");
    CoveragePoint toggle;
    toggle.source_file = "a.sv";
    toggle.line_number = 2;
    toggle.type = CoverageType::TOGGLE;
    toggle.description = "q_[1] 1->0";
    toggle.signal_name = "q_";
    toggle.bit_index = 1;
    toggle.toggle_direction = ToggleDirection::ONE_TO_ZERO;
    // No signal or toggle members are set here, and the expected text goes straight from the
    // description to block_id.
    CoveragePoint branch;
    branch.type = CoverageType::BRANCH;
    // The quotes inside the description must come out escaped, or the generated string literal
    // would end early.
    branch.description = "Branch: \"then\"";
    branch.block_id = 4;
    branch.branch_id = 1;
    branch.branch_label = "then";
    // The points are copied into the list, so they must be complete before this line.
    instrumenter.points = {toggle, branch};
    // The argument becomes the suffix of the function name; the function in main.cpp above has
    // none.
    const std::string text = instrumenter.generate_registration_code("Top");
    EXPECT_TRUE(text.starts_with("// Coverage point registration\nstatic inline void register_coverage_points_Top() {\n"
                                 "    auto& collector = CoverageCollector::instance();\n\n"));
    EXPECT_TRUE(has(text, "        .signal_name = \"q_\",\n        .bit_index = 1,\n"
                          "        .toggle_direction = ToggleDirection::ONE_TO_ZERO\n    });"));
    EXPECT_TRUE(has(text, "        .description = \"Branch: \\\"then\\\"\",\n        .block_id = 4,\n"
                          "        .branch_id = 1,\n        .branch_label = \"then\"\n    });"));
    EXPECT_TRUE(text.ends_with("}\n"));
    EXPECT_EQ(instrumenter.generate_coverage_write_call("coverage.info"),
              "    CoverageCollector::instance().write_coverage(\"coverage.info\");\n");
}

}  // namespace
}  // namespace korvel::codegen
