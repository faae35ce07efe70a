/*
 * Carries out the two coverage subcommands from the settings in a CoverageCommand and turns every
 * reported failure into an "Error: " line and the result 1. A merge feeds all inputs through the
 * parser into one merger, applies the strict rule to the summed warnings and only then writes the
 * output. The HTML path checks for genhtml, copies the settings into the reporter's options and
 * leaves the report to HtmlReporter.
 */
#include "cli/coverage_handler.hpp"

#include <iostream>
#include <optional>

#include "cli/console.hpp"
#include "coverage/coverage_merger.hpp"
#include "coverage/html_reporter.hpp"
#include "coverage/lcov_parser.hpp"

namespace korvel::cli {

namespace {

// The indented second line of an error.
void error_detail(const std::string& text) {
    // Written straight to standard error because Console::error would put a second "Error: " in
    // front.
    std::cerr << "  " << text << '\n';
    std::cerr.flush();
}

// Parses every input into the merger, printing the inputs' warnings. Returns
// the number of warnings, or nothing when an input cannot be parsed.
std::optional<uint64_t> read_inputs(const CoverageCommand& command, const Console& console,
                                  coverage::CoverageMerger& merger) {
    uint64_t warnings = 0;
    for (const std::string& input : command.get_input_files()) {
        console.detail("  Parsing: ", input);
        try {
            const coverage::ParsedCoverageData data = coverage::LcovParser().parse_file(input);
            for (const coverage::ParseWarning& warning : data.warnings) {
                console.warning(input, ":", warning.line, ": ", warning.message);
            }
            // The parser may keep fewer warnings than it counted: with 12 counted and 10 kept, ten
            // are printed and this line reports 2 more. The test also keeps the unsigned
            // subtraction from wrapping.
            if (data.warning_count > data.warnings.size()) {
                console.warning(input, ": ", data.warning_count - data.warnings.size(), " more warning(s) not shown");
            }
            // Adds the full count, not just the warnings kept, so --strict also sees those that
            // were not shown.
            warnings += data.warning_count;
            merger.add_coverage(data);
            console.detail("    Found ", data.files.size(), " source file(s)");
        } catch (const std::exception& e) {
            console.error("Cannot parse input file: ", input);
            error_detail(e.what());
            // Stops at the first unreadable input. The empty optional keeps this apart from 0,
            // which means that all inputs were read without a warning.
            return std::nullopt;
        }
    }
    return warnings;
}

void print_statistics(const Console& console, const coverage::MergeStats& stats) {
    console.detail("  Statistics:");
    console.detail("    Input files: ", stats.input_files);
    console.detail("    Source files: ", stats.source_files);
    console.detail("    Lines: ", stats.hit_lines, "/", stats.total_lines);
    console.detail("    Branches: ", stats.hit_branches, "/", stats.total_branches);
}

const char* enabled(bool on) { return on ? "enabled" : "disabled"; }

}  // namespace

// Every input is parsed before anything is written, and the output is replaced
// whole, so a failed merge leaves the output (which may be one of the inputs)
// as it was.
int handle_coverage_merge(const CoverageCommand& command, bool verbose, bool quiet) {
    const Console console(verbose, quiet);
    const std::string& output = command.get_output_file();
    console.progress("Korvel - Merging ", command.get_input_files().size(), " coverage file(s)");
    console.progress("  Output: ", output);
    coverage::CoverageMerger merger;
    const std::optional<uint64_t> warnings = read_inputs(command, console, merger);
    // Tests for a missing count, not for zero; read_inputs has already printed the error.
    if (!warnings) return 1;
    // Judged after all inputs are read, so the user sees the warnings of every file before the
    // merge is refused.
    if (command.merge_strict && *warnings > 0) {
        console.error("Merge failed with --strict: ", *warnings, " warning(s) in the input files; nothing written to ",
                      output);
        return 1;
    }
    try {
        merger.write_merged_file(output);
    } catch (const std::exception& e) {
        console.error("Cannot write output file: ", output);
        error_detail(e.what());
        return 1;
    }
    // Console::detail would drop these lines anyway; the test here also avoids asking the merger
    // for statistics nobody will see.
    if (verbose) print_statistics(console, merger.get_stats());
    console.progress("  Merge complete: ", output);
    return 0;
}

int handle_coverage_html(const CoverageCommand& command, bool verbose, bool quiet) {
    const Console console(verbose, quiet);
    console.progress("Korvel - Generating HTML coverage report");
    console.progress("  Input: ", command.html_input_file);
    console.progress("  Output: ", command.html_output_dir);
    // Checked before any option is built, so a missing tool gets its own message with an install
    // hint instead of a general report failure.
    if (!coverage::HtmlReporter::is_genhtml_available()) {
        console.error("genhtml command not found.");
        error_detail("Please install lcov package (apt install lcov or equivalent)");
        return 1;
    }
    coverage::HtmlReportOptions options;
    // Without --title the member is empty, and the title that HtmlReportOptions starts with stays
    // in place.
    if (!command.html_title.empty()) options.title = command.html_title;
    options.output_dir = command.html_output_dir;
    options.branch_coverage = command.html_branch_coverage;
    options.highlight = command.html_highlight;
    options.quiet = quiet;
    // Prints from the options rather than the command, so a title kept from the defaults is shown
    // too.
    console.detail("  Title: ", options.title);
    console.detail("  Branch coverage: ", enabled(options.branch_coverage));
    console.detail("  Highlighting: ", enabled(options.highlight));

    const coverage::HtmlReportResult result = coverage::HtmlReporter().generate(command.html_input_file, options);
    if (!result.success) {
        console.error("Failed to generate HTML report");
        // The detail line is left out when the reporter gives no reason, which would otherwise
        // print a blank indented line.
        if (!result.error.empty()) error_detail(result.error);
        return 1;
    }
    console.progress("  Report generated: ", result.output_dir);
    console.progress("  Open ", result.output_dir, "/index.html in a browser to view");
    return 0;
}

}  // namespace korvel::cli
