// The texts of vpi_api.cpp, design_metadata.cpp and sim_globals.hpp.

#include <gtest/gtest.h>

#include <string>

#include "codegen/program/main_generator.hpp"
#include "program_test_support.hpp"

namespace korvel::codegen {
namespace {

using program_test::design_with_top;

// Generates three C++ texts with MainGenerator and searches them for exact fragments, so a changed
// space, newline or line order inside a fragment fails the test. The metadata and globals tests
// pass a design to the generator, while the VPI text needs none; what comes back is compared as
// text and is not compiled here. The search helper tells that a fragment occurs, not where or how
// often, so only the start-up table is pinned to a place, the end of its text.
bool has(const std::string& text, const std::string& needle) { return text.find(needle) != std::string::npos; }

// The C functions are runtime code (tested there); the generated file includes
// their declarations and adds the simulator's own empty start-up table.
TEST(GeneratedVpiGlue, IncludesTheRuntimeFunctionsAndDefinesTheStartupTable) {
    const std::string text = MainGenerator().generate_vpi_api();
    EXPECT_TRUE(has(text, " */\n\n#include \"korvel/vpi_c/simulator_vpi_functions.hpp\"\n\n"));
    EXPECT_TRUE(text.ends_with("extern \"C\" {\nvoid (*vlog_startup_routines[])() = {nullptr};\n}\n")) << text;
    // The search covers comments in the generated text as well, so merely mentioning one of these
    // names there fails too.
    for (const char* runtime : {"vpi_handle", "va_start", "VpiFunctions", "g_vpi_ctx"})
        EXPECT_FALSE(has(text, runtime)) << runtime;
    // A second, fresh generator must return the same text, so the result may not depend on what an
    // earlier one did.
    EXPECT_EQ(MainGenerator().generate_vpi_api(), text);
}

TEST(GeneratedMetadata, BuildsTheTopDesignAndRegistersTheBridge) {
    MainGenerator gen;
    const ir::Design design = design_with_top("alu_top");
    std::string text = gen.generate_design_metadata_file(design);
    EXPECT_TRUE(has(text, "#include <memory>\n#include \"korvel/ir/design.hpp\"\n#include \"korvel/ir/module.hpp\"\n"
                          "#include \"korvel/vpi/signal_bridge.hpp\"\n\n#include \"alu_top.hpp\"\n\n"));
    EXPECT_TRUE(has(text, "std::unique_ptr<korvel::ir::Design> build_design_metadata() {\n"
                          "    auto design = std::make_unique<korvel::ir::Design>();\n"
                          "    design->add_module(korvel::sim::AluTop::build_ir_metadata());\n"
                          "    design->set_top_module(\"alu_top\");\n    return design;\n}\n"));
    EXPECT_TRUE(has(text, "void register_signal_bridges(korvel::vpi::SignalBridge& bridge, korvel::sim::AluTop& top) {\n"
                          "    top.register_signal_bridges(bridge, \"alu_top\", true, -1, 0);\n}\n"));
    // The same generator is used again after this change, so the depth has to be read at each
    // call: 2 takes the place of the -1 above.
    gen.vpi_depth = 2;
    text = gen.generate_design_metadata_file(design);
    EXPECT_TRUE(has(text, "top.register_signal_bridges(bridge, \"alu_top\", true, 2, 0);"));
}

TEST(GeneratedGlobals, TimeScalingByTheTopsTimeUnit) {
    struct Case {
        int64_t unit_ps;
        const char* time;
        const char* realtime;
    };
    // The divisor is the unit in picoseconds. With 10000, a sim_time of 25000 gives 2 from the
    // integer division and 2.5 from the floating-point one; a unit of 1 leaves the division out.
    const Case cases[] = {
        {1, "inline uint64_t get_sim_time() { return sim_time; }",
         "inline double get_sim_realtime() { return static_cast<double>(sim_time); }"},
        {1000, "inline uint64_t get_sim_time() { return sim_time / 1000ULL; }",
         "inline double get_sim_realtime() { return static_cast<double>(sim_time) / 1000.0; }"},
        {10000, "inline uint64_t get_sim_time() { return sim_time / 10000ULL; }",
         "inline double get_sim_realtime() { return static_cast<double>(sim_time) / 10000.0; }"},
        {1000000000000, "return sim_time / 1000000000000ULL; }", "/ 1000000000000.0; }"},
    };
    for (const Case& c : cases) {
        auto top = std::make_unique<ir::Module>("counter");
        top->time_unit_ps = c.unit_ps;
        const std::string text = MainGenerator().generate_sim_globals_header(design_with_top(std::move(top)));
        EXPECT_TRUE(has(text, c.time)) << c.unit_ps;
        EXPECT_TRUE(has(text, c.realtime)) << c.unit_ps;
        EXPECT_TRUE(has(text, "// Simulation state (defined in the runtime, korvel/sim/simulation_state.hpp)\n"
                              "extern bool simulation_running;\n"
                              "extern uint64_t sim_time;\nextern double sim_realtime;\n\n"
                              "// IEEE 1800-2023 Section 20.3.1: $time scaled to time unit\n"));
        EXPECT_TRUE(has(text, "// IEEE 1800-2023 Section 20.3.2: $realtime as double\n"));
    }
    // A design without a top module has no time unit to read, yet must still give a header, with
    // the time unscaled.
    EXPECT_TRUE(has(MainGenerator().generate_sim_globals_header(ir::Design()), "{ return sim_time; }"));
}

}  // namespace
}  // namespace korvel::codegen
