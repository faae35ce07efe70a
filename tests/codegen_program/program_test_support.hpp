#pragma once
// Shared helpers of the simulator-program generation tests: small designs,
// temporary directories, file reading and child-process runs.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "korvel/ir/design.hpp"
#include "korvel/ir/module.hpp"
#include "korvel/ir/process.hpp"

namespace program_test {

// A process of the kind, with one sensitivity item when `edge` is given.
std::unique_ptr<korvel::ir::Process> make_process(korvel::ir::ProcessKind kind,
                                                  korvel::ir::EdgeType edge = korvel::ir::EdgeType::Level,
                                                  bool with_item = false);

// A design whose only module (also the top) is `top`.
korvel::ir::Design design_with_top(std::unique_ptr<korvel::ir::Module> top);
korvel::ir::Design design_with_top(const std::string& name);

// A fresh empty directory below the system's temporary directory, removed on destruction.
class TempDir {
public:
    explicit TempDir(const std::string& tag = "program");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_text(const std::filesystem::path& path, const std::string& text);

// Number of occurrences of `needle` in `text`.
std::size_t count_of(const std::string& text, const std::string& needle);
// Position of `needle` in `text`, or npos.
std::size_t position(const std::string& text, const std::string& needle);

struct RunResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};
// Runs the program with the arguments (no shell), capturing both streams.
RunResult run(const std::vector<std::string>& argv, const std::filesystem::path& cwd = {});

}  // namespace program_test
