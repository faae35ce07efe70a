#pragma once
// HTML coverage reports made by the external `genhtml` program of the lcov
// package, run through the shell with every argument quoted.
//
// The command line fits the genhtml of lcov 1.16: the coverage limits are
// passed as "--rc genhtml_hi_limit=N --rc genhtml_med_limit=N", the legend is
// asked for with "--legend" (genhtml shows none by default), and sorting is a
// plain "--sort" / "--no-sort" switch.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel::coverage {

struct HtmlReportOptions {
    std::string title = "Korvel Coverage Report";
    std::string output_dir;  // empty: "coverage_html"
    bool show_details = true;
    bool legend = true;
    std::string css_file;
    int32_t hi_limit = 75;
    int32_t med_limit = 50;
    bool branch_coverage = false;
    bool highlight = false;
    std::optional<bool> sort;  // none: genhtml's default; true "--sort", false "--no-sort"
    int32_t num_spaces = 0;    // 0: genhtml's default
    std::string prefix;
    bool quiet = false;
    std::vector<std::string> extra_args;  // after the input files
};

struct HtmlReportResult {
    bool success = false;
    std::string output_dir;
    std::string error;
    int32_t exit_code = 0;  // genhtml's exit code; -1 when it did not run
};

class HtmlReporter {
public:
    static constexpr const char* default_output_dir = "coverage_html";

    // True when "which genhtml" succeeds and prints the program's path.
    static bool is_genhtml_available();
    // The text of "genhtml --version", when genhtml runs.
    static std::optional<std::string> get_genhtml_version();

    HtmlReportResult generate(const std::string& input_file, const HtmlReportOptions& options) const;
    HtmlReportResult generate(const std::string& input_file) const;
    // One report over all inputs; fails on the first input that does not exist.
    HtmlReportResult generate_from_multiple(const std::vector<std::string>& input_files,
                                            const HtmlReportOptions& options) const;
    // As generate for an explicit output directory; the error goes to get_error().
    bool generate_report(const std::string& input_file, const std::string& output_dir,
                         const HtmlReportOptions& options);
    std::string get_error() const { return last_error_; }

    std::string build_command(const std::vector<std::string>& input_files, const std::string& output_dir,
                              const HtmlReportOptions& options) const;
    std::string build_command(const std::string& input_file, const std::string& output_dir,
                              const HtmlReportOptions& options) const;

private:
    std::string last_error_;
};

// Runs a shell command with standard error joined to standard output; returns
// its exit code (0..255), or -1 when it could not run or was killed by a signal.
int32_t execute_command(const std::string& command, std::string& output);

// The text as one shell word: single-quoted, with each ' written '\''.
std::string shell_quote(const std::string& text);

}  // namespace korvel::coverage
