// Display-family formatting: the conversions Icarus Verilog shares with the
// formatter are compared with Icarus' $display of the same 64-bit values; the
// formatter's own rules (upper-case digits, echoed unknown conversions, skipped
// arguments, line endings) are checked from a table.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "test_support.hpp"
#include "system_tasks/display_task.hpp"
#include "system_tasks/monitor_task.hpp"
#include "system_tasks/strobe_task.hpp"
#include "system_tasks/write_task.hpp"

namespace korvel::system_tasks {
namespace {

// One row for both the Icarus table and the formatter's own rules. The format keeps its
// SystemVerilog escapes: a C++ literal "\\n" is a backslash and an n here, and the formatter turns
// the pair into a line feed.
struct FormatCase {
    std::string format;
    // The rows write integers with an L suffix so that they are held as the long alternative, the
    // one that render looks for.
    std::vector<TaskArgument> arguments;
    std::string expected;  // without the newline
};

// Builds a fresh task per call, so no argument carries over between cases. Being a template, it
// runs the same row through tasks that differ only in their line ending.
template <typename Task>
std::string render(const std::string& format, const std::vector<TaskArgument>& arguments) {
    Task task(format);
    for (const TaskArgument& argument : arguments) {
        // get_if returns null when the variant holds a string, so the std::get in the other branch
        // cannot throw.
        if (const long* value = std::get_if<long>(&argument))
            task.add_argument(*value);
        else
            task.add_string_argument(std::get<std::string>(argument));
    }
    std::ostringstream out;
    task.format_output(out);
    return out.str();
}

// Cases where Icarus prints the same text; the expected texts were taken from
// Icarus' output, and the oracle test below checks them against it again.
const std::vector<FormatCase> kIcarusCases = {
    {"a=%0d b=%0h", {10L, 255L}, "a=10 b=ff"},
    {"[%5d]", {42L}, "[   42]"},
    {"[%05d]", {42L}, "[00042]"},
    {"[%0d]", {42L}, "[42]"},
    {"[%5d]", {-5L}, "[   -5]"},
    {"[%05d]", {-5L}, "[-0005]"},
    {"[%0d]", {-9223372036854775807L - 1}, "[-9223372036854775808]"},
    {"[%3d]", {1234567L}, "[1234567]"},
    {"[%0h]", {-1L}, "[ffffffffffffffff]"},
    {"[%0x]", {3054L}, "[bee]"},
    {"[%0o]", {-1L}, "[1777777777777777777777]"},
    {"[%0o]", {8L}, "[10]"},
    {"[%0b]", {5L}, "[101]"},
    {"[%0b]", {0L}, "[0]"},
    {"[%0b]", {-1L}, "[" + std::string(64, '1') + "]"},
    {"[%c]", {65L}, "[A]"},
    {"[%s]", {std::string("hello")}, "[hello]"},
    {"tab\\there \\\\ quote\\\"", {}, "tab\there \\ quote\""},
    {"line\\nbreak", {}, "line\nbreak"},
    {"100%%", {}, "100%"},
};

// Writes one $display per case into a single initial block. The variables are shared by all cases:
// v has four elements and there is one s, so a case may hold at most four integers and one string.
std::string icarus_display_program(const std::vector<FormatCase>& cases) {
    std::string program = "module oracle;\n  longint v[0:3];\n  string s;\n  initial begin\n";
    for (const FormatCase& c : cases) {
        std::string call = "    $display(\"" + c.format + "\"";
        int slot = 0;
        for (const TaskArgument& argument : c.arguments) {
            if (const long* value = std::get_if<long>(&argument)) {
                // The value is passed as its 64-bit pattern in hex, which avoids writing negative
                // literals: -5 becomes 64'hfffffffffffffffb.
                program += fmt::format("    v[{}] = 64'h{:x};\n", slot, static_cast<unsigned long>(*value));
                // The slot advances only here, after the assignment above has used it, so both
                // lines name the same element.
                call += fmt::format(", v[{}]", slot++);
            } else {
                // The text goes into the program without escaping, so string arguments in the
                // table must not contain quotes or backslashes.
                program += "    s = \"" + std::get<std::string>(argument) + "\";\n";
                call += ", s";
            }
        }
        // The call is added after the assignments of its own case, so it prints the new values
        // before the next case overwrites them.
        program += call + ");\n";
    }
    return program + "  end\nendmodule\n";
}

// Needs no simulator. Both tasks must give the same text, with the newline coming from DisplayTask
// alone.
TEST(DisplayTask, MatchesIcarusGoldens) {
    for (const FormatCase& c : kIcarusCases) {
        EXPECT_EQ(render<DisplayTask>(c.format, c.arguments), c.expected + "\n") << c.format;
        EXPECT_EQ(render<WriteTask>(c.format, c.arguments), c.expected) << c.format;
    }
}

// Compares the whole output as one string, so a single extra or missing character from any case
// fails the test.
TEST(DisplayTask, GoldensAreIcarusOutput) {
    if (!test::have_icarus()) GTEST_SKIP() << "iverilog is not installed";
    test::TempDir dir("display");
    const auto output = test::run_icarus(dir.path(), icarus_display_program(kIcarusCases));
    ASSERT_TRUE(output.has_value());
    std::string expected;
    for (const FormatCase& c : kIcarusCases) expected += c.expected + "\n";
    EXPECT_EQ(*output, expected);
}

// Rendered through WriteTask so that no newline is added. An unknown conversion loses its width
// when echoed ("%5q" gives "%q"), but "%-5d" comes back whole. A lone % at the end is kept, while
// an unfinished "%1" or "%0" vanishes. A string under %d is consumed without output, so "%d %s"
// with x and y gives " y".
TEST(DisplayTask, FormatterRules) {
    const std::vector<FormatCase> cases = {
        {"%X", {-1L}, std::string(16, 'F')},
        {"%H|%h", {48879L, 48879L}, "BEEF|beef"},
        {"%O %B %D %C", {8L, 2L, -3L, 66L}, "10 10 -3 B"},
        {"%s %d", {7L, 9L}, " 9"},                  // an integer under %s is consumed silently
        {"%d %s", {std::string("x"), std::string("y")}, " y"},
        {"<%d>", {}, "<>"},                         // no argument left: nothing written
        {"%d", {1L, 2L, 3L}, "1"},                  // surplus arguments are ignored
        {"%q", {1L}, "%q"},
        {"%5q", {}, "%q"},
        {"%-5d", {3L}, "%-5d"},
        {"%0%", {}, "%%"},
        {"ends %", {}, "ends %"},
        {"ends %1", {4L}, "ends "},
        {"ends %0", {4L}, "ends "},
        {"\\q stays", {}, "\\q stays"},
        {"slash\\", {}, "slash\\"},
        {"%5s|%05s", {std::string("ab"), std::string("cd")}, "ab|cd"},
        {"%8h", {255L}, "      ff"},
        {"%08b", {5L}, "00000101"},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(render<WriteTask>(c.format, c.arguments), c.expected) << c.format;
}

TEST(DisplayTask, LineEndingsPerTask) {
    EXPECT_EQ(render<DisplayTask>("", {}), "\n");
    EXPECT_EQ(render<StrobeTask>("s=%0d", {3L}), "s=3\n");
    EXPECT_EQ(render<WriteTask>("", {}), "");
    EXPECT_EQ(render<MonitorTask>("m", {}), "m\n");

    // A disabled monitor writes nothing at all, not even its newline. After it is enabled again,
    // the new format string replaces the old one and prints with no arguments.
    MonitorTask monitor("value %d");
    monitor.add_argument(1);
    monitor.set_enabled(false);
    std::ostringstream silent;
    monitor.format_output(silent);
    EXPECT_EQ(silent.str(), "");
    monitor.set_enabled(true);
    monitor.clear_arguments();
    monitor.set_format_string("again");
    std::ostringstream heard;
    monitor.format_output(heard);
    EXPECT_EQ(heard.str(), "again\n");

    std::ostringstream escaped;
    // Called without a task object. Only escapes are handled: \t becomes a tab, %d passes through,
    // and the unknown \q and the final backslash stay as they are.
    DisplayTask::process_escapes("a\\tb%d\\q\\", escaped);
    EXPECT_EQ(escaped.str(), "a\tb%d\\q\\");
}

// Zeros go between the sign and the digits, spaces before the sign: -5 in width 5 gives "-0005" or
// "   -5". The width is a minimum, so -5 in width 2 gets no padding. Upper case is a separate
// flag, so 171 under 'x' can give "AB".
TEST(DisplayTask, FormatIntegerPadsBeforeTheWholeText) {
    struct Case {
        long value;
        char conversion;
        int width;
        bool zero_fill;
        bool upper_case;
        std::string expected;
    };
    const Case cases[] = {
        {42, 'd', 5, false, false, "   42"}, {42, 'd', 5, true, false, "00042"}, {-5, 'd', 5, false, false, "   -5"},
        {-5, 'd', 5, true, false, "-0005"},  {-5, 'd', 2, true, false, "-5"},    {171, 'x', 0, false, true, "AB"},
        {171, 'h', 4, true, false, "00ab"},  {97, 'c', 3, false, false, "  a"},  {0, 'o', 0, false, false, "0"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        DisplayFormat::format_integer(c.value, c.conversion, c.width, c.zero_fill, c.upper_case, out);
        EXPECT_EQ(out.str(), c.expected) << c.value << " %" << c.conversion;
    }
}

}  // namespace
}  // namespace korvel::system_tasks
