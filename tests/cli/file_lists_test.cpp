// File lists: comments, blanks, trimming and lists that cannot be opened.
#include <unistd.h>

#include <gtest/gtest.h>

#include "cli/file_lists.hpp"
#include "cli_test_support.hpp"

namespace korvel::cli {
namespace {

using testing::CapturedOutput;
using testing::TempDir;
using Paths = std::vector<std::string>;

// Each test writes small list files into a temporary directory, hands their paths and the direct
// sources to expand_file_lists, and compares the returned paths including their order. Apart from
// trimming, the text of a line comes back unchanged, so the expected entries need not exist on
// disk. A list that cannot be opened shows only as an error message, which is why the last test
// also captures both output streams.
TEST(FileLists, SourcesComeFirstThenListsInOrder) {
    TempDir dir;
    const std::string first = dir.write("first.f", "b.sv\nc.sv\n");
    const std::string second = dir.write("second.f", "d.sv");
    EXPECT_EQ(expand_file_lists({first, second}, {"a.sv", "z.sv"}),
              (Paths{"a.sv", "z.sv", "b.sv", "c.sv", "d.sv"}));
    EXPECT_EQ(expand_file_lists({}, {"a.sv"}), Paths{"a.sv"});
}

struct LineCase {
    std::string line;
    Paths expected;
};

// The comment check applies to the untrimmed line: "# comment" gives nothing, while "  # not a
// comment" is trimmed and kept as a path. One slash starts a path, two start a comment, and inner
// spaces never split a line.
TEST(FileLists, LineRules) {
    const std::vector<LineCase> cases = {
        {"  a.sv\t", {"a.sv"}},
        {" \t \t", {}},
        {"", {}},
        {"# comment", {}},
        {"#", {}},
        {"// comment", {}},
        {"//", {}},
        {"  # not a comment", {"# not a comment"}},
        {"  // not a comment", {"// not a comment"}},
        {"/abs/path.sv", {"/abs/path.sv"}},
        {"/", {"/"}},
        {"a.sv\r", {"a.sv"}},
        {"dir with space/a.sv", {"dir with space/a.sv"}},
        {"a.sv b.sv", {"a.sv b.sv"}},
        {"other.f", {"other.f"}},
    };
    TempDir dir;
    for (const LineCase& c : cases) {
        const std::string list = dir.write("list.f", c.line + "\n");
        EXPECT_EQ(expand_file_lists({list}, {}), c.expected) << '"' << c.line << '"';
    }
}

TEST(FileLists, CommentsAndBlanksMixed) {
    TempDir dir;
    // last.sv has no newline after it, so a final unterminated line must still count.
    const std::string list = dir.write("mixed.f", "# header\n\nrtl/a.sv\n   \n// note\n\trtl/b.sv  \nlast.sv");
    EXPECT_EQ(expand_file_lists({list}, {}), (Paths{"rtl/a.sv", "rtl/b.sv", "last.sv"}));
}

TEST(FileLists, PathsAreNotResolvedAgainstTheListDirectory) {
    TempDir dir;
    const std::string list = dir.write("sub/list.f", "rel.sv\n");
    EXPECT_EQ(expand_file_lists({list}, {}), Paths{"rel.sv"});
}

TEST(FileLists, UnopenableListIsReportedAndSkipped) {
    TempDir dir;
    const std::string locked = dir.write("locked.f", "hidden.sv\n");
    const std::string good = dir.write("good.f", "seen.sv\n");
    const std::string missing = (dir.path() / "missing.f").string();
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    CapturedOutput captured;
    const Paths result = expand_file_lists({missing, locked, good}, {"a.sv"});
    // Mode bits do not stop root from reading, so in that case the locked list contributes
    // hidden.sv and only the missing one is sure to be reported.
    const bool can_read_anyway = ::access(locked.c_str(), R_OK) == 0;  // running as root
    EXPECT_NE(captured.err().find("Error: Cannot open file list: " + missing + "\n"), std::string::npos);
    if (can_read_anyway) {
        EXPECT_EQ(result, (Paths{"a.sv", "hidden.sv", "seen.sv"}));
    } else {
        EXPECT_NE(captured.err().find("Error: Cannot open file list: " + locked + "\n"), std::string::npos);
        EXPECT_EQ(result, (Paths{"a.sv", "seen.sv"}));
    }
    EXPECT_TRUE(captured.out().empty());
}

}  // namespace
}  // namespace korvel::cli
