// KORVEL_ASSERT as the builds with internal checks use it: the tests build with them.

#include <gtest/gtest.h>

#include <string>

#include "korvel/core/assert.hpp"

namespace {

#if KORVEL_CHECKS

// Checks that KORVEL_ASSERT lets a holding condition pass, evaluates it once, and otherwise
// reports and aborts.
int assert_line = 0;

int checked_value(int value) {
    // Names the line of the assertion, so the two statements must stay adjacent.
    assert_line = __LINE__ + 1;
    KORVEL_ASSERT(value >= 0, "value " + std::to_string(value) + " is negative");
    return value * 2;
}

TEST(KorvelAssert, HoldingConditionLetsTheCodeGoOn) { EXPECT_EQ(checked_value(21), 42); }

TEST(KorvelAssertDeathTest, BrokenConditionReportsFileLineConditionAndMessageThenAborts) {
    // A passing call sets assert_line in this process before the pattern below is built from it.
    checked_value(1);
    // EXPECT_DEATH matches a regular expression, hence the escaped dot.
    const std::string expected = "assert_test\\.cpp:" + std::to_string(assert_line) +
                                 ": internal error: assertion 'value >= 0' failed: value -3 is negative";
    EXPECT_DEATH(checked_value(-3), expected);
}

TEST(KorvelAssert, ConditionIsEvaluatedExactlyOnce) {
    int evaluations = 0;
    KORVEL_ASSERT(++evaluations == 1, "evaluated once");
    EXPECT_EQ(evaluations, 1);
}

#else

TEST(KorvelAssert, ChecksOff) { GTEST_SKIP() << "built with KORVEL_CHECKS=OFF: assertions are compiled out"; }

#endif

}  // namespace
