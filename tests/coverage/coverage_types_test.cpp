// Coverage point defaults and the exclusion test of exclusion contexts.

#include <gtest/gtest.h>

#include "korvel/coverage/coverage_types.hpp"

namespace korvel {
namespace {

// Pins down the plain data that the coverage code passes around: which values a point has when
// only some members are named, and which lines an exclusion context rules out. The exclusion test
// builds one context from several regions and then runs a table of queries against it. A query
// names a file, a line and a kind, and is excluded when a region agrees on all three.
TEST(CoverageTypesTest, DesignatedInitialisersLeaveTheOtherMembersAtTheirDefaults) {
    const CoveragePoint p{
        .source_file = "a.sv",
        .line_number = 12,
        .type = CoverageType::TOGGLE,
        .description = "d",
        .signal_name = "x_",
        .toggle_direction = ToggleDirection::ONE_TO_ZERO,
    };
    EXPECT_EQ(p.line_number, 12u);
    EXPECT_EQ(p.bit_index, 0u);
    EXPECT_EQ(p.block_id, 0u);
    EXPECT_EQ(p.assertion_result, AssertionResult::PASS);
    EXPECT_EQ(p.toggle_direction, ToggleDirection::ONE_TO_ZERO);
    const CoveragePoint line{.source_file = "b.sv", .line_number = 3, .type = CoverageType::LINE, .description = "l"};
    EXPECT_EQ(line.toggle_direction, ToggleDirection::ZERO_TO_ONE);
    EXPECT_EQ(static_cast<uint32_t>(CoverageType::ASSERT_COUNT), 6u);
    EXPECT_EQ(sizeof(ToggleDirection), 1u);
}

struct ExclusionCase {
    const char* file;
    uint32_t line;
    const char* kind;
    bool excluded;
};

TEST(CoverageTypesTest, LineExclusion) {
    coverage::ExclusionContext ctx;
    EXPECT_FALSE(ctx.is_line_excluded("a.sv", 1, "LINE"));  // empty context
    ctx.add_region({10, 20, "a.sv", "LINE"});
    ctx.add_region({30, 40, "a.sv", "ALL"});
    ctx.add_region({50, 45, "a.sv", "ALL"});  // reversed: excludes nothing
    ctx.add_region({60, 0xFFFFFFFFu, "dir/b.sv", "BRANCH"});
    ctx.add_region({5, 6, "c.sv", "all"});
    // Both ends of a region count, so 10 and 20 are excluded but 9 and 21 are not. Files match on
    // the whole path: "b.sv" does not match "dir/b.sv". A region of "ALL" covers other kinds such
    // as "FSM", but the match is case-sensitive, so "all" covers only a query for "all".
    const ExclusionCase cases[] = {
        {"a.sv", 10, "LINE", true},     {"a.sv", 20, "LINE", true},     {"a.sv", 9, "LINE", false},
        {"a.sv", 21, "LINE", false},    {"a.sv", 15, "BRANCH", false},  {"a.sv", 35, "FSM", true},
        {"a.sv", 35, "TOGGLE", true},   {"a.sv", 47, "LINE", false},    {"dir/b.sv", 4000000000u, "BRANCH", true},
        {"b.sv", 100, "BRANCH", false}, {"dir/b.sv", 59, "BRANCH", false}, {"c.sv", 5, "LINE", false},
        {"c.sv", 5, "all", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ":" + std::to_string(c.line) + " " + c.kind);
        EXPECT_EQ(ctx.is_line_excluded(c.file, c.line, c.kind), c.excluded);
    }
    // The copy is taken before the clear, so it must still hold the five regions added above.
    const coverage::ExclusionContext copy = ctx;
    ctx.regions.clear();
    EXPECT_EQ(copy.regions.size(), 5u);  // deep copy
}

}  // namespace
}  // namespace korvel
