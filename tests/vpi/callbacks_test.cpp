// Callbacks: registration and slot reuse, dispatch by reason, one-shot
// simulation-time callbacks, removal inside a routine, delayed callbacks and
// vpi_control.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "vpi_test_support.hpp"

namespace korvel::vpi::testing {
namespace {

// What the routines saw, in call order.
struct Log {
    std::vector<std::string> calls;
    vpiHandle to_remove = nullptr;
    bool reregister = false;
};

// VPI routines are plain function pointers and get only the callback record, so they reach the
// running test's log through this pointer.
Log* g_log = nullptr;

PLI_INT32 record(p_cb_data data) {
    g_log->calls.push_back(data->user_data ? data->user_data : "?");
    return 0;
}

PLI_INT32 record_and_remove(p_cb_data data) {
    record(data);
    if (g_log->to_remove) vpi_remove_cb(g_log->to_remove);
    return 0;
}

PLI_INT32 record_and_reregister(p_cb_data data) {
    record(data);
    if (g_log->reregister) {
        // The copy carries the same routine and tag, so the callback renews itself for as long as
        // the flag is set.
        s_cb_data again = *data;
        vpi_register_cb(&again);
    }
    return 0;
}

// GoogleTest builds a new fixture for each test, so the log starts empty, and g_log is valid only
// while a fixture exists.
class Callbacks : public ::testing::Test, public ContextFixture {
protected:
    Callbacks() { g_log = &log; }
    ~Callbacks() override { g_log = nullptr; }

    vpiHandle add(PLI_INT32 reason, const char* tag, PLI_INT32 (*routine)(p_cb_data) = record,
                  vpiHandle obj = nullptr, p_vpi_time time = nullptr) {
        s_cb_data cb{};
        cb.reason = reason;
        cb.cb_rtn = routine;
        cb.obj = obj;
        cb.time = time;
        // The registration may outlive this call, so tags must be string literals; the routines
        // here only read them.
        cb.user_data = const_cast<PLI_BYTE8*>(tag);
        return vpi_register_cb(&cb);
    }
    vpiHandle add_delay(std::uint64_t delay, const char* tag) {
        s_vpi_time t{};
        t.type = vpiSimTime;
        // VPI splits the 64-bit time into two 32-bit halves: a delay of 2^32 gives high 1 and low
        // 0.
        t.high = static_cast<PLI_UINT32>(delay >> 32);
        t.low = static_cast<PLI_UINT32>(delay);
        // t ends with this function, which works because the registration copies the time it is
        // given.
        return add(cbAfterDelay, tag, record, nullptr, &t);
    }
    // Valid only for handles made by vpi_register_cb, as the cast is not checked.
    std::size_t slot_of(vpiHandle h) { return static_cast<VpiCallbackObject*>(h)->slot; }

    Log log;
};

TEST_F(Callbacks, RegistrationRefusals) {
    // 0 and 32 are refused as reasons here and by invoke_callbacks.
    EXPECT_EQ(add(0, "a"), nullptr);
    EXPECT_EQ(add(32, "a"), nullptr);
    EXPECT_EQ(add(cbReadWriteSynch, "a", nullptr), nullptr);
    EXPECT_EQ(add(cbValueChange, "a"), nullptr);
    EXPECT_EQ(add(cbAfterDelay, "a"), nullptr);  // a delay without its time
    EXPECT_EQ(ctx.count_active_callbacks(cbAfterDelay), 0u);
    EXPECT_EQ(vpi_register_cb(nullptr), nullptr);
    vpiHandle tchk = add(cbTchkViolation, "t");
    ASSERT_NE(tchk, nullptr);
    EXPECT_EQ(vpi_get(vpiType, tchk), vpiCallback);
    EXPECT_EQ(ctx.get_cb_reason(tchk), cbTchkViolation);
    VpiValueContext uninitialised;
    s_cb_data cb{cbEndOfSimulation, record, nullptr, nullptr, nullptr, 0, nullptr};
    // The record itself would be accepted, so the refusal comes from the context never having been
    // initialised.
    EXPECT_EQ(uninitialised.register_cb(&cb), nullptr);
}

TEST_F(Callbacks, FreedSlotsAreReusedLastFreedFirst) {
    vpiHandle a = add(cbEndOfSimulation, "A");
    vpiHandle b = add(cbEndOfSimulation, "B");
    vpiHandle c = add(cbEndOfSimulation, "C");
    EXPECT_EQ(slot_of(a), 0u);
    EXPECT_EQ(slot_of(c), 2u);
    EXPECT_EQ(vpi_remove_cb(b), 1);
    EXPECT_EQ(vpi_remove_cb(b), 0);
    vpiHandle d = add(cbEndOfSimulation, "D");
    EXPECT_EQ(slot_of(d), 1u);
    EXPECT_EQ(vpi_remove_cb(b), 0);  // b's slot was reused: the stale handle is refused
    // Slot 0 is freed first and slot 2 after it; the free slots work as a stack, so E gets 2 and F
    // gets 0.
    vpi_remove_cb(a);
    vpi_remove_cb(c);
    vpiHandle e = add(cbEndOfSimulation, "E");
    vpiHandle f = add(cbEndOfSimulation, "F");
    EXPECT_EQ(slot_of(e), 2u);
    EXPECT_EQ(slot_of(f), 0u);
    EXPECT_EQ(vpi_remove_cb(nullptr), 0);
    EXPECT_EQ(vpi_remove_cb(vpi_handle_by_name("top", nullptr)), 0);
}

TEST_F(Callbacks, PersistentReasonsFireUntilRemoved) {
    vpiHandle start = add(cbStartOfSimulation, "start");
    // Registered under another reason, so it must stay out of the log.
    add(cbEndOfSimulation, "end");
    EXPECT_EQ(ctx.invoke_callbacks(cbStartOfSimulation), 0);
    EXPECT_EQ(ctx.invoke_callbacks(cbStartOfSimulation), 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"start", "start"}));
    vpi_remove_cb(start);
    ctx.invoke_callbacks(cbStartOfSimulation);
    EXPECT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(ctx.invoke_callbacks(0), -1);
    EXPECT_EQ(ctx.invoke_callbacks(32), -1);
}

// Runs the test below once per listed reason, each time with a new fixture.
class OneShot : public Callbacks, public ::testing::WithParamInterface<PLI_INT32> {};

TEST_P(OneShot, FiresOnceAndIsGone) {
    const PLI_INT32 reason = GetParam();
    vpiHandle h = add(reason, "once");
    EXPECT_EQ(ctx.count_active_callbacks(reason), 1u);
    ctx.invoke_callbacks(reason);
    ctx.invoke_callbacks(reason);
    EXPECT_EQ(log.calls, std::vector<std::string>{"once"});
    EXPECT_EQ(ctx.count_active_callbacks(reason), 0u);
    EXPECT_EQ(vpi_remove_cb(h), 0);
    // Its slot is free for the next registration.
    EXPECT_EQ(slot_of(add(cbEndOfSimulation, "next")), slot_of(h));
}

INSTANTIATE_TEST_SUITE_P(SimulationTimeReasons, OneShot,
                         ::testing::Values(cbReadWriteSynch, cbReadOnlySynch, cbNextSimTime, cbAtStartOfSimTime));

TEST_F(Callbacks, OneShotRoutineMayRegisterAgainForTheNextRound) {
    log.reregister = true;
    add(cbReadWriteSynch, "rw", record_and_reregister);
    ctx.invoke_callbacks(cbReadWriteSynch);
    EXPECT_EQ(log.calls.size(), 1u);  // the new registration waits for the next raise
    EXPECT_EQ(ctx.count_active_callbacks(cbReadWriteSynch), 1u);
    // With the flag off the second firing leaves no successor, so the count drops to 0.
    log.reregister = false;
    ctx.invoke_callbacks(cbReadWriteSynch);
    EXPECT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(ctx.count_active_callbacks(cbReadWriteSynch), 0u);
}

TEST_F(Callbacks, RemovalInsideARoutine) {
    add(cbEndOfSimulation, "first", record_and_remove);
    // The first routine removes this callback while the same raise is still under way, so dispatch
    // has to notice the removal before it reaches this entry.
    log.to_remove = add(cbEndOfSimulation, "second");
    add(cbEndOfSimulation, "third");
    ctx.invoke_callbacks(cbEndOfSimulation);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first", "third"}));

    // A one-shot routine removing its own (already fired) handle gets 0.
    log.calls.clear();
    // The handle is stored before the raise, so the routine already finds it there.
    log.to_remove = add(cbReadOnlySynch, "self", record_and_remove);
    ctx.invoke_callbacks(cbReadOnlySynch);
    EXPECT_EQ(log.calls, std::vector<std::string>{"self"});
    EXPECT_EQ(ctx.count_active_callbacks(cbReadOnlySynch), 0u);
    // "self" took the slot "second" freed and released it once, not twice.
    EXPECT_EQ(ctx.free_callback_slots.size(), 1u);
}

TEST_F(Callbacks, RoutineRecordPointsIntoTheCallback) {
    // Static because a lambda without captures, the only kind that converts to a plain function
    // pointer, could not reach an ordinary local variable.
    static s_cb_data seen;
    s_vpi_time t{vpiSimTime, 0, 4, 0.0};
    s_cb_data cb{};
    cb.reason = cbEndOfSimulation;
    cb.cb_rtn = [](p_cb_data d) -> PLI_INT32 {
        seen = *d;
        return 0;
    };
    cb.time = &t;
    cb.index = 12;
    vpiHandle h = vpi_register_cb(&cb);
    t.low = 99;  // the registration keeps its own copy
    ctx.invoke_callbacks(cbEndOfSimulation);
    EXPECT_EQ(seen.reason, cbEndOfSimulation);
    EXPECT_EQ(seen.index, 12);
    ASSERT_NE(seen.time, nullptr);
    EXPECT_EQ(seen.time->low, 4u);
    // The record points at the time stored in the callback object itself, so the pointer is usable
    // only as long as that object lives.
    EXPECT_EQ(seen.time, &static_cast<VpiCallbackObject*>(h)->time);
}

TEST_F(Callbacks, DelayedCallbacks) {
    ctx.set_simulation_time(10);
    vpiHandle first = add_delay(0, "now");
    add_delay(5, "a");
    add_delay(5, "b");
    add_delay((std::uint64_t{1} << 32), "far");
    EXPECT_EQ(static_cast<VpiCallbackObject*>(first)->fire_time, 10u);
    s_vpi_time real_time{};
    real_time.type = vpiScaledRealTime;
    // A scaled real delay loses its fraction: 2.9 becomes 2 and the callback is due at 10 + 2 =
    // 12.
    real_time.real = 2.9;
    vpiHandle scaled = add(cbAfterDelay, "scaled", record, nullptr, &real_time);
    EXPECT_EQ(static_cast<VpiCallbackObject*>(scaled)->fire_time, 12u);
    EXPECT_EQ(static_cast<VpiCallbackObject*>(add_delay(0, "x") )->fire_time, 10u);

    // The callbacks due at 10 lie before the given time and are passed over.
    EXPECT_EQ(ctx.get_next_callback_time(11), 12u);
    // Due are "now" and "x" at 10, "scaled" at 12, and "a" and "b" at 15.
    EXPECT_EQ(ctx.invoke_timed_callbacks(15), 5);  // everything due up to 15, once
    EXPECT_EQ(ctx.invoke_timed_callbacks(15), 0);
    EXPECT_EQ(vpi_remove_cb(first), 0);
    // This is 2^32 + 10, which a 32-bit time would have turned into 10.
    EXPECT_EQ(ctx.get_next_callback_time(16), 4294967306u);
    EXPECT_TRUE(ctx.has_pending_callbacks());
    EXPECT_EQ(ctx.invoke_timed_callbacks(4294967306u), 1);
    // The largest 64-bit value means that no timed callback is left.
    EXPECT_EQ(ctx.get_next_callback_time(0), std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(ctx.has_pending_callbacks());
    add(cbNextSimTime, "next");
    // A cbNextSimTime callback has no due time of its own, yet it counts as pending.
    EXPECT_TRUE(ctx.has_pending_callbacks());
}

TEST_F(Callbacks, SimulationControl) {
    EXPECT_EQ(vpi_control(vpiFinish, 1, 0, 0), 1);
    EXPECT_TRUE(ctx.is_finish_requested());
    EXPECT_EQ(ctx.diagnostic_level, 1);
    EXPECT_EQ(vpi_control(vpiStop, 2, 0, 0), 1);
    EXPECT_TRUE(ctx.stop_requested);
    // For vpiReset the level is the last argument, while vpiFinish takes it from the first one
    // after the operation.
    EXPECT_EQ(vpi_control(vpiReset, 0, 0, 3), 1);
    EXPECT_EQ(ctx.diagnostic_level, 3);
    EXPECT_EQ(vpi_control(70, 0, 0, 0), 0);
    ctx.initialize(design.get());
    EXPECT_FALSE(ctx.is_finish_requested());
    VpiValueContext uninitialised;
    EXPECT_EQ(uninitialised.control(vpiFinish, 1, 0, 0), 0);
}

}  // namespace
}  // namespace korvel::vpi::testing

namespace korvel::vpi::testing {
namespace {

PLI_INT32 keep_value(p_cb_data data) {
    // The scalar and integer members share the union and are both 32-bit integers, so this prints
    // either format.
    g_log->calls.push_back(std::to_string(data->value->format) + ":" + std::to_string(data->value->value.integer));
    return 0;
}

// The dispatch of a given value to the callbacks registered on one handle.
TEST_F(Callbacks, DirectValueChangeDispatchConvertsToTheRegisteredFormat) {
    vpiHandle clk = vpi_handle_by_name("top.clk", nullptr);
    vpiHandle data = vpi_handle_by_name("top.data", nullptr);
    s_vpi_value scalar{};
    scalar.format = vpiScalarVal;
    s_vpi_value integer{};
    integer.format = vpiIntVal;
    s_cb_data cb{};
    cb.reason = cbValueChange;
    cb.cb_rtn = keep_value;
    cb.obj = clk;
    cb.value = &scalar;
    vpi_register_cb(&cb);
    cb.obj = data;
    cb.value = &integer;
    vpi_register_cb(&cb);

    s_vpi_vecval z_word{0, 1};  // IEEE Z
    s_vpi_value given{};
    given.format = vpiVectorVal;
    given.value.vector = &z_word;
    ctx.invoke_value_change_callbacks(clk, &given);
    s_vpi_vecval five{5, 0};
    given.value.vector = &five;
    ctx.invoke_value_change_callbacks(data, &given);
    s_vpi_value one{};
    one.format = vpiScalarVal;
    one.value.scalar = vpi1;
    ctx.invoke_value_change_callbacks(data, &one);
    ctx.invoke_value_change_callbacks(nullptr, &one);
    // Dispatch converts what is given to each callback's registered format: the Z reaches clk as
    // 5:2 (vpiScalarVal, vpiZ), the vector 5 reaches data as 6:5 and the scalar 1 as 6:1. The null
    // handle adds nothing.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"5:2", "6:5", "6:1"}));
}

}  // namespace
}  // namespace korvel::vpi::testing
