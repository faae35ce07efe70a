#include "cli/coverage_handler.hpp"

#include "cli/console.hpp"

namespace korvel::cli {

// The coverage data tools (LCOV parsing, merging and HTML reports) are not part
// of this build yet: both subcommands fail with an error rather than pretend
// to have done their work.

int handle_coverage_merge(const CoverageCommand& command, bool verbose, bool quiet) {
    Console(verbose, quiet).error("Coverage merging is not available in this build of Korvel; ",
                                  "no output written to ", command.get_output_file());
    return 1;
}

int handle_coverage_html(const CoverageCommand& command, bool verbose, bool quiet) {
    Console(verbose, quiet).error("HTML coverage reports are not available in this build of Korvel; ",
                                  "no report written to ", command.html_output_dir);
    return 1;
}

}  // namespace korvel::cli
