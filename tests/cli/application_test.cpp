// The program entry: help, version, global options, command dispatch and the
// way global flags reach the handlers.
#include <gtest/gtest.h>

#include "cli/version.hpp"
#include "cli_test_support.hpp"

namespace korvel::cli {
namespace {

using testing::RecordingRun;
using testing::TempDir;

// With no arguments the help text is printed and no handler runs; rfind with position 0 checks
// that the output starts with the description.
TEST(Application, NoArgumentsPrintsHelpAndSucceeds) {
    RecordingRun run({});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.call.has_value());
    EXPECT_EQ(run.out.rfind(std::string(app_description) + "\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("compile"), std::string::npos);
    EXPECT_NE(run.out.find("coverage"), std::string::npos);
    EXPECT_NE(run.out.find("profile"), std::string::npos);
}

// The version text must match in full, while help is searched for a phrase. Help for a subcommand
// must also leave its handler alone.
TEST(Application, HelpAndVersionExitWithZero) {
    for (const char* flag : {"--version", "-V"}) {
        RecordingRun run({flag});
        EXPECT_EQ(run.exit_code, 0) << flag;
        EXPECT_EQ(run.out, "Korvel 1.6.0\n") << flag;
    }
    RecordingRun help({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("Display program version information and exit"), std::string::npos);
    RecordingRun compile_help({"compile", "--help"});
    EXPECT_EQ(compile_help.exit_code, 0);
    EXPECT_FALSE(compile_help.call.has_value());
    EXPECT_NE(compile_help.out.find("Compile SystemVerilog sources to a simulation model"), std::string::npos);
}

// A subcommand with a source file is given so that parsing runs through; the options are then read
// from the application itself.
TEST(Application, GlobalDefaults) {
    TempDir dir;
    RecordingRun run({"profile", dir.write("a.sv", "module a; endmodule\n")});
    const GlobalOptions& g = run.app->globals();
    EXPECT_FALSE(g.verbose || g.quiet || g.debug_info || g.gpu || g.stats || g.warn_all || g.warn_error ||
                 g.warn_lint || g.warn_unused);
    EXPECT_EQ(g.opt_level, 1);
    EXPECT_EQ(g.inline_mult, 16);
    EXPECT_EQ(g.unroll_count, 8);
}

// Reads the options from the application rather than from the handler's call. -O3 tests the joined
// form of the level, where other tests pass -O and the number apart.
TEST(Application, StoredGlobalOptions) {
    TempDir dir;
    const std::string source = dir.write("a.sv", "module a; endmodule\n");
    RecordingRun run({"-g", "--warn-all", "--warn-error", "--Wlint", "--warn-unused", "--inline-mult", "4",
                      "--unroll-count", "2", "-O3", "profile", source});
    const GlobalOptions& g = run.app->globals();
    EXPECT_TRUE(g.debug_info && g.warn_all && g.warn_error && g.warn_lint && g.warn_unused);
    EXPECT_EQ(g.inline_mult, 4);
    EXPECT_EQ(g.unroll_count, 2);
    EXPECT_EQ(g.opt_level, 3);
}

// message is a piece of text that the error output must contain, here the name of the rejected
// option; it also labels a failed case.
struct RejectedCase {
    std::vector<std::string> args;
    std::string message;
};

// Each global check rejects its value before any handler runs, with the
// library's error code (not 0 and not the handlers' 1).
TEST(Application, GlobalValidatorsRejectBeforeAnyHandler) {
    TempDir dir;
    const std::string source = dir.write("a.sv", "module a; endmodule\n");
    // 4 and -1 lie just outside the range 0 to 3, and 0 is too small for the two counts. The
    // letter x tests a value that is no number, and the last case an unknown option.
    const std::vector<RejectedCase> cases = {
        {{"-O", "4", "compile", source}, "--opt-level"},
        {{"-O", "-1", "compile", source}, "--opt-level"},
        {{"--inline-mult", "0", "compile", source}, "--inline-mult"},
        {{"--unroll-count", "0", "compile", source}, "--unroll-count"},
        {{"--unroll-count", "x", "compile", source}, "--unroll-count"},
        {{"--no-such-option", "compile", source}, "--no-such-option"},
    };
    for (const RejectedCase& c : cases) {
        RecordingRun run(c.args);
        // An empty call means that no handler ran.
        EXPECT_FALSE(run.call.has_value()) << c.message;
        EXPECT_NE(run.exit_code, 0) << c.message;
        EXPECT_NE(run.exit_code, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// The counterpart of the rejected 4 and -1: both ends of the range must reach the handler
// unchanged.
TEST(Application, OptLevelBoundsAreAccepted) {
    TempDir dir;
    const std::string source = dir.write("a.sv", "module a; endmodule\n");
    for (const char* level : {"0", "3"}) {
        RecordingRun run({"-O", level, "compile", source});
        // ASSERT rather than EXPECT, because the next line dereferences call.
        ASSERT_TRUE(run.call.has_value()) << run.err;
        EXPECT_EQ(run.call->opt_level, std::stoi(level));
    }
}

// The last argument of RecordingRun is the result its handler hands back. Both runs use the same
// command line, so the exit code can differ through that result alone.
TEST(Application, HandlerResultIsTheExitCode) {
    TempDir dir;
    const std::string source = dir.write("a.sv", "module a; endmodule\n");
    RecordingRun failing({"compile", source}, 1);
    EXPECT_EQ(failing.exit_code, 1);
    RecordingRun passing({"compile", source}, 0);
    EXPECT_EQ(passing.exit_code, 0);
}

// Unlike a run with no arguments, a bare coverage prints nothing, yet it still counts as success.
TEST(Application, CoverageWithoutSubcommandRunsNothing) {
    RecordingRun run({"coverage"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.call.has_value());
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// Quiet and verbose are given together to show that neither cancels the other.
TEST(Application, GlobalFlagsReachCompile) {
    TempDir dir;
    const std::string source = dir.write("a.sv", "module a; endmodule\n");
    RecordingRun run({"-q", "-v", "--gpu", "--stats", "-O", "2", "compile", source});
    ASSERT_TRUE(run.call.has_value());
    EXPECT_EQ(run.call->command, "compile");
    EXPECT_TRUE(run.call->quiet);
    EXPECT_TRUE(run.call->verbose);
    EXPECT_TRUE(run.call->gpu);
    EXPECT_TRUE(run.call->stats);
    EXPECT_EQ(run.call->opt_level, 2);

    // The same command without flags guards against a handler call that reports them as set
    // regardless; the level falls back to its default of 1.
    RecordingRun plain({"compile", source});
    ASSERT_TRUE(plain.call.has_value());
    EXPECT_FALSE(plain.call->quiet || plain.call->verbose || plain.call->gpu || plain.call->stats);
    EXPECT_EQ(plain.call->opt_level, 1);
}

TEST(Application, SilentIsAnotherNameForQuiet) {
    TempDir dir;
    RecordingRun run({"--silent", "profile", dir.write("a.sv", "")});
    ASSERT_TRUE(run.call.has_value());
    EXPECT_TRUE(run.call->quiet);
}

struct FlagCase {
    std::vector<std::string> args;
    bool verbose;
    bool quiet;
};

// merge is quiet or verbose with its own flags or the global ones; html sees
// the global flags only.
TEST(Application, CoverageFlagsPropagation) {
    TempDir dir;
    const std::string info = dir.write("a.info", "TN:\n");
    // The five cases are no flag, then quiet and verbose, each given once before the subcommand
    // and once after merge.
    const std::vector<FlagCase> merge_cases = {
        {{"coverage", "merge", "-o", "out.info", info}, false, false},
        {{"-q", "coverage", "merge", "-o", "out.info", info}, false, true},
        {{"coverage", "merge", "--quiet", "-o", "out.info", info}, false, true},
        {{"-v", "coverage", "merge", "-o", "out.info", info}, true, false},
        {{"coverage", "merge", "--verbose", "-o", "out.info", info}, true, false},
    };
    for (const FlagCase& c : merge_cases) {
        RecordingRun run(c.args);
        ASSERT_TRUE(run.call.has_value()) << run.err;
        EXPECT_EQ(run.call->command, "merge");
        EXPECT_EQ(run.call->verbose, c.verbose);
        EXPECT_EQ(run.call->quiet, c.quiet);
    }
    // Both flags stand before coverage; the second run repeats the command without them, so the
    // values cannot be constants.
    RecordingRun html({"-q", "-v", "coverage", "html", "-o", "report", info});
    ASSERT_TRUE(html.call.has_value()) << html.err;
    EXPECT_EQ(html.call->command, "html");
    EXPECT_TRUE(html.call->quiet && html.call->verbose);
    RecordingRun html_plain({"coverage", "html", "-o", "report", info});
    ASSERT_TRUE(html_plain.call.has_value());
    EXPECT_FALSE(html_plain.call->quiet || html_plain.call->verbose);
}

// An empty source is enough here, as the test looks at the command and flags alone.
TEST(Application, ProfileSeesGlobalFlags) {
    TempDir dir;
    RecordingRun run({"-q", "profile", dir.write("a.sv", "")});
    ASSERT_TRUE(run.call.has_value());
    EXPECT_EQ(run.call->command, "profile");
    EXPECT_TRUE(run.call->quiet);
    EXPECT_FALSE(run.call->verbose);
}

TEST(Application, CoverageSubcommandRequirements) {
    TempDir dir;
    const std::string info = dir.write("a.info", "TN:\n");
    // Each case breaks one requirement: for merge and for html, the output option, the input, or
    // an input that exists. The path none is never created in the temporary directory.
    const std::vector<std::vector<std::string>> rejected = {
        {"coverage", "merge", info},                                            // no -o
        {"coverage", "merge", "-o", "out.info"},                                // no input
        {"coverage", "merge", "-o", "out.info", (dir.path() / "none").string()},  // missing input
        {"coverage", "html", info},                                             // no -o
        {"coverage", "html", "-o", "report"},                                   // no input
        {"coverage", "html", "-o", "report", (dir.path() / "none").string()},  // missing input
    };
    for (const auto& args : rejected) {
        RecordingRun run(args);
        EXPECT_FALSE(run.call.has_value()) << args.back();
        EXPECT_NE(run.exit_code, 0);
        EXPECT_FALSE(run.err.empty());
    }
}

// Looks at the parsed settings held by the coverage command, not at the recorded call. The inputs
// must keep their order, and is_merge_command must tell the two subcommands apart.
TEST(Application, CoverageSettingsAreStored) {
    TempDir dir;
    const std::string a = dir.write("a.info", "TN:\n");
    const std::string b = dir.write("b.info", "TN:\n");
    RecordingRun merge({"coverage", "merge", "--strict", "-o", "out.info", a, b});
    const CoverageCommand& m = merge.app->coverage_command();
    EXPECT_TRUE(m.is_merge_command());
    EXPECT_TRUE(m.merge_strict);
    EXPECT_EQ(m.get_output_file(), "out.info");
    EXPECT_EQ(m.get_input_files(), (std::vector<std::string>{a, b}));

    RecordingRun html({"coverage", "html", "--title", "T", "--branch-coverage", "--highlight", "-o", "rep", a});
    const CoverageCommand& h = html.app->coverage_command();
    EXPECT_TRUE(h.html_selected);
    EXPECT_FALSE(h.is_merge_command());
    EXPECT_EQ(h.html_title, "T");
    EXPECT_EQ(h.html_output_dir, "rep");
    EXPECT_EQ(h.html_input_file, a);
    EXPECT_TRUE(h.html_branch_coverage && h.html_highlight);
}

// Runs the real Application without RecordingRun, so the merge handler itself reads the file. The
// count x in the DA line is no number; the handler must return 1, print a message even under -q
// and leave no output file.
TEST(Application, RealCoverageHandlersRejectACorruptInput) {
    TempDir dir;
    const std::string info = dir.write("a.info", "TN:\nSF:a.sv\nDA:1,x\nend_of_record\n");
    const std::string output = (dir.path() / "merged.info").string();
    // The pointers belong to output and info, which have to live until run returns; 7 below is the
    // number of entries.
    const char* argv[] = {"korvel", "-q", "coverage", "merge", "-o", output.c_str(), info.c_str()};
    // Created before run, so that the error text is caught.
    testing::CapturedOutput captured;
    Application app;
    EXPECT_EQ(app.run(7, argv), 1);
    EXPECT_EQ(captured.err().rfind("Error: ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
}  // namespace korvel::cli
