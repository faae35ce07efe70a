// Clock and reset exclusion patterns and the shadow texts of the toggle tracker.

#include <gtest/gtest.h>

#include "codegen/coverage/toggle_tracker.hpp"

namespace korvel::codegen {
namespace {

TEST(ToggleTracker, DefaultPatternsMatchSignalNames) {
    const ToggleTracker tracker;
    // The clock words count at the end of a name, in either case, so sys_clk is excluded and
    // clk_en is not. The reset text counts anywhere: first_word and burst_len are excluded because
    // both contain "rst".
    const std::pair<const char*, bool> cases[] = {
        {"CLK", true},        {"sys_clk", true},     {"Clock", true},   {"core_clock", true}, {"clk_en", false},
        {"clock_div", false}, {"rst_n", true},       {"RESET_N", true}, {"first_word", true}, {"burst_len", true},
        {"areset_sync", true}, {"data", false},      {"count", false},
        // A generated member name ends in "_": "clk_" escapes the clock patterns,
        // which is why callers match the signal's own name.
        {"clk_", false},      {"rst_", true},
    };
    for (const auto& [name, excluded] : cases) EXPECT_EQ(tracker.is_signal_excluded(name), excluded) << name;
}

TEST(ToggleTracker, PatternsAndRegistration) {
    // A star is a wildcard only at the ends of a pattern. Inside it is an ordinary character, so
    // "a*c" matches the name "a*c" but not "abc". Without stars the whole name must match, and an
    // empty pattern does not match "abc".
    const std::tuple<const char*, const char*, bool> matches[] = {
        {"abc", "", false}, {"abc", "*", true},    {"abc", "**", true},  {"abc", "*c", true}, {"abc", "a*", true},
        {"abc", "*b*", true}, {"abc", "b", false}, {"abc", "*a", false}, {"a*c", "a*c", true}, {"abc", "a*c", false},
    };
    for (const auto& [name, pattern, expected] : matches)
        EXPECT_EQ(ToggleTracker::matches_pattern(name, pattern), expected) << name << " ~ " << pattern;

    ToggleTracker tracker;
    // An excluded signal also returns 0, the same value as the first tracked one, so the result
    // alone cannot tell them apart; find_signal does.
    EXPECT_EQ(tracker.register_signal("rst", 1), 0u);
    EXPECT_EQ(tracker.find_signal("rst"), nullptr);
    EXPECT_EQ(tracker.register_signal("data", 8), 0u);
    // Indices count signals, not bits: the 8-bit "data" takes one index, and the excluded "rst"
    // took none.
    EXPECT_EQ(tracker.register_signal("flag", 1), 1u);
    ASSERT_NE(tracker.find_signal("data"), nullptr);
    EXPECT_EQ(tracker.find_signal("data")->width, 8u);
    EXPECT_EQ(tracker.find_signal("DATA"), nullptr);
    tracker.clear_exclude_patterns();
    EXPECT_FALSE(tracker.is_signal_excluded("clk"));
    tracker.add_exclude_pattern("*");
    EXPECT_TRUE(tracker.is_signal_excluded("anything"));
    // A reset drops the signals but keeps the patterns; "*" stands alone because the defaults were
    // cleared before it was added.
    tracker.reset();
    EXPECT_TRUE(tracker.get_tracked_signals().empty());
    EXPECT_EQ(tracker.get_exclude_patterns(), std::vector<std::string>{"*"});
}

TEST(ToggleTracker, ShadowTexts) {
    // Widths round up to the next C++ integer type, so 9 bits need uint16_t, and width 0 still
    // gets uint8_t.
    const std::pair<uint32_t, const char*> widths[] = {{0, "uint8_t"},   {1, "uint8_t"},   {8, "uint8_t"},
                                                       {9, "uint16_t"},  {16, "uint16_t"}, {17, "uint32_t"},
                                                       {32, "uint32_t"}, {33, "uint64_t"}, {128, "uint64_t"}};
    for (const auto& [w, type] : widths) EXPECT_EQ(ToggleTracker::get_cpp_type_for_width(w), type) << w;

    ToggleTracker tracker;
    EXPECT_EQ(tracker.generate_prev_declarations(), "");
    tracker.register_signal("b_", 1);
    tracker.register_signal("q_", 12);
    // The shadow name is the member name plus "_prev", hence the double underscore in b__prev.
    EXPECT_EQ(tracker.generate_prev_declarations(), "    uint8_t b__prev = 0;\n    uint16_t q__prev = 0;\n");
    EXPECT_EQ(tracker.generate_prev_update("q_"), "    q__prev = q_;\n");
    // An unregistered name gives empty text rather than an error.
    EXPECT_EQ(tracker.generate_prev_update("x_"), "");
    EXPECT_EQ(tracker.generate_toggle_check("x_", 4), "");
    // The second argument is the first counter's id: 4 counts the rise and 5 the fall.
    EXPECT_EQ(tracker.generate_toggle_check("b_", 4),
              "    // Toggle coverage check for b_\n    {\n        auto changed = b_ ^ b__prev;\n"
              "        if (changed.is_one()) {\n            if (b_.is_one()) {\n"
              "                // 0 -> 1 transition\n"
              "                CoverageCollector::instance().increment(4);\n"
              "            } else {\n                // 1 -> 0 transition\n"
              "                CoverageCollector::instance().increment(5);\n"
              "            }\n        }\n    }\n");
    // Each bit owns two counters from the base, so 12 bits at base 10 use ids 10 to 33; bit 11
    // rises on 32 and falls on 33.
    const std::string wide = tracker.generate_toggle_check("q_", 10);
    EXPECT_NE(wide.find("for (uint32_t bit = 0; bit < 12; ++bit) {"), std::string::npos);
    EXPECT_NE(wide.find("increment(10 + bit * 2);"), std::string::npos);
    EXPECT_NE(wide.find("increment(10 + bit * 2 + 1);"), std::string::npos);
}

}  // namespace
}  // namespace korvel::codegen
