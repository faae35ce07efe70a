#pragma once
// Shared pieces of the end-to-end tests: an installation of the built korvel in
// a temporary directory, child-process runs, the VPI test client, and a reader
// of VCD files.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

struct RunResult {
    int exit_code = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs the program (argv[0], searched on PATH when it has no "/") without a
// shell in `cwd`, capturing standard output and standard error.
RunResult run(const std::vector<std::string>& argv, const fs::path& cwd = {});

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, const std::string& text);
bool has(const std::string& text, const std::string& needle);

// True when `name` is an executable found on PATH.
bool have_program(const std::string& name);

// A fresh temporary directory, removed with the object.
class TempDir {
public:
    explicit TempDir(const std::string& tag);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The built korvel laid out as an installation below `root`: bin/korvel (a
// copy, so that it finds its runtime headers and library beside it),
// include/ and lib/libkorvel_lib.a.
fs::path install_korvel(const fs::path& root);

// Builds the C library tests/e2e/data/client/<source_name> into `output`;
// returns the compiler's messages, empty on success.
std::optional<std::string> build_client(const std::string& source_name, const fs::path& output);

// Builds the script-driven VPI client (tests/e2e/data/client) into `output`;
// returns the compiler's messages, empty on success.
std::optional<std::string> build_script_client(const fs::path& output);
// Builds the VPI client written in the C file `source` into `output` the same way.
std::optional<std::string> build_vpi_client(const fs::path& source, const fs::path& output);

// Why the end-to-end tests cannot run here (a missing tool), or empty.
std::string missing_tools();

// One compiled design shared by the tests of a suite.
struct CompiledDesign {
    fs::path dir;          // work directory holding the sources and the output
    fs::path output;       // korvel's output directory
    std::string top;
    RunResult compile;     // korvel's own run
    bool ok = false;

    fs::path executable(bool for_vpi_clients) const;
};

// Copies the files of tests/e2e/data/<data_dir> into `work`, then runs
// `korvel compile` there with the extra arguments and the sources.
CompiledDesign compile_design(const fs::path& korvel, const fs::path& work, const std::string& data_dir,
                              const std::string& top, const std::vector<std::string>& sources,
                              const std::vector<std::string>& extra_args);

// The expected client trace of a design: tests/e2e/data/<data_dir>/<name>.
std::string golden(const std::string& data_dir, const std::string& name);

// A VCD file read back: signal full names (scope path joined with ".") to
// their changes in time order (time, value text as written without the "b").
class VcdTrace {
public:
    static std::optional<VcdTrace> parse(const std::string& text);

    std::string timescale;
    std::map<std::string, std::vector<std::pair<std::uint64_t, std::string>>> changes;

    // The value of the signal at the time (the last change at or before it), or empty.
    std::string value_at(const std::string& signal, std::uint64_t time) const;
    // The value as an unsigned number (x and z bits make it empty).
    std::optional<std::uint64_t> number_at(const std::string& signal, std::uint64_t time) const;
};

// What a suite compiles: the data folder, the top module, the sources (relative
// to the data folder) and further compile arguments.
struct DesignSpec {
    std::string data_dir;
    std::string top;
    std::vector<std::string> sources;
    std::vector<std::string> extra_args;
};

// A design compiled once (with VCD and FST tracing) for all tests of a suite,
// with the VPI client built beside it.
class SharedDesign {
public:
    explicit SharedDesign(const DesignSpec& spec);

    // Why the tests must be skipped (a missing tool), or empty.
    std::string skip_reason;
    // Empty when the design and the client were built; else what went wrong.
    std::string failure;
    CompiledDesign design;
    fs::path client;

    // A fresh directory holding a copy of the design's data files.
    fs::path run_dir(const std::string& name) const;
    // Runs one executable under the client with the script of the data folder.
    RunResult run_client(bool for_vpi_clients, const std::string& script, const fs::path& dir) const;

private:
    DesignSpec spec_;
    TempDir tmp_;
};

}  // namespace e2e
