// The compile handler's start: source list, banner, output directory. The runs
// here stop in stage 3, where a directory named sv_helpers.hpp in the output
// directory keeps the first generated file from being written.
#include <gtest/gtest.h>

#include "cli_test_support.hpp"

namespace korvel::cli {
namespace {

using testing::CapturedOutput;
using testing::TempDir;

// Runs the application with its real handlers, unlike the recording runs of the option tests, and
// compares exit code and printed text.
class CompileHandler : public ::testing::Test {
protected:
    // Each call builds a new Application and overwrites `out` and `err`, so results must be
    // checked before the next call.
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), "korvel");
        CapturedOutput captured;
        Application app;
        const int code = app.run(args);
        out = captured.out();
        err = captured.err();
        return code;
    }

    // Makes stage 3 fail on its first file, so that no build starts.
    void block_stage_three() const { std::filesystem::create_directories(std::filesystem::path(out_dir) / "sv_helpers.hpp"); }

    // Declared first because the two paths below are built from it.
    TempDir dir;
    std::string source = dir.write("top.sv", "module top; endmodule\n");
    // Two levels deep and not created here, so a test can tell whether a run made it.
    std::string out_dir = (dir.path() / "gen" / "obj").string();
    std::string out;
    std::string err;
};

TEST_F(CompileHandler, BannerAndStagesUpToTheFailingWriter) {
    block_stage_three();
    // -O and --gpu belong to the application and not to the command, hence their place before
    // "compile".
    EXPECT_EQ(run({"-O", "2", "--gpu", "compile", "--top", "top", "-o", out_dir, source}), 1);
    EXPECT_EQ(out, "Korvel - Compiling 1 source file(s)\n"
                   "  Top module: top\n"
                   "  Output directory: " + out_dir + "\n"
                   "  Optimization level: 2\n"
                   "  GPU acceleration: requested (not available in this build)\n"
                   "\n"
                   "[1/4] Parsing SystemVerilog...\n"
                   "  Parse successful!\n"
                   "\n"
                   "[2/4] Converting to IR...\n"
                   "  IR conversion successful! Found 1 module(s)\n"
                   "\n"
                   "[3/4] Generating C++ simulation code...\n");
    EXPECT_EQ(err, "Error: Cannot create sv_helpers.hpp\n");
}

// Same failure as above, so an empty standard output can only be the effect of -q.
TEST_F(CompileHandler, QuietSilencesProgressButNotTheError) {
    block_stage_three();
    EXPECT_EQ(run({"-q", "compile", "-o", out_dir, source}), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "Error: Cannot create sv_helpers.hpp\n");
}

// Needs no block on stage 3, because a lint-only run ends successfully before it.
TEST_F(CompileHandler, LintOnlyCreatesNothing) {
    EXPECT_EQ(run({"compile", "--lint-only", "-o", out_dir, source}), 0);
    EXPECT_FALSE(std::filesystem::exists(out_dir));
    EXPECT_NE(out.find("Korvel - Compiling 1 source file(s)\n"), std::string::npos);
}

TEST_F(CompileHandler, FileListEntriesFollowSources) {
    const std::string other = dir.write("other.sv", "module other; endmodule\n");
    const std::string third = dir.write("third.sv", "module third; endmodule\n");
    // The comment line is skipped, leaving two entries; with the positional source that makes the
    // 3 in the banner.
    const std::string list = dir.write("files.f", "# all comments but two\n" + other + "\n" + third + "\n");
    EXPECT_EQ(run({"-v", "compile", "--lint-only", "-f", list, "-o", out_dir, source}), 0);
    EXPECT_NE(out.find("Korvel - Compiling 3 source file(s)\n"), std::string::npos) << out;
    // The positional source first, then the list's entries in order.
    const std::size_t first = out.find("  Adding: " + source + "\n");
    const std::size_t second = out.find("  Adding: " + other + "\n");
    const std::size_t last = out.find("  Adding: " + third + "\n");
    EXPECT_LT(first, second) << out;
    EXPECT_LT(second, last) << out;
    // npos is the largest size_t, so first < second < last together with last != npos proves that
    // all three lines were found.
    EXPECT_NE(last, std::string::npos) << out;
}

// The -f option satisfies the command line check, so the handler itself has to notice that no
// source is left. It does so before printing the banner.
TEST_F(CompileHandler, OnlyCommentsInTheListMeansNoSources) {
    // One line of each skipped kind: both comment styles, an empty line and one of blanks.
    const std::string list = dir.write("files.f", "# a\n// b\n\n   \n");
    EXPECT_EQ(run({"compile", "-f", list, "-o", out_dir}), 1);
    EXPECT_EQ(err, "Error: No source files specified\n");
    EXPECT_EQ(out, "");
    EXPECT_FALSE(std::filesystem::exists(out_dir));
}

TEST_F(CompileHandler, OutputDirectoryThatIsAFile) {
    // A regular file in the middle of the path makes it impossible to create the directory below
    // it.
    const std::string blocker = dir.write("blocker", "x");
    EXPECT_EQ(run({"compile", "-o", blocker + "/sub", source}), 1);
    EXPECT_EQ(err, "Error: Cannot create output directory: \"" + blocker + "/sub\"\n");
    EXPECT_EQ(out.find("[1/4]"), std::string::npos);
}

TEST_F(CompileHandler, ExistingOutputDirectoryIsFine) {
    // Creates the output directory as a side effect, so it exists before the run. Exit code 1
    // comes from the blocked writer, while reaching stage 3 shows that the directory was accepted.
    block_stage_three();
    EXPECT_EQ(run({"compile", "-o", out_dir, source}), 1);
    EXPECT_NE(out.find("[3/4] Generating C++ simulation code..."), std::string::npos);
}

}  // namespace
}  // namespace korvel::cli
