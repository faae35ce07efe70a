/*
 * Tests a manager that keeps three kinds of callbacks, for value changes, time advances and
 * lifecycle events, and runs them on request. Registration returns an id from one counter common
 * to all kinds, and that id is needed to unregister the hook from its own kind. Invocation runs
 * matching hooks in registration order, unless the manager is switched off. The tests record calls
 * in local strings or counters that the hooks capture by reference, so these must outlive each
 * invocation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/trace_hook.hpp"

namespace korvel::kernel {
namespace {

using ::testing::ElementsAre;
using Event = TraceHookManager::LifecycleEvent;

TEST(TraceHookManager, IdsAreSharedAcrossListsAndNeverReused) {
    TraceHookManager hooks;
    EXPECT_EQ(hooks.register_time_advance_hook([](std::uint64_t, std::uint64_t) {}), 1u);
    EXPECT_EQ(hooks.register_value_change_hook([](const std::string&, std::uint32_t, const void*, const void*) {}), 2u);
    EXPECT_EQ(hooks.register_lifecycle_hook(Event::SimulationStart, [] {}), 3u);
    EXPECT_EQ(hooks.total_hook_count(), 3u);
    // Id 1 belongs to a time advance hook. Ids are unique across kinds, yet removal looks only in
    // the named kind, so this fails and leaves the hook in place for the next call.
    EXPECT_FALSE(hooks.unregister_value_change_hook(1));  // an id of another list
    EXPECT_TRUE(hooks.unregister_time_advance_hook(1));
    EXPECT_FALSE(hooks.unregister_time_advance_hook(1));
    hooks.clear_all();
    EXPECT_EQ(hooks.total_hook_count(), 0u);
    // Clearing removes the hooks but does not restart the counter, so a stale id can never match a
    // newer hook.
    EXPECT_EQ(hooks.register_lifecycle_hook(Event::SimulationEnd, [] {}), 4u);
}

TEST(TraceHookManager, InvocationsPassArgumentsInRegistrationOrder) {
    TraceHookManager hooks;
    std::vector<std::string> calls;
    // The hooks receive untyped pointers, so the test compares addresses to show that they arrive
    // unchanged and in the right order.
    const int first_value = 3, second_value = 4;
    for (const char* tag : {"v1", "v2"})
        hooks.register_value_change_hook([&calls, tag, &first_value, &second_value](
                                             const std::string& name, std::uint32_t number, const void* a, const void* b) {
            calls.push_back(std::string(tag) + ":" + name + ":" + std::to_string(number) +
                            (a == &first_value && b == &second_value ? ":ptrs" : ":other"));
        });
    hooks.register_time_advance_hook([&calls](std::uint64_t from, std::uint64_t to) {
        calls.push_back("t:" + std::to_string(from) + "->" + std::to_string(to));
    });
    hooks.register_lifecycle_hook(Event::SimulationStart, [&calls] { calls.push_back("start1"); });
    hooks.register_lifecycle_hook(Event::SimulationEnd, [&calls] { calls.push_back("end"); });
    hooks.register_lifecycle_hook(Event::SimulationStart, [&calls] { calls.push_back("start2"); });

    hooks.invoke_value_change("top.q", 7, &first_value, &second_value);
    hooks.invoke_time_advance(10, 20);
    hooks.invoke_lifecycle(Event::SimulationStart);
    // The SimulationEnd hook was registered between the two start hooks, but it must not run:
    // lifecycle hooks are filtered by event.
    EXPECT_THAT(calls, ElementsAre("v1:top.q:7:ptrs", "v2:top.q:7:ptrs", "t:10->20", "start1", "start2"));
    EXPECT_EQ(hooks.total_hook_count(),
              hooks.value_change_hook_count() + hooks.time_advance_hook_count() + hooks.lifecycle_hook_count());
    EXPECT_EQ(hooks.lifecycle_hook_count(), 3u);
}

TEST(TraceHookManager, SwitchOffSilencesEveryHook) {
    TraceHookManager hooks;
    int calls = 0;
    hooks.register_value_change_hook([&calls](const std::string&, std::uint32_t, const void*, const void*) { ++calls; });
    hooks.register_time_advance_hook([&calls](std::uint64_t, std::uint64_t) { ++calls; });
    hooks.register_lifecycle_hook(Event::Finish, [&calls] { ++calls; });
    hooks.set_enabled(false);
    EXPECT_FALSE(hooks.is_enabled());
    hooks.invoke_value_change("s", 0, nullptr, nullptr);
    hooks.invoke_time_advance(0, 1);
    hooks.invoke_lifecycle(Event::Finish);
    EXPECT_EQ(calls, 0);
    // Hooks stay registered while the manager is off. The calls made meanwhile are not replayed,
    // so the count ends at 3, one for each kind, rather than 6.
    hooks.set_enabled(true);
    hooks.invoke_value_change("s", 0, nullptr, nullptr);
    hooks.invoke_time_advance(0, 1);
    hooks.invoke_lifecycle(Event::Finish);
    EXPECT_EQ(calls, 3);
}

TEST(TraceHookManager, ChangesDuringAnInvocationApplyFromTheNext) {
    TraceHookManager hooks;
    std::vector<std::string> calls;
    // Captured by reference because the first hook needs the id of a hook that is registered after
    // it; the value is filled in before the invocation.
    std::uint32_t second_id = 0;
    hooks.register_time_advance_hook([&](std::uint64_t, std::uint64_t) {
        calls.push_back("first");
        hooks.unregister_time_advance_hook(second_id);
        hooks.register_time_advance_hook([&calls](std::uint64_t, std::uint64_t) { calls.push_back("added"); });
    });
    second_id = hooks.register_time_advance_hook([&calls](std::uint64_t, std::uint64_t) { calls.push_back("second"); });
    hooks.invoke_time_advance(0, 1);
    // The running pass keeps the hooks it started with: "second" still runs although "first" has
    // just unregistered it, and "added" does not run yet.
    EXPECT_THAT(calls, ElementsAre("first", "second"));
    calls.clear();
    // Drops "first" as well as the hook it added; otherwise both would run again in the next pass.
    hooks.clear_time_advance_hooks();
    hooks.register_time_advance_hook([&calls](std::uint64_t, std::uint64_t) { calls.push_back("only"); });
    hooks.invoke_time_advance(1, 2);
    EXPECT_THAT(calls, ElementsAre("only"));
}

TEST(TraceHookManager, FailingAndEmptyHooksStopTheInvocation) {
    TraceHookManager hooks;
    int later = 0;
    // An empty function is accepted at registration and fails only when invoked, with the standard
    // exception for calling an empty std::function.
    hooks.register_lifecycle_hook(Event::TimeStepEnd, TraceHookManager::LifecycleHook());
    hooks.register_lifecycle_hook(Event::TimeStepEnd, [&later] { ++later; });
    EXPECT_THROW(hooks.invoke_lifecycle(Event::TimeStepEnd), std::bad_function_call);
    // The exception leaves the invocation at once, so hooks registered after the failing one do
    // not run.
    EXPECT_EQ(later, 0);

    TraceHookManager moved(std::move(hooks));
    EXPECT_EQ(moved.lifecycle_hook_count(), 2u);
    TraceHookManager assigned;
    // Both hooks, the empty one included, survive the move construction and this move assignment,
    // since neither calls them.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.lifecycle_hook_count(), 2u);
}

}  // namespace
}  // namespace korvel::kernel
