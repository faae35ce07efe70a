#pragma once

#include <cstdint>

#include "cli/compile_command.hpp"

namespace korvel::cli {

// Runs the compile road for the `compile` command with the global option
// values. Returns 0 on success and 1 on any failure it reports.
int handle_compile(const CompileCommand& command, bool verbose, bool quiet, bool gpu, bool stats,
                   std::int32_t opt_level);

}  // namespace korvel::cli
