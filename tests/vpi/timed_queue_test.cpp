// The queue of delayed callbacks: a callback due alone is told apart from
// several due at once (live or dead), whatever the order of the pushes, and
// taking it alone leaves the queue as taking every due entry would.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "korvel/vpi/timed_callback_queue.hpp"

namespace korvel::vpi::testing {
namespace {

struct LoneDueCase {
    const char* name;
    // (fire time, slot) in push order; the serial is the slot.
    std::vector<std::pair<std::uint64_t, std::size_t>> pushes;
    // Slots whose callbacks were removed.
    std::set<std::size_t> dead;
    std::uint64_t time;
    bool single;
};

const LoneDueCase kCases[] = {
    {"empty", {}, {}, 5, false},
    {"one due", {{5, 0}}, {}, 5, true},
    {"one overdue", {{3, 0}}, {}, 5, true},
    {"one later", {{6, 0}}, {}, 5, false},
    {"due before later ones", {{9, 0}, {5, 1}, {7, 2}, {8, 3}, {6, 4}}, {}, 5, true},
    {"second due at the right child", {{9, 0}, {5, 1}, {5, 2}}, {}, 5, false},
    {"second due at the left child", {{5, 0}, {9, 1}, {7, 2}, {4, 3}}, {}, 5, false},
    {"dead entry due with the live one", {{5, 0}, {5, 1}, {8, 2}}, {1}, 5, false},
    {"dead entry due alone", {{5, 0}, {8, 1}}, {0}, 5, true},
};

class LoneDue : public ::testing::TestWithParam<LoneDueCase> {};

TEST_P(LoneDue, MatchesTakingEveryDueEntry) {
    const LoneDueCase& c = GetParam();
    TimedCallbackQueue single;
    TimedCallbackQueue every;
    for (const auto& [time, slot] : c.pushes) {
        single.push(time, slot, slot);
        every.push(time, slot, slot);
    }
    const auto live = [&](std::size_t slot, std::uint64_t) { return c.dead.count(slot) == 0; };
    ASSERT_EQ(single.single_due(c.time), c.single);

    TimedCallbackQueue::SlotList due;
    every.take_due(c.time, due, live);
    if (!c.single) return;
    const TimedCallbackQueue::Entry taken = single.take_top(live);
    EXPECT_LE(taken.fire_time, c.time);
    if (live(taken.slot, taken.serial)) {
        ASSERT_EQ(due.size(), 1u);
        EXPECT_EQ(due[0].first, taken.slot);
    } else {
        EXPECT_TRUE(due.empty());
    }
    // Both queues go on with the same entries.
    EXPECT_EQ(single.size(), every.size());
    for (std::uint64_t from = c.time + 1; from < 12; ++from)
        EXPECT_EQ(single.next_time(from, live), every.next_time(from, live)) << from;
}

INSTANTIATE_TEST_SUITE_P(Queue, LoneDue, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoneDueCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += (*p == ' ' || *p == ',') ? '_' : *p;
                             return name;
                         });

}  // namespace
}  // namespace korvel::vpi::testing
