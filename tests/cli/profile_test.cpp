// The `profile` command: its options, summary and both report forms.
#include <gtest/gtest.h>

#include "cli/profile_handler.hpp"
#include "cli_test_support.hpp"

namespace korvel::cli {
namespace {

using testing::CapturedOutput;
using testing::TempDir;

// Expected reports are kept as whole texts, so any change of spacing or order fails a comparison.
// One test calls build_profile_report directly, while the others run complete command lines
// through Application and inspect the exit code and captured streams. Together they fix which
// summary lines appear, whether the report goes to standard output or to a file, and what -q
// removes. The times and percentages expected here are zero, whatever the cycle count.
const char* const json_report_1000 =
    "{\n"
    "  \"profile\": {\n"
    "    \"total_time_ms\": 0,\n"
    "    \"cycles\": 1000,\n"
    "    \"regions\": [\n"
    "      {\"name\": \"comb\", \"time_ms\": 0, \"percent\": 0.0},\n"
    "      {\"name\": \"seq\", \"time_ms\": 0, \"percent\": 0.0}\n"
    "    ]\n"
    "  }\n"
    "}\n";

// Also the expected output of a run without --cycles, which reports 0 cycles.
const char* const text_report_0 =
    "Korvel Profile Report\n"
    "=====================\n"
    "\n"
    "Total simulation time: 0 ms\n"
    "Total cycles: 0\n"
    "\n"
    "Region breakdown:\n"
    "  comb:  0.0% (0 ms)\n"
    "  seq:   0.0% (0 ms)\n";

TEST(ProfileReport, BothForms) {
    EXPECT_EQ(build_profile_report("json", 1000), json_report_1000);
    EXPECT_EQ(build_profile_report("text", 0), text_report_0);
    // The largest 32-bit unsigned value; passing through a signed int would print it as -1.
    const std::string json = build_profile_report("json", 4294967295u);
    EXPECT_NE(json.find("\"cycles\": 4294967295,\n"), std::string::npos);
    // Parsing throws on malformed text, so this also proves that the report is valid JSON.
    const nlohmann::json parsed = nlohmann::json::parse(json);
    EXPECT_EQ(parsed["profile"]["regions"][0]["name"], "comb");
    EXPECT_EQ(parsed["profile"]["total_time_ms"], 0);
}

class ProfileCommandRun : public ::testing::Test {
protected:
    // Runs the real handler through the command line.
    int run(std::vector<std::string> args) {
        // args is a copy, so adding the program name leaves the caller's list alone.
        args.insert(args.begin(), "korvel");
        CapturedOutput captured;
        // A new Application for each run keeps options of an earlier run from leaking into the
        // next one in the same test.
        Application app;
        const int code = app.run(args);
        // Overwritten by each run, so a test must check out and err before it calls run again.
        out = captured.out();
        err = captured.err();
        return code;
    }

    TempDir dir;
    // Written through dir, which must therefore be declared first.
    std::string source = dir.write("a.sv", "module a; endmodule\n");
    std::string out;
    std::string err;
};

TEST_F(ProfileCommandRun, TextReportOnStandardOutput) {
    EXPECT_EQ(run({"profile", source}), 0);
    EXPECT_EQ(out, std::string("Korvel - Profiling 1 source file(s)\n"
                               "  Output format: text\n"
                               "\n") +
                       text_report_0);
    EXPECT_EQ(err, "");
}

TEST_F(ProfileCommandRun, SummaryLines) {
    // An empty file still counts as a source.
    const std::string second = dir.write("b.sv", "");
    EXPECT_EQ(run({"-v", "profile", "--top", "a", "--cycles", "7", source, second}), 0);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // out begins with this text.
    EXPECT_EQ(out.rfind("Korvel - Profiling 2 source file(s)\n"
                        "  Top module: a\n"
                        "  Max cycles: 7\n"
                        "  Verbose mode: enabled\n"
                        "  Output format: text\n\n",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("Total cycles: 7\n"), std::string::npos);
    // The flag is accepted after the command name as well as before it.
    EXPECT_EQ(run({"profile", "-v", source}), 0);
    EXPECT_NE(out.find("  Verbose mode: enabled\n"), std::string::npos);
}

TEST_F(ProfileCommandRun, QuietStillPrintsReportWithoutOutputFile) {
    EXPECT_EQ(run({"-q", "profile", "--format", "json", "--cycles", "1000", source}), 0);
    // -q drops the summary, but the blank line before the report stays.
    EXPECT_EQ(out, std::string("\n") + json_report_1000);
}

TEST_F(ProfileCommandRun, JsonToFile) {
    const std::string report = (dir.path() / "profile.json").string();
    // The old text is longer than the report, so writing without truncating would leave its tail
    // behind and fail the comparison.
    dir.write("profile.json", "old content that is longer than the report ......................................"
                              "................................................................................"
                              "................................................................................"
                              "................................................................................");
    EXPECT_EQ(run({"profile", "--format", "json", "--cycles", "1000", "-o", report, source}), 0);
    EXPECT_EQ(testing::read_file(report), json_report_1000);
    // With -o, standard output carries the summary and a closing note but not the report itself.
    EXPECT_EQ(out, "Korvel - Profiling 1 source file(s)\n"
                   "  Max cycles: 1000\n"
                   "  Output file: " + report + "\n"
                   "  Output format: json\n"
                   "\n"
                   "Profile written to: " + report + "\n");

    EXPECT_EQ(run({"-q", "profile", "--format", "json", "--cycles", "1000", "-o", report, source}), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(testing::read_file(report), json_report_1000);
}

TEST_F(ProfileCommandRun, Failures) {
    EXPECT_EQ(run({"-q", "profile"}), 1);
    // Errors are printed even under -q.
    EXPECT_EQ(err, "Error: No source files specified\n");
    EXPECT_EQ(out, "");

    // The parent directory does not exist, so the file cannot be created.
    const std::string unwritable = (dir.path() / "no_such_dir" / "p.txt").string();
    EXPECT_EQ(run({"profile", "-o", unwritable, source}), 1);
    EXPECT_EQ(err, "Error: Cannot write to output file: " + unwritable + "\n");
}

TEST_F(ProfileCommandRun, CommandLineChecks) {
    // Format names are case-sensitive: JSON is refused although json is valid.
    const std::vector<std::vector<std::string>> rejected = {
        {"profile", "--format", "JSON", source},
        {"profile", "--format", "xml", source},
        {"profile", "--cycles", "-1", source},
        {"profile", (dir.path() / "missing.sv").string()},
    };
    for (const auto& args : rejected) {
        // Only a nonzero code is required here, not a particular one.
        EXPECT_NE(run(args), 0) << args[1];
        EXPECT_NE(err, "") << args[1];
        // Without the summary heading, the arguments were refused before profiling was announced.
        EXPECT_EQ(out.find("Korvel - Profiling"), std::string::npos);
    }
}

}  // namespace
}  // namespace korvel::cli
