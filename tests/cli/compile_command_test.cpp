// Options of the `compile` command: defaults, checks, negated flags, optional
// values and the callback's requirement of something to compile.
#include <gtest/gtest.h>

#include "cli/option_checks.hpp"
#include "cli_test_support.hpp"

namespace korvel::cli {
namespace {

using testing::RecordingRun;
using testing::TempDir;

// Parses real command lines but compiles nothing: a test looks at whether the handler was reached,
// then at the option values the application kept.
class CompileOptions : public ::testing::Test {
protected:
    // Runs `korvel compile <args>`; the handler only records the call.
    std::unique_ptr<RecordingRun> compile(std::vector<std::string> args) {
        // RecordingRun puts the program name in front of this, so {"-j", "2"} becomes korvel
        // compile -j 2.
        args.insert(args.begin(), "compile");
        // Held by pointer because a RecordingRun can be neither copied nor moved.
        return std::make_unique<RecordingRun>(args);
    }

    // Must stay above `source`, whose initializer writes into this directory.
    TempDir dir;
    std::string source = dir.write("top.sv", "module top; endmodule\n");
};

// Gives nothing but one source, so every other value read here comes from the option's default.
TEST_F(CompileOptions, Defaults) {
    auto run = compile({source});
    ASSERT_TRUE(run->call.has_value()) << run->err;
    const CompileCommand& c = run->app->compile_command();
    EXPECT_EQ(c.get_source_files(), std::vector<std::string>{source});
    EXPECT_TRUE(c.get_file_lists().empty());
    EXPECT_EQ(c.get_top_module(), "");
    EXPECT_EQ(c.get_output_dir(), "obj_dir");
    EXPECT_FALSE(c.is_trace_vcd_enabled());
    EXPECT_EQ(c.get_trace_vcd_filename(), "trace.vcd");
    EXPECT_FALSE(c.is_trace_fst_enabled());
    EXPECT_EQ(c.get_trace_fst_filename(), "trace.fst");
    EXPECT_EQ(c.get_trace_depth(), 0u);
    EXPECT_EQ(c.get_trace_max_width(), 0u);
    EXPECT_FALSE(c.is_lint_only());
    EXPECT_EQ(c.get_coverage_output_file(), "coverage.info");
    EXPECT_FALSE(c.is_coverage_enabled());
    EXPECT_TRUE(c.is_coverage_exclude_pragmas_enabled());
    EXPECT_TRUE(c.is_coverage_warn_nested_enabled());
    EXPECT_TRUE(c.is_coverage_warn_unclosed_enabled());
    EXPECT_EQ(c.get_error_limit(), 100u);
    EXPECT_FALSE(c.is_diagnostics_sarif_enabled());
    EXPECT_TRUE(c.is_color_enabled());
    EXPECT_TRUE(c.is_config_valid());
    EXPECT_TRUE(c.get_config_warnings().is_null());
    EXPECT_EQ(c.get_parallel_jobs(), 0u);
    // Also the lowest value the option accepts; -2 is rejected in ChecksRejectBadValues.
    EXPECT_EQ(c.get_vpi_depth(), -1);
    EXPECT_EQ(c.get_broker_url(), default_broker_url);
    EXPECT_EQ(c.get_broker_ca_file(), "");
    EXPECT_FALSE(c.is_aes_cbc_allowed());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(c.get_broker_url().rfind("https://", 0), 0u);
    EXPECT_NE(c.get_broker_url().find("/api/v1"), std::string::npos);
    EXPECT_TRUE(c.get_suppressed_warnings().empty());
}

// Nearly every option gets a value that differs from its default, so a value that was dropped or
// stored under another option shows up.
TEST_F(CompileOptions, ValuesAreStored) {
    const std::string inc = dir.mkdir("inc");
    // Options that can take several words are followed here by another option, which ends their
    // list. The source comes last, after a flag without a value, so nothing else can claim it.
    auto run = compile({"--top", "top", "-o", "out", "--trace-vcd", "--trace-vcd-file", "w.vcd", "--trace-fst",
                        "--trace-fst-file", "w.fst", "--trace-depth", "3", "--trace-max-width", "64",
                        "--lint-only", "-I", inc, "--timescale", "1ns/1ps", "--coverage-file", "c.info",
                        "--error-limit", "0", "--max-time", "1us", "-DWIDTH=8", "-D", "FAST", "-GN=4",
                        "--Werror", "--Wall", "--Wextra", "--Wno-width", "--Wno-unused", "--Wno-implicit",
                        "--plugin", "p.so", "-j", "16", "--vpi-depth", "100", "--broker-url", "https://b/api/v1",
                        "--broker-ca-file", source, "--allow-aes-cbc", source});
    ASSERT_TRUE(run->call.has_value()) << run->err;
    const CompileCommand& c = run->app->compile_command();
    EXPECT_EQ(c.get_top_module(), "top");
    EXPECT_EQ(c.get_output_dir(), "out");
    EXPECT_TRUE(c.is_trace_vcd_enabled());
    EXPECT_EQ(c.get_trace_vcd_filename(), "w.vcd");
    EXPECT_TRUE(c.is_trace_fst_enabled());
    EXPECT_EQ(c.get_trace_fst_filename(), "w.fst");
    EXPECT_EQ(c.get_trace_depth(), 3u);
    EXPECT_EQ(c.get_trace_max_width(), 64u);
    EXPECT_TRUE(c.is_lint_only());
    EXPECT_EQ(c.get_include_dirs(), std::vector<std::string>{inc});
    EXPECT_EQ(c.get_timescale(), "1ns/1ps");
    EXPECT_EQ(c.get_coverage_output_file(), "c.info");
    EXPECT_EQ(c.get_error_limit(), 0u);
    EXPECT_EQ(c.get_max_time(), "1us");
    // The attached form -DWIDTH=8 and the separate form -D FAST feed one list, in command line
    // order.
    EXPECT_EQ(c.get_defines(), (std::vector<std::string>{"WIDTH=8", "FAST"}));
    EXPECT_EQ(c.get_param_overrides(), std::vector<std::string>{"N=4"});
    EXPECT_TRUE(c.is_werror_enabled() && c.is_wall_enabled() && c.is_wextra_enabled());
    // The order is fixed and not that of the command line, which names width, unused, implicit.
    EXPECT_EQ(c.get_suppressed_warnings(), (std::vector<std::string>{"unused", "width", "implicit"}));
    EXPECT_EQ(c.get_plugins(), std::vector<std::string>{"p.so"});
    EXPECT_EQ(c.get_parallel_jobs(), 16u);
    EXPECT_EQ(c.get_vpi_depth(), 100);
    EXPECT_EQ(c.get_broker_url(), "https://b/api/v1");
    // The option demands an existing file, and the source serves as one; its content plays no part
    // in parsing.
    EXPECT_EQ(c.get_broker_ca_file(), source);
    EXPECT_TRUE(c.is_aes_cbc_allowed());
    EXPECT_EQ(c.get_source_files(), std::vector<std::string>{source});
}

// These flags turn off settings that Defaults shows to be on, so each one has a visible effect.
TEST_F(CompileOptions, NegatedFlags) {
    auto negated = compile({"--coverage-no-exclude", "--no-coverage-warn-nested", "--no-coverage-warn-unclosed",
                            "--no-color", source});
    ASSERT_TRUE(negated->call.has_value()) << negated->err;
    const CompileCommand& n = negated->app->compile_command();
    EXPECT_FALSE(n.is_coverage_exclude_pragmas_enabled());
    EXPECT_FALSE(n.is_coverage_warn_nested_enabled());
    EXPECT_FALSE(n.is_coverage_warn_unclosed_enabled());
    EXPECT_FALSE(n.is_color_enabled());
    // Adjusting coverage details does not switch coverage itself on.
    EXPECT_FALSE(n.is_coverage_enabled());

    // With both forms on one line, the positive flag given later undoes the negated one before it.
    auto positive = compile({"--coverage-no-exclude", "--coverage-exclude-pragmas", "--color", source});
    ASSERT_TRUE(positive->call.has_value()) << positive->err;
    EXPECT_TRUE(positive->app->compile_command().is_coverage_exclude_pragmas_enabled());
    EXPECT_TRUE(positive->app->compile_command().is_color_enabled());
}

// Each flag is tried alone first, since in a combined run one working flag would hide another that
// fails to enable coverage.
TEST_F(CompileOptions, EveryCoverageKindEnablesCoverage) {
    for (const char* flag : {"--coverage", "--coverage-line", "--coverage-branch", "--coverage-toggle",
                             "--coverage-fsm", "--coverage-functional", "--coverage-assert"}) {
        auto run = compile({flag, source});
        ASSERT_TRUE(run->call.has_value()) << flag;
        EXPECT_TRUE(run->app->compile_command().is_coverage_enabled()) << flag;
    }
    auto run = compile({"--coverage-branch", "--coverage-toggle", "--coverage-fsm", "--coverage-functional",
                        "--coverage-assert", "--coverage-line", source});
    const CompileCommand& c = run->app->compile_command();
    // is_coverage_line_only holds even though the other kinds are on as well, so it tells that
    // --coverage-line was given and not that line coverage is the sole kind.
    EXPECT_TRUE(c.is_coverage_branch_enabled() && c.is_coverage_toggle_enabled() && c.is_coverage_fsm_enabled() &&
                c.is_coverage_functional_enabled() && c.is_coverage_assert_enabled() && c.is_coverage_line_only());
}

// Each case pairs arguments with a piece of the expected error text. A valid source follows the
// bad value wherever possible, so that the failure cannot come from having nothing to compile. The
// numeric cases sit just outside a limit, such as 101 and -2 for --vpi-depth, whose range runs
// from -1 to 100.
TEST_F(CompileOptions, ChecksRejectBadValues) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-D", "foo.v", source}, "did you forget the define name?"},
        {{"-D", "inc/x", source}, "did you forget the define name?"},
        {{"-D", "PATH=a\\b", source}, "did you forget the define name?"},
        {{"-DFILE=dir/f", source}, "did you forget the define name?"},
        {{"-G", "x.sv", source}, "did you forget the parameter name?"},
        {{"--plugin", "lib.sv", source}, "use --plugin=/path/to/plugin.so"},
        {{"--diagnostics-sarif=out.sv", source}, "use = for attached form"},
        {{"--vpi-depth", "101", source}, "--vpi-depth"},
        {{"--vpi-depth", "-2", source}, "--vpi-depth"},
        {{"--trace-depth", "-1", source}, "--trace-depth"},
        {{"--trace-max-width", "-5", source}, "--trace-max-width"},
        {{"--error-limit", "-1", source}, "--error-limit"},
        {{"-j", "-3", source}, "--jobs"},
        {{"-I", dir.path().string() + "/none", source}, "--include"},
        {{"-f", dir.path().string() + "/none.f", source}, "--filelist"},
        {{"--config", dir.path().string() + "/none.json", source}, "--config"},
        {{dir.path().string() + "/missing.sv"}, "sources"},
        {{"--broker-url", "http://keys.example.com/api/v1", source}, "Broker URL must start with https://"},
        {{"--broker-url", "keys.example.com", source}, "Broker URL must start with https://"},
        {{"--broker-ca-file", dir.path().string() + "/none.pem", source}, "--broker-ca-file"},
    };
    for (const auto& [args, message] : cases) {
        auto run = compile(args);
        // No recorded call means that parsing stopped the run before the handler.
        EXPECT_FALSE(run->call.has_value()) << args.front();
        EXPECT_NE(run->exit_code, 0) << args.front();
        // Code 1 is what the compile handler returns for its own failures, so a rejected command
        // line must stay distinguishable from it.
        EXPECT_NE(run->exit_code, 1) << args.front();
        // Short options are reported by their long names: a bad -j is looked up as --jobs.
        EXPECT_NE(run->err.find(message), std::string::npos) << args.front() << ": " << run->err;
    }
}

// The counterpart of the rejected values, close to the same limits: both ends of the --vpi-depth
// range, a define of ".v" with nothing before the ending, an empty broker URL, and a scheme in
// capitals, which shows that its letter case does not matter.
TEST_F(CompileOptions, ChecksAcceptGoodValues) {
    const std::vector<std::vector<std::string>> cases = {
        {"-D", "WIDTH=8", source}, {"-DWIDTH=8", source},  {"-D", ".v", source},
        {"-D", "", source},        {"--plugin", "p.so", source}, {"--plugin=/abs/p.so", source},
        {"-G", "N=3", source},     {"--vpi-depth", "-1", source}, {"--vpi-depth", "100", source},
        {"-D", "X.svh", source},   {"--broker-url", "", source}, {"--broker-url", "HTTPS://b:8443/x", source},
    };
    for (const auto& args : cases) {
        auto run = compile(args);
        // Printing args[1] requires each case to hold at least two arguments.
        EXPECT_TRUE(run->call.has_value()) << args.front() << " " << args[1] << ": " << run->err;
    }
}

// An ending counts only with something in front of it, so "a.v" matches and ".v" does not. "a.svh"
// fails because its last three characters are "svh" and not ".vh".
TEST(SourceFileLike, Endings) {
    for (const char* yes : {"a.sv", "a.vh", "a.v", "a.h", "dir/x.sv"}) {
        EXPECT_TRUE(looks_like_source_file(yes)) << yes;
    }
    for (const char* no : {"", ".sv", ".v", ".h", ".vh", "a.svh", "a.so", "WIDTH=8", "v"}) {
        EXPECT_FALSE(looks_like_source_file(no)) << no;
    }
}

// Without sources and file lists every single option is still valid, so the error comes from the
// command's callback, which looks at both together.
TEST_F(CompileOptions, NothingToCompileIsRequiredError) {
    auto run = compile({});
    EXPECT_FALSE(run->call.has_value());
    EXPECT_NE(run->exit_code, 0);
    EXPECT_NE(run->err.find("At least one source file or file list (-f) is required"), std::string::npos)
        << run->err;
    // The callback's error carries the same code that CLI11 uses for a missing required option.
    EXPECT_EQ(run->exit_code, static_cast<int>(CLI::ExitCodes::RequiredError));
}

// Parsing keeps just the path of the list. The sources stay empty here even though the list names
// one; its entries are added later, by the compile handler.
TEST_F(CompileOptions, FileListAloneProceeds) {
    const std::string list = dir.write("sources.f", source + "\n");
    auto run = compile({"-f", list});
    ASSERT_TRUE(run->call.has_value()) << run->err;
    EXPECT_EQ(run->app->compile_command().get_file_lists(), std::vector<std::string>{list});
    EXPECT_TRUE(run->app->compile_command().get_source_files().empty());
}

// Optional values: a word that fails an option's check after its first value
// is left for the sources; one that passes is taken.
TEST_F(CompileOptions, OptionalValuesFailingChecksBecomeSources) {
    const std::string inc = dir.mkdir("inc");
    // The source exists, but it is a file and not a directory, so -I leaves it.
    auto include = compile({"-I", inc, source});
    ASSERT_TRUE(include->call.has_value()) << include->err;
    EXPECT_EQ(include->app->compile_command().get_include_dirs(), std::vector<std::string>{inc});
    EXPECT_EQ(include->app->compile_command().get_source_files(), std::vector<std::string>{source});

    // "B" has neither a slash nor a source ending and becomes a second define; the path of top.sv
    // fails that check and ends the list.
    auto defines = compile({"-D", "A=1", "B", source});
    ASSERT_TRUE(defines->call.has_value()) << defines->err;
    EXPECT_EQ(defines->app->compile_command().get_defines(), (std::vector<std::string>{"A=1", "B"}));
    EXPECT_EQ(defines->app->compile_command().get_source_files(), std::vector<std::string>{source});

    // The value may be left out: the word that follows fails the check, so the option is on with
    // an empty file name. Attached with "=", a source name is an error instead, as
    // ChecksRejectBadValues shows.
    auto sarif = compile({"--diagnostics-sarif", source});
    ASSERT_TRUE(sarif->call.has_value()) << sarif->err;
    EXPECT_TRUE(sarif->app->compile_command().is_diagnostics_sarif_enabled());
    EXPECT_EQ(sarif->app->compile_command().get_diagnostics_sarif_file(), "");
    EXPECT_EQ(sarif->app->compile_command().get_source_files(), std::vector<std::string>{source});
}

// The reverse side of the optional values: a source placed after an option is lost to it when it
// passes that option's check.
TEST_F(CompileOptions, OptionalValuesPassingChecksAreTaken) {
    const std::string list = dir.write("a.f", "");
    auto lists = compile({"-f", list, source});
    ASSERT_TRUE(lists->call.has_value()) << lists->err;
    // The source is an existing file, which is enough for -f, so it is taken as a second list and
    // no positional source remains. The run still proceeds because a file list suffices.
    EXPECT_EQ(lists->app->compile_command().get_file_lists(), (std::vector<std::string>{list, source}));
    EXPECT_TRUE(lists->app->compile_command().get_source_files().empty());

    // The report need not exist beforehand, unlike an input file.
    auto sarif = compile({"--diagnostics-sarif", "report.sarif", source});
    ASSERT_TRUE(sarif->call.has_value()) << sarif->err;
    EXPECT_TRUE(sarif->app->compile_command().is_diagnostics_sarif_enabled());
    EXPECT_EQ(sarif->app->compile_command().get_diagnostics_sarif_file(), "report.sarif");

    // At the end of the line there is no word to take, and the option still counts as given.
    auto last = compile({source, "--diagnostics-sarif"});
    ASSERT_TRUE(last->call.has_value()) << last->err;
    EXPECT_TRUE(last->app->compile_command().is_diagnostics_sarif_enabled());
}

TEST_F(CompileOptions, PositionalSourcesAfterOptionsAndEndOfOptions) {
    const std::string other = dir.write("other.sv", "module other; endmodule\n");
    auto run = compile({source, "--top", "top", other, "--", "-o"});
    EXPECT_FALSE(run->call.has_value());  // "-o" after "--" is a source that does not exist
    // The same line without the "--" part, which proves that "-o" caused the rejection. --top
    // takes exactly one word, so the sources on both sides of it are gathered in order.
    auto ok = compile({source, "--top", "top", other});
    ASSERT_TRUE(ok->call.has_value()) << ok->err;
    EXPECT_EQ(ok->app->compile_command().get_source_files(), (std::vector<std::string>{source, other}));
}

}  // namespace
}  // namespace korvel::cli
