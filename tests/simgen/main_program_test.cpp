// The text of the generated main.cpp.

#include <gtest/gtest.h>

#include <string>

#include "codegen/coverage_instrumenter.hpp"
#include "codegen/main_generator.hpp"
#include "simgen_support.hpp"

namespace korvel::codegen {
namespace {

using simgen_test::count_of;
using simgen_test::design_with_top;
using simgen_test::position;

// A plain substring test that can also assert absence; position is used where the order of two
// fragments matters.
bool has(const std::string& text, const std::string& needle) { return text.find(needle) != std::string::npos; }

// A generator with its default options must leave no trace or coverage code in either the main
// program or the simulation loop.
TEST(GeneratedMain, DefaultsHaveNoWaveformAndNoCoverageCode) {
    const ir::Design design = design_with_top("counter");
    const std::string text = MainGenerator().generate_main_entry(design);
    // The search is case sensitive, so both spellings of coverage are listed.
    for (const char* absent : {"waveforms", "g_vcd", "g_fst", "VcdWriter", "FstWriter", "Coverage", "coverage"})
        EXPECT_FALSE(has(text, absent)) << absent;
    const std::string loop = MainGenerator().generate_sim_loop_file(design);
    for (const char* absent : {"waveforms", "trace_record_values", "Coverage"}) EXPECT_FALSE(has(loop, absent)) << absent;
}

// Pins the order of the generated program: globals, includes and declarations first, then argument
// parsing, context set-up, the choice between standalone and VPI runs, and the clean-up.
TEST(GeneratedMain, GlobalsContextsAndStartupInOrder) {
    const ir::Design design = design_with_top("counter");
    const std::string text = MainGenerator().generate_main_entry(design);
    // The order of the entries is part of the check. Some entries consist of adjacent literals
    // that the compiler joins, so a comma dropped between two entries would silently merge them
    // into one.
    const char* ordered[] = {
        "#include <dlfcn.h>",
        "#include \"korvel/vpi/vpi_value.hpp\"",
        "#include \"korvel/ir/design.hpp\"",
        "using namespace korvel::vpi;",
        "bool simulation_running = false;\nuint64_t sim_time = 0;\ndouble sim_realtime = 0.0;\n",
        "#include \"sim_globals.hpp\"",
        "korvel::vpi::VpiValueContext* g_vpi_ctx = nullptr;",
        "korvel::vpi::VpiPrintfContext* g_printf_ctx = nullptr;",
        "korvel::vpi::VpiMcdContext* g_mcd_ctx = nullptr;",
        "korvel::vpi::VpiContext* g_init_ctx = nullptr;",
        "#include \"counter.hpp\"",
        "std::unique_ptr<korvel::ir::Design> build_design_metadata();",
        "void register_signal_bridges(korvel::vpi::SignalBridge& bridge, korvel::sim::Counter& top);",
        "void run_simulation(korvel::sim::Counter& top, uint64_t run_time);",
        "void run_vpi_event_loop(korvel::sim::Counter& top, korvel::vpi::VpiValueContext& vpi_ctx, "
        "korvel::vpi::SignalBridge& bridge);",
        "int main(int argc, char** argv)",
        "std::cout << \"Korvel - Simulation of counter\" << std::endl;",
        "const SimulatorCommandLine command_line = SimulatorCommandLine::parse(argc, argv);",
        "std::cerr << \"ERROR: \" << command_line.error << std::endl;",
        "korvel::sim::Counter top;",
        "simulation_running = true;",
        "auto design = build_design_metadata();",
        "vpi_ctx.initialize(design.get());",
        "g_vpi_ctx = &vpi_ctx;",
        "g_printf_ctx = &printf_ctx;",
        "g_mcd_ctx = &mcd_ctx;",
        "init_ctx.initialize();",
        "g_init_ctx = &init_ctx;",
        "register_signal_bridges(bridge, top);",
        "if (command_line.standalone) {",
        "run_simulation(top, 100);",
        "\"Simulation complete. Time: \" << sim_time",
        "if (!command_line.load_vpi_libraries(std::cerr)) {",
        "return 1;",
        "vpi_ctx.invoke_callbacks(cbStartOfSimulation);",
        "run_vpi_event_loop(top, vpi_ctx, bridge);",
        "    g_vpi_ctx = nullptr;\n    g_printf_ctx = nullptr;\n    g_mcd_ctx = nullptr;\n    g_init_ctx = nullptr;\n"
        "    return 0;\n",
    };
    std::size_t at = 0;
    for (const char* line : ordered) {
        // Searching from the previous match makes a fragment count only if it occurs at or after
        // that one. This also lets short texts such as "return 1;" stand for the occurrence that
        // follows the library load.
        const std::size_t found = text.find(line, at);
        // Fatal on purpose: a failed search gives npos, and the searches after it would all start
        // from there and fail too.
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
        at = found;
    }
    // The contexts are published before any library is loaded, so start-up
    // routines can register callbacks.
    EXPECT_LT(position(text, "g_vpi_ctx = &vpi_ctx;"), position(text, "load_vpi_libraries("));
    // A failed load clears the pointers before the contexts are destroyed.
    const std::size_t fail = position(text, "load_vpi_libraries(");
    // Both searches start at the load call because both texts also occur earlier: the definition
    // of g_vpi_ctx contains "g_vpi_ctx = nullptr;", and the command line error path may return 1
    // as well.
    EXPECT_LT(text.find("g_vpi_ctx = nullptr;", fail), text.find("return 1;", fail));
}

// Turns on VCD and FST together, so that the test also covers how the two set-ups and clean-ups
// are ordered in one program.
TEST(GeneratedMain, EveryTraceFormatSetsUpWithPicosecondTimescale) {
    const ir::Design design = design_with_top("counter");
    MainGenerator gen;
    gen.trace_vcd_enabled = true;
    gen.trace_fst_enabled = true;
    const std::string text = gen.generate_main_entry(design);
    EXPECT_TRUE(has(text, "#include \"korvel/waveforms/vcd_writer.hpp\""));
    EXPECT_TRUE(has(text, "#include \"korvel/waveforms/fst_writer.hpp\""));
    EXPECT_TRUE(has(text, "korvel::waveforms::VcdWriter vcd_writer(\"trace.vcd\");"));
    EXPECT_TRUE(has(text, "korvel::waveforms::FstWriter fst_writer(\"trace.fst\");"));
    // sim_time counts picoseconds (the simulator's precision), and so do the waveform times.
    EXPECT_EQ(count_of(text, ".set_timescale(1, \"ps\");"), 2u);
    EXPECT_FALSE(has(text, "\"ns\""));
    EXPECT_TRUE(has(text, "set_version(\"Korvel\")"));
    EXPECT_TRUE(has(text, "begin_scope(korvel::waveforms::VcdScopeType::Module, path[i])"));
    EXPECT_TRUE(has(text, "begin_scope(korvel::waveforms::FstScopeType::Module, path[i])"));
    EXPECT_TRUE(has(text, "g_vcd_prev_narrow.assign(g_vcd_narrow_ids.size(), UINT64_MAX);"));
    EXPECT_TRUE(has(text, "std::vector<korvel::waveforms::FstWriter::SignalId> g_fst_wide_ids;"));
    EXPECT_LT(position(text, "// VCD trace setup"), position(text, "// FST trace setup"));
    // Both set-ups come before the branch on the run mode, so standalone and VPI runs are traced
    // alike.
    EXPECT_LT(position(text, "// FST trace setup"), position(text, "if (command_line.standalone)"));
    // Each expected text runs over several lines, so it also fixes that a writer is closed before
    // its global pointer is cleared.
    EXPECT_LT(position(text, "// Close VCD trace\n    vcd_writer.close();\n    g_vcd_writer = nullptr;"),
              position(text, "// Close FST trace\n    fst_writer.close();\n    g_fst_writer = nullptr;"));
    // The next test sets a limit of 8 and expects this comparison to appear.
    EXPECT_FALSE(has(text, "binding.width >"));  // no width limit by default
}

// The file name ends up inside a C++ string literal, so its quote and backslash must be escaped,
// while the space and the slash pass unchanged.
TEST(GeneratedMain, TraceFileNamesAreEscapedAndWidthLimitApplied) {
    const ir::Design design = design_with_top("counter");
    MainGenerator gen;
    gen.trace_vcd_enabled = true;
    gen.trace_vcd_filename = "out dir/a\"b\\c.vcd";
    gen.trace_max_width = 8;
    const std::string text = gen.generate_main_entry(design);
    // The expected text is itself escaped once more here: the generated source reads a\"b\\c.vcd
    // between its quotes.
    EXPECT_TRUE(has(text, "VcdWriter vcd_writer(\"out dir/a\\\"b\\\\c.vcd\");"));
    // FST tracing is off here, so the two matches are not one for each format.
    EXPECT_EQ(count_of(text, "if (binding.width > 8u) continue;"), 2u);
    // The loop's recorder skips the same bindings.
    EXPECT_TRUE(has(gen.generate_sim_loop_file(design), "g_vcd_prev_narrow, g_vcd_prev_wide, 8u);"));
}

// Works in two stages on the same generator: an attached instrumenter without points must leave
// the program unchanged, and adding one point brings in the includes, the registration and the
// write call.
TEST(GeneratedMain, CoverageTextOnlyWithRegisteredPoints) {
    const ir::Design design = design_with_top("counter");
    CoverageInstrumenter instrumenter;
    MainGenerator gen;
    gen.coverage_instrumenter = &instrumenter;
    // Without its first letter the word matches both "Coverage" and "coverage".
    EXPECT_FALSE(has(gen.generate_main_entry(design), "overage"));

    // The type is not set, and the generated code is expected to say CoverageType::LINE, so this
    // relies on the default type being a line point.
    CoveragePoint line;
    line.source_file = "counter.sv";
    line.line_number = 7;
    line.description = "Line 7";
    // The generator was given the address of the instrumenter, so points added now are seen by the
    // next generate call.
    instrumenter.points.push_back(line);
    coverage::ExclusionContext exclusions;
    exclusions.add_region({3, 5, "counter.sv", "LINE"});
    // Only the address is stored, so exclusions has to live until the text has been generated.
    instrumenter.exclusion_context = &exclusions;
    gen.coverage_output_file = "cov/run.info";
    const std::string text = gen.generate_main_entry(design);
    EXPECT_TRUE(has(text, "#include \"korvel/coverage/coverage_collector.hpp\"\n"
                          "#include \"korvel/coverage/coverage_types.hpp\"\nusing namespace korvel;\n"));
    EXPECT_TRUE(has(text, "static inline void register_coverage_points() {"));
    EXPECT_TRUE(has(text, "        .source_file = \"counter.sv\",\n        .line_number = 7,\n"
                          "        .type = CoverageType::LINE,\n        .description = \"Line 7\"\n    });"));
    EXPECT_TRUE(has(text, "        excl_ctx.add_region({3, 5, \"counter.sv\", \"LINE\"});"));
    EXPECT_TRUE(has(text, "    CoverageCollector::instance().write_coverage(\"cov/run.info\");"));
    // The indentation and the semicolon make this match the call and not the definition, which
    // continues with a brace.
    const std::size_t call = text.find("    register_coverage_points();");
    // Needed before the comparisons: npos is the largest size_t, so a missing call would pass the
    // first one below.
    ASSERT_NE(call, std::string::npos);
    EXPECT_LT(position(text, "Korvel - Simulation of"), call);
    EXPECT_LT(call, position(text, "std::vector<std::string> vpi_libs;"));
    // The closing brace in the first text marks the end of the block around the event loop, so the
    // coverage file must be written after that block and not inside it.
    EXPECT_LT(position(text, "run_vpi_event_loop(top, vpi_ctx, bridge);\n    }"), position(text, "write_coverage("));
}

// The generated main must turn an exception into an error message and exit status 1.
TEST(GeneratedMain, ExceptionsEndTheRunWithAMessage) {
    const std::string text = MainGenerator().generate_main_entry(design_with_top("counter"));
    EXPECT_TRUE(has(text, "} catch (const std::exception& e) {"));
    EXPECT_TRUE(has(text, "std::cerr << \"ERROR: \" << e.what() << std::endl;\n    return 1;"));
}

// Calls the instrumenter directly, without a MainGenerator, and checks the members that only
// toggle and branch points have.
TEST(CoverageRegistration, KindMembersAndEndings) {
    CoverageInstrumenter instrumenter;
    // Without points the result is empty, so no empty registration function is generated.
    EXPECT_EQ(instrumenter.generate_registration_code("Top"), "");
    CoveragePoint toggle;
    toggle.source_file = "a.sv";
    toggle.line_number = 2;
    toggle.type = CoverageType::TOGGLE;
    toggle.description = "q_[1] 1->0";
    toggle.signal_name = "q_";
    toggle.bit_index = 1;
    toggle.toggle_direction = ToggleDirection::ONE_TO_ZERO;
    CoveragePoint branch;
    branch.type = CoverageType::BRANCH;
    // The quotes in the description check the escaping: they must arrive in the generated literal
    // as \".
    branch.description = "Branch: \"then\"";
    branch.block_id = 4;
    branch.branch_id = 1;
    branch.branch_label = "then";
    instrumenter.points = {toggle, branch};
    const std::string text = instrumenter.generate_registration_code("Top");
    // The argument becomes the suffix of the function name; the main program in the earlier test
    // uses the name without a suffix.
    EXPECT_TRUE(text.starts_with("// Coverage point registration\nstatic inline void register_coverage_points_Top() {\n"
                                 "    auto& collector = CoverageCollector::instance();\n\n"));
    // The text runs on to the closing brace, which fixes toggle_direction as the last member, with
    // no comma after it. For the branch below the last member is branch_label.
    EXPECT_TRUE(has(text, "        .signal_name = \"q_\",\n        .bit_index = 1,\n"
                          "        .toggle_direction = ToggleDirection::ONE_TO_ZERO\n    });"));
    EXPECT_TRUE(has(text, "        .description = \"Branch: \\\"then\\\"\",\n        .block_id = 4,\n"
                          "        .branch_id = 1,\n        .branch_label = \"then\"\n    });"));
    EXPECT_TRUE(text.ends_with("}\n"));
    // The write call comes back indented and with its newline, ready to be placed in the body of
    // main.
    EXPECT_EQ(instrumenter.generate_coverage_write_call("coverage.info"),
              "    CoverageCollector::instance().write_coverage(\"coverage.info\");\n");
}

}  // namespace
}  // namespace korvel::codegen
