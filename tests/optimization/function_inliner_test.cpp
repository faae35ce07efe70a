/*
 * Checks which functions are chosen for inlining, with what reason and in what order. The inliner
 * is built with a statement limit of 10, a minimum of 2 calls and a depth limit of 3, and both of
 * the first two limits are inclusive. Single functions can be judged directly, while analyze() and
 * the candidate list work on functions added beforehand, as does the depth test, which looks
 * callees up by name.
 */
#include <gtest/gtest.h>

#include "optimization/function_inliner.hpp"

using namespace korvel::optimization;

namespace {

InlineableFunction fn(std::string name, std::uint32_t statements, std::uint32_t calls, bool recursive = false,
                      std::vector<std::string> callees = {}) {
    return InlineableFunction{std::move(name), statements, calls, recursive, std::move(callees)};
}

}  // namespace

TEST(FunctionInliner, DecisionsReasonsAndBenefits) {
    const FunctionInliner inliner(10, 2, 3);
    const struct {
        InlineableFunction function;
        bool inline_it;
        const char* reason;
        std::int32_t benefit;
    } cases[] = {
        {fn("small", 4, 5), true, "small function suitable for inlining", 42},
        {fn("at_limits", 10, 2), true, "small function suitable for inlining", 0},
        {fn("large", 11, 2), false, "too many statements", -1},
        {fn("rare", 1, 1), false, "call count below threshold", -1},
        {fn("rec", 50, 0, true), false, "recursive function", -1},
        {fn("negative", 10, 1), false, "call count below threshold", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inliner.should_inline(c.function), c.inline_it) << c.function.name;
        EXPECT_EQ(inliner.get_inline_reason(c.function), c.reason) << c.function.name;
        EXPECT_EQ(inliner.calculate_benefit(c.function), c.benefit) << c.function.name;
    }
}

// The function zero is approved for inlining but is no candidate, because its benefit is not above
// 0. Candidates are sorted by benefit, while the decisions keep the order of insertion.
TEST(FunctionInliner, CandidatesArePositiveBenefitsHighestFirst) {
    FunctionInliner inliner(10, 2, 3);
    inliner.add_function(fn("zero", 10, 2));
    inliner.add_function(fn("mid", 4, 5));     // 42
    inliner.add_function(fn("best", 1, 9));    // 88
    inliner.add_function(fn("large", 11, 50));
    EXPECT_EQ(inliner.get_inline_candidates(), (std::vector<std::string>{"best", "mid"}));
    const auto decisions = inliner.analyze();
    ASSERT_EQ(decisions.size(), 4U);
    EXPECT_EQ(decisions[0].function_name, "zero");
    EXPECT_TRUE(decisions[0].should_inline);
    EXPECT_EQ(decisions[3].reason, "too many statements");
}

// Inlining a callee adds one level, and reaching the limit of 3 already counts as exceeding it: 2
// + 1 is refused, 1 + 1 is not. Only a known callee that would itself be inlined adds a level, so
// big, self and unknown give false.
TEST(FunctionInliner, DepthTest) {
    FunctionInliner inliner(10, 2, 3);
    inliner.add_function(fn("leaf", 2, 4));
    inliner.add_function(fn("big", 40, 4));
    inliner.add_function(fn("self", 2, 4, true));
    const auto caller = [](std::string callee) { return fn("caller", 3, 3, false, {std::move(callee)}); };
    EXPECT_TRUE(inliner.would_exceed_depth(caller("leaf"), 3));
    EXPECT_FALSE(inliner.would_exceed_depth(caller("leaf"), 1));
    EXPECT_TRUE(inliner.would_exceed_depth(caller("leaf"), 2));
    EXPECT_FALSE(inliner.would_exceed_depth(caller("big"), 2));
    EXPECT_FALSE(inliner.would_exceed_depth(caller("self"), 2));
    EXPECT_FALSE(inliner.would_exceed_depth(caller("unknown"), 2));
    EXPECT_FALSE(inliner.would_exceed_depth(fn("no_callees", 3, 3), 2));
}

TEST(FunctionInliner, EmptyInlinerHasNoDecisions) {
    FunctionInliner inliner(10, 2, 3);
    EXPECT_TRUE(inliner.analyze().empty());
    EXPECT_TRUE(inliner.get_inline_candidates().empty());
    inliner.add_function(fn("a", 1, 5));
    inliner.clear();
    EXPECT_EQ(inliner.function_count(), 0U);
}
