// HTML coverage reports through genhtml.

#include <filesystem>

#include <gtest/gtest.h>

#include "cli/cli_test_support.hpp"
#include "coverage/html_reporter.hpp"
#include "coverage_file_checks.hpp"

namespace korvel::coverage {
namespace {

using cli::testing::read_file;
using cli::testing::TempDir;

// Checks how HtmlReporter turns options into a genhtml command line, runs it and reports the
// outcome. The first test compares command strings and runs small shell commands to prove the
// quoting. The second needs genhtml installed: it writes a source file and a coverage file,
// generates a report and looks into the pages. The last goes through the failures, ending with a
// program path on which genhtml cannot be found.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(HtmlReporter, CommandLineFitsTheInstalledGenhtml) {
    const HtmlReporter reporter;
    // Default options yield neither --sort nor --no-sort; one of them appears only once sort has
    // been set, as the later cases show.
    const std::string plain = reporter.build_command("in.info", "coverage_html", HtmlReportOptions{});
    EXPECT_EQ(plain,
              "genhtml -o 'coverage_html' --title 'Korvel Coverage Report' --show-details --legend"
              " --rc genhtml_hi_limit=75 --rc genhtml_med_limit=50 'in.info'");

    HtmlReportOptions all;
    all.title = "it's";
    all.show_details = false;
    all.legend = false;
    all.css_file = "a b.css";
    all.hi_limit = 90;
    all.med_limit = 60;
    all.branch_coverage = true;
    all.highlight = true;
    all.sort = false;
    all.num_spaces = 4;
    all.prefix = "/src";
    all.quiet = true;
    all.extra_args = {"--no-source"};
    // A single quote inside an argument closes the quoting, adds an escaped quote and opens it
    // again. The input "-b.info" gets "./" in front, since genhtml would otherwise read it as an
    // option. Extra arguments come last, after the inputs, and are quoted as well.
    EXPECT_EQ(reporter.build_command(std::vector<std::string>{"a.info", "-b.info"}, "o'dir", all),
              "genhtml -o 'o'\\''dir' --title 'it'\\''s' --css-file 'a b.css' --branch-coverage --highlight"
              " --no-sort --num-spaces 4 --prefix '/src' --rc genhtml_hi_limit=90 --rc genhtml_med_limit=60 --quiet"
              " 'a.info' './-b.info' '--no-source'");
    all.sort = true;
    EXPECT_TRUE(contains(reporter.build_command("a.info", "o", all), " --sort "));

    // An empty string must still give a pair of quotes, or the argument would vanish from the
    // command line.
    EXPECT_EQ(shell_quote(""), "''");
    std::string echoed;
    // The shell would expand $HOME if the quoting failed, so getting the text back unchanged
    // proves it reached printf literally.
    EXPECT_EQ(execute_command("printf %s " + shell_quote("a 'q' $HOME"), echoed), 0);
    EXPECT_EQ(echoed, "a 'q' $HOME");
    // The exit status comes back decoded as 3, stderr is captured with the output, and the earlier
    // content of echoed is replaced.
    EXPECT_EQ(execute_command("sh -c " + shell_quote("echo oops >&2; exit 3"), echoed), 3);
    EXPECT_EQ(echoed, "oops\n");
}

TEST(HtmlReporter, ReportOfAWriterFileHasIndexAndSourcePages) {
    ASSERT_TRUE(HtmlReporter::is_genhtml_available()) << "the project's set-up installs lcov";
    ASSERT_TRUE(HtmlReporter::get_genhtml_version().has_value());
    TempDir dir;
    // genhtml reads the source to build its page, so the file has to exist under the very path the
    // coverage records name.
    const std::string source = dir.write("rtl/top.sv", "module top;\n  reg q;\n  always q = 1;\nendmodule\n");
    const std::string info = testing::write_run(
        (dir.path() / "run.info").string(),
        {{.source_file = source, .line_number = 2, .type = CoverageType::LINE},
         {.source_file = source, .line_number = 3, .type = CoverageType::LINE},
         {.source_file = source, .line_number = 3, .type = CoverageType::BRANCH, .branch_id = 0},
         {.source_file = source, .line_number = 2, .type = CoverageType::TOGGLE, .signal_name = "q"}},
        {7, 0, 2, 1});

    HtmlReportOptions options;
    options.title = "Nightly <regression>";
    options.output_dir = (dir.path() / "report").string();
    options.branch_coverage = true;
    options.quiet = true;
    const HtmlReportResult result = HtmlReporter().generate(info, options);
    ASSERT_TRUE(result.success) << result.error;
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output_dir, options.output_dir);
    const std::string index = read_file(options.output_dir + "/index.html");
    EXPECT_TRUE(contains(index, "Nightly &lt;regression&gt;")) << index;
    std::string page;
    // The folder of the source page inside the report depends on the source's path, so the page is
    // searched by name. If none is found, page stays empty and the checks below fail.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(options.output_dir)) {
        if (entry.path().filename() == "top.sv.gcov.html") page = read_file(entry.path().string());
    }
    EXPECT_TRUE(contains(page, "always q = 1;")) << page;
    EXPECT_TRUE(contains(page, "Branch 0 was taken 2 times")) << page;

    HtmlReporter reporter;
    // The options still name the "report" folder; the index in "second" shows that the directory
    // argument takes precedence.
    EXPECT_TRUE(reporter.generate_report(info, (dir.path() / "second").string(), options)) << reporter.get_error();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "second" / "index.html"));
}

TEST(HtmlReporter, FailuresAreReportedWithTheirReason) {
    TempDir dir;
    const std::string missing = (dir.path() / "none.info").string();
    HtmlReportResult result = HtmlReporter().generate(missing);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, "Input file not found: " + missing);
    // An exit code of -1 marks a run that never reached genhtml, as opposed to genhtml's own
    // non-zero code further down.
    EXPECT_EQ(result.exit_code, -1);
    EXPECT_EQ(result.output_dir, "coverage_html");

    // genhtml runs and refuses a file without coverage records.
    const std::string empty = dir.write("empty.info", "TN:t\n");
    HtmlReportOptions options;
    options.output_dir = (dir.path() / "out").string();
    result = HtmlReporter().generate(empty, options);
    EXPECT_FALSE(result.success);
    EXPECT_NE(result.exit_code, 0);
    EXPECT_EQ(result.error.rfind("genhtml failed: ", 0), 0u) << result.error;
    EXPECT_TRUE(contains(result.error, "no valid records")) << result.error;
    HtmlReporter reporter;
    EXPECT_FALSE(reporter.generate_report(empty, options.output_dir, options));
    // generate_report words the failure differently from generate: it includes the exit code,
    // taken here from the preceding run on the same input.
    EXPECT_EQ(reporter.get_error().rfind("genhtml failed with exit code " + std::to_string(result.exit_code) + ": ", 0),
              0u)
        << reporter.get_error();

    // This object stays in scope to the end of the test, so checks that need the real genhtml must
    // come before it.
    const cli::testing::PathWithoutPrograms no_programs(dir.mkdir("bin"));
    EXPECT_FALSE(HtmlReporter::is_genhtml_available());
    EXPECT_FALSE(HtmlReporter::get_genhtml_version().has_value());
    result = HtmlReporter().generate(empty, options);
    EXPECT_EQ(result.error, "genhtml not found. Please install lcov package.");
    EXPECT_EQ(result.exit_code, -1);
    EXPECT_FALSE(std::filesystem::exists(options.output_dir + "/index.html"));
}

}  // namespace
}  // namespace korvel::coverage
