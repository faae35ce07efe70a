/*
 * Carries a parsed compile command through to an exit code. An invalid configuration is turned
 * away first; then the settings go into a CompileRun, which receives the sources, top name and
 * output directory and is passed from stage to stage as their shared state. Exceptions thrown on
 * the way become a console message and exit code 1.
 */
#include "cli/compile_handler.hpp"

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/compile_pipeline.hpp"
#include "cli/console.hpp"
#include "cli/file_lists.hpp"
#include "korvel/core/assert.hpp"

namespace korvel::cli {

namespace fs = std::filesystem;

namespace {

void print_banner(const CompileRun& run) {
    const Console& console = run.console;
    console.progress("Korvel - Compiling ", run.sources.size(), " source file(s)");
    if (!run.top_name.empty()) {
        console.progress("  Top module: ", run.top_name);
    }
    console.progress("  Output directory: ", run.command.get_output_dir());
    console.progress("  Optimization level: ", run.settings.opt_level);
    if (run.settings.gpu) {
        console.progress("  GPU acceleration: requested (not available in this build)");
    }
}

bool create_output_directory(const Console& console, const fs::path& output_dir) {
    std::error_code error;
    fs::create_directories(output_dir, error);
    // A directory that exists already is no error. The second test covers a path that holds
    // something else, such as a plain file.
    if (error || !fs::is_directory(output_dir)) {
        console.error("Cannot create output directory: ", output_dir);
        return false;
    }
    return true;
}

int run_stages(CompileRun& run) {
    run.sources = expand_file_lists(run.command.get_file_lists(), run.command.get_source_files());
    if (run.sources.empty()) {
        run.console.error("No source files specified");
        return 1;
    }
    run.top_name = run.command.get_top_module();
    run.output_dir = run.command.get_output_dir();
    // Sources and top name must be set by now because the banner prints them.
    print_banner(run);
    // Lint-only runs skip the directory. Otherwise the path is judged before it is created, so a
    // refused one is not created here.
    if (!run.command.is_lint_only() &&
        (!is_buildable_path(run.console, "Output directory", fs::absolute(run.output_dir)) ||
         !create_output_directory(run.console, run.output_dir))) {
        return 1;
    }
    // The stages run in the order listed. An empty result means go on; a value ends the run at
    // once and becomes the exit code, after the protected sources have been removed.
    for (StageResult (*stage)(CompileRun&) : {parse_sources, convert_to_ir, verify_design, generate_code, build_simulator}) {
        if (const StageResult stop = stage(run)) {
            remove_protected_sources(run);
            return *stop;
        }
    }
    return 0;
}

}  // namespace

int handle_compile(const CompileCommand& command, bool verbose, bool quiet, bool gpu, bool stats,
                   std::int32_t opt_level) {
    const Console console(verbose, quiet);
    if (!command.is_config_valid()) {
        console.error(command.get_config_error());
        return 1;
    }
    try {
        CompileRun run(command, console, CompileSettings{gpu, stats, opt_level, KORVEL_CHECKS != 0});
        return run_stages(run);
    } catch (const std::exception& error) {
        console.error(error.what());
        return 1;
    } catch (...) {
        console.error("Compilation stopped by an unknown failure");
        return 1;
    }
}

}  // namespace korvel::cli
