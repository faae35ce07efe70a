#pragma once
// Writes the source files that turn the generated module classes into a
// runnable simulator: main.cpp, sim_loop.cpp, vpi_api.cpp, design_metadata.cpp,
// sim_globals.hpp and sv_helpers.hpp, and the design-wide functions.hpp,
// dpi_extern.hpp and dpi_stubs.cpp.
//
// The texts are built by focused units:
//   main_generator.cpp          settings, naming, write sequence, predicates
//   main_program_writer.cpp     main.cpp
//   sim_loop_writer.cpp         sim_loop.cpp and its fragments
//   vpi_glue_writer.cpp         vpi_api.cpp
//   design_metadata_writer.cpp  design_metadata.cpp and sim_globals.hpp
//   helper_header_writer.cpp    sv_helpers.hpp
//   design_wide_files.cpp       functions.hpp, dpi_extern.hpp, dpi_stubs.cpp

#include <cstdint>
#include <filesystem>
#include <string>

#include "korvel/ir/design.hpp"
#include "korvel/ir/module.hpp"

namespace korvel::codegen {

class CoverageInstrumenter;

class MainGenerator {
public:
    CoverageInstrumenter* coverage_instrumenter = nullptr;  // not owned; null: coverage off
    std::string coverage_output_file = "coverage.info";
    std::int32_t vpi_depth = -1;  // signal-bridge depth of the top model; -1: all levels
    bool trace_vcd_enabled = false;
    std::string trace_vcd_filename = "trace.vcd";
    bool trace_fst_enabled = false;
    std::string trace_fst_filename = "trace.fst";
    std::uint32_t trace_depth = 0;      // kept for the record; no generated text depends on it
    std::uint32_t trace_max_width = 0;  // widest traced signal; 0: no limit

    // Writes every entry file into `dir` (same as write_split_files_to_directory).
    bool write_to_directory(const ir::Design& design, const std::filesystem::path& dir) const;
    bool write_split_files_to_directory(const ir::Design& design, const std::filesystem::path& dir) const;
    bool write_sim_globals_header(const ir::Design& design, const std::filesystem::path& dir) const;
    bool write_sv_helpers_header(const std::filesystem::path& dir) const;

    // Design-wide function and DPI files (design_wide_files.cpp): each writes
    // nothing and succeeds when the design needs no such file.
    bool write_functions_header(const ir::Design& design, const std::filesystem::path& dir) const;
    bool write_dpi_extern_header(const ir::Design& design, const std::filesystem::path& dir) const;
    bool write_dpi_stubs(const ir::Design& design, const std::filesystem::path& dir) const;

    std::string generate_vpi_api() const;
    std::string generate_design_metadata_file(const ir::Design& design) const;
    std::string generate_sim_loop_file(const ir::Design& design) const;
    std::string generate_main_entry(const ir::Design& design) const;
    std::string generate_sim_globals_header(const ir::Design& design) const;
    std::string generate_sv_helpers_header() const;
    std::string generate_functions_header(const ir::Design& design) const;
    // Empty when the design has no DPI import.
    std::string generate_dpi_extern_header(const ir::Design& design) const;

    std::string generate_eval_ff_call(const ir::Design& design) const;
    std::string generate_prev_value_declarations(const ir::Design& design) const;
    std::string generate_save_prev_values(const ir::Design& design) const;

    // Class name of a module name: underscores dropped, the first character and
    // every character after an underscore upper-cased.
    static std::string to_pascal_case(const std::string& name);

    // Naming of the top model shared by the texts: the top module's name (or
    // "simulation"), its class name (or "Simulation") and its header include line.
    static std::string top_name(const ir::Design& design);
    static std::string top_class_name(const ir::Design& design);
    static std::string top_include_line(const ir::Design& design);

    // True when the module, or a child instance below it, has an initial process.
    static bool has_initial_processes(const ir::Module* module);
    // True when the module, or a child instance below it, has an always_ff
    // process or an always process with an edge in its sensitivity list.
    static bool has_sequential_processes(const ir::Module* module);

private:
    bool tracing() const { return trace_vcd_enabled || trace_fst_enabled; }
    bool has_coverage_points() const;
};

}  // namespace korvel::codegen
