/*
 * Builds the `coverage` command tree on a CLI11 application and ties its options to members of
 * CoverageCommand. Parsing fills those members, then the callback of the given subcommand marks it
 * as selected and passes the object to its handler. The application holds references to the
 * object, which must therefore outlive parsing.
 */
#include "cli/coverage_command.hpp"

namespace korvel::cli {

void CoverageCommand::setup(CLI::App& app) {
    CLI::App* coverage = app.add_subcommand("coverage", "Coverage data utilities");
    add_merge(*coverage);
    add_html(*coverage);
}

void CoverageCommand::add_merge(CLI::App& coverage) {
    CLI::App* merge = coverage.add_subcommand("merge", "Merge multiple coverage files into one");
    merge->add_option("-o,--output", output_file, "Output file for merged coverage data")->required();
    merge->add_option("input_files", input_files, "Coverage files to merge")->required()->check(CLI::ExistingFile);
    merge->add_flag("--verbose", merge_verbose, "Print detailed merge statistics");
    merge->add_flag("--quiet", merge_quiet, "Suppress all non-error output");
    merge->add_flag("--strict", merge_strict, "Fail on any warnings");
    merge->callback([this] {
        // Set even when no handler is registered, so the flag alone tells which subcommand was
        // given.
        merge_selected = true;
        if (merge_handler) {
            merge_handler(*this);
        }
    });
}

void CoverageCommand::add_html(CLI::App& coverage) {
    CLI::App* html = coverage.add_subcommand("html", "Generate HTML coverage report");
    html->add_option("-o,--output", html_output_dir, "Output directory for HTML report")->required();
    html->add_option("--title", html_title, "Report title");
    html->add_option("input_file", html_input_file, "Coverage file to generate report from")
        ->required()
        ->check(CLI::ExistingFile);
    html->add_flag("--branch-coverage", html_branch_coverage, "Include branch coverage in report");
    html->add_flag("--highlight", html_highlight, "Highlight source code in report");
    html->callback([this] {
        html_selected = true;
        // Tested when the callback runs, so the handler may be set after setup; calling an empty
        // std::function would throw.
        if (html_handler) {
            html_handler(*this);
        }
    });
}

}  // namespace korvel::cli
