// Delayed callbacks over many time steps: the order of firing across slots and
// times, registrations and removals made by routines while a step dispatches,
// and the reuse of callback handles once they are freed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "vpi_test_support.hpp"

namespace korvel::vpi::testing {
namespace {

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

struct Fired {
    std::uint64_t time;
    std::string tag;
    bool operator==(const Fired& other) const { return time == other.time && tag == other.tag; }
};

// What a routine does when it runs: remove handles, then register delayed callbacks.
struct Action {
    std::vector<std::pair<std::uint64_t, std::string>> add;  // (delay, tag)
    std::vector<std::string> remove;
};

class TimedDispatch;
TimedDispatch* g_dispatch = nullptr;

class TimedDispatch : public ::testing::Test, public ContextFixture {
protected:
    TimedDispatch() { g_dispatch = this; }
    ~TimedDispatch() override { g_dispatch = nullptr; }

    static PLI_INT32 routine(p_cb_data data) {
        TimedDispatch& self = *g_dispatch;
        const std::string tag = data->user_data;
        self.fired.push_back(Fired{self.ctx.simulation_time(), tag});
        const auto it = self.actions.find(tag);
        if (it == self.actions.end()) return 0;
        for (const std::string& removed : it->second.remove)
            self.removals.push_back(vpi_remove_cb(self.handles.at(removed)));
        for (const auto& [delay, added] : it->second.add) self.add(delay, added);
        return 0;
    }

    vpiHandle add(std::uint64_t delay, const std::string& tag) {
        s_vpi_time t{};
        t.type = vpiSimTime;
        t.high = static_cast<PLI_UINT32>(delay >> 32);
        t.low = static_cast<PLI_UINT32>(delay);
        s_cb_data cb{};
        cb.reason = cbAfterDelay;
        cb.cb_rtn = routine;
        cb.time = &t;
        cb.user_data = const_cast<PLI_BYTE8*>(stored_tag(tag));
        vpiHandle h = vpi_register_cb(&cb);
        handles[tag] = h;
        return h;
    }

    // The text of a tag, kept alive and in place (std::set nodes do not move).
    const char* stored_tag(const std::string& tag) { return texts.insert(tag).first->c_str(); }

    // The event loop's use of the context: fire what is due, then go to the
    // next callback time (one step on while only overdue callbacks wait).
    void run(std::uint64_t until = 1000) {
        std::uint64_t time = ctx.simulation_time();
        while (time <= until) {
            ctx.invoke_timed_callbacks(time);
            const std::uint64_t next = ctx.get_next_callback_time(time + 1);
            if (next == kNever) {
                if (!ctx.has_pending_callbacks()) return;
                ++time;
            } else {
                time = next;
            }
            ctx.set_simulation_time(time);
        }
    }

    std::vector<Fired> fired;
    std::vector<int> removals;
    std::map<std::string, Action> actions;
    std::map<std::string, vpiHandle> handles;
    std::set<std::string> texts;
};

std::size_t slot_of(vpiHandle h) { return static_cast<VpiCallbackObject*>(h)->slot; }

// Callbacks spread over many slots and times (with slots freed and reused on the
// way) fire at their time, and within one time in slot order.
TEST_F(TimedDispatch, ManySlotsFireByTimeThenSlot) {
    std::vector<std::tuple<std::uint64_t, std::size_t, std::string>> expected;
    std::uint64_t seed = 12345;
    std::vector<std::string> live;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::uint64_t delay = 1 + (seed >> 33) % 40;
        const std::string tag = "c" + std::to_string(i);
        add(delay, tag);
        live.push_back(tag);
        // Every third registration removes an earlier one: its slot is reused.
        if (i % 3 == 2) {
            const std::size_t victim = (seed >> 20) % live.size();
            ASSERT_EQ(vpi_remove_cb(handles[live[victim]]), 1);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(victim));
        }
    }
    for (const std::string& tag : live) {
        auto* cb = static_cast<VpiCallbackObject*>(handles[tag]);
        expected.emplace_back(cb->fire_time, cb->slot, tag);
    }
    std::sort(expected.begin(), expected.end());
    run();
    ASSERT_EQ(fired.size(), expected.size());
    for (std::size_t i = 0; i < fired.size(); ++i) {
        EXPECT_EQ(fired[i].time, std::get<0>(expected[i])) << i;
        EXPECT_EQ(fired[i].tag, std::get<2>(expected[i])) << i;
    }
    EXPECT_EQ(ctx.count_active_callbacks(cbAfterDelay), 0u);
    EXPECT_FALSE(ctx.has_pending_callbacks());
}

// Routines registering while their step dispatches: a new callback (even one in
// a freed slot ahead of the walk, or due at once) waits for a later step.
TEST_F(TimedDispatch, RegistrationsDuringADispatchWaitForALaterStep) {
    add(5, "a");                           // slot 0
    add(5, "b");                           // slot 1
    add(5, "c");                           // slot 2
    add(9, "late");                        // slot 3
    ASSERT_EQ(vpi_remove_cb(handles["b"]), 1);  // slot 1 free
    actions["a"].add = {{0, "now"}, {2, "plus2"}};
    actions["c"].add = {{0, "now2"}};
    run();
    // "now" took the freed slot 1 ahead of "c" and still did not fire in step 5.
    EXPECT_EQ(slot_of(handles["now"]), 1u);
    // Due before the next callback time, the two zero delays fire at that time,
    // with it, in slot order.
    EXPECT_EQ(slot_of(handles["now2"]), 0u);
    const std::vector<Fired> want = {{5, "a"}, {5, "c"}, {7, "now2"}, {7, "now"}, {7, "plus2"}, {9, "late"}};
    EXPECT_EQ(fired, want);
}

// Removals while a step dispatches: a callback due in the same step and later in
// slot order does not fire; one due later never fires and its time is not
// visited; removing a callback whose routine is running gives 0.
TEST_F(TimedDispatch, RemovalWhileTheStepDispatches) {
    add(3, "first");
    add(3, "same_step");
    add(7, "later");
    add(8, "kept");
    actions["first"].remove = {"same_step", "later", "first"};
    run();
    EXPECT_EQ(removals, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(fired, (std::vector<Fired>{{3, "first"}, {8, "kept"}}));

    // A freed slot taken again in the same step by a callback due at that time
    // fires it once, at the next step.
    fired.clear();
    removals.clear();
    actions.clear();
    ctx.set_simulation_time(20);
    add(1, "x");
    add(1, "y");
    // Whichever comes first in slot order removes the other and registers anew.
    actions["x"] = Action{{{0, "again"}}, {"y"}};
    actions["y"] = Action{{{0, "again"}}, {"x"}};
    const bool x_first = slot_of(handles["x"]) < slot_of(handles["y"]);
    const std::size_t second_slot = std::max(slot_of(handles["x"]), slot_of(handles["y"]));
    run();
    EXPECT_EQ(slot_of(handles["again"]), second_slot);
    EXPECT_EQ(fired, (std::vector<Fired>{{21, x_first ? "x" : "y"}, {22, "again"}}));
}

// Registering and removing many far callbacks leaves only the kept one to find.
TEST_F(TimedDispatch, RemovedCallbacksAreNeverFound) {
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 100; ++i) add(1000 + static_cast<std::uint64_t>(i), "far" + std::to_string(i));
        for (int i = 0; i < 100; ++i) ASSERT_EQ(vpi_remove_cb(handles["far" + std::to_string(i)]), 1);
    }
    EXPECT_EQ(ctx.get_next_callback_time(0), kNever);
    EXPECT_FALSE(ctx.has_pending_callbacks());
    add(2000, "kept");
    EXPECT_EQ(ctx.get_next_callback_time(1), 2000u);
    EXPECT_EQ(ctx.get_next_callback_time(2001), kNever);
    run(5000);
    EXPECT_EQ(fired, (std::vector<Fired>{{2000, "kept"}}));
}

// A client that registers a delay per step and frees the handle at once (a
// clock driver) is served from a few callback objects, and a freed handle's
// callback still fires.
TEST_F(TimedDispatch, FreedHandlesAreReusedAndTheirCallbacksStillFire) {
    actions["tick"].add = {{1, "tick"}};
    vpiHandle first = add(1, "tick");
    EXPECT_EQ(vpi_free_object(first), 1);
    std::set<vpiHandle> seen;
    ctx.set_simulation_time(0);
    for (std::uint64_t time = 1; time <= 500; ++time) {
        ctx.set_simulation_time(time);
        ASSERT_EQ(ctx.invoke_timed_callbacks(time), 1) << time;
        seen.insert(handles["tick"]);
        EXPECT_EQ(vpi_free_object(handles["tick"]), 1);
        EXPECT_EQ(ctx.get_next_callback_time(time + 1), time + 1);
    }
    EXPECT_EQ(fired.size(), 500u);
    EXPECT_LE(seen.size(), 3u);
    EXPECT_LE(ctx.callbacks.size(), 2u);
}

}  // namespace
}  // namespace korvel::vpi::testing
