#pragma once

#include "cli/coverage_command.hpp"

namespace korvel::cli {

// Merges the coverage files of `coverage merge`. Returns 0 or 1.
int handle_coverage_merge(const CoverageCommand& command, bool verbose, bool quiet);

// Turns the coverage file of `coverage html` into an HTML report. Returns 0 or 1.
int handle_coverage_html(const CoverageCommand& command, bool verbose, bool quiet);

}  // namespace korvel::cli
