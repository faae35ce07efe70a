// The build invoker with real child processes. A fake "cmake" placed first on
// PATH records its arguments and plays the outcomes the invoker must handle.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "codegen/program/build_invoker.hpp"
#include "program_test_support.hpp"

namespace korvel::codegen {
namespace {

using program_test::count_of;
using program_test::read_file;
using program_test::TempDir;
using program_test::write_text;

bool has(const std::string& text, const std::string& needle) { return text.find(needle) != std::string::npos; }

// The shebang line and the execute bit together let the file be started directly as a program,
// with no shell named by the caller.
void write_script(const std::filesystem::path& path, const std::string& body) {
    write_text(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
}

TEST(BuildInvokerRun, SuccessCapturesBothStreamsInOrder) {
    BuildInvoker invoker("/tmp");
    // The stderr line is expected between the two stdout lines, so both streams must land in one
    // buffer in the order they were written.
    const BuildResult r = invoker.execute_command({"sh", "-c", "echo first; echo second 1>&2; echo third"});
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "first\nsecond\nthird\n");
    EXPECT_EQ(r.error_message, "");
}

TEST(BuildInvokerRun, ExitStatusIsReported) {
    BuildInvoker invoker("/tmp");
    // A command that ran and failed keeps its own status and an empty error_message, which sets it
    // apart from one that could not start.
    const BuildResult r = invoker.execute_command({"sh", "-c", "echo failing; exit 3"});
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.output, "failing\n");
    EXPECT_EQ(r.error_message, "");
}

TEST(BuildInvokerRun, ChildKilledBySignalIsAFailure) {
    BuildInvoker invoker("/tmp");
    // The shell replaces $$ with its own process id, so the direct child dies by signal instead of
    // exiting. The result is then 128 + 9 = 137.
    const BuildResult r = invoker.execute_command({"sh", "-c", "kill -9 $$"});
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.exit_code, 128 + 9);
    EXPECT_TRUE(has(r.error_message, "signal 9")) << r.error_message;
}

TEST(BuildInvokerRun, MissingProgramRunsNothing) {
    BuildInvoker invoker("/tmp");
    // Covers a bare name that a PATH search cannot find, an absolute path that does not exist, and
    // an empty argument list. The expected -1 lies outside the 0 to 255 range of real exit
    // statuses.
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{"korvel-no-such-program", "x"}, std::vector<std::string>{"/nonexistent/prog"},
          std::vector<std::string>{}}) {
        const BuildResult r = invoker.execute_command(argv);
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.exit_code, -1);
        EXPECT_TRUE(r.error_message.starts_with("Error: Failed to execute command: ")) << r.error_message;
    }
}

TEST(BuildInvokerRun, ArgumentsAndPathsReachTheChildLiterally) {
    TempDir tmp;
    // A shell that parsed this path would split it at the blank and the semicolon, or run the
    // touch inside it.
    const auto dir = tmp.path() / "dir with blanks;$(touch PWNED)'\"`x`";
    const auto script = dir / "print args";
    // The brackets make argument boundaries visible: "a b" prints as [a b], while a split would
    // print [a] and [b] on separate lines.
    write_script(script, "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    const std::vector<std::string> args = {"a b", "$(touch PWNED2)", "x;y|z&w", "*", "'q'", "\"d\"", "$HOME"};
    std::vector<std::string> argv = {script.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const BuildResult r = BuildInvoker("/tmp").execute_command(argv);
    ASSERT_TRUE(r.success) << r.output << r.error_message;
    std::string expected;
    for (const auto& a : args) expected += "[" + a + "]\n";
    EXPECT_EQ(r.output, expected);
    EXPECT_FALSE(std::filesystem::exists("PWNED"));
    EXPECT_FALSE(std::filesystem::exists("PWNED2"));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "PWNED"));
}

TEST(BuildInvokerRun, LongOutputIsCapturedWholeAndEchoed) {
    BuildInvoker invoker("/tmp");
    invoker.echo_output = true;
    testing::internal::CaptureStdout();
    // The loop prints 61,890 bytes in 3000 lines, so a capture that stopped after one small read
    // would miss the count and the last line.
    const BuildResult r = invoker.execute_command(
        {"sh", "-c", "i=0; while [ $i -lt 3000 ]; do echo line-$i-0123456789; i=$((i+1)); done"});
    // Collected before the first ASSERT, because an early return would leave stdout redirected for
    // the tests that follow.
    const std::string echoed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(r.success);
    EXPECT_EQ(count_of(r.output, "\n"), 3000u);
    EXPECT_TRUE(has(r.output, "line-0-0123456789\nline-1-"));
    EXPECT_TRUE(r.output.ends_with("line-2999-0123456789\n"));
    EXPECT_EQ(echoed, r.output);
}

TEST(BuildInvokerSettings, JobsDirectoriesAndProgramLookup) {
    // Values are held between 1 and 8: 16 drops to 8, 0 rises to 1, and 3 passes through.
    EXPECT_EQ(BuildInvoker::clamp_jobs(16), 8u);
    EXPECT_EQ(BuildInvoker::clamp_jobs(0), 1u);
    EXPECT_EQ(BuildInvoker::clamp_jobs(3), 3u);
    BuildInvoker invoker("/work/out");
    EXPECT_GE(invoker.parallel_jobs(), 1u);
    EXPECT_LE(invoker.parallel_jobs(), 8u);
    // An explicit setting is not clamped, so 12 stays 12 although the default never exceeds 8.
    invoker.set_parallel_jobs(12);
    EXPECT_EQ(invoker.parallel_jobs(), 12u);
    EXPECT_EQ(invoker.build_dir(), std::filesystem::path("/work/out/build"));
    // A configuration belongs to one build directory, so moving to another must clear the flag.
    invoker.configured = true;
    invoker.set_build_dir("/elsewhere");
    EXPECT_FALSE(invoker.configured);
    EXPECT_EQ(invoker.build_dir(), std::filesystem::path("/elsewhere"));
    // An empty source directory gives an empty build directory, not a relative "build".
    EXPECT_EQ(BuildInvoker(std::filesystem::path()).build_dir(), std::filesystem::path());
    invoker.set_generator("Unix Makefiles");
    EXPECT_EQ(invoker.generator(), "Unix Makefiles");
    const std::string detected = BuildInvoker("/tmp").detect_generator();
    // The answer depends on the machine, so the expected value comes from the same program lookup
    // and holds with or without ninja.
    EXPECT_EQ(detected, BuildInvoker::find_program("ninja") ? "Ninja" : "Unix Makefiles");
    EXPECT_TRUE(BuildInvoker::find_program("sh").has_value());
    EXPECT_FALSE(BuildInvoker::find_program("korvel-no-such-program").has_value());
}

TEST(BuildInvokerSettings, ConfigureArguments) {
    BuildInvoker invoker("/out dir");
    EXPECT_EQ(invoker.configure_arguments("Ninja"),
              (std::vector<std::string>{"cmake", "-B", "/out dir/build", "-S", "/out dir", "-G", "Ninja",
                                        "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_CXX_COMPILER=clang++"}));
    // Setting the level appends two elements to the nine above, giving 11 with the new ones at
    // indexes 9 and 10. Each stays a single argument despite its blanks.
    invoker.opt_level = 2;
    const auto args = invoker.configure_arguments("Ninja");
    ASSERT_EQ(args.size(), 11u);
    EXPECT_EQ(args[9], "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG");
    EXPECT_EQ(args[10], "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG -g");
    invoker.verbose = true;
    EXPECT_EQ(invoker.build_arguments(4),
              (std::vector<std::string>{"cmake", "--build", "/out dir/build", "-j", "4", "--verbose"}));
}

TEST(BuildInvokerSteps, ConfigureRefusesMissingInputs) {
    TempDir tmp;
    // Braces are needed here: with parentheses the line would declare a function instead of an
    // object.
    BuildInvoker no_dir{std::filesystem::path()};
    EXPECT_EQ(no_dir.configure().error_message, "Error: No source directory specified");
    BuildInvoker missing(tmp.path() / "absent");
    EXPECT_EQ(missing.configure().error_message,
              "Error: Source directory does not exist: " + (tmp.path() / "absent").string());
    BuildInvoker empty(tmp.path());
    const BuildResult r = empty.configure();
    EXPECT_EQ(r.error_message, "Error: No CMakeLists.txt found in " + tmp.path().string());
    EXPECT_EQ(r.exit_code, -1);
    EXPECT_FALSE(r.success);
    // The refused configure left the invoker unconfigured and the directory holds no cache from an
    // earlier run, so build stops before starting cmake.
    const BuildResult b = empty.build();
    EXPECT_EQ(b.error_message, "Error: Project not configured. Call configure() first.");
    EXPECT_EQ(b.exit_code, -1);
}

// Runs the steps against a fake cmake that logs its arguments, one per line.
class FakeCMake : public testing::Test {
protected:
    // Puts bin_ ahead of the old PATH, which stays reachable for other programs. No cmake exists
    // in bin_ until a test calls fake(), so each test must do that before running a step.
    void SetUp() override {
        const char* old = std::getenv("PATH");
        old_path_ = old != nullptr ? old : "";
        bin_ = tmp_.path() / "bin";
        ::setenv("PATH", (bin_.string() + ":" + old_path_).c_str(), 1);
        // The blank, dollar sign and quotes make every step that uses this directory also check
        // that paths are passed on literally.
        source_ = tmp_.path() / "out $dir 'q'";
        write_text(source_ / "CMakeLists.txt", "project(x)\n");
    }
    // The environment belongs to the whole process, so a PATH left changed would reach later
    // tests.
    void TearDown() override { ::setenv("PATH", old_path_.c_str(), 1); }

    // The fake prints "ARG:<arg>" lines into the log and runs `behaviour`.
    void fake(const std::string& behaviour) {
        // Lines are appended, so the log gathers all calls of one test. CALL is written after the
        // arguments but before the behaviour, so a call that then fails is still counted.
        write_script(bin_ / "cmake", "for a in \"$@\"; do printf 'ARG:%s\\n' \"$a\" >> '" + log().string() +
                                         "'; done\necho CALL >> '" + log().string() + "'\n" + behaviour);
    }
    std::filesystem::path log() const { return tmp_.path() / "calls.log"; }

    TempDir tmp_;
    std::filesystem::path bin_;
    std::filesystem::path source_;
    std::string old_path_;
};

TEST_F(FakeCMake, ConfigurePassesPathsUnchangedAndKeepsTheGenerator) {
    fake("echo configured\nexit 0\n");
    BuildInvoker invoker(source_);
    const BuildResult r = invoker.configure();
    ASSERT_TRUE(r.success) << r.error_message;
    EXPECT_EQ(r.output, "configured\n");
    EXPECT_TRUE(invoker.configured);
    // No generator was set by the test, so configure itself must have stored the one it chose.
    EXPECT_FALSE(invoker.generator_name.empty());
    const std::string calls = read_file(log());
    // Matching one contiguous string checks the order of the arguments and that each path arrived
    // as a single one.
    EXPECT_TRUE(has(calls, "ARG:-B\nARG:" + (source_ / "build").string() + "\nARG:-S\nARG:" + source_.string() + "\n"));
}

TEST_F(FakeCMake, FailedConfigureReportsTheStatus) {
    fake("echo broken >&2\nexit 2\n");
    BuildInvoker invoker(source_);
    const BuildResult r = invoker.configure();
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.error_message, "");
    EXPECT_EQ(r.output, "broken\n");
    EXPECT_FALSE(invoker.configured);
}

TEST_F(FakeCMake, BuildAcceptsAnEarlierConfiguration) {
    fake("exit 0\n");
    // An empty cache file is enough: the test never calls configure or sets the flag, yet build
    // goes ahead.
    write_text(source_ / "build" / "CMakeCache.txt", "");
    BuildInvoker invoker(source_);
    invoker.set_parallel_jobs(3);
    EXPECT_TRUE(invoker.build().success);
    // CALL directly after the 3 shows that no further argument followed the job count.
    EXPECT_TRUE(has(read_file(log()), "ARG:--build\nARG:" + (source_ / "build").string() + "\nARG:-j\nARG:3\nCALL"));
}

TEST_F(FakeCMake, DependencyFileErrorsAreRetriedWithFewerJobs) {
    // This fake fails every time with a message naming a .d file, so build uses up all its
    // retries.
    fake("echo 'ninja: error opening CMakeFiles/x.dir/a.cpp.o.d'\nexit 1\n");
    BuildInvoker invoker(source_);
    // Setting the flag directly skips configure, so the log holds build calls only.
    invoker.configured = true;
    invoker.set_parallel_jobs(8);
    testing::internal::CaptureStderr();
    const BuildResult r = invoker.build();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.exit_code, 1);
    // One first attempt with 8 jobs plus retries with 4, 2 and 1 makes four calls.
    EXPECT_EQ(count_of(read_file(log()), "CALL"), 4u);
    EXPECT_TRUE(has(read_file(log()), "ARG:-j\nARG:8\nCALL\n"));
    EXPECT_TRUE(has(err, "[korvel] Build failed with .d file error, retrying with -j 4 (1/3)...\n"
                         "[korvel] Build failed with .d file error, retrying with -j 2 (2/3)...\n"
                         "[korvel] Build failed with .d file error, retrying with -j 1 (3/3)...\n"));
}

TEST_F(FakeCMake, OtherBuildFailuresAreNotRetried) {
    // Shares the words "error opening" and the exit status with the retried case but names no .d
    // file, so one call is expected.
    fake("echo 'error opening something else'\nexit 1\n");
    BuildInvoker invoker(source_);
    invoker.configured = true;
    const BuildResult r = invoker.build();
    EXPECT_FALSE(r.success);
    EXPECT_EQ(count_of(read_file(log()), "CALL"), 1u);
}

TEST_F(FakeCMake, ConfigureAndBuildJoinsTheOutputsOnFailure) {
    // Only the build step passes --build, so the fake exits with 4 there. The configure call falls
    // through the loop, prints config-log and succeeds.
    fake("for a in \"$@\"; do if [ \"$a\" = --build ]; then echo build-log; exit 4; fi; done\necho config-log\n");
    BuildInvoker invoker(source_);
    const BuildResult r = invoker.configure_and_build();
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_EQ(r.output, "=== Configuration Output ===\nconfig-log\n\n=== Build Output ===\nbuild-log\n");
}

TEST_F(FakeCMake, CleanFirstRemovesTheBuildDirectory) {
    fake("exit 0\n");
    write_text(source_ / "build" / "stale.txt", "old");
    BuildInvoker invoker(source_);
    invoker.clean_first = true;
    // The fake cmake touches nothing in the build directory, so the stale file can only disappear
    // through the invoker's own cleaning.
    ASSERT_TRUE(invoker.configure().success);
    EXPECT_FALSE(std::filesystem::exists(source_ / "build" / "stale.txt"));
}

}  // namespace
}  // namespace korvel::codegen
