// main.cpp: the entry point of both simulation executables. The program is
// runtime code (korvel/sim/simulator_main.hpp); the generated file names the top
// model class, the functions generated for it and the settings chosen at
// compile time, and defines the coverage functions of the design.

#include <string>

#include "codegen/coverage/coverage_instrumenter.hpp"
#include "codegen/generated_text.hpp"
#include "codegen/program/main_generator.hpp"

namespace korvel::codegen {
namespace {

using generated_text::escape_c_string;

// Builds the text of main.cpp by appending strings in the order in which the C++ compiler must see
// them. Includes come first, then the coverage functions when the design has coverage points, then
// the declarations of functions defined elsewhere in the generated program, and last main()
// itself. The generated main() only fills a settings object and passes it, with four function
// names, to the runtime's run_generated_simulator. String settings go through one helper that
// escapes the value for a C++ literal but pastes the setting's name as it is.
std::string string_setting(const std::string& name, const std::string& value) {
    return "    settings." + name + " = \"" + escape_c_string(value) + "\";\n";
}

}  // namespace

std::string MainGenerator::generate_main_entry(const ir::Design& design) const {
    const std::string cls = "korvel::sim::" + top_class_name(design);
    const bool coverage = has_coverage_points();
    std::string out = generated_text::file_header("main.cpp", "Generated simulation entry point");
    out += "#include \"korvel/sim/simulator_main.hpp\"\n#include \"sim_globals.hpp\"\n";
    out += top_include_line(design) + "\n";
    // The instrumenter is dereferenced only under this flag, so has_coverage_points() must be
    // false whenever the pointer is null. The same flag guards the two assignments inside main(),
    // which name functions emitted here.
    if (coverage) {
        out += "#include \"korvel/coverage/coverage_collector.hpp\"\n";
        out += "#include \"korvel/coverage/coverage_types.hpp\"\nusing namespace korvel;\n\n";
        out += coverage_instrumenter->generate_registration_code("") + "\n";
        out += "static void write_coverage_file() {\n";
        out += coverage_instrumenter->generate_coverage_write_call(coverage_output_file);
        out += "}\n\n";
    }
    // These signatures must agree with the definitions that the other writers emit; the last two
    // are written by generate_sim_loop_file. Change both places together, or the generated program
    // no longer links.
    out += "// Forward declarations for split file functions\n";
    out += "std::unique_ptr<korvel::ir::Design> build_design_metadata();\n";
    out += "void register_signal_bridges(korvel::vpi::SignalBridge& bridge, " + cls + "& top);\n";
    out += "void run_simulation(" + cls + "& top, uint64_t run_time);\n";
    out += "void run_vpi_event_loop(" + cls +
           "& top, korvel::vpi::VpiValueContext& vpi_ctx, korvel::vpi::SignalBridge& bridge);\n\n";

    out += "int main(int argc, char** argv) {\n";
    out += "    korvel::sim::SimulatorSettings settings;\n";
    out += string_setting("top_name", top_name(design));
    if (trace_vcd_enabled) out += string_setting("vcd_file", trace_vcd_filename);
    if (trace_fst_enabled) out += string_setting("fst_file", trace_fst_filename);
    // A width of 0 emits nothing, so the runtime's own default stays in force.
    if (trace_max_width != 0) out += "    settings.trace_max_width = " + std::to_string(trace_max_width) + ";\n";
    if (coverage) {
        out += "    settings.register_coverage = register_coverage_points;\n";
        out += "    settings.write_coverage = write_coverage_file;\n";
    }
    out += "    return korvel::sim::run_generated_simulator<" + cls + ">(\n";
    out += "        argc, argv, settings, {build_design_metadata, register_signal_bridges, run_simulation, "
           "run_vpi_event_loop});\n";
    out += "}\n";
    return out;
}

}  // namespace korvel::codegen
