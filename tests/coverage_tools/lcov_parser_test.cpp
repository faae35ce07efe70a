// Reading extended LCOV coverage files.

#include <sstream>

#include <gtest/gtest.h>

#include "cli/cli_test_support.hpp"
#include "coverage/lcov_parser.hpp"
#include "coverage_file_checks.hpp"

namespace korvel::coverage {
namespace {

// Parses coverage text and files and checks the three ways the parser can answer: records,
// warnings for content it skips, and an LcovFormatError for a number it cannot read. Short inputs
// go through the stream helper here, while files are used for the round trip with the writer and
// for errors that name a path. The remaining tests cover stored against counted totals and the
// splitting of fields at commas that are not escaped.
ParsedCoverageData parse_text(const std::string& text) {
    std::istringstream in(text);
    return LcovParser().parse_stream(in);
}

// Everything the writer produces reads back as the records it came from, names
// with their escape sequences kept as written.
TEST(LcovParser, ReadsBackEveryKindTheWriterProduces) {
    cli::testing::TempDir dir;
    // Each point takes the count at the same index in counts below. The names hold commas, a
    // backslash and a newline, the characters that could break a comma-separated, line-based
    // format.
    const std::vector<CoveragePoint> points = {
        {.source_file = "rtl/top.sv", .line_number = 4, .type = CoverageType::LINE},
        {.source_file = "rtl/top.sv", .line_number = 5, .type = CoverageType::LINE},
        {.source_file = "rtl/top.sv", .line_number = 5, .type = CoverageType::BRANCH, .block_id = 2, .branch_id = 1},
        {.source_file = "rtl/top.sv", .line_number = 6, .type = CoverageType::TOGGLE, .signal_name = "q,x",
         .bit_index = 3, .toggle_direction = ToggleDirection::ONE_TO_ZERO},
        {.source_file = "rtl/top.sv", .line_number = 7, .type = CoverageType::FSM_STATE, .fsm_name = "st,m",
         .state_name = "A\\B"},
        {.source_file = "rtl/top.sv", .line_number = 7, .type = CoverageType::FSM_TRANSITION, .fsm_name = "st",
         .from_state = "A", .to_state = "B,C"},
        {.source_file = "rtl/top.sv", .line_number = 8, .type = CoverageType::FUNCTIONAL,
         .coverage_point_name = "cp\nx"},
        {.source_file = "rtl/top.sv", .line_number = 9, .type = CoverageType::ASSERT_COUNT, .assertion_name = "a1",
         .assertion_result = AssertionResult::FAIL},
        {.source_file = "b.sv", .line_number = 1, .type = CoverageType::LINE},
    };
    // The third value is the largest a 64-bit count can hold and belongs to the branch, so a
    // parser going through a signed or narrower type would fail here.
    const std::vector<uint64_t> counts = {3, 0, 18446744073709551615ull, 0, 2, 1, 4, 0, 9};
    ExclusionContext exclusions;
    exclusions.add_region({10, 0xFFFFFFFFu, "rtl/top.sv", "LINE"});
    exclusions.add_region({20, 0xFFFFFFFFu, "rtl/top.sv", "ALL"});
    const std::string path = (dir.path() / "run.info").string();
    LcovWriter().write_coverage_file(path, points, counts, exclusions);

    const ParsedCoverageData data = LcovParser().parse_file(path);
    EXPECT_EQ(data.test_name, "Korvel_Coverage");
    EXPECT_TRUE(data.warnings.empty());
    ASSERT_EQ(data.files.size(), 2u);
    // The writer orders sections by path, so b.sv comes first although its point is the last one.
    EXPECT_EQ(data.files[0].path, "b.sv");
    const ParsedSourceFile& f = data.files[1];
    EXPECT_EQ(f.path, "rtl/top.sv");
    EXPECT_EQ(f.lines, (std::map<uint32_t, uint64_t>{{4, 3}, {5, 0}}));
    EXPECT_EQ(std::make_pair(f.lines_found, f.lines_hit), std::make_pair(2u, 1u));
    ASSERT_EQ(f.branches.size(), 1u);
    EXPECT_EQ(f.branches[0].block, 2u);
    EXPECT_EQ(f.branches[0].branch, 1u);
    EXPECT_EQ(f.branches[0].hits, 18446744073709551615ull);
    ASSERT_EQ(f.toggles.size(), 1u);
    // The toggle's signal reads back with a plain comma, whereas the FSM names below keep the
    // backslash before it.
    EXPECT_EQ(f.toggles[0].signal, "q,x");
    EXPECT_EQ(f.toggles[0].bit, 3u);
    EXPECT_EQ(f.toggles[0].direction, "1to0");
    EXPECT_EQ(f.toggles[0].hits, 0u);
    ASSERT_EQ(f.fsm_states.size(), 1u);
    EXPECT_EQ(f.fsm_states[0].fsm_name, "st\\,m");
    EXPECT_EQ(f.fsm_states[0].state, "A\\\\B");
    EXPECT_EQ(f.fsm_states[0].hits, 2u);
    ASSERT_EQ(f.fsm_transitions.size(), 1u);
    EXPECT_EQ(f.fsm_transitions[0].to_state, "B\\,C");
    ASSERT_EQ(f.functional_points.size(), 1u);
    // The newline was written as a backslash and the letter n, which keeps the record on one line;
    // the parser leaves those two characters as they are.
    EXPECT_EQ(f.functional_points[0].name, "cp\\nx");
    EXPECT_EQ(f.functional_points[0].hits, 4u);
    ASSERT_EQ(f.assertions.size(), 1u);
    EXPECT_EQ(f.assertions[0].result, "FAIL");
    EXPECT_EQ(f.exclusions.size(), 2u);
    EXPECT_EQ(f.exclusion_count, 2u);
    // Two regions to the end of the file: more lines than 32 bits hold.
    EXPECT_EQ(f.excluded_lines, 4294967286ull + 4294967276ull);
}

TEST(LcovParser, SkippedContentIsReportedAsWarnings) {
    struct Case {
        const char* text;
        // Lines are counted from 1, over all lines of the text.
        uint32_t warning_line;  // 0: no warning
        const char* warning;
        // Number of distinct DA lines expected in the first source file, which shows that skipping
        // one record does not lose the following ones.
        size_t lines_read;
    };
    // Carriage returns, trailing blanks and empty lines are accepted silently, and so are FN and
    // FNDA records. A leading blank is not trimmed: it becomes part of the type, hence the two
    // spaces before DA in the message. The FUNCDA case has only 2 fields because an empty last
    // field is dropped. A section without end_of_record is kept with both its lines, and its
    // warning carries the last line read, 3.
    const Case cases[] = {
        {"TN:t\nSF:a.sv\nDA:1,2\nend_of_record\n", 0, "", 1},
        {"TN:t\r\nSF:a.sv \t\r\nDA:1,2\r\n\r\nend_of_record\r\n", 0, "", 1},
        {"SF:a.sv\nFN:3,f\nFNDA:1,f\nDA:1,2\nend_of_record\n", 0, "", 1},
        {"DA:1,2\nSF:a.sv\nend_of_record\n", 1, "DA record outside a source file section", 0},
        {"SF:a.sv\nBRDA:1,0,0\nDA:1,2\nend_of_record\n", 2, "BRDA record has 3 field(s), needs 4", 1},
        {"SF:a.sv\nFUNCDA:3,cp,\nend_of_record\n", 2, "FUNCDA record has 2 field(s), needs 3", 0},
        {"SF:a.sv\nXYZ:1\nend_of_record\n", 2, "unknown record type XYZ", 0},
        {"SF:a.sv\ngarbage\nend_of_record\n", 2, "line is not a coverage record", 0},
        {"SF:a.sv\n DA:1,2\nend_of_record\n", 2, "unknown record type  DA", 0},
        {"SF:a.sv\nDA:1,2\nDA:2,0\n", 3, "section of a.sv not closed by end_of_record", 2},
    };
    for (const Case& c : cases) {
        const ParsedCoverageData data = parse_text(c.text);
        if (c.warning_line == 0) {
            EXPECT_TRUE(data.warnings.empty()) << c.text;
        } else {
            // Asserting the size first keeps warnings[0] below within bounds.
            ASSERT_EQ(data.warnings.size(), 1u) << c.text;
            EXPECT_EQ(data.warnings[0].line, c.warning_line) << c.text;
            EXPECT_EQ(data.warnings[0].message, c.warning) << c.text;
        }
        ASSERT_EQ(data.files.size(), 1u) << c.text;
        EXPECT_EQ(data.files[0].lines.size(), c.lines_read) << c.text;
    }

    // A file that is no coverage file at all: every line counts, few are kept.
    std::string garbage;
    // 250 lines are more than max_kept_warnings, so the count and the kept list must differ.
    for (int i = 0; i < 250; ++i) garbage += "\x01\x02 binary junk\n";
    const ParsedCoverageData junk = parse_text(garbage);
    EXPECT_EQ(junk.warning_count, 250u);
    EXPECT_EQ(junk.warnings.size(), ParsedCoverageData::max_kept_warnings);
    // Each junk line gives one warning, so the last kept one having a line number equal to the
    // limit proves that the first warnings are kept, not the latest.
    EXPECT_EQ(junk.warnings.back().line, ParsedCoverageData::max_kept_warnings);
    EXPECT_TRUE(junk.files.empty());
}

// A field that cannot be read stops the parse at its line: a corrupt file must
// not turn into zero counts.
TEST(LcovParser, UnreadableNumbersAreErrorsNamingTheLine) {
    struct Case {
        const char* record;
        const char* message;
    };
    // Numbers must consist of digits alone: a sign, a leading blank, a trailing letter or an empty
    // field is refused. The two long values are one above the largest 64-bit count and the largest
    // 32-bit line number, so overflow is an error and does not wrap to 0.
    const Case cases[] = {
        {"DA:7,abc", "invalid hit count \"abc\" in DA record"},
        {"DA:x7,1", "invalid line number \"x7\" in DA record"},
        {"DA:7,-3", "invalid hit count \"-3\" in DA record"},
        {"DA:7, 3", "invalid hit count \" 3\" in DA record"},
        {"DA:7,18446744073709551616", "invalid hit count \"18446744073709551616\" in DA record"},
        {"DA:4294967296,1", "invalid line number \"4294967296\" in DA record"},
        {"BRDA:1,b,0,-", "invalid block id \"b\" in BRDA record"},
        {"TGDA:1,sig,one,0to1,0", "invalid bit index \"one\" in TGDA record"},
        {"FSMDA:1,f,S,2x", "invalid hit count \"2x\" in FSMDA record"},
        {"EXCL:1,end,LINE", "invalid end line \"end\" in EXCL record"},
        {"LF:twelve", "invalid total \"twelve\" in LF record"},
        {"EXCLL:", "invalid total \"\" in EXCLL record"},
    };
    for (const Case& c : cases) {
        try {
            parse_text(std::string("TN:t\nSF:a.sv\n") + c.record + "\nend_of_record\n");
            ADD_FAILURE() << "accepted " << c.record;
        } catch (const LcovFormatError& e) {
            EXPECT_EQ(e.line(), 3u) << c.record;
            EXPECT_EQ(std::string(e.what()), std::string("line 3: ") + c.message);
        }
    }

    cli::testing::TempDir dir;
    const std::string path = dir.write("bad.info", "TN:t\nSF:a.sv\nDA:1,1\nDA:2,??\nend_of_record\n");
    try {
        LcovParser().parse_file(path);
        ADD_FAILURE() << "accepted a corrupt file";
    } catch (const LcovFormatError& e) {
        EXPECT_EQ(std::string(e.what()), path + ":4: invalid hit count \"??\" in DA record");
    }
    EXPECT_THROW(
        {
            try {
                LcovParser().parse_file(path + ".none");
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), "Cannot open LCOV file: " + path + ".none");
                // Rethrowing lets the outer EXPECT_THROW see the exception after its text was
                // checked; swallowed here, it would count as not thrown.
                throw;
            }
        },
        std::runtime_error);
}

TEST(LcovParser, TotalsComeFromTheFileOrFromTheRecords) {
    // Stored totals are kept as read; missing ones are counted; several DA
    // records of one line (two statements on it) add up, as genhtml reads them.
    const ParsedCoverageData data = parse_text(
        "TN:first\nTN:second\n"
        "SF:a.sv\nLF:12\nDA:1,2\nDA:2,0\nDA:2,5\nBRDA:1,0,0,-\nBRDA:1,0,1,4\nend_of_record\n"
        "SF:b.sv\nDA:1,1\nSF:c.sv\nend_of_record\n");
    // Of several TN lines the last one wins.
    EXPECT_EQ(data.test_name, "second");
    ASSERT_EQ(data.files.size(), 3u);
    const ParsedSourceFile& a = data.files[0];
    EXPECT_EQ(a.lines, (std::map<uint32_t, uint64_t>{{1, 2}, {2, 5}}));
    EXPECT_EQ(a.lines_found, 12u);
    // Only LF was given. A stated total for lines turns off counting for both values, so the
    // missing LH stays 0 although two lines have hits. The branches have neither total and are
    // counted: 2 found, 1 hit.
    EXPECT_EQ(a.lines_hit, 0u);
    EXPECT_EQ(std::make_pair(a.branches_found, a.branches_hit), std::make_pair(2u, 1u));
    // The "-" of a branch that was never reached reads as zero hits.
    EXPECT_EQ(a.branches[0].hits, 0u);
    // b.sv was left open by the next SF line: it is finalized all the same.
    EXPECT_EQ(std::make_pair(data.files[1].lines_found, data.files[1].lines_hit), std::make_pair(1u, 1u));
    // Only b.sv was left open; c.sv is closed properly and appears as a file even without records.
    EXPECT_EQ(data.warnings.size(), 1u);
}

TEST(LcovParser, SplitKeepsEscapedCommasInsideFields) {
    // An empty field in the middle is kept, but one after a final comma is dropped, and empty text
    // gives no fields at all. In the case with two backslashes they form an escaped pair, so the
    // comma after them separates again. A lone backslash at the end stays in its field.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {"1,2", {"1", "2"}},
        {"1,,2", {"1", "", "2"}},
        {"1,2,", {"1", "2"}},
        {"7,a\\,b,3", {"7", "a\\,b", "3"}},
        {"7,a\\\\,3", {"7", "a\\\\", "3"}},
        {"7,end\\", {"7", "end\\"}},
    };
    for (const auto& [text, fields] : cases) {
        EXPECT_EQ(LcovParser::split(text, ','), fields) << text;
    }
}

}  // namespace
}  // namespace korvel::coverage
