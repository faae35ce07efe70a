// Extended LCOV file writing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "coverage/lcov_writer.hpp"

namespace korvel {
namespace {

// Checks the text that the LCOV writer produces from a list of points, a parallel list of counts
// and an optional exclusion context. The tests write to a temporary file, read it back and compare
// the whole text, so record order and totals are fixed along with the records themselves. Other
// tests cover the ways a write can fail and the escaping of names that would otherwise break a
// record's comma-separated fields.
std::string temp_file(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("korvel_lcov_" + name + ".info")).string();
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

CoveragePoint line(const char* file, uint32_t n) {
    return {.source_file = file, .line_number = n, .type = CoverageType::LINE, .description = "line"};
}

TEST(LcovWriterTest, SectionsGroupRecordsByKindInAFixedOrder) {
    std::vector<CoveragePoint> points = {
        {.source_file = "top.sv", .line_number = 9, .type = CoverageType::ASSERT_COUNT, .assertion_name = "a,1",
         .assertion_result = AssertionResult::FAIL},
        line("top.sv", 4),
        {.source_file = "top.sv", .line_number = 5, .type = CoverageType::BRANCH, .block_id = 0, .branch_id = 1},
        {.source_file = "top.sv", .line_number = 6, .type = CoverageType::TOGGLE, .signal_name = "q,_", .bit_index = 3,
         .toggle_direction = ToggleDirection::ONE_TO_ZERO},
        {.source_file = "top.sv", .line_number = 7, .type = CoverageType::FSM_TRANSITION, .fsm_name = "st",
         .from_state = "A", .to_state = "B\\C"},
        {.source_file = "top.sv", .line_number = 7, .type = CoverageType::FSM_STATE, .fsm_name = "st", .state_name = "A"},
        {.source_file = "top.sv", .line_number = 8, .type = CoverageType::FUNCTIONAL, .coverage_point_name = "cp\nx"},
        line("Alpha.sv", 1),
        line("top.sv", 4),
        {.source_file = "zz.sv", .line_number = 1, .type = static_cast<CoverageType>(9)},  // unknown kind: skipped
    };
    // Counts pair with points by index: the 7 at index 7 belongs to Alpha.sv, and the last 1
    // belongs to the unknown kind, whose file gets no section at all.
    const std::vector<uint64_t> counts = {2, 0, 0, 5, 1, 3, 0, 7, 4, 1};
    coverage::ExclusionContext ctx;
    ctx.add_region({10, 0xFFFFFFFFu, "top.sv", "LINE"});
    ctx.add_region({30, 20, "top.sv", "ALL"});
    ctx.add_region({1, 2, "other.sv", "ALL"});  // no points in that file: not written
    const std::string path = temp_file("sections");
    LcovWriter().write_coverage_file(path, points, counts, ctx);
    // A zero count is written as 0 in a DA record but as "-" in the branch and functional ones.
    // EXCLL sums the region lengths: 4294967295 - 10 + 1 = 4294967286, and the reversed region
    // adds nothing, though EXCLF still counts it.
    EXPECT_EQ(read_file(path),
              "TN:Korvel_Coverage\n"
              "SF:Alpha.sv\n"
              "DA:1,7\n"
              "LF:1\nLH:1\n"
              "end_of_record\n"
              "SF:top.sv\n"
              "DA:4,0\n"
              "DA:4,4\n"
              "BRDA:5,0,1,-\n"
              "TGDA:6,q,_,3,1to0,5\n"
              "FSMDA:7,st,A,3\n"
              "FSMTDA:7,st,A,B\\\\C,1\n"
              "FUNCDA:8,cp\\nx,-\n"
              "ASSERTA:9,a\\,1,FAIL,2\n"
              "LF:2\nLH:1\n"
              "BRF:1\nBRH:0\n"
              "TGF:1\nTGH:1\n"
              "FSMF:1\nFSMH:1\n"
              "FSMTF:1\nFSMTH:1\n"
              "FUNCF:1\nFUNCH:0\n"
              "ASSERTF:1\nASSERTH:1\n"
              "EXCL:10,4294967295,LINE\n"
              "EXCL:30,20,ALL\n"
              "EXCLF:2\n"
              "EXCLL:4294967286\n"
              "end_of_record\n");
    std::filesystem::remove(path);
}

TEST(LcovWriterTest, NoPointsAndNoExclusions) {
    const std::string path = temp_file("empty");
    LcovWriter writer("Custom");
    writer.write_coverage_file(path, {}, {});
    // With no points there is no file section, so the test name line is all that remains.
    EXPECT_EQ(read_file(path), "TN:Custom\n");
    writer.set_test_name("Other");
    writer.write_coverage_file(path, {line("a.sv", 2)}, {0}, coverage::ExclusionContext{});
    EXPECT_EQ(read_file(path), "TN:Other\nSF:a.sv\nDA:2,0\nLF:1\nLH:0\nend_of_record\n");
    // lcov drops any character of a test name but letters, digits and "_".
    writer.set_test_name("Run 2-b.x");
    // Writing to the same path replaces the earlier content; the comparison below would fail if
    // the a.sv section were still there.
    writer.write_coverage_file(path, {}, {});
    EXPECT_EQ(read_file(path), "TN:Run_2_b_x\n");
    std::filesystem::remove(path);
}

TEST(LcovWriterTest, Failures) {
    const std::string path = temp_file("mismatch");
    // Removes any file left by an earlier run, which would make the later check that none was
    // created fail.
    std::filesystem::remove(path);
    try {
        LcovWriter().write_coverage_file(path, {line("a.sv", 1)}, {});
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Points and counters size mismatch");
    }
    EXPECT_FALSE(std::filesystem::exists(path));  // checked before the file is opened
    try {
        // Empty points and counts agree in size, so the call gets past the size check and fails on
        // opening the file.
        LcovWriter().write_coverage_file("/nonexistent-dir/c.info", {}, {});
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to open output file: /nonexistent-dir/c.info");
    }
    // A device that accepts the open but no data, like a full disk.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // GTEST_SKIP returns from the test, so a check added below this point does not run where the
    // device is absent. So little data can sit in the stream's buffer, and the failure may show
    // only once the stream is flushed.
    try {
        LcovWriter().write_coverage_file("/dev/full", {line("a.sv", 1)}, {3});
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to write output file: /dev/full");
    }
}

TEST(LcovWriterTest, Escaping) {
    // The backslash is itself doubled, so that an escaped newline, written as a backslash and "n",
    // cannot be confused with a real backslash followed by that letter.
    EXPECT_EQ(LcovWriter::escape_fsm_name("a,b\\c\nd"), "a\\,b\\\\c\\nd");
    EXPECT_EQ(LcovWriter::escape_functional_name("plain"), "plain");
    EXPECT_EQ(LcovWriter::escape_assertion_name(","), "\\,");
    EXPECT_EQ(LcovWriter::format_exclusion_types("TOGGLE"), "TOGGLE");
}

}  // namespace
}  // namespace korvel
