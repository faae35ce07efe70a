// Runs of the built `korvel` program.
#include <sys/wait.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "cli_test_support.hpp"

namespace korvel::cli {
namespace {

// Starts the built korvel executable through the shell and checks its exit code, its output and
// the files it writes. Each test makes its own temporary directory and calls run_korvel, which
// quotes the arguments, collects both streams and returns them as a ProgramResult. The code relies
// on POSIX process calls, and on KORVEL_EXE and KORVEL_SOURCE_DIR being defined for the
// compilation.
struct ProgramResult {
    // Exit codes run from 0 to 255, so -1 can stand for a program that did not start or did not
    // exit normally.
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Nothing can be escaped inside single quotes, so a quote in the word closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. An empty word becomes '' and still
// counts as an argument.
std::string quoted(const std::string& word) {
    std::string result = "'";
    for (char c : word) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

// Runs korvel with the arguments; standard error goes to a file beside.
ProgramResult run_korvel(const testing::TempDir& dir, const std::vector<std::string>& args) {
    // popen hands back one stream only, so standard error takes this detour. A later run in the
    // same directory overwrites the file, but earlier results hold their own copy of the text.
    const std::string err_file = (dir.path() / "stderr.txt").string();
    std::string command = quoted(KORVEL_EXE);
    for (const std::string& arg : args) {
        command += " " + quoted(arg);
    }
    // Only the file name is quoted; the shell must see 2> as an operator.
    command += " 2>" + quoted(err_file);
    ProgramResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    std::size_t count = 0;
    // The output is read to its end before pclose, since a program still writing to a closed pipe
    // could be stopped by a signal.
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.out.append(buffer, count);
    }
    const int status = ::pclose(pipe);
    // pclose waits for the child and returns a wait status, from which the exit code can be taken
    // only after a normal exit.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after pclose, when the child has finished writing.
    result.err = testing::read_file(err_file);
    return result;
}

TEST(Program, VersionAndHelp) {
    testing::TempDir dir;
    const ProgramResult version = run_korvel(dir, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, "Korvel 1.6.0\n");
    const ProgramResult bare = run_korvel(dir, {});
    EXPECT_EQ(bare.exit_code, 0);
    EXPECT_EQ(bare.out.rfind("Korvel - High-performance SystemVerilog RTL Simulator\n", 0), 0u);
    EXPECT_NE(bare.out.find("Usage: "), std::string::npos);
}

TEST(Program, OptLevelFourIsRejectedBeforeAnythingRuns) {
    testing::TempDir dir;
    const ProgramResult result = run_korvel(dir, {"-O", "4", "compile", "a.sv"});
    EXPECT_NE(result.exit_code, 0);
    // A failing handler ends with 1 elsewhere in these tests, so another nonzero code shows that
    // the option itself was refused.
    EXPECT_NE(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("--opt-level"), std::string::npos) << result.err;
}

TEST(Program, CompileLintsRealSources) {
    testing::TempDir dir;
    const std::string good = dir.write("top.sv", "module top(input logic a, output logic y); assign y = a; endmodule\n");
    const std::string out_dir = (dir.path() / "obj_dir").string();
    const ProgramResult passed = run_korvel(dir, {"compile", "--lint-only", "-o", out_dir, good});
    EXPECT_EQ(passed.exit_code, 0) << passed.err;
    EXPECT_NE(passed.out.find("Lint passed - no errors found"), std::string::npos) << passed.out;
    // A lint-only run must not create the output directory, even when one is named.
    EXPECT_FALSE(std::filesystem::exists(out_dir));

    const std::string bad = dir.write("bad.sv", "module top(output logic y); assign y = nowhere; endmodule\n");
    const ProgramResult failed = run_korvel(dir, {"compile", "-o", out_dir, bad});
    EXPECT_EQ(failed.exit_code, 1);
    EXPECT_NE(failed.err.find(bad + ":1:"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("Error: Compilation produced 1 error(s)"), std::string::npos) << failed.err;
}

TEST(Program, ProfileWritesJsonReport) {
    testing::TempDir dir;
    const std::string source = dir.write("top.sv", "module top; endmodule\n");
    const std::string report = (dir.path() / "profile.json").string();
    const ProgramResult result =
        run_korvel(dir, {"-q", "profile", "--format", "json", "--cycles", "12", "-o", report, source});
    EXPECT_EQ(result.exit_code, 0);
    // The report goes to the named file, so with -q nothing may remain on standard output.
    EXPECT_EQ(result.out, "");
    const nlohmann::json json = nlohmann::json::parse(testing::read_file(report));
    EXPECT_EQ(json["profile"]["cycles"], 12);
    // The index fixes the order of the regions as well as the name.
    EXPECT_EQ(json["profile"]["regions"][1]["name"], "seq");
}

// The main job of the set-up script.
TEST(Program, ProfileOfTheBundledExample) {
    testing::TempDir dir;
    const std::string example = std::string(KORVEL_SOURCE_DIR) + "/tests/cli/data/counter.sv";
    const ProgramResult result = run_korvel(dir, {"profile", "--top", "counter", "--cycles", "1000", example});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("  Top module: counter\n  Max cycles: 1000\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\nTotal cycles: 1000\n"), std::string::npos) << result.out;
}

TEST(Program, CoverageCommands) {
    testing::TempDir dir;
    // Without a subcommand, coverage still succeeds.
    EXPECT_EQ(run_korvel(dir, {"coverage"}).exit_code, 0);
    // A test name line and no records is enough for merge, whose result is then just its own name
    // line.
    const std::string info = dir.write("a.info", "TN:\n");
    const std::string merged = (dir.path() / "m.info").string();
    const ProgramResult merge = run_korvel(dir, {"coverage", "merge", "-o", merged, info});
    EXPECT_EQ(merge.exit_code, 0) << merge.err;
    EXPECT_EQ(testing::read_file(merged), "TN:Korvel_Merged_Coverage\n");
    // genhtml refuses a file without coverage records.
    const ProgramResult html = run_korvel(dir, {"coverage", "html", "-o", (dir.path() / "report").string(), info});
    EXPECT_EQ(html.exit_code, 1);
    // The text after this prefix comes from genhtml, so only the start is compared.
    EXPECT_EQ(html.err.rfind("Error: Failed to generate HTML report\n  genhtml failed: ", 0), 0u) << html.err;
}

}  // namespace
}  // namespace korvel::cli
