/*
 * Checks the text that the severity, finish and stop tasks report, and the file name kept by the
 * dump file task. Most tests walk a table: they build a task, let it write into a string stream
 * and compare the result. For severity tasks, format_message gives only the expanded message,
 * while format_output wraps it in a prefix and a newline. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "system_tasks/dumpfile_task.hpp"
#include "system_tasks/finish_task.hpp"
#include "system_tasks/severity_task.hpp"
#include "system_tasks/stop_task.hpp"

namespace korvel::system_tasks {
namespace {

template <typename Task>
std::string output_of(const Task& task) {
    std::ostringstream out;
    task.format_output(out);
    return out.str();
}

TEST(SeverityTask, NamesPrefixesAndCounter) {
    struct Case {
        SeverityLevel level;
        std::string name, prefix;
    };
    // The last row uses a value outside the enumeration to reach the fallback name and prefix.
    const Case cases[] = {{SeverityLevel::Info, "$info", "Info"},
                          {SeverityLevel::Warning, "$warning", "Warning"},
                          {SeverityLevel::Error, "$error", "Error"},
                          {SeverityLevel::Fatal, "$fatal", "Fatal"},
                          {static_cast<SeverityLevel>(4), "$unknown", "Unknown"}};
    SeverityCounter counter;
    for (const Case& c : cases) {
        SeverityTask task(c.level);
        EXPECT_EQ(task.name(), c.name);
        EXPECT_EQ(task.severity_prefix(), c.prefix);
        counter.record(c.level);
    }
    // A second error makes its count differ from the others, so a counter wired to the wrong level
    // would show.
    counter.record(SeverityLevel::Error);
    EXPECT_EQ(counter.info_count, 1u);
    EXPECT_EQ(counter.warning_count, 1u);
    EXPECT_EQ(counter.error_count, 2u);
    EXPECT_EQ(counter.fatal_count, 1u);  // the value 4 counted nowhere
    counter.reset();
    EXPECT_EQ(counter.info_count + counter.warning_count + counter.error_count + counter.fatal_count, 0u);
}

TEST(SeverityTask, MessageConversions) {
    struct Case {
        std::string message;
        std::vector<TaskArgument> arguments;
        std::string expected;
    };
    // These rules differ from the display family's: %s prints an integer, %d given a string prints
    // 0, and a conversion with no argument left is echoed, so "%d %d" with 3 gives "3 %d".
    const std::vector<Case> cases = {
        {"x=%d", {5L}, "x=5"},
        {"x=%0d", {42L}, "x=42"},
        {"x=%5d", {42L}, "x=   42"},
        {"x=%05d", {-42L}, "x=-0042"},
        {"%s", {7L}, "7"},
        {"%s!", {std::string("text")}, "text!"},
        {"%d", {std::string("text")}, "0"},
        {"%d %d", {3L}, "3 %d"},
        {"%q", {9L}, "9"},  // an unknown conversion still takes its argument, in decimal
        {"%h %H %x %X", {255L, 255L, 171L, 171L}, "ff FF ab AB"},
        {"%o|%b|%c", {-1L, 6L, 72L}, "1777777777777777777777|110|H"},
        {"%8b", {5L}, "     101"},
        {"%h then %d", {-1L, -1L}, "ffffffffffffffff then -1"},
        {"100%% done", {}, "100% done"},
        {"a\\tb\\nc\\\\d\\\"e", {}, "a\tb\nc\\d\"e"},
        {"\\q and \\", {}, "\\q and \\"},
        {"trailing %", {1L}, "trailing %"},
    };
    for (const Case& c : cases) {
        SeverityTask task(SeverityLevel::Info, c.message);
        for (const TaskArgument& argument : c.arguments) {
            if (const long* value = std::get_if<long>(&argument))
                task.add_argument(*value);
            else
                task.add_string_argument(std::get<std::string>(argument));
        }
        std::ostringstream out;
        // No prefix and no newline are written here, so the expected texts hold the message alone.
        task.format_message(out);
        EXPECT_EQ(out.str(), c.expected) << c.message;
    }
}

TEST(SeverityTask, ReportLines) {
    SeverityTask warning = make_warning("x=%d");
    warning.add_argument(5);
    EXPECT_EQ(output_of(warning), "Warning: x=5\n");
    EXPECT_EQ(output_of(make_error("bad")), "Error: bad\n");
    // Set by default even on an info task, whose report makes no use of it.
    EXPECT_EQ(make_info("i").finish_number(), 1);

    SeverityTask info = make_info("hello");
    info.set_source_location("top.sv", 12);
    info.set_time(100);
    EXPECT_EQ(output_of(info), "Info: hello\n");  // only fatal reports show time and place

    // With finish number 1 the report adds time and place. The same kind of task with 0, further
    // down, leaves both out although they are set.
    SeverityTask fatal = make_fatal("boom", 1);
    fatal.set_source_location("top.sv", 12);
    fatal.set_time(100);
    EXPECT_EQ(output_of(fatal), "Fatal: time=100 top.sv:12 boom\n");
    fatal.set_source_location("top.sv", 0);
    EXPECT_EQ(output_of(fatal), "Fatal: time=100 top.sv boom\n");
    // Without a file name the line number is dropped too, and a time of 0 is left out, so only the
    // prefix and message remain.
    fatal.set_source_location("", 12);
    fatal.set_time(0);
    EXPECT_EQ(output_of(fatal), "Fatal: boom\n");

    SeverityTask quiet = make_fatal("quiet", 0);
    quiet.set_source_location("top.sv", 3);
    quiet.set_time(7);
    EXPECT_EQ(output_of(quiet), "Fatal: quiet\n");
}

// Level 1 writes the line with the place and time, and level 2 adds a summary. Values outside 0 to
// 2 act like the nearest end: -1 is silent and 5 equals 2.
TEST(FinishAndStopTasks, ReportsPerVerbosity) {
    struct Case {
        int verbosity;
        std::string finish, stop;
    };
    const Case cases[] = {
        {-1, "", ""},
        {0, "", ""},
        {1, "$finish called from t.sv:3 at time 250\n", "$stop called from t.sv:3 at time 250\n"},
        {2,
         "$finish called from t.sv:3 at time 250\n  Simulation $finish: time=250, exit_code=4\n",
         "$stop called from t.sv:3 at time 250\n  Simulation $stop (breakpoint): time=250\n"},
        {5,
         "$finish called from t.sv:3 at time 250\n  Simulation $finish: time=250, exit_code=4\n",
         "$stop called from t.sv:3 at time 250\n  Simulation $stop (breakpoint): time=250\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream finish, stop;
        // The exit code 4 shows only in the summary of $finish; $stop has none.
        FinishTask(c.verbosity, 4).format_message(finish, 250, "t.sv", 3);
        StopTask(c.verbosity).format_message(stop, 250, "t.sv", 3);
        EXPECT_EQ(finish.str(), c.finish) << c.verbosity;
        EXPECT_EQ(stop.str(), c.stop) << c.verbosity;
    }
    EXPECT_EQ(FinishTask().verbosity(), 1);
    EXPECT_EQ(FinishTask().exit_code(), 0);
    // The constructor raises a negative level to 0, so the getter does not return the -3 passed
    // in.
    EXPECT_EQ(FinishTask(-3).verbosity(), 0);
    EXPECT_EQ(StopTask().verbosity(), 1);
    std::ostringstream unknown;
    // An empty file name is replaced by a placeholder and the line number is omitted. The default
    // level of 1 keeps the report to one line.
    FinishTask().format_message(unknown, 9, "", 0);
    EXPECT_EQ(unknown.str(), "$finish called from <unknown location> at time 9\n");
}

// The default name applies only until a name is given, through the setter or the constructor.
TEST(DumpfileTask, DefaultsToDumpVcd) {
    DumpfileTask task;
    EXPECT_EQ(task.filename(), "dump.vcd");
    task.set_filename("waves.vcd");
    EXPECT_EQ(task.filename(), "waves.vcd");
    EXPECT_EQ(DumpfileTask("given.vcd").filename(), "given.vcd");
}

}  // namespace
}  // namespace korvel::system_tasks
