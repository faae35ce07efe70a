// main.cpp: the entry point of both simulation executables.

#include <string>

#include "codegen/coverage_instrumenter.hpp"
#include "codegen/generated_text.hpp"
#include "codegen/main_generator.hpp"

namespace korvel::codegen {
namespace {

using generated_text::escape_c_string;

// Waveform writer names of one format.
struct TraceFormat {
    std::string prefix;      // "vcd" or "fst"
    std::string label;       // "VCD" or "FST"
    std::string writer;      // writer class
    std::string scope_type;  // scope enumeration
};

// Both formats can be enabled in one main.cpp, so the prefixes have to differ and fit inside
// identifiers: they yield g_vcd_writer and g_fst_writer.
const TraceFormat kVcd{"vcd", "VCD", "korvel::waveforms::VcdWriter", "korvel::waveforms::VcdScopeType"};
const TraceFormat kFst{"fst", "FST", "korvel::waveforms::FstWriter", "korvel::waveforms::FstScopeType"};

// Emits these definitions at file scope, so code outside main can reach the trace while it runs.
// The writer pointer starts null, and trace_setup sets it. Narrow and wide signals have separate
// id and previous-value vectors; within one kind, a signal has the same index in both.
std::string trace_state(const TraceFormat& f) {
    const std::string g = "g_" + f.prefix;
    std::string out = "// " + f.label + " trace state\n";
    out += f.writer + "* " + g + "_writer = nullptr;\n";
    out += "std::vector<" + f.writer + "::SignalId> " + g + "_narrow_ids;\n";
    out += "std::vector<" + f.writer + "::SignalId> " + g + "_wide_ids;\n";
    out += "std::vector<uint64_t> " + g + "_prev_narrow;\n";
    out += "std::vector<std::string> " + g + "_prev_wide;\n\n";
    return out;
}

// The skip test of bindings wider than the trace limit (none without a limit).
std::string width_filter(uint32_t max_width) {
    if (max_width == 0) return {};
    // The comparison is strict, so a binding exactly at the limit is kept: 64 emits "if
    // (binding.width > 64u) continue;". The text needs an enclosing loop whose variable is called
    // binding.
    return "            if (binding.width > " + std::to_string(max_width) + "u) continue;\n";
}

// Opens the writer, declares every traced bridge binding in a scope tree built
// from the dotted VPI names (sorted, so each scope opens once), ends the header.
// The simulator's time counts picoseconds, so the waveform time unit is 1 ps.
std::string trace_setup(const TraceFormat& f, const std::string& file_name, uint32_t max_width) {
    // w names a writer that is local to main, and g starts the names of the globals from
    // trace_state. The global pointer borrows the local object, which is declared outside the
    // emitted block so that it outlives setup.
    const std::string w = f.prefix + "_writer";
    const std::string g = "g_" + f.prefix;
    std::string out = "    // " + f.label + " trace setup\n";
    out += "    " + f.writer + " " + w + "(\"" + escape_c_string(file_name) + "\");\n";
    out += "    " + g + "_writer = &" + w + ";\n";
    out += "    " + w + ".set_version(\"Korvel\");\n";
    out += "    " + w + ".set_timescale(1, \"ps\");\n";
    // The emitted braces keep TraceEntry, entries and the counters local, so a second format's
    // setup can declare the same names again in main.
    out += "    {\n";
    out += "        struct TraceEntry {\n";
    out += "            std::string name;\n";
    out += "            uint32_t width;\n";
    out += "            bool is_wide;\n";
    out += "            size_t orig_idx;\n";
    out += "        };\n";
    out += "        std::vector<TraceEntry> entries;\n";
    // The counters advance only for bindings that pass the width filter, so orig_idx is a position
    // among the traced bindings, not among all of them. With a limit of 64 and narrow widths 1,
    // 128 and 8, the last one gets index 1, not 2.
    out += "        size_t narrow_count = 0;\n";
    out += "        size_t wide_count = 0;\n";
    out += "        for (const auto& binding : bridge.bindings()) {\n";
    out += width_filter(max_width);
    out += "            entries.push_back({binding.vpi_name, binding.width, false, narrow_count++});\n";
    out += "        }\n";
    out += "        for (const auto& binding : bridge.wide_bindings()) {\n";
    out += width_filter(max_width);
    out += "            entries.push_back({binding.vpi_name, binding.width, true, wide_count++});\n";
    out += "        }\n";
    // Names that share a dotted prefix become neighbours, and narrow and wide entries mix. The
    // is_wide flag and orig_idx then lead each id back to its own vector and slot.
    out += "        std::sort(entries.begin(), entries.end(),\n";
    out += "                  [](const TraceEntry& a, const TraceEntry& b) { return a.name < b.name; });\n";
    // The id vectors get their full size first because the loop below fills them by orig_idx, in
    // name order rather than in index order.
    out += "        " + g + "_narrow_ids.resize(narrow_count);\n";
    out += "        " + g + "_wide_ids.resize(wide_count);\n";
    out += "        std::vector<std::string> scope_stack;\n";
    out += "        for (const auto& entry : entries) {\n";
    out += "            std::vector<std::string> path;\n";
    out += "            size_t start = 0;\n";
    // Splits the name at its dots: "top.u1.q" gives the path {top, u1}, start ends at 7 and the
    // leaf is "q". A name without a dot leaves the path empty, so its signal is declared outside
    // any scope.
    out += "            for (size_t dot = entry.name.find('.'); dot != std::string::npos;\n";
    out += "                 dot = entry.name.find('.', start)) {\n";
    out += "                path.push_back(entry.name.substr(start, dot - start));\n";
    out += "                start = dot + 1;\n";
    out += "            }\n";
    out += "            const std::string leaf = entry.name.substr(start);\n";
    out += "            size_t common = 0;\n";
    // Keeps the scopes shared with the previous entry open. Going from {top, u1} to {top, u2},
    // common is 1, so u1 is closed before u2 is opened under top.
    out += "            while (common < scope_stack.size() && common < path.size() && scope_stack[common] == path[common]) {\n";
    out += "                ++common;\n";
    out += "            }\n";
    out += "            while (scope_stack.size() > common) {\n";
    out += "                " + w + ".end_scope();\n";
    out += "                scope_stack.pop_back();\n";
    out += "            }\n";
    out += "            for (size_t i = common; i < path.size(); ++i) {\n";
    out += "                " + w + ".begin_scope(" + f.scope_type + "::Module, path[i]);\n";
    out += "                scope_stack.push_back(path[i]);\n";
    out += "            }\n";
    out += "            const auto id = " + w + ".add_signal(leaf, entry.width);\n";
    out += "            if (entry.is_wide) {\n";
    out += "                " + g + "_wide_ids[entry.orig_idx] = id;\n";
    out += "            } else {\n";
    out += "                " + g + "_narrow_ids[entry.orig_idx] = id;\n";
    out += "            }\n";
    out += "        }\n";
    // Closes what the last entry left open, so scope begins and ends balance before the header is
    // finalized.
    out += "        while (!scope_stack.empty()) {\n";
    out += "            " + w + ".end_scope();\n";
    out += "            scope_stack.pop_back();\n";
    out += "        }\n";
    out += "        " + w + ".finalize_header();\n";
    // One previous-value slot per traced signal, in step with the id vectors. Narrow slots start
    // at all ones and wide ones at an empty string, rather than at zero.
    out += "        " + g + "_prev_narrow.assign(" + g + "_narrow_ids.size(), UINT64_MAX);\n";
    out += "        " + g + "_prev_wide.assign(" + g + "_wide_ids.size(), std::string());\n";
    out += "    }\n\n";
    return out;
}

// The four context pointers set to null: the contexts are about to go away.
std::string clear_contexts(const std::string& indent) {
    // These globals point at objects local to the generated main, so each exit taken after they
    // are set has to reset them. The indent argument lets the same text fit the nested early
    // return and the top level.
    return indent + "g_vpi_ctx = nullptr;\n" + indent + "g_printf_ctx = nullptr;\n" + indent + "g_mcd_ctx = nullptr;\n" +
           indent + "g_init_ctx = nullptr;\n";
}

// The command line is read by the runtime; an unusable one ends the run at once.
std::string argument_parsing() {
    // This text runs before main creates any context, so its early return can leave the global
    // pointers alone: they are still null.
    return "    // Command line: --vpi-load <library> (repeatable) and --vpi; others are ignored\n"
           "    const SimulatorCommandLine command_line = SimulatorCommandLine::parse(argc, argv);\n"
           "    if (!command_line.error.empty()) {\n"
           "        std::cerr << \"ERROR: \" << command_line.error << std::endl;\n"
           "        return 1;\n"
           "    }\n\n";
}

// Stand-alone: a fixed run. VPI mode: load each library, run its start-up
// routines, raise the start-of-simulation callbacks and run the callback loop.
std::string run_section() {
    std::string out = "    if (command_line.standalone) {\n";
    out += "        run_simulation(top, 100);\n";
    out += "        std::cout << \"Simulation complete. Time: \" << sim_time << std::endl;\n";
    out += "    } else {\n";
    // A failed load leaves main from the middle, before the coverage write and the trace close, so
    // this branch clears the context pointers itself.
    out += "        if (!command_line.load_vpi_libraries(std::cerr)) {\n";
    out += clear_contexts("            ");
    out += "            return 1;\n";
    out += "        }\n";
    out += "        vpi_ctx.invoke_callbacks(cbStartOfSimulation);\n";
    out += "        run_vpi_event_loop(top, vpi_ctx, bridge);\n";
    out += "    }\n\n";
    return out;
}

// Has to follow run_section, since the run may use the global writer pointer. The pointer is reset
// because the writer it refers to is destroyed when main returns.
std::string trace_close(const TraceFormat& f) {
    return "    // Close " + f.label + " trace\n    " + f.prefix + "_writer.close();\n    g_" + f.prefix +
           "_writer = nullptr;\n";
}

}  // namespace

// Assembles the whole text of main.cpp, with coverage and each trace format as optional parts.
// Order matters twice: in the file, types and globals precede their uses; in main, setup precedes
// the run and teardown follows it. The instrumenter is dereferenced whenever has_coverage_points()
// is true, so that result must imply a non-null pointer.
std::string MainGenerator::generate_main_entry(const ir::Design& design) const {
    const std::string cls = "korvel::sim::" + top_class_name(design);
    const bool coverage = has_coverage_points();
    std::string out = generated_text::file_header("main.cpp", "Generated simulation entry point");
    out += "#include <iostream>\n#include <cstdlib>\n#include <cstring>\n#include <cstdint>\n#include <vector>\n";
    out += "#include <string>\n#include <algorithm>\n#include <memory>\n#include <exception>\n#include <dlfcn.h>\n\n";
    out += "#include \"korvel/vpi/vpi_value.hpp\"\n#include \"korvel/vpi/vpi_user.hpp\"\n";
    out += "#include \"korvel/vpi/vpi_init.hpp\"\n#include \"korvel/vpi/vpi_printf.hpp\"\n";
    out += "#include \"korvel/vpi/vpi_mcd.hpp\"\n#include \"korvel/vpi/signal_bridge.hpp\"\n";
    out += "#include \"korvel/vpi/simulator_command_line.hpp\"\n";
    out += "#include \"korvel/ir/design.hpp\"\n";
    // The writer headers come before the trace state below, which names their classes and SignalId
    // types.
    if (trace_vcd_enabled) out += "#include \"korvel/waveforms/vcd_writer.hpp\"\n";
    if (trace_fst_enabled) out += "#include \"korvel/waveforms/fst_writer.hpp\"\n";
    out += "using namespace korvel::vpi;\n\n";

    out += "// Simulation time state (definitions)\n";
    out += "bool simulation_running = false;\nuint64_t sim_time = 0;\ndouble sim_realtime = 0.0;\n\n";
    if (trace_vcd_enabled) out += trace_state(kVcd);
    if (trace_fst_enabled) out += trace_state(kFst);
    out += "#include \"sim_globals.hpp\"\n\n";
    out += "// Global VPI context pointers (definitions)\n";
    out += "korvel::vpi::VpiValueContext* g_vpi_ctx = nullptr;\n";
    out += "korvel::vpi::VpiPrintfContext* g_printf_ctx = nullptr;\n";
    out += "korvel::vpi::VpiMcdContext* g_mcd_ctx = nullptr;\n";
    out += "korvel::vpi::VpiContext* g_init_ctx = nullptr;\n\n";
    out += top_include_line(design) + "\n";
    if (coverage) {
        out += "#include \"korvel/coverage/coverage_collector.hpp\"\n";
        out += "#include \"korvel/coverage/coverage_types.hpp\"\nusing namespace korvel;\n\n";
        // Registration code sits at file scope, ahead of main, which calls
        // register_coverage_points() before it parses the command line.
        out += coverage_instrumenter->generate_registration_code("") + "\n";
    }
    out += "// Forward declarations for split file functions\n";
    out += "std::unique_ptr<korvel::ir::Design> build_design_metadata();\n";
    out += "void register_signal_bridges(korvel::vpi::SignalBridge& bridge, " + cls + "& top);\n";
    out += "void run_simulation(" + cls + "& top, uint64_t run_time);\n";
    out += "void run_vpi_event_loop(" + cls +
           "& top, korvel::vpi::VpiValueContext& vpi_ctx, korvel::vpi::SignalBridge& bridge);\n\n";

    // A failure that surfaces as an exception (a trace file that cannot be
    // opened, for example) ends the run with a message and exit status 1.
    out += "int main(int argc, char** argv) try {\n";
    out += "    std::cout << \"Korvel - Simulation of " + escape_c_string(top_name(design)) + "\" << std::endl;\n\n";
    if (coverage) out += "    register_coverage_points();\n\n";
    out += argument_parsing();
    out += "    " + cls + " top;\n    simulation_running = true;\n    sim_time = 0;\n\n";
    // main owns the design and lends vpi_ctx a raw pointer. Locals are destroyed in reverse order,
    // so declaring design first keeps it alive longer than the context.
    out += "    auto design = build_design_metadata();\n\n";
    out += "    VpiValueContext vpi_ctx;\n    vpi_ctx.initialize(design.get());\n    g_vpi_ctx = &vpi_ctx;\n";
    out += "    VpiPrintfContext printf_ctx;\n    g_printf_ctx = &printf_ctx;\n";
    out += "    VpiMcdContext mcd_ctx;\n    g_mcd_ctx = &mcd_ctx;\n";
    // The global pointer is set last, once the context is initialized and holds the command line.
    out += "    VpiContext init_ctx;\n    init_ctx.initialize();\n"
           "    init_ctx.set_command_line(argc, argv);\n    g_init_ctx = &init_ctx;\n\n";
    // The bridge must be filled before trace setup, which walks its bindings to declare signals.
    // It is declared after top, so it is also destroyed before it.
    out += "    SignalBridge bridge;\n    register_signal_bridges(bridge, top);\n\n";
    if (trace_vcd_enabled) out += trace_setup(kVcd, trace_vcd_filename, trace_max_width);
    if (trace_fst_enabled) out += trace_setup(kFst, trace_fst_filename, trace_max_width);
    out += run_section();
    if (coverage) out += coverage_instrumenter->generate_coverage_write_call(coverage_output_file) + "\n";
    if (trace_vcd_enabled) out += trace_close(kVcd);
    if (trace_fst_enabled) out += trace_close(kFst);
    out += clear_contexts("    ");
    out += "    return 0;\n";
    out += "} catch (const std::exception& e) {\n";
    // The locals of main are already destroyed when a function-level handler runs, so this code
    // may touch only globals. Until these lines run, the context pointers still hold the addresses
    // of the dead objects.
    out += clear_contexts("    ");
    out += "    std::cerr << \"ERROR: \" << e.what() << std::endl;\n";
    out += "    return 1;\n";
    out += "}\n";
    return out;
}

}  // namespace korvel::codegen
