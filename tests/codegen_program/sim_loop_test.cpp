// The text of the generated sim_loop.cpp.

#include <gtest/gtest.h>

#include <string>

#include "codegen/program/main_generator.hpp"
#include "program_test_support.hpp"

namespace korvel::codegen {
namespace {

using ir::EdgeType;
using ir::ProcessKind;
using program_test::design_with_top;
using program_test::make_process;
using program_test::position;

bool has(const std::string& text, const std::string& needle) { return text.find(needle) != std::string::npos; }

// Makes a top named "counter" with the chosen kinds of process. The combinational process is added
// in every case, so the false/false design is not empty and shows that such a process counts as
// neither initial nor clocked.
ir::Design design_with(bool initial, bool sequential) {
    auto top = std::make_unique<ir::Module>("counter");
    if (initial) top->processes.push_back(make_process(ProcessKind::Initial));
    // An Always process counts as clocked only through its edge item, so with_item has to be true.
    if (sequential) top->processes.push_back(make_process(ProcessKind::Always, EdgeType::Posedge, true));
    top->processes.push_back(make_process(ProcessKind::AlwaysComb));
    return design_with_top(std::move(top));
}

// The body of one generated function, from its signature to the next function.
std::string function_body(const std::string& text, const std::string& signature) {
    const std::size_t start = text.find(signature);
    if (start == std::string::npos) return {};
    // Only a closing brace in the first column matches, so indented inner blocks do not end the
    // body. The returned text stops before that brace, which is why the expected strings below
    // lack it.
    const std::size_t end = text.find("\n}\n", start);
    return text.substr(start, end - start);
}

// The loops are runtime code; the generated file binds them to the top class,
// telling them whether the design has initial and clocked processes.
TEST(GeneratedLoop, TopModelCarriesTheDesignsProcessKinds) {
    // The two template flags follow the order of the struct: initial first, then sequential.
    const struct {
        bool initial, sequential;
        const char* model;
    } cases[] = {
        {false, false, "using TopModel = korvel::vpi::TopModel<korvel::sim::Counter, false, false>;"},
        {false, true, "using TopModel = korvel::vpi::TopModel<korvel::sim::Counter, false, true>;"},
        {true, true, "using TopModel = korvel::vpi::TopModel<korvel::sim::Counter, true, true>;"},
    };
    for (const auto& c : cases) {
        const std::string text = MainGenerator().generate_sim_loop_file(design_with(c.initial, c.sequential));
        EXPECT_TRUE(has(text, c.model)) << text;
        // The alias names the top class, so the header that declares it must be included earlier.
        EXPECT_LT(position(text, "#include \"counter.hpp\""), position(text, "using TopModel"));
    }
    const ir::Design design = design_with(false, false);
    // A design without clocked processes gets no call at all.
    EXPECT_EQ(MainGenerator().generate_eval_ff_call(design), "");
}

// Compares whole function bodies, so an extra or missing statement fails. Both entry points wrap
// the top in a TopModel and pass the same simulation_running and sim_time to the runtime.
TEST(GeneratedLoop, EntryPointsRunTheRuntimeLoops) {
    const std::string text = MainGenerator().generate_sim_loop_file(design_with(false, true));
    EXPECT_EQ(function_body(text, "void run_simulation("),
              "void run_simulation(korvel::sim::Counter& top, uint64_t run_time) {\n"
              "    TopModel model(top);\n"
              "    korvel::vpi::run_standalone(model, {simulation_running, sim_time}, run_time);");
    EXPECT_EQ(function_body(text, "void run_vpi_event_loop("),
              "void run_vpi_event_loop(korvel::sim::Counter& top, korvel::vpi::VpiValueContext& vpi_ctx, "
              "korvel::vpi::SignalBridge& bridge) {\n"
              "    TopModel model(top);\n"
              "    korvel::vpi::VpiEventLoop loop(model, vpi_ctx, bridge, {simulation_running, sim_time});\n"
              "    loop.run();");
    // Tracing is off by default, so no recorder is created.
    EXPECT_FALSE(has(text, "Recorder"));
}

// Turns on VCD first and then FST on the same generator, so the second text must contain both
// recorders.
TEST(GeneratedLoop, TracingAddsARecorderPerWriter) {
    MainGenerator gen;
    gen.trace_vcd_enabled = true;
    std::string text = gen.generate_sim_loop_file(design_with(false, true));
    EXPECT_TRUE(has(text, "// VCD trace externs (defined in main.cpp)\n"
                          "extern korvel::waveforms::VcdWriter* g_vcd_writer;\n"));
    // With only VCD enabled, none of the FST globals may be declared or used.
    EXPECT_FALSE(has(text, "g_fst"));
    // The recorder must be added before loop.run(). Its last argument is the width limit: 0u when
    // trace_max_width is left alone, 8u when it is set to 8.
    EXPECT_TRUE(has(text, "    korvel::vpi::WaveformRecorder<korvel::waveforms::VcdWriter> vcd_trace(bridge, g_vcd_writer, "
                          "g_vcd_narrow_ids, g_vcd_wide_ids, g_vcd_prev_narrow, g_vcd_prev_wide, 0u);\n"
                          "    loop.add_trace(vcd_trace);\n    loop.run();"));
    gen.trace_fst_enabled = true;
    text = gen.generate_sim_loop_file(design_with(false, true));
    // The order of the recorders is fixed, VCD before FST.
    EXPECT_LT(position(text, "loop.add_trace(vcd_trace);"), position(text, "loop.add_trace(fst_trace);"));
    EXPECT_TRUE(has(text, "#include \"korvel/waveforms/fst_writer.hpp\""));
    // Recorders belong to the VPI loop alone; run_simulation stays free of them even with both
    // formats enabled.
    EXPECT_FALSE(has(function_body(text, "void run_simulation("), "trace"));
}

// Calls the fragment generators directly. With nothing clocked, the two for previous values still
// write their heading comment but no declarations or assignments.
TEST(GeneratedLoop, FragmentOperations) {
    const ir::Design design = design_with(false, false);
    const MainGenerator gen;
    EXPECT_EQ(gen.generate_prev_value_declarations(design), "        // Previous values for edge detection\n");
    EXPECT_EQ(gen.generate_save_prev_values(design), "            // Save previous signal values for edge detection\n\n");
    // A design with no modules and no top must also give an empty string.
    EXPECT_EQ(gen.generate_eval_ff_call(ir::Design()), "");
}

}  // namespace
}  // namespace korvel::codegen
