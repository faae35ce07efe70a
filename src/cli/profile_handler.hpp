#pragma once

#include <cstdint>
#include <string>

#include "cli/profile_command.hpp"

namespace korvel::cli {

// The profile report in the given format ("json", else text) for the given
// cycle limit. No simulation is run: every time in it is zero.
std::string build_profile_report(const std::string& format, std::uint32_t cycles);

// Prints the profiling summary and writes the report to the output file, or to
// standard output when none is given. Returns 0 or 1.
int handle_profile(const ProfileCommand& command, bool verbose, bool quiet);

}  // namespace korvel::cli
