#pragma once

// Helpers of the system-task tests: running a SystemVerilog program through Icarus
// Verilog (the reference they compare with), temporary directories and files.

#include <filesystem>
#include <optional>
#include <string>

namespace korvel::system_tasks::test {

bool have_icarus();

// Compiles `source` with `iverilog -g2012` in `dir` and runs it there; the
// program's standard output, or nothing (with a test failure recorded) when it
// does not build or run.
std::optional<std::string> run_icarus(const std::filesystem::path& dir, const std::string& source);

// The whole contents of a file; empty when it cannot be read.
std::string file_contents(const std::string& path);

// A fresh, empty directory below the temporary directory, removed with the object.
class TempDir {
public:
    explicit TempDir(const std::string& name);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace korvel::system_tasks::test
