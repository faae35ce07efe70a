#include "cli/compile_handler.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/console.hpp"
#include "cli/file_lists.hpp"

namespace korvel::cli {

namespace fs = std::filesystem;

namespace {

void print_banner(const Console& console, std::size_t source_count, const std::string& top_name,
                  const std::string& output_dir, std::int32_t opt_level, bool gpu) {
    console.progress("Korvel - Compiling ", source_count, " source file(s)");
    if (!top_name.empty()) {
        console.progress("  Top module: ", top_name);
    }
    console.progress("  Output directory: ", output_dir);
    console.progress("  Optimization level: ", opt_level);
    if (gpu) {
        console.progress("  GPU acceleration: requested (not available in this build)");
    }
}

bool create_output_directory(const Console& console, const fs::path& output_dir) {
    std::error_code error;
    fs::create_directories(output_dir, error);
    if (error || !fs::is_directory(output_dir)) {
        console.error("Cannot create output directory: ", output_dir);
        return false;
    }
    return true;
}

// Stage 1. The SystemVerilog frontend is not part of this build yet, so the
// run cannot go past this point; it fails instead of reporting success.
int parse_sources(const Console& console) {
    console.progress("\n[1/4] Parsing SystemVerilog...");
    console.error("SystemVerilog parsing is not available in this build of Korvel; cannot compile the sources");
    return 1;
}

}  // namespace

int handle_compile(const CompileCommand& command, bool verbose, bool quiet, bool gpu, bool stats,
                   std::int32_t opt_level) {
    const Console console(verbose, quiet);
    if (!command.is_config_valid()) {
        console.error(command.get_config_error());
        return 1;
    }
    const std::vector<std::string> sources = expand_file_lists(command.get_file_lists(), command.get_source_files());
    if (sources.empty()) {
        console.error("No source files specified");
        return 1;
    }
    const std::string top_name = command.get_top_module();
    const fs::path output_dir = command.get_output_dir();
    print_banner(console, sources.size(), top_name, command.get_output_dir(), opt_level, gpu);
    if (!command.is_lint_only() && !create_output_directory(console, output_dir)) {
        return 1;
    }
    return parse_sources(console);
}

}  // namespace korvel::cli
