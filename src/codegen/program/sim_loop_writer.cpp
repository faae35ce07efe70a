// sim_loop.cpp: binds the runtime's stand-alone run and VPI event loop to the
// top model class and the program's globals.

#include <string>

#include "codegen/generated_text.hpp"
#include "codegen/program/main_generator.hpp"

namespace korvel::codegen {
namespace {

// Emits a short sim_loop.cpp that leaves the looping to runtime templates and supplies only what
// depends on the design. The generated file aliases TopModel for the top class, then defines
// run_simulation and run_vpi_event_loop, which each wrap the model and start the matching runtime
// loop. For each enabled trace format it also declares the global trace state and attaches a
// recorder to the event loop. Both trace helpers build the global names from the same prefix, so
// the declarations and their uses agree.
std::string trace_externs(const std::string& prefix, const std::string& label, const std::string& writer) {
    const std::string g = "g_" + prefix;
    std::string out = "// " + label + " trace externs (defined in main.cpp)\n";
    out += "extern " + writer + "* " + g + "_writer;\n";
    out += "extern std::vector<" + writer + "::SignalId> " + g + "_narrow_ids;\n";
    out += "extern std::vector<" + writer + "::SignalId> " + g + "_wide_ids;\n";
    out += "extern std::vector<uint64_t> " + g + "_prev_narrow;\n";
    out += "extern std::vector<std::string> " + g + "_prev_wide;\n\n";
    return out;
}

// The recorder of one waveform writer over the program's trace state, added to
// the event loop.
std::string trace_recorder(const std::string& prefix, const std::string& writer, uint32_t max_width) {
    // With prefix "vcd" and a limit of 64, this yields a local object vcd_trace over g_vcd_writer
    // and its four vectors, ending in "64u", followed by loop.add_trace(vcd_trace). The text
    // refers to bridge and loop by name, so it fits only inside the generated run_vpi_event_loop,
    // after loop is declared.
    const std::string g = "g_" + prefix;
    return "    korvel::vpi::WaveformRecorder<" + writer + "> " + prefix + "_trace(bridge, " + g + "_writer, " + g +
           "_narrow_ids, " + g + "_wide_ids, " + g + "_prev_narrow, " + g + "_prev_wide, " +
           std::to_string(max_width) + "u);\n    loop.add_trace(" + prefix + "_trace);\n";
}

}  // namespace

std::string MainGenerator::generate_eval_ff_call(const ir::Design& design) const {
    // The null test must come first, because the process query is given the top module. An empty
    // result means that no clocked evaluation is emitted.
    if (design.top == nullptr || !has_sequential_processes(design.top)) return {};
    return "            // Evaluate sequential logic (edge detection)\n"
           "            if (top.eval_ff()) {\n"
           "                top.commit_registers();\n"
           "            }\n"
           "\n";
}

std::string MainGenerator::generate_prev_value_declarations(const ir::Design&) const {
    return "        // Previous values for edge detection\n";
}

std::string MainGenerator::generate_save_prev_values(const ir::Design&) const {
    return "            // Save previous signal values for edge detection\n\n";
}

// The loops themselves are runtime code (korvel/vpi/vpi_event_loop.hpp); this
// file binds them to the top model class and the program's globals.
std::string MainGenerator::generate_sim_loop_file(const ir::Design& design) const {
    const std::string cls = "korvel::sim::" + top_class_name(design);
    const bool initial = has_initial_processes(design.top);
    const bool sequential = has_sequential_processes(design.top);
    const std::string vcd = "korvel::waveforms::VcdWriter", fst = "korvel::waveforms::FstWriter";

    std::string out = generated_text::file_header("sim_loop.cpp", "Simulation event loop implementations");
    out += "#include <cstdint>\n";
    if (tracing()) out += "#include <string>\n#include <vector>\n";
    out += "#include \"korvel/vpi/signal_bridge.hpp\"\n#include \"korvel/vpi/top_model.hpp\"\n";
    out += "#include \"korvel/vpi/vpi_event_loop.hpp\"\n#include \"korvel/vpi/vpi_value.hpp\"\n";
    if (tracing()) out += "#include \"korvel/vpi/waveform_recorder.hpp\"\n";
    if (trace_vcd_enabled) out += "#include \"korvel/waveforms/vcd_writer.hpp\"\n";
    if (trace_fst_enabled) out += "#include \"korvel/waveforms/fst_writer.hpp\"\n";
    out += "#include \"sim_globals.hpp\"\n\n";
    // The externs name the writer classes and their SignalId types, so they have to follow the
    // waveform includes above.
    if (trace_vcd_enabled) out += trace_externs("vcd", "VCD", vcd);
    if (trace_fst_enabled) out += trace_externs("fst", "FST", fst);
    out += top_include_line(design) + "\n\n";
    // The two flags become template arguments, so the choice is fixed when the generated program
    // is compiled. A design with initial blocks but no clocked processes gets TopModel<..., true,
    // false>.
    out += "using TopModel = korvel::vpi::TopModel<" + cls + ", " + (initial ? "true" : "false") + ", " +
           (sequential ? "true" : "false") + ">;\n\n";

    // Stand-alone run: a fixed number of steps, combinational evaluation only.
    out += "void run_simulation(" + cls + "& top, uint64_t run_time) {\n";
    out += "    TopModel model(top);\n";
    out += "    korvel::vpi::run_standalone(model, {simulation_running, sim_time}, run_time);\n";
    out += "}\n\n";

    out += "void run_vpi_event_loop(" + cls +
           "& top, korvel::vpi::VpiValueContext& vpi_ctx, korvel::vpi::SignalBridge& bridge) {\n";
    out += "    TopModel model(top);\n";
    out += "    korvel::vpi::VpiEventLoop loop(model, vpi_ctx, bridge, {simulation_running, sim_time});\n";
    // Recorders are declared after the loop object they register with and before loop.run(), so
    // the run starts with them attached. With both formats enabled there are two, each with its
    // own globals.
    if (trace_vcd_enabled) out += trace_recorder("vcd", vcd, trace_max_width);
    if (trace_fst_enabled) out += trace_recorder("fst", fst, trace_max_width);
    out += "    loop.run();\n";
    out += "}\n";
    return out;
}

}  // namespace korvel::codegen
