// The `coverage merge` and `coverage html` commands with their real handlers.

#include <filesystem>

#include <gtest/gtest.h>

#include "cli_test_support.hpp"
#include "coverage_tools/coverage_file_checks.hpp"

namespace korvel::cli {
namespace {

using testing::read_file;
using testing::TempDir;

// Runs complete coverage commands in process and compares the exit code, both output streams and
// the files left behind. The korvel helper turns an argument list into a CommandRun, and TwoRuns
// supplies two coverage files over the same points. Merge results are checked against their inputs
// by expect_merge_of, so the inputs must still be readable at that time. The HTML tests hand such
// files to genhtml, which has to be installed for the report test and out of reach for the last
// one.
struct CommandRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// The list is taken by value, so the program name can be put in front without changing the
// caller's arguments.
CommandRun korvel(std::vector<std::string> args) {
    args.insert(args.begin(), "korvel");
    // The capture starts before the application is created and is read while still in scope, so
    // each call returns just its own output.
    testing::CapturedOutput captured;
    Application app;
    const int code = app.run(args);
    return {code, captured.out(), captured.err()};
}

// Two runs of one small design, as its simulator writes them.
struct TwoRuns {
    explicit TwoRuns(const TempDir& dir) {
        const std::string sv = dir.write("rtl/top.sv", "module top;\n  reg q;\n  always q = 1;\nendmodule\n");
        const std::vector<CoveragePoint> points = {
            {.source_file = sv, .line_number = 2, .type = CoverageType::LINE},
            {.source_file = sv, .line_number = 3, .type = CoverageType::LINE},
            {.source_file = sv, .line_number = 3, .type = CoverageType::BRANCH, .branch_id = 0},
            {.source_file = sv, .line_number = 3, .type = CoverageType::BRANCH, .branch_id = 1},
        };
        // The counts follow the order of the points. Added to those of the second run, {1, 0, 3,
        // 0} and {2, 5, 0, 0} give {3, 5, 3, 0}: both lines are hit but only one of the two
        // branches, hence "Lines: 2/2" and "Branches: 1/2" in the verbose output.
        a = coverage::testing::write_run((dir.path() / "a.info").string(), points, {1, 0, 3, 0});
        b = coverage::testing::write_run((dir.path() / "b.info").string(), points, {2, 5, 0, 0});
    }
    std::string a;
    std::string b;
};

TEST(CoverageMerge, SumsTwoRunsAndReportsAsAsked) {
    TempDir dir;
    const TwoRuns runs(dir);
    const std::string merged = (dir.path() / "merged.info").string();
    const std::string plain = "Korvel - Merging 2 coverage file(s)\n  Output: " + merged + "\n";
    const std::string verbose = plain + "  Parsing: " + runs.a + "\n    Found 1 source file(s)\n" + "  Parsing: " +
                                runs.b + "\n    Found 1 source file(s)\n" +
                                "  Statistics:\n    Input files: 2\n    Source files: 1\n    Lines: 2/2\n"
                                "    Branches: 1/2\n";
    const std::string done = "  Merge complete: " + merged + "\n";
    // The quiet and verbose flags are tried both before the command and after it, and either place
    // must give the same text.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"coverage", "merge", "-o", merged, runs.a, runs.b}, plain + done},
        {{"coverage", "merge", "--quiet", "-o", merged, runs.a, runs.b}, ""},
        {{"-q", "coverage", "merge", "-o", merged, runs.a, runs.b}, ""},
        {{"coverage", "merge", "--verbose", "-o", merged, runs.a, runs.b}, verbose + done},
        {{"-v", "coverage", "merge", "-o", merged, runs.a, runs.b}, verbose + done},
    };
    for (const auto& [args, out] : cases) {
        // Without this, the file of an earlier round could pass for the result of the current one.
        std::filesystem::remove(merged);
        const CommandRun run = korvel(args);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, out) << args[2];
        EXPECT_EQ(run.err, "");
        coverage::testing::expect_merge_of({runs.a, runs.b}, merged);
    }
}

TEST(CoverageMerge, InputGivenAsTheOutputIsReadBeforeItIsReplaced) {
    TempDir dir;
    const TwoRuns runs(dir);
    // The merge overwrites run a, so its original content is saved first to compute the expected
    // sums from.
    const std::string original_a = dir.write("a_copy.info", read_file(runs.a));
    // Opening the output before reading the inputs would empty run a and lose its counts.
    const CommandRun run = korvel({"-q", "coverage", "merge", "-o", runs.a, runs.a, runs.b});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    coverage::testing::expect_merge_of({original_a, runs.b}, runs.a);
}

TEST(CoverageMerge, CorruptInputIsRejectedWithFileAndLineAndNothingIsWritten) {
    TempDir dir;
    const TwoRuns runs(dir);
    // The bad count "4x" is on the fourth line, after a valid DA record, which is the line number
    // the error has to name.
    const std::string corrupt = dir.write("c.info", "TN:t\nSF:x.sv\nDA:1,4\nDA:2,4x\nend_of_record\n");
    const std::string original_a = read_file(runs.a);
    const std::string fresh = (dir.path() / "m.info").string();
    // The corrupt file stands between two good ones, so parsing has already begun when it fails.
    // The output is once a new file and once an existing input, and neither may be touched.
    for (const std::string& output : {fresh, runs.a}) {
        const CommandRun run = korvel({"coverage", "merge", "-o", output, runs.a, corrupt, runs.b});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, "Error: Cannot parse input file: " + corrupt + "\n  " + corrupt +
                               ":4: invalid hit count \"4x\" in DA record\n");
        EXPECT_EQ(run.out.find("Merge complete"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(read_file(runs.a), original_a);

    // The parent directory does not exist, so opening the output fails even though the input is
    // fine.
    const std::string unwritable = (dir.path() / "missing" / "m.info").string();
    const CommandRun run = korvel({"-q", "coverage", "merge", "-o", unwritable, runs.a});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err,
              "Error: Cannot write output file: " + unwritable + "\n  Cannot open output file: " + unwritable + "\n");
}

TEST(CoverageMerge, StrictFailsOnAnyWarning) {
    TempDir dir;
    const TwoRuns runs(dir);
    // The third line has three fields where four are needed, which gives a warning rather than a
    // parse error.
    const std::string odd = dir.write("odd.info", "TN:t\nSF:x.sv\nBRDA:1,0,0\nDA:1,1\nend_of_record\n");
    const std::string merged = (dir.path() / "m.info").string();
    const std::string warning = "Warning: " + odd + ":3: BRDA record has 3 field(s), needs 4\n";

    CommandRun run = korvel({"-q", "coverage", "merge", "-o", merged, runs.a, odd});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, warning);
    EXPECT_TRUE(std::filesystem::exists(merged));
    // The check after the strict run that nothing was written needs the file gone first.
    std::filesystem::remove(merged);

    run = korvel({"-q", "coverage", "merge", "--strict", "-o", merged, runs.a, odd});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, warning + "Error: Merge failed with --strict: 1 warning(s) in the input files; nothing written to " +
                           merged + "\n");
    EXPECT_FALSE(std::filesystem::exists(merged));

    // Inputs without warnings show that --strict alone does not make a merge fail.
    run = korvel({"-q", "coverage", "merge", "--strict", "-o", merged, runs.a, runs.b});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(merged));

    // A file that is no coverage file gets a bounded list of warnings.
    std::string many;
    // Each line gives one warning. The first 100 are printed, the other 150 - 100 = 50 are summed
    // up in one line, and the final error still counts all 150.
    for (int i = 0; i < 150; ++i) many += "not a record\n";
    const std::string junk_file = dir.write("junk.info", many);
    run = korvel({"-q", "coverage", "merge", "--strict", "-o", merged, junk_file});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("Warning: " + junk_file + ":100: line is not a coverage record\nWarning: " + junk_file +
                           ": 50 more warning(s) not shown\nError: Merge failed with --strict: 150 warning(s)"),
              std::string::npos)
        << run.err;
}

TEST(CoverageHtml, ReportOfAMergedRunWithTheInstalledGenhtml) {
    TempDir dir;
    const TwoRuns runs(dir);
    const std::string merged = (dir.path() / "m.info").string();
    // The reports below are built from this file, so a failed merge ends the test here.
    ASSERT_EQ(korvel({"-q", "coverage", "merge", "-o", merged, runs.a, runs.b}).exit_code, 0);

    struct Case {
        std::vector<std::string> title_args;
        std::string title;
    };
    // An empty title must give the same default as leaving the option out.
    const std::vector<Case> cases = {{{"--title", "Nightly run 42"}, "Nightly run 42"},
                                     {{"--title", ""}, "Korvel Coverage Report"},
                                     {{}, "Korvel Coverage Report"}};
    for (const Case& c : cases) {
        // The distance from the start of the vector is the case's index, giving report0, report1
        // and report2. This works only because c is a reference into the vector; a copy would have
        // an unrelated address.
        const std::string report = (dir.path() / ("report" + std::to_string(&c - cases.data()))).string();
        std::vector<std::string> args = {"-v", "coverage", "html", "--branch-coverage", "-o", report, merged};
        args.insert(args.end(), c.title_args.begin(), c.title_args.end());
        const CommandRun run = korvel(args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, "Korvel - Generating HTML coverage report\n  Input: " + merged + "\n  Output: " + report +
                               "\n  Title: " + c.title + "\n  Branch coverage: enabled\n  Highlighting: disabled\n" +
                               "  Report generated: " + report + "\n  Open " + report +
                               "/index.html in a browser to view\n");
        const std::string index = read_file(report + "/index.html");
        EXPECT_NE(index.find("<title>LCOV - " + c.title + "</title>"), std::string::npos) << index.substr(0, 600);
        size_t pages = 0;
        // The search is recursive so that the test does not depend on the subdirectory genhtml
        // picks for the page. Each comparison adds 0 or 1.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(report)) {
            pages += entry.path().filename() == "top.sv.gcov.html";
        }
        EXPECT_EQ(pages, 1u);
    }
}

TEST(CoverageHtml, MissingGenhtmlFailsWithBothErrorLines) {
    TempDir dir;
    const TwoRuns runs(dir);
    // The directory is newly made and empty, and the object has to outlive both rounds of the
    // loop.
    const testing::PathWithoutPrograms no_programs(dir.mkdir("bin"));
    for (const bool quiet : {false, true}) {
        std::vector<std::string> args = {"coverage", "html", "-o", (dir.path() / "report").string(), runs.a};
        if (quiet) args.insert(args.begin(), "-q");
        const CommandRun run = korvel(args);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err,
                  "Error: genhtml command not found.\n  Please install lcov package (apt install lcov or equivalent)\n");
        // Quiet silences standard output only; the error text above is expected in both rounds.
        EXPECT_EQ(run.out.empty(), quiet);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "report"));
}

}  // namespace
}  // namespace korvel::cli
