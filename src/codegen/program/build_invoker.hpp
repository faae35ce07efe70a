#pragma once
// Configures and builds a generated CMake project by running cmake as a child
// process. Children are started without a shell, from argument vectors, so
// paths reach cmake exactly as given whatever characters they hold; their
// standard output and standard error are captured together.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvel::codegen {

// The outcome of one build step.
struct BuildResult {
    bool success = false;        // the command ran and exited with status 0
    std::string output;          // standard output and standard error of the command, in order
    std::string error_message;   // why the step could not run, or why the command did not exit normally
    std::int32_t exit_code = -1; // exit status 0..255; 128 + signal when killed; -1 when nothing ran
};

class BuildInvoker {
public:
    explicit BuildInvoker(const std::filesystem::path& source_dir);

    void set_source_dir(const std::filesystem::path& dir);
    void set_build_dir(const std::filesystem::path& dir);
    // build_directory when set, else source_dir / "build" when source_dir is set, else empty.
    std::filesystem::path build_dir() const;
    void set_generator(const std::string& name) { generator_name = name; }
    // The generator set, or the detected one when none is set.
    std::string generator() const;
    void set_build_type(const std::string& type) { build_type = type; }
    void set_parallel_jobs(unsigned count) { jobs = count; }
    // jobs when not 0, else detect_parallel_jobs().
    unsigned parallel_jobs() const;

    // "Ninja" when a ninja program is on PATH, else "Unix Makefiles".
    std::string detect_generator() const;
    // Hardware threads clamped to 1..8.
    unsigned detect_parallel_jobs() const;
    static unsigned clamp_jobs(unsigned hardware_threads);

    BuildResult configure();
    BuildResult build();
    BuildResult configure_and_build();

    // Runs argv[0] (searched on PATH when it holds no "/") with the arguments,
    // without a shell, and captures its output.
    BuildResult execute_command(const std::vector<std::string>& argv) const;

    // The cmake argument vectors of the two steps.
    std::vector<std::string> configure_arguments(const std::string& generator) const;
    std::vector<std::string> build_arguments(unsigned job_count) const;

    // The executable file `name` found in the directories of PATH, as `which` would.
    static std::optional<std::filesystem::path> find_program(const std::string& name);

    std::filesystem::path source_dir;
    std::filesystem::path build_directory;
    std::string generator_name;
    std::string build_type = "Release";
    std::int32_t opt_level = -1;  // below 0: no optimisation flags are passed
    unsigned jobs = 0;            // 0: automatic
    bool verbose = false;
    bool echo_output = false;
    bool clean_first = false;
    bool configured = false;
};

}  // namespace korvel::codegen
