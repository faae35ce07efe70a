/*
 * Drives the writing of the simulator's entry files and holds the naming rules and design
 * predicates that the text builders share. write_split_files_to_directory() creates the directory,
 * then generates and writes one file after another, stopping at the first failure. The naming
 * helpers give the other writers one spelling of the top model's name, class and header. The
 * predicates walk the instance tree recursively from the module they are given.
 */
#include "codegen/program/main_generator.hpp"

#include <system_error>

#include "codegen/coverage/coverage_instrumenter.hpp"
#include "codegen/generated_text.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "codegen/naming.hpp"

namespace korvel::codegen {

std::string MainGenerator::to_pascal_case(const std::string& name) { return naming::to_pascal_case(name); }

// CMakeGenerator::generate() falls back to the same word for its project name, so the two agree
// when the design has no top.
std::string MainGenerator::top_name(const ir::Design& design) {
    return design.top != nullptr ? design.top->name : "simulation";
}

// The class and the header follow the definition name, as the module generator
// names them; for a design module it equals the module's name.
std::string MainGenerator::top_class_name(const ir::Design& design) {
    return design.top != nullptr ? to_pascal_case(design.top->definition_name) : "Simulation";
}

std::string MainGenerator::top_include_line(const ir::Design& design) {
    const std::string name = design.top != nullptr ? design.top->definition_name : "simulation";
    // Uses the same truncation as CMakeGenerator::source_files(), so header and source share a
    // base name. The class name in top_class_name() is built from the untruncated definition name.
    return "#include \"" + ModuleCodeGenerator::truncate_def_name(name) + ".hpp\"\n";
}

// Depth-first search that ends at the first match. Null modules, processes and children are
// tolerated and count as having no initial process.
bool MainGenerator::has_initial_processes(const ir::Module* module) {
    if (module == nullptr) return false;
    for (const auto& process : module->processes) {
        if (process && process->kind == ir::ProcessKind::Initial) return true;
    }
    for (const auto& child : module->child_instances) {
        if (has_initial_processes(child.get())) return true;
    }
    return false;
}

bool MainGenerator::has_sequential_processes(const ir::Module* module) {
    if (module == nullptr) return false;
    for (const auto& process : module->processes) {
        if (!process) continue;
        // An always_ff process counts without a look at its sensitivity list. A plain always needs
        // at least one item that is not level-sensitive: always @(posedge clk) counts, always @(a
        // or b) does not.
        if (process->kind == ir::ProcessKind::AlwaysFF) return true;
        if (process->kind != ir::ProcessKind::Always) continue;
        for (const auto& item : process->sensitivity) {
            if (item.edge != ir::EdgeType::Level) return true;
        }
    }
    for (const auto& child : module->child_instances) {
        if (has_sequential_processes(child.get())) return true;
    }
    return false;
}

bool MainGenerator::has_coverage_points() const {
    // The null test must come first, as the instrumenter is optional. An instrumenter without
    // points gives the same answer as none.
    return coverage_instrumenter != nullptr && coverage_instrumenter->get_point_count() > 0;
}

bool MainGenerator::write_to_directory(const ir::Design& design, const std::filesystem::path& dir) const {
    return write_split_files_to_directory(design, dir);
}

bool MainGenerator::write_split_files_to_directory(const ir::Design& design, const std::filesystem::path& dir) const {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) return false;

    // A failure returns at once and leaves the files already written in place, so a false result
    // can mean a partly filled directory.
    if (!generated_text::write_file(dir, "vpi_api.cpp", generate_vpi_api())) return false;
    if (!generated_text::write_file(dir, "design_metadata.cpp", generate_design_metadata_file(design))) return false;
    if (!generated_text::write_file(dir, "sim_loop.cpp", generate_sim_loop_file(design))) return false;
    if (!generated_text::write_file(dir, "main.cpp", generate_main_entry(design))) return false;

    // The && chain keeps the stop-at-first-failure rule. The last three writers return true when
    // the design needs no such file, so a skipped file does not end the sequence.
    return write_sim_globals_header(design, dir) && write_sv_helpers_header(dir) &&
           write_functions_header(design, dir) && write_dpi_extern_header(design, dir) && write_dpi_stubs(design, dir);
}

bool MainGenerator::write_sim_globals_header(const ir::Design& design, const std::filesystem::path& dir) const {
    return generated_text::write_file(dir, "sim_globals.hpp", generate_sim_globals_header(design));
}

bool MainGenerator::write_sv_helpers_header(const std::filesystem::path& dir) const {
    return generated_text::write_file(dir, "sv_helpers.hpp", generate_sv_helpers_header());
}

}  // namespace korvel::codegen
