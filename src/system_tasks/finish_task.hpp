#pragma once

// $finish and $stop: the verbosity of one call and its report. Neither ends nor
// pauses anything.

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

namespace korvel::system_tasks {

// Verbosity 0 to 2; other values are clamped into that range.
constexpr int clamp_verbosity(int verbosity) { return std::clamp(verbosity, 0, 2); }

// Writes "<what> called from <file>:<line> at time <time>" and a newline
// ("<unknown location>" for an empty file name).
void write_called_from(std::ostream& out, const char* what, std::uint64_t time, const std::string& file,
                       unsigned line);

class FinishTask {
public:
    FinishTask() = default;
    explicit FinishTask(int verbosity) : verbosity_(clamp_verbosity(verbosity)) {}
    FinishTask(int verbosity, int exit_code) : verbosity_(clamp_verbosity(verbosity)), exit_code_(exit_code) {}

    int verbosity() const { return verbosity_; }
    int exit_code() const { return exit_code_; }
    // Nothing for verbosity 0; a second line with time and exit code for 2.
    void format_message(std::ostream& out, std::uint64_t time, const std::string& file, unsigned line) const;

private:
    int verbosity_ = 1;
    int exit_code_ = 0;
};

}  // namespace korvel::system_tasks
