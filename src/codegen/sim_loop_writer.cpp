// sim_loop.cpp: the stand-alone run and the callback-driven VPI event loop.

#include <string>

#include "codegen/generated_text.hpp"
#include "codegen/main_generator.hpp"

namespace korvel::codegen {
namespace {

// Writes the complete simulation loops into sim_loop.cpp as text, line by line. The generated file
// holds run_simulation, a plain counted loop, and run_vpi_event_loop, which alternates between VPI
// callbacks and model evaluation until each time step settles. When tracing is on, both enabled
// writers are served by one generated function, trace_record_values, which the event loop calls
// once at the start and then in each settle iteration. The generated functions share sim_time and
// simulation_running, and the trace code keeps the last recorded values in g_ globals to write
// only changes.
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

std::string width_filter(uint32_t max_width, const std::string& indent) {
    // A limit of 0 means no filter. With 64, a 64-bit binding is still recorded and a 65-bit one
    // is skipped.
    if (max_width == 0) return {};
    return indent + "if (binding.width > " + std::to_string(max_width) + "u) continue;\n";
}

// Records the traced bindings of one writer. One-bit bindings carry the packed
// four-state bit (aval in bit 0, bval in bit 32) and are written as 0, 1, x or
// z; other narrow bindings as their two-state value; wide ones as binary text.
std::string trace_record_part(const std::string& prefix, uint32_t max_width) {
    const std::string g = "g_" + prefix;
    // The writer is tested at run time as well, so a program built with tracing can run with no
    // writer set.
    std::string out = "    if (" + g + "_writer != nullptr) {\n";
    out += "        " + g + "_writer->set_time(time);\n";
    // The index counts recorded bindings, not all of them: the width filter continues before the
    // increment. With a limit of 16 and widths 8, 32 and 1, the 8-bit binding uses slot 0 and the
    // 1-bit one slot 1. The id and previous-value vectors must therefore be filled with the same
    // filter in the same order, and be full size beforehand, since nothing here grows them.
    out += "        size_t narrow_idx = 0;\n";
    out += "        for (const auto& binding : bridge.bindings()) {\n";
    out += width_filter(max_width, "            ");
    out += "            const uint64_t value = binding.getter();\n";
    out += "            if (force_all || value != " + g + "_prev_narrow[narrow_idx]) {\n";
    out += "                if (binding.width == 1) {\n";
    out += "                    " + g + "_writer->write_value(" + g + "_narrow_ids[narrow_idx], packed_bit_text(value));\n";
    out += "                } else {\n";
    out += "                    " + g + "_writer->write_value(" + g + "_narrow_ids[narrow_idx], value, binding.width);\n";
    out += "                }\n";
    out += "                " + g + "_prev_narrow[narrow_idx] = value;\n";
    out += "            }\n";
    out += "            ++narrow_idx;\n";
    out += "        }\n";
    out += "        size_t wide_idx = 0;\n";
    out += "        for (const auto& binding : bridge.wide_bindings()) {\n";
    out += width_filter(max_width, "            ");
    out += "            std::string text = binding.wide_getter().to_binary_string();\n";
    out += "            if (force_all || text != " + g + "_prev_wide[wide_idx]) {\n";
    out += "                " + g + "_writer->write_value(" + g + "_wide_ids[wide_idx], text);\n";
    // The move comes last because write_value still needs the text.
    out += "                " + g + "_prev_wide[wide_idx] = std::move(text);\n";
    out += "            }\n";
    out += "            ++wide_idx;\n";
    out += "        }\n";
    out += "    }\n";
    return out;
}

}  // namespace

std::string MainGenerator::generate_eval_ff_call(const ir::Design& design) const {
    // The null test guards the process query. The returned text is indented by twelve blanks to
    // match the body of the settle loop into which it is pasted.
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

std::string MainGenerator::generate_sim_loop_file(const ir::Design& design) const {
    const std::string cls = "korvel::sim::" + top_class_name(design);
    const bool initial = has_initial_processes(design.top);
    const bool sequential = has_sequential_processes(design.top);

    std::string out = generated_text::file_header("sim_loop.cpp", "Simulation event loop implementations");
    out += "#include <iostream>\n#include <cstdint>\n";
    // The generated trace code calls std::move, hence <utility>.
    if (tracing()) out += "#include <string>\n#include <utility>\n#include <vector>\n";
    out += "#include \"korvel/vpi/vpi_value.hpp\"\n#include \"korvel/vpi/vpi_user.hpp\"\n";
    out += "#include \"korvel/vpi/signal_bridge.hpp\"\n#include \"sim_globals.hpp\"\n";
    if (trace_vcd_enabled) out += "#include \"korvel/waveforms/vcd_writer.hpp\"\n";
    if (trace_fst_enabled) out += "#include \"korvel/waveforms/fst_writer.hpp\"\n";
    out += "using namespace korvel::vpi;\n\n";
    if (trace_vcd_enabled) out += trace_externs("vcd", "VCD", "korvel::waveforms::VcdWriter");
    if (trace_fst_enabled) out += trace_externs("fst", "FST", "korvel::waveforms::FstWriter");

    if (tracing()) {
        out += "// Four-state text of a packed one-bit value (aval in bit 0, bval in bit 32).\n";
        out += "static const char* packed_bit_text(uint64_t packed) {\n";
        out += "    static const char* const kText[4] = {\"0\", \"1\", \"x\", \"z\"};\n";
        out += "    return kText[(packed & 1u) | (((packed >> 32) & 1u) << 1)];\n";
        out += "}\n\n";
        out += "static void trace_record_values(korvel::vpi::SignalBridge& bridge, uint64_t time, bool force_all) {\n";
        if (trace_vcd_enabled) out += trace_record_part("vcd", trace_max_width);
        if (trace_fst_enabled) out += trace_record_part("fst", trace_max_width);
        out += "}\n\n";
    }
    out += top_include_line(design) + "\n";

    // Stand-alone run: a fixed number of steps, combinational evaluation only.
    out += "void run_simulation(" + cls + "& top, uint64_t run_time) {\n";
    // The end is relative to the current time. From time 0 with a run time of 10, the model is
    // evaluated once before the loop and then at times 1 to 10; with a run time of 0, only the
    // first evaluation happens.
    out += "    const uint64_t end_time = sim_time + run_time;\n";
    if (initial) out += "    // Execute initial blocks (warnings for unsupported constructs)\n    top.initial();\n";
    out += "    top.eval();\n";
    out += "    while (simulation_running && sim_time < end_time) {\n";
    out += "        ++sim_time;\n";
    out += "        top.eval();\n";
    out += "    }\n";
    out += "}\n\n";

    out += "void run_vpi_event_loop(" + cls +
           "& top, korvel::vpi::VpiValueContext& vpi_ctx, korvel::vpi::SignalBridge& bridge) {\n";
    out += generate_prev_value_declarations(design) + "\n";
    // For clocked designs the buffers are initialized before the initial blocks and again after
    // them, so the second call works from the state those blocks leave behind.
    if (sequential) out += "    top.initialize_next_buffers();\n";
    if (initial) {
        out += "    // Execute initial blocks (warnings for unsupported constructs)\n    top.initial();\n";
        if (sequential) out += "    top.initialize_next_buffers();\n";
    }
    // The model is evaluated before the first sync so that VPI starts from computed values, not
    // from those that preceded evaluation.
    out += "    top.eval();\n";
    out += "    bridge.initial_sync_module_to_vpi(vpi_ctx);\n\n";
    if (tracing()) {
        out += "    // Initial waveform values: every traced signal at time 0\n";
        // The dumpvars markers belong to the VCD format, so FST gets none. Passing true forces
        // every recorded signal out and also fills the previous values against which later calls
        // compare.
        if (trace_vcd_enabled) out += "    if (g_vcd_writer != nullptr) g_vcd_writer->write_dumpvars_begin();\n";
        out += "    trace_record_values(bridge, 0, true);\n";
        if (trace_vcd_enabled) out += "    if (g_vcd_writer != nullptr) g_vcd_writer->write_dumpvars_end();\n";
        out += "\n";
    }
    out += "    while (simulation_running && !vpi_ctx.is_finish_requested()) {\n";
    // The snapshot precedes the timed callbacks so that the first settle iteration can detect what
    // they changed.
    out += "        vpi_ctx.snapshot_signal_values();\n\n";
    out += "        // 1. Timed callbacks (cbAfterDelay) due now\n";
    out += "        vpi_ctx.invoke_timed_callbacks(sim_time);\n\n";
    out += "        // 2. ReadWriteSynch and settle loop. An iteration runs while read-write\n";
    out += "        // callbacks are active, values changed in the last iteration, or a VPI\n";
    out += "        // write (from any callback) has not reached the model yet.\n";
    // Both prev_changes and settled are declared outside the settle loop because the warning after
    // it reads them.
    out += "        PLI_INT32 prev_changes = 0;\n";
    out += "        int settle_iterations = 0;\n";
    out += "        bool settled = false;\n";
    out += "        while (settle_iterations < 100) {\n";
    out += "            const bool has_rws = vpi_ctx.count_active_callbacks(cbReadWriteSynch) > 0;\n";
    // A step with no read-write callbacks, no changes and no pending writes leaves here at once,
    // without evaluating the model. If a write is pending, iteration 0 evaluates; should its final
    // check report 3 changes, iteration 1 runs, and a result of 0 there, with nothing else
    // waiting, ends the loop as settled.
    out += "            if (!has_rws && prev_changes == 0 && !vpi_ctx.has_pending_writes()) {\n";
    out += "                settled = true;\n";
    out += "                break;\n";
    out += "            }\n";
    out += "            if (settle_iterations == 0) {\n";
    out += "                // Value changes made by the timed callbacks of this step\n";
    out += "                vpi_ctx.check_and_invoke_value_changes();\n";
    out += "            }\n";
    out += "            if (has_rws) {\n";
    out += "                vpi_ctx.snapshot_signal_values();\n";
    out += "                int rws_rounds = 0;\n";
    // Callbacks may register new ones while they run, so rounds repeat until none is active. One
    // that registers itself again each time is invoked for 100 rounds, then the warning is printed
    // and the inner loop ends.
    out += "                while (vpi_ctx.count_active_callbacks(cbReadWriteSynch) > 0) {\n";
    out += "                    if (rws_rounds == 100) {\n";
    out += "                        std::cerr << \"WARNING: read-write synch callbacks still active after 100 rounds \"\n";
    out += "                                  << \"at time \" << sim_time << std::endl;\n";
    out += "                        break;\n";
    out += "                    }\n";
    out += "                    vpi_ctx.invoke_callbacks(cbReadWriteSynch);\n";
    out += "                    ++rws_rounds;\n";
    out += "                }\n";
    // Changes made by the read-write callbacks are reported before the next snapshot replaces the
    // values they are compared with.
    out += "                vpi_ctx.check_and_invoke_value_changes();\n";
    out += "            }\n";
    out += "            vpi_ctx.snapshot_signal_values();\n";
    // The order matters: VPI writes enter the model, the first eval() carries them through
    // combinational logic so that edge detection sees current clocks, and the second eval()
    // spreads the newly committed registers. Only then are results copied back to VPI.
    out += "            bridge.sync_vpi_to_module(vpi_ctx);\n";
    out += "            top.eval();\n";
    out += generate_eval_ff_call(design);
    out += "            top.eval();\n";
    out += "            bridge.sync_module_to_vpi(vpi_ctx);\n";
    // Recording happens in every settle iteration, so a signal that changes twice within a step
    // can be written twice at the same time.
    if (tracing()) out += "            trace_record_values(bridge, sim_time, false);\n";
    out += "            prev_changes = vpi_ctx.check_and_invoke_value_changes();\n";
    out += "            ++settle_iterations;\n";
    out += "        }\n";
    // Reaching 100 iterations is not proof of trouble, since the last one may have settled the
    // design. The conditions are therefore tested again before warning.
    out += "        if (!settled && (prev_changes != 0 || vpi_ctx.has_pending_writes() ||\n";
    out += "                         vpi_ctx.count_active_callbacks(cbReadWriteSynch) > 0)) {\n";
    out += "            std::cerr << \"WARNING: design did not settle within 100 iterations at time \" << sim_time\n";
    out += "                      << std::endl;\n";
    out += "        }\n\n";
    out += "        // 3. ReadOnlySynch - cocotb reads stable values\n";
    out += "        vpi_ctx.invoke_callbacks(cbReadOnlySynch);\n\n";
    out += "        // A finish requested during this step ends the run at this time.\n";
    // Leaving before time advances keeps the finishing time in the closing message. The
    // end-of-simulation callbacks still run, as they stand after the loop.
    out += "        if (vpi_ctx.is_finish_requested()) break;\n\n";
    out += "        // 5. Advance time to the next callback\n";
    // UINT64_MAX stands for no scheduled time. From time 10, a next callback at 25 jumps straight
    // to 25; with no scheduled time but other callbacks pending, time moves to 11; with none
    // pending, the run ends.
    out += "        const uint64_t next_time = vpi_ctx.get_next_callback_time(sim_time + 1);\n";
    out += "        if (next_time == UINT64_MAX) {\n";
    out += "            if (!vpi_ctx.has_pending_callbacks()) break;\n";
    out += "            ++sim_time;\n";
    out += "        } else {\n";
    out += "            sim_time = next_time;\n";
    out += "        }\n";
    // The context receives the new time before the cbNextSimTime callbacks run, so they do not see
    // the old one.
    out += "        vpi_ctx.set_simulation_time(sim_time);\n";
    out += "        vpi_ctx.invoke_callbacks(cbNextSimTime);\n";
    out += "    }\n\n";
    out += "    vpi_ctx.invoke_callbacks(cbEndOfSimulation);\n";
    out += "    std::cout << \"Simulation finished. Time: \" << sim_time << std::endl;\n";
    out += "}\n";
    return out;
}

}  // namespace korvel::codegen
