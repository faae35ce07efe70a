// KORVEL_ASSERT as release builds compile it: neither the condition nor the
// message is evaluated.

#undef KORVEL_CHECKS
#define KORVEL_CHECKS 0

#include <gtest/gtest.h>

#include <string>

#include "korvel/core/assert.hpp"

namespace {

std::string counted_message(int& built) {
    ++built;
    return "message";
}

TEST(KorvelAssertRelease, NeitherConditionNorMessageIsEvaluated) {
    int evaluations = 0;
    int messages = 0;
    KORVEL_ASSERT(++evaluations < 0, counted_message(messages));
    EXPECT_EQ(evaluations, 0);
    EXPECT_EQ(messages, 0);
}

}  // namespace
