// Stage 3 of `korvel compile`: the generated C++ sources of the simulator.
// Every writer returns a success flag; a failure ends the run with an "Error: "
// line, and files already written stay in the output directory.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <iostream>
#include <string>
#include <unordered_map>

#include "cli/compile_pipeline.hpp"
#include "codegen/modules/interface_code_generator.hpp"
#include "codegen/coverage/coverage_instrumenter.hpp"
#include "codegen/modules/dpi_code_generator.hpp"
#include "codegen/program/main_generator.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "korvel/core/assert.hpp"
#include "korvel/ir/interface.hpp"
#include "korvel/ir/module.hpp"
#include "korvel/ir/package.hpp"

namespace korvel::cli {

namespace {

// Counts package functions only; callers add or test design.functions separately.
std::size_t count_package_functions(const ir::Design& design) {
    std::size_t count = 0;
    for (const auto& package : design.packages) count += package->functions.size();
    return count;
}

// Writes the headers shared by the whole design and stops at the first one that fails.
// dpi_extern.hpp is written even without DPI imports; only its detail line and the stubs depend on
// the count.
StageResult write_support_headers(const CompileRun& run, const codegen::MainGenerator& gen) {
    const Console& console = run.console;
    const ir::Design& design = *run.design;
    const auto& dir = run.output_dir;
    if (!gen.write_sv_helpers_header(dir)) {
        console.error("Cannot create sv_helpers.hpp");
        return 1;
    }
    console.detail("  Generated: sv_helpers.hpp");
    if (!gen.write_sim_globals_header(design, dir)) {
        console.error("Cannot create sim_globals.hpp");
        return 1;
    }
    console.detail("  Generated: sim_globals.hpp");
    if (!gen.write_dpi_extern_header(design, dir)) {
        console.error("Cannot create dpi_extern.hpp");
        return 1;
    }
    const std::size_t dpi_count = count_dpi_imports(design);
    if (dpi_count != 0) {
        console.detail("  Generated: dpi_extern.hpp (", dpi_count, " DPI import(s))");
        if (!gen.write_dpi_stubs(design, dir)) {
            console.error("Cannot create dpi_stubs.cpp");
            return 1;
        }
        console.detail("  Generated: dpi_stubs.cpp (weak stubs for ", dpi_count, " DPI import(s))");
    }
    const std::size_t package_functions = count_package_functions(design);
    // The same condition sets has_functions in write_modules, so the module generator is told of
    // functions exactly when this header is written. Change both together.
    if (!design.functions.empty() || package_functions != 0) {
        if (!gen.write_functions_header(design, dir)) {
            console.error("Cannot create functions.hpp");
            return 1;
        }
        console.detail("  Generated: functions.hpp (", design.functions.size() + package_functions, " function(s))");
    }
    for (const auto& iface : design.interfaces) {
        // A fresh generator for each interface, so nothing carries over from one to the next.
        if (!codegen::InterfaceCodeGenerator{}.write_to_directory(*iface, dir)) {
            console.error("Cannot create output files for interface: ", iface->name);
            return 1;
        }
        console.detail("  Generated: ", iface->name, ".hpp (interface)");
    }
    return std::nullopt;
}

// One generator serves all modules. The settings common to the design are made once at the top,
// while load_module_coverage replaces the coverage data for each module that is written.
StageResult write_modules(const CompileRun& run) {
    const ir::Design& design = *run.design;
    codegen::ModuleCodeGenerator generator;
    // Borrowed from the run, which keeps ownership; null when coverage is off.
    generator.coverage_instrumenter = run.coverage.get();
    generator.design = &design;
    generator.has_functions = !design.functions.empty() || count_package_functions(design) != 0;
    generator.has_dpi = !codegen::collect_design_dpi_imports(design).empty();
    // Every body of a definition writes the same two files, so the last body's are the
    // ones kept. Without coverage (whose points every generated body registers) the
    // earlier bodies are only checked, which keeps generation linear in the design.
    std::unordered_map<std::string, const ir::Module*> last_body;
    // Later bodies overwrite earlier entries. For bodies A1, B1, A2 of definitions A and B the map
    // ends with A2 and B1, so without coverage A1 is only checked and the other two are written.
    for (const auto& module : design.modules) last_body[module->definition_name] = module.get();
    for (const auto& module : design.modules) {
        if (!run.coverage && last_body[module->definition_name] != module.get()) {
            // An error in an earlier body still ends the run, although its files would have been
            // replaced. All its error lines are printed before the stop.
            const auto errors = generator.check_module(*module);
            for (const auto& line : errors) std::cerr << line << "\n";
            if (!errors.empty()) {
                run.console.error("Cannot create output files for module: ", module->name);
                return 1;
            }
            continue;
        }
        load_module_coverage(run, generator, *module);
        if (!generator.write_to_directory(*module, run.output_dir)) {
            run.console.error("Cannot create output files for module: ", module->name);
            return 1;
        }
        run.console.detail("  Generated: ", module->name, ".hpp + .cpp");
    }
    return std::nullopt;
}

// Module and interface names become C++ class names and file names: an escaped
// identifier holding other characters ("\\a/b ") would give code that cannot
// build, or a file written outside the output directory.
bool is_generatable_name(const std::string& name) {
    // The cast matters: a byte above 127 may be a negative char, for which isdigit and isalnum are
    // undefined. "fifo_2$x" passes, while "2fifo", "a/b" and an empty name are refused.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())) != 0) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
    });
}

// Tests both names of a module, since the definition name decides its files and may differ from
// the module's own name. The first bad name ends the run.
StageResult check_design_names(const CompileRun& run) {
    for (const auto& module : run.design->modules) {
        for (const std::string* name : {&module->name, &module->definition_name}) {
            if (is_generatable_name(*name)) continue;
            run.console.error("Module name '", *name, "' cannot be compiled: generated code needs names made of ",
                              "letters, digits, _ and $");
            return 1;
        }
    }
    for (const auto& iface : run.design->interfaces) {
        if (is_generatable_name(iface->name)) continue;
        run.console.error("Interface name '", iface->name, "' cannot be compiled: generated code needs names made of ",
                          "letters, digits, _ and $");
        return 1;
    }
    return std::nullopt;
}

}  // namespace

// A plain sum without merging: an import declared in two modules counts twice. Callers use it to
// test for zero and as the number in messages.
std::size_t count_dpi_imports(const ir::Design& design) {
    std::size_t count = design.dpi_imports.size();
    for (const auto& module : design.modules) count += module->dpi_imports.size();
    return count;
}

// Runs in a fixed order: name check, coverage set-up, shared headers, modules, then the main
// program, which is given the coverage instrumenter and the trace options. The first failing step
// ends the stage.
StageResult generate_code(CompileRun& run) {
    const CompileCommand& command = run.command;
    KORVEL_ASSERT(run.design != nullptr && run.design->top != nullptr,
                  "code generation runs only after stage 2 has chosen the top module");
    run.console.progress("\n[3/4] Generating C++ simulation code...");
    // Comes before every writer, so a refused name leaves no file from this stage behind.
    if (StageResult stop = check_design_names(run)) return stop;
    // Must precede write_modules, which passes run.coverage to the module generator; set up later,
    // the modules would be generated without coverage.
    set_up_coverage(run);
    codegen::MainGenerator gen;
    if (StageResult stop = write_support_headers(run, gen)) return stop;
    if (StageResult stop = write_modules(run)) return stop;

    // Generating the modules registers the coverage points, so by now the instrumenter holds those
    // of the whole design for the main program.
    if (run.coverage) {
        gen.coverage_instrumenter = run.coverage.get();
        gen.coverage_output_file = command.get_coverage_output_file();
        run.console.detail("  Coverage output: ", gen.coverage_output_file);
    }
    gen.vpi_depth = command.get_vpi_depth();
    // VCD and FST are tested independently, so a run can ask for both. A file name is handed over
    // only with its format; depth and width limits are passed in either case.
    if (command.is_trace_vcd_enabled()) {
        gen.trace_vcd_enabled = true;
        gen.trace_vcd_filename = command.get_trace_vcd_filename();
    }
    if (command.is_trace_fst_enabled()) {
        gen.trace_fst_enabled = true;
        gen.trace_fst_filename = command.get_trace_fst_filename();
    }
    gen.trace_depth = command.get_trace_depth();
    gen.trace_max_width = command.get_trace_max_width();
    if (!gen.write_to_directory(*run.design, run.output_dir)) {
        run.console.error("Cannot create main.cpp");
        return 1;
    }
    run.console.detail("  Generated: main.cpp, vpi_api.cpp, design_metadata.cpp, sim_loop.cpp");
    // The count is final only after the modules are generated; a design without points prints
    // nothing.
    if (run.coverage && run.coverage->get_point_count() != 0)
        run.console.detail("  Coverage points registered: ", run.coverage->get_point_count());
    return std::nullopt;
}

}  // namespace korvel::cli
