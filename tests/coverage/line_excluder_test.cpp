// Exclusion pragmas of source comments turned into exclusion regions.

#include <gtest/gtest.h>

#include "coverage/line_excluder.hpp"

namespace korvel::coverage {
namespace {

std::vector<SourceComment> comments(const std::vector<std::pair<std::string, uint32_t>>& list) {
    std::vector<SourceComment> out;
    for (const auto& [text, line] : list) out.push_back({text, line, 1, "a.sv"});
    return out;
}

TEST(LineExcluder, PragmaForms) {
    const LineExcluder excluder;
    const std::pair<const char*, std::optional<PragmaType>> cases[] = {
        {"// coverage off", PragmaType::COVERAGE_OFF},
        {"//Coverage On", PragmaType::COVERAGE_ON},
        {"/* coverage_line_off */", PragmaType::LINE_OFF},
        {"// coverage line on", PragmaType::LINE_ON},
        {"// coverage_branch_off", PragmaType::BRANCH_OFF},
        {"// coverage toggle on", PragmaType::TOGGLE_ON},
        {"// coverage_block_off", PragmaType::EXCLUDE},
        {"// COVERAGE EXCLUDE this line", PragmaType::EXCLUDE},
        {"// coverage off: debug only", PragmaType::COVERAGE_OFF},
        {"// verilator coverage_off", PragmaType::COVERAGE_OFF},
        {"// Verilator lint_off UNUSED", PragmaType::EXCLUDE},
        {"// verilator lint_off WIDTH", std::nullopt},
        {"// verilator", std::nullopt},
        // Keywords are whole words: more letters after them make another word.
        {"// coverage offset", std::nullopt},
        {"// coverage online", std::nullopt},
        {"// coverage_offline", std::nullopt},
        {"// verilator lint_off unusedx", std::nullopt},
        {"// coverage", std::nullopt},
        {"// coverage point: hit", std::nullopt},
        {"// some coverage off", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, type] : cases) EXPECT_EQ(excluder.try_parse_pragma(text), type) << text;
    EXPECT_EQ(LineExcluder::strip_comment_markers("/* a */ b */"), "a */ b");
    // The text starts with blanks and not with a marker, so only the blanks are trimmed and the
    // "//" remains.
    EXPECT_EQ(LineExcluder::strip_comment_markers("  // x "), "// x");
    EXPECT_EQ(LineExcluder::get_coverage_type(PragmaType::TOGGLE_OFF), "TOGGLE");
    EXPECT_EQ(LineExcluder::get_coverage_type(PragmaType::EXCLUDE), "ALL");
    EXPECT_EQ(LineExcluder::get_matching_on_pragma(PragmaType::BRANCH_OFF), PragmaType::BRANCH_ON);
    EXPECT_EQ(LineExcluder::get_matching_on_pragma(PragmaType::EXCLUDE), PragmaType::COVERAGE_ON);
    EXPECT_TRUE(LineExcluder::is_off_pragma(PragmaType::LINE_OFF));
    EXPECT_FALSE(LineExcluder::is_off_pragma(PragmaType::EXCLUDE));
}

// One list of comments with the regions and warnings it must give, both in exact order.
struct RegionCase {
    std::string name;
    std::vector<std::pair<std::string, uint32_t>> comments;
    std::vector<ExclusionRegion> regions;
    std::vector<std::string> warnings;
};

TEST(LineExcluder, RegionsAndWarnings) {
    // The largest line number stands as the end of a region that is never closed.
    const uint32_t eof = 0xFFFFFFFFu;
    const std::vector<RegionCase> cases = {
        {"off and on", {{"// coverage off", 10}, {"// coverage on", 20}}, {{10, 20, "a.sv", "ALL"}}, {}},
        {"an on pragma closes only its own kind",
         {{"/* coverage_line_off */", 3}, {"// coverage on", 5}},
         {{3, eof, "a.sv", "LINE"}},
         {"a.sv:5: warning: Unmatched coverage on pragma",
          "a.sv:3: warning: Unclosed coverage off pragma (extends to end of file)"}},
        {"nested off pragmas",
         {{"// coverage_toggle_off", 5}, {"// coverage toggle off", 8}, {"// coverage_toggle_on", 12}},
         {{8, 12, "a.sv", "TOGGLE"}},
         {"a.sv:8: warning: Nested coverage off pragma (previous at line 5)"}},
        {"single lines", {{"// Coverage Exclude", 7}, {"// verilator lint_off unused", 9}},
         {{7, 7, "a.sv", "ALL"}, {9, 9, "a.sv", "ALL"}}, {}},
        {"near misses", {{"// coverage offset", 2}, {"// coverage online", 4}}, {}, {}},
        {"unclosed kinds in line order",
         {{"// coverage_branch_off", 6}, {"// coverage off", 2}},
         {{2, eof, "a.sv", "ALL"}, {6, eof, "a.sv", "BRANCH"}},
         {"a.sv:2: warning: Unclosed coverage off pragma (extends to end of file)",
          "a.sv:6: warning: Unclosed coverage off pragma (extends to end of file)"}},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh excluder for each case, since regions and warnings from the previous one would
        // otherwise add up.
        LineExcluder excluder;
        excluder.process_file_comments("a.sv", comments(c.comments));
        // This has to be an ASSERT: the loop indexes both lists and must not run when their sizes
        // differ.
        ASSERT_EQ(excluder.context.regions.size(), c.regions.size());
        for (size_t i = 0; i < c.regions.size(); ++i) {
            EXPECT_EQ(excluder.context.regions[i].start_line, c.regions[i].start_line);
            EXPECT_EQ(excluder.context.regions[i].end_line, c.regions[i].end_line);
            EXPECT_EQ(excluder.context.regions[i].file, c.regions[i].file);
            EXPECT_EQ(excluder.context.regions[i].types, c.regions[i].types);
        }
        EXPECT_EQ(excluder.warnings, c.warnings);
        EXPECT_TRUE(excluder.open_regions.empty());
    }
}

// Each file closes its own open regions; the next file starts clean.
TEST(LineExcluder, FilesAreIndependent) {
    LineExcluder excluder;
    excluder.process_file_comments("a.sv", {{"// coverage off", 4, 1, "a.sv"}});
    excluder.process_file_comments("b.sv", {{"// coverage on", 6, 1, "b.sv"}});
    ASSERT_EQ(excluder.context.regions.size(), 1u);
    EXPECT_EQ(excluder.context.regions[0].file, "a.sv");
    // The last warning is the one to check, because a.sv has already left its own about the
    // unclosed region.
    EXPECT_EQ(excluder.warnings.back(), "b.sv:6: warning: Unmatched coverage on pragma");
}

}  // namespace
}  // namespace korvel::coverage
