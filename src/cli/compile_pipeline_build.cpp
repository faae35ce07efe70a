// Stage 4 of `korvel compile`: the CMake project of the generated sources, the
// configure and build steps, and what follows a successful build (removing the
// sources of protected modules, reporting the executables, copying the
// executable for VPI clients next to the sources, statistics).

#include <set>
#include <system_error>

#include "cli/compile_pipeline.hpp"
#include "codegen/program/build_invoker.hpp"
#include "codegen/program/cmake_generator.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "korvel/ir/module.hpp"

namespace korvel::cli {

namespace fs = std::filesystem;

namespace {

// The installed runtime headers: "include" beside the program's directory, else
// one level higher (with a warning when neither holds korvel/).
fs::path find_runtime_headers(const Console& console, const fs::path& program) {
    const fs::path program_dir = program.parent_path();
    const fs::path beside = program_dir.parent_path() / "include";
    if (fs::exists(beside / "korvel")) return beside;
    // With the program at /opt/k/build/bin/korvel the first try is /opt/k/build/include and this
    // one /opt/k/include. The path is returned even when korvel/ is not there, so missing headers
    // give a warning here and do not stop the run.
    const fs::path above = program_dir.parent_path().parent_path() / "include";
    if (!fs::exists(above / "korvel")) console.warning("Korvel headers not found. Generated code may fail to compile.");
    return above;
}

// The user's DPI C files: regular files ending exactly in ".c" in the
// directories of the sources, each directory looked at once.
std::vector<fs::path> find_dpi_c_files(const CompileRun& run) {
    std::set<fs::path> seen;
    std::vector<fs::path> directories;
    for (const std::string& source : run.sources) {
        fs::path dir = fs::path(source).parent_path();
        // A bare name such as "top.sv" has an empty parent path, which stands for the current
        // directory.
        if (dir.empty()) dir = ".";
        // One spelling per directory: "rtl/a.sv" and "./rtl/b.sv" both give the same absolute path
        // and so one entry in the set. The comparison is by text only, so links are not resolved.
        dir = fs::absolute(dir).lexically_normal();
        if (!dir.has_filename()) dir = dir.parent_path();  // "/a/b/" from "/a/b/."
        // The set answers whether a directory is new; the vector keeps the order in which the
        // sources named them.
        if (seen.insert(dir).second) directories.push_back(dir);
    }
    std::vector<fs::path> files;
    for (const fs::path& dir : directories) {
        // Subdirectories are not entered, and the order of the files within one directory is
        // whatever the file system yields.
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file() && entry.path().extension() == ".c") {
                run.console.detail("  Found DPI C file: ", entry.path());
                files.push_back(entry.path());
            }
        }
    }
    return files;
}

// Every path the CMake project names must be one the build can carry.
bool has_buildable_paths(const Console& console, const codegen::CMakeGenerator& cmake) {
    // The checks stop at the first path that fails, and is_buildable_path has printed the reason
    // by then, so the caller adds no message.
    if (!is_buildable_path(console, "Runtime include directory", cmake.include_dir)) return false;
    for (const fs::path& file : cmake.dpi_c_files) {
        if (!is_buildable_path(console, "DPI C file", file)) return false;
    }
    const std::string archive = cmake.find_library_archive();
    return is_buildable_path(console, "Korvel library", archive);
}

// Fills in the generator's paths, checks them and only then writes, so a path the build cannot
// carry is refused before CMakeLists.txt is touched.
StageResult write_cmake_project(const CompileRun& run, const fs::path& program) {
    codegen::CMakeGenerator cmake;
    const fs::path include_path = find_runtime_headers(run.console, program);
    cmake.include_dir = include_path.string();
    // Without DPI imports the library sources and the user's C files are left unset, and the
    // source directories are not scanned.
    if (count_dpi_imports(*run.design) != 0) {
        // Three levels up from the program: /opt/k/build/bin/korvel gives /opt/k/src. The fallback
        // takes the parent of the current directory, so a run started in /opt/k/build finds the
        // same place.
        fs::path library_sources = program.parent_path().parent_path().parent_path() / "src";
        if (!fs::exists(library_sources)) library_sources = fs::current_path().parent_path() / "src";
        cmake.source_dir = library_sources.string();
        cmake.dpi_c_files = find_dpi_c_files(run);
    }
    if (!has_buildable_paths(run.console, cmake)) return 1;
    if (!cmake.write_to_directory(*run.design, run.output_dir)) {
        run.console.error("Cannot create CMakeLists.txt");
        return 1;
    }
    run.console.detail("  Generated: CMakeLists.txt");
    run.console.detail("  Using include path: ", include_path.string());
    return std::nullopt;
}

// The step's output is repeated only when it was not echoed while the step ran.
void print_step_failure(const Console& console, const char* what, const codegen::BuildResult& result, bool echoed) {
    console.error(what);
    if (!echoed && !result.output.empty()) std::cerr << result.output << '\n';
    if (!result.error_message.empty()) std::cerr << result.error_message << '\n';
    std::cerr.flush();
}

StageResult run_build(const CompileRun& run) {
    codegen::BuildInvoker invoker(run.output_dir);
    invoker.opt_level = run.settings.opt_level;
    // Zero means that the command gave no job count. The invoker then keeps its own number, which
    // is why the progress line below reads it back from the invoker.
    if (run.command.get_parallel_jobs() != 0) invoker.set_parallel_jobs(run.command.get_parallel_jobs());
    // The same flag goes to print_step_failure, so a quiet run still shows the output of a failed
    // step and a normal run does not print it twice.
    invoker.echo_output = !run.console.quiet();
    run.console.progress("\n[4/4] Building simulation executable (", invoker.parallel_jobs(), " parallel jobs)...");
    const codegen::BuildResult configured = invoker.configure();
    if (!configured.success) {
        print_step_failure(run.console, "CMake configuration failed", configured, invoker.echo_output);
        return 1;
    }
    const codegen::BuildResult built = invoker.build();
    if (!built.success) {
        print_step_failure(run.console, "Build failed", built, invoker.echo_output);
        return 1;
    }
    return std::nullopt;
}

// A convenience copy that cannot fail the run: a missing library or a copy error is passed over,
// and only a successful copy is reported. An older copy is overwritten so that it matches the
// latest build.
void copy_vpi_executable(const CompileRun& run, const std::string& file_name) {
    const fs::path built = run.output_dir / "build" / file_name;
    if (!fs::exists(built)) return;
    const fs::path destination = run.output_dir / file_name;
    std::error_code error;
    fs::copy_file(built, destination, fs::copy_options::overwrite_existing, error);
    if (!error) run.console.detail("Copied to: ", destination);
}

// Goes straight to standard output rather than through the console. The module count is taken
// after stage 2, so definitions dropped there are not in it.
void print_statistics(const CompileRun& run) {
    std::cout << "\n=== Compilation Statistics ===\n"
              << "Source files: " << run.sources.size() << '\n'
              << "Modules: " << run.design->modules.size() << '\n'
              << "Top module: " << run.top_name << '\n'
              << "Optimization level: " << run.settings.opt_level << '\n'
              << "GPU acceleration: " << (run.settings.gpu ? "requested" : "disabled") << '\n'
              << "Output directory: " << run.output_dir << '\n'
              << std::string(30, '=') << std::endl;
}

}  // namespace

// Can be called at any point of a run: before stage 2 there is no design and nothing to do.
void remove_protected_sources(const CompileRun& run) {
    if (!run.design) return;
    for (const auto& module : run.design->modules) {
        if (!module->is_protected) continue;
        // The name must go through the generator's own truncation, or a shortened file name would
        // not be matched here.
        const std::string base = codegen::ModuleCodeGenerator::truncate_def_name(module->definition_name);
        for (const char* extension : {".cpp", ".hpp"}) {
            const std::string name = base + extension;
            const fs::path file = run.output_dir / name;
            std::error_code error;
            // Two bodies of one definition lead to the same pair of files, so the second body
            // finds them gone and passes on quietly. The error-code overloads keep a file system
            // error from throwing out of the clean-up.
            if (fs::exists(file, error) && fs::remove(file, error) && !error) {
                run.console.detail("  Removed protected source: ", name);
            }
        }
    }
}

bool is_buildable_path(const Console& console, const char* what, const fs::path& path) {
    const std::optional<char> bad = codegen::CMakeGenerator::unrepresentable_character(path.string());
    if (!bad) return true;
    // Line breaks are described in words because printing them raw would split the message;
    // another character is quoted, as in ';'.
    const std::string shown = *bad == '\n' ? "a line break" : *bad == '\r' ? "a carriage return"
                                                                        : "'" + std::string(1, *bad) + "'";
    console.error(what, " ", path, " contains ", shown,
                  ", which the generated CMake build cannot represent; use a path without ; \" \\ or line breaks");
    return false;
}

StageResult build_simulator(CompileRun& run) {
    // On Linux this link names the running executable whatever the working directory or PATH, and
    // the headers and library sources are searched relative to it.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    if (StageResult stop = write_cmake_project(run, program)) return stop;
    if (StageResult stop = run_build(run)) return stop;

    // Has to wait for the build, which compiles these very files.
    remove_protected_sources(run);
    // A top module "cpu" gives libcpu.so here and cpu_sim for the standalone program.
    const std::string vpi_executable = "lib" + run.top_name + ".so";
    run.console.progress("\nBuild successful!");
    run.console.progress("Simulation executable: ", run.output_dir / "build" / vpi_executable);
    run.console.progress("Standalone executable: ", run.output_dir / "build" / (run.top_name + "_sim"));
    // A failure here ends the run with its exit code although both simulators are already built;
    // the copy and the statistics are then skipped.
    if (StageResult stop = write_coverage_baseline(run)) return stop;
    copy_vpi_executable(run, vpi_executable);
    if (run.settings.stats) print_statistics(run);
    // The last stage ends the run in success too, so it returns 0 and not an empty result.
    return 0;
}

}  // namespace korvel::cli
