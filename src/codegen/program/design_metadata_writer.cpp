// design_metadata.cpp (the run-time IR design and the signal-bridge registration
// of the top model) and sim_globals.hpp (simulation state and $time access).

#include "codegen/generated_text.hpp"
#include "codegen/program/main_generator.hpp"

namespace korvel::codegen {

// Emits two free functions, one building the run-time design and one registering the signal
// bridges, both tied to the top model's class. Without a top module the text is still produced,
// using the fallback names Simulation and simulation.
std::string MainGenerator::generate_design_metadata_file(const ir::Design& design) const {
    const std::string cls = top_class_name(design);
    const std::string name = top_name(design);
    std::string out = generated_text::file_header(
        "design_metadata.cpp", "IR Design metadata and signal bridge registration orchestrator",
        {" * Per-module metadata and bridge registration is in each module's .cpp file."});
    out += "#include <memory>\n";
    out += "#include \"korvel/ir/design.hpp\"\n";
    out += "#include \"korvel/ir/module.hpp\"\n";
    out += "#include \"korvel/vpi/signal_bridge.hpp\"\n\n";
    out += top_include_line(design);
    out += "\n";
    out += "std::unique_ptr<korvel::ir::Design> build_design_metadata() {\n";
    out += "    auto design = std::make_unique<korvel::ir::Design>();\n";
    // The class name is pasted in as a C++ identifier, whereas the module name below lands inside
    // a string literal and so has to be escaped. The generated code adds the module before it
    // names the top.
    out += "    design->add_module(korvel::sim::" + cls + "::build_ir_metadata());\n";
    out += "    design->set_top_module(\"" + generated_text::escape_c_string(name) + "\");\n";
    out += "    return design;\n";
    out += "}\n\n";
    out += "void register_signal_bridges(korvel::vpi::SignalBridge& bridge, korvel::sim::" + cls + "& top) {\n";
    // vpi_depth is written into the text as a number, so a changed depth takes effect only after
    // this file is generated and compiled again. The default of -1 covers all levels.
    out += "    top.register_signal_bridges(bridge, \"" + generated_text::escape_c_string(name) + "\", true, " +
           std::to_string(vpi_depth) + ", 0);\n";
    out += "}\n";
    return out;
}

// The time unit of the top module is baked into the generated functions as a constant; a design
// without a top uses 1. The functions are emitted inline because several module sources include
// the header, and plain definitions would clash at link time.
std::string MainGenerator::generate_sim_globals_header(const ir::Design& design) const {
    const std::int64_t unit = design.top != nullptr ? design.top->time_unit_ps : 1;
    std::string out = "#pragma once\n\n";
    out += generated_text::file_header("sim_globals.hpp", "Shared simulation state and time access functions",
                                       {" * Included by module .cpp files for access to simulation time."});
    out += "#include <cstdint>\n\n";
    out += "// Simulation state (defined in the runtime, korvel/sim/simulation_state.hpp)\n";
    out += "extern bool simulation_running;\n";
    out += "extern uint64_t sim_time;\n";
    out += "extern double sim_realtime;\n\n";
    out += "// IEEE 1800-2023 Section 20.3.1: $time scaled to time unit\n";
    // Covers a unit of 1, where scaling changes nothing, and also 0 or a negative value, so the
    // generated code never divides by zero.
    if (unit < 2) {
        out += "inline uint64_t get_sim_time() { return sim_time; }\n\n";
    } else {
        out += "inline uint64_t get_sim_time() { return sim_time / " + std::to_string(unit) + "ULL; }\n\n";
    }
    out += "// IEEE 1800-2023 Section 20.3.2: $realtime as double\n";
    if (unit < 2) {
        out += "inline double get_sim_realtime() { return static_cast<double>(sim_time); }\n";
    } else {
        // The cast comes before the division, so the fraction survives: with a unit of 1000, a
        // sim_time of 2500 gives 2.5.
        out += "inline double get_sim_realtime() { return static_cast<double>(sim_time) / " + std::to_string(unit) +
               ".0; }\n";
    }
    return out;
}

}  // namespace korvel::codegen
