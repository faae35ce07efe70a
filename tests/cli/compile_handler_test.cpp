// The compile handler as far as its stages exist: source list, banner, output
// directory; it must never report success while parsing is missing.
#include <gtest/gtest.h>

#include "cli_test_support.hpp"

namespace korvel::cli {
namespace {

using testing::CapturedOutput;
using testing::TempDir;

class CompileHandler : public ::testing::Test {
protected:
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), "korvel");
        CapturedOutput captured;
        Application app;
        const int code = app.run(args);
        out = captured.out();
        err = captured.err();
        return code;
    }

    TempDir dir;
    std::string source = dir.write("top.sv", "module top; endmodule\n");
    std::string out_dir = (dir.path() / "gen" / "obj").string();
    std::string out;
    std::string err;
};

TEST_F(CompileHandler, BannerAndOutputDirectoryThenStopsWithError) {
    EXPECT_EQ(run({"-O", "2", "--gpu", "compile", "--top", "top", "-o", out_dir, source}), 1);
    EXPECT_EQ(out, "Korvel - Compiling 1 source file(s)\n"
                   "  Top module: top\n"
                   "  Output directory: " + out_dir + "\n"
                   "  Optimization level: 2\n"
                   "  GPU acceleration: requested (not available in this build)\n"
                   "\n"
                   "[1/4] Parsing SystemVerilog...\n");
    EXPECT_TRUE(std::filesystem::is_directory(out_dir));
    EXPECT_EQ(err.rfind("Error: ", 0), 0u);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST_F(CompileHandler, QuietSilencesProgressButNotTheError) {
    EXPECT_EQ(run({"-q", "compile", "-o", out_dir, source}), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err.rfind("Error: ", 0), 0u);
}

TEST_F(CompileHandler, LintOnlyCreatesNothing) {
    EXPECT_EQ(run({"compile", "--lint-only", "-o", out_dir, source}), 1);
    EXPECT_FALSE(std::filesystem::exists(out_dir));
    EXPECT_NE(out.find("Korvel - Compiling 1 source file(s)\n"), std::string::npos);
}

TEST_F(CompileHandler, FileListEntriesFollowSources) {
    const std::string other = dir.write("other.sv", "");
    const std::string list = dir.write("files.f", "# all comments but one\n" + other + "\n" + other + "\n");
    EXPECT_EQ(run({"compile", "-f", list, "-o", out_dir, source}), 1);
    EXPECT_NE(out.find("Korvel - Compiling 3 source file(s)\n"), std::string::npos) << out;
}

TEST_F(CompileHandler, OnlyCommentsInTheListMeansNoSources) {
    const std::string list = dir.write("files.f", "# a\n// b\n\n   \n");
    EXPECT_EQ(run({"compile", "-f", list, "-o", out_dir}), 1);
    EXPECT_EQ(err, "Error: No source files specified\n");
    EXPECT_EQ(out, "");
    EXPECT_FALSE(std::filesystem::exists(out_dir));
}

TEST_F(CompileHandler, OutputDirectoryThatIsAFile) {
    const std::string blocker = dir.write("blocker", "x");
    EXPECT_EQ(run({"compile", "-o", blocker + "/sub", source}), 1);
    EXPECT_EQ(err, "Error: Cannot create output directory: \"" + blocker + "/sub\"\n");
    EXPECT_EQ(out.find("[1/4]"), std::string::npos);
}

TEST_F(CompileHandler, ExistingOutputDirectoryIsFine) {
    std::filesystem::create_directories(out_dir);
    EXPECT_EQ(run({"compile", "-o", out_dir, source}), 1);
    EXPECT_NE(out.find("[1/4] Parsing SystemVerilog..."), std::string::npos);
}

}  // namespace
}  // namespace korvel::cli
