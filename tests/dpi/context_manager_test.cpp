// DPI scopes, user data, caller information and the disable protocol, through
// the manager and through C code (data/scope_calls.c) that calls the IEEE
// functions as user DPI code does.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "korvel/dpi/dpi_context_manager.hpp"

extern "C" {
// These declarations repeat the definitions in scope_calls.c by hand. C symbols carry no parameter
// types, so the linker does not notice a signature changed on one side only; change both together.
int c_put_in_current_scope(void* key, void* data);
void* c_get_from_named_scope(const char* name, void* key);
const char* c_switch_scope(const char* name);
const char* c_current_scope_name(void);
int c_caller_line(const char** file);
int c_check_disabled(void);
}

namespace korvel::dpi {
namespace {

class DpiContext : public testing::Test {
protected:
    // The manager is one instance for the whole process, so scopes, caller information and the
    // disabled state would leak into the next test without a reset on both sides.
    void SetUp() override { manager().reset(); }
    void TearDown() override { manager().reset(); }
    static DPIContextManager& manager() { return DPIContextManager::instance(); }
};

TEST_F(DpiContext, ScopesAreRegisteredOnceAndFoundByName) {
    DPIScope* top = manager().register_scope("top", nullptr);
    DPIScope* u = manager().register_scope("top.u", top);
    EXPECT_EQ(u->parent, top);
    EXPECT_EQ(manager().register_scope("top.u", nullptr), u) << "an existing scope is returned";
    EXPECT_EQ(u->parent, top) << "and keeps its parent";
    EXPECT_EQ(manager().find_scope("top.u"), u);
    EXPECT_EQ(svGetScopeFromName("top"), top);
    EXPECT_EQ(svGetScopeFromName("nowhere"), nullptr);
    EXPECT_EQ(svGetScopeFromName(nullptr), nullptr);
    EXPECT_STREQ(svGetNameFromScope(u), "top.u");
    EXPECT_EQ(svGetNameFromScope(nullptr), nullptr);
    EXPECT_EQ(&DPIContextManager::instance(), &manager());
}

TEST_F(DpiContext, EffectiveScopeFollowsSetPushAndPop) {
    DPIScope* a = manager().register_scope("a", nullptr);
    DPIScope* b = manager().register_scope("b", nullptr);
    EXPECT_EQ(svGetScope(), nullptr);
    EXPECT_EQ(svSetScope(a), nullptr) << "the previous effective scope";
    EXPECT_EQ(svGetScope(), a);
    // The effective scope is the explicit one if set, otherwise the top of the stack. Here b is
    // pushed and explicit a is dropped, so b shows; setting a again returns b, and the pop then
    // removes both, leaving null.
    manager().push_scope(b);
    EXPECT_EQ(svGetScope(), b) << "pushing clears the explicit scope";
    EXPECT_EQ(svSetScope(a), b);
    manager().pop_scope();
    EXPECT_EQ(svGetScope(), nullptr) << "popping clears the explicit scope too";
    manager().pop_scope();  // an empty stack is left alone
    EXPECT_EQ(svGetScope(), nullptr);

    // Both sources of the effective scope are filled, a on the stack and b set explicitly, because
    // clear_scopes has to empty each of them along with the name table.
    manager().push_scope(a);
    manager().set_scope(b);
    manager().clear_scopes();
    EXPECT_EQ(manager().get_scope(), nullptr) << "no destroyed scope stays reachable";
    EXPECT_EQ(manager().find_scope("a"), nullptr);
}

TEST_F(DpiContext, UserDataPerScopeAndKey) {
    DPIScope* a = manager().register_scope("a", nullptr);
    DPIScope* b = manager().register_scope("b", nullptr);
    // Only the addresses of these variables are used, as keys and as stored pointers; their values
    // play no part.
    int key1 = 0, key2 = 0, v1 = 0, v2 = 0, v3 = 0;
    EXPECT_EQ(svPutUserData(a, &key1, &v1), 0);
    EXPECT_EQ(svPutUserData(a, &key1, &v2), 0);
    EXPECT_EQ(svPutUserData(b, &key1, &v3), 0);
    EXPECT_EQ(svGetUserData(a, &key1), &v2) << "the second value under one key";
    EXPECT_EQ(svGetUserData(b, &key1), &v3);
    EXPECT_EQ(svGetUserData(a, &key2), nullptr);
    EXPECT_EQ(svPutUserData(a, nullptr, &v1), -1);
    EXPECT_EQ(svPutUserData(nullptr, &key1, &v1), -1);
    EXPECT_EQ(svGetUserData(nullptr, &key1), nullptr);
    EXPECT_EQ(svGetUserData(a, nullptr), nullptr);
}

TEST_F(DpiContext, CallerInfoAndDisableState) {
    // The odd starting values show that a call returning 0 leaves both outputs as they were. The
    // later calls pass null for one output at a time, which skips just that output.
    const char* file = "untouched";
    int line = -3;
    EXPECT_EQ(svGetCallerInfo(&file, &line), 0);
    EXPECT_STREQ(file, "untouched");
    EXPECT_EQ(line, -3);
    manager().set_caller_info("top.sv", 42);
    EXPECT_EQ(svGetCallerInfo(&file, nullptr), 1);
    EXPECT_STREQ(file, "top.sv");
    EXPECT_EQ(svGetCallerInfo(nullptr, &line), 1);
    EXPECT_EQ(line, 42);
    manager().clear_caller_info();
    EXPECT_EQ(svGetCallerInfo(&file, &line), 0);

    EXPECT_EQ(svIsDisabledState(), 0);
    manager().set_disabled_state(true);
    EXPECT_EQ(svIsDisabledState(), 1);
    EXPECT_FALSE(manager().is_disabled_acked());
    svAckDisabledState();
    EXPECT_TRUE(manager().is_disabled_acked());
    manager().set_disabled_state(false);
    EXPECT_FALSE(manager().is_disabled_acked()) << "clearing the state clears its acknowledgement";
}

TEST_F(DpiContext, CalledFromDpiCCode) {
    DPIScope* top = manager().register_scope("top", nullptr);
    manager().register_scope("top.u", top);
    int key = 0, value = 0;
    // svGetScope gives null here and svPutUserData answers a null scope with -1, so the C helper
    // needs no check of its own.
    EXPECT_EQ(c_put_in_current_scope(&key, &value), -1) << "no current scope yet";
    EXPECT_EQ(c_switch_scope("top.u"), nullptr);
    EXPECT_STREQ(c_current_scope_name(), "top.u");
    EXPECT_EQ(c_put_in_current_scope(&key, &value), 0);
    EXPECT_EQ(c_get_from_named_scope("top.u", &key), &value);
    // User data is not inherited or shared along the hierarchy: what was stored in "top.u" is not
    // seen from its parent "top".
    EXPECT_EQ(c_get_from_named_scope("top", &key), nullptr);
    EXPECT_STREQ(c_switch_scope("top"), "top.u");

    const char* file = nullptr;
    EXPECT_EQ(c_caller_line(&file), -1);
    manager().set_caller_info("dut.sv", 7);
    EXPECT_EQ(c_caller_line(&file), 7);
    EXPECT_STREQ(file, "dut.sv");

    EXPECT_EQ(c_check_disabled(), 0);
    manager().set_disabled_state(true);
    // The C helper also acknowledges when it finds the state set, which the next check observes
    // through the manager.
    EXPECT_EQ(c_check_disabled(), 1);
    EXPECT_TRUE(manager().is_disabled_acked());
}

// User data on different scopes from several threads: every value lands under
// its own scope and key.
TEST_F(DpiContext, UserDataFromSeveralThreads) {
    constexpr int kThreads = 4;
    constexpr int kKeys = 200;
    // Static storage lets the thread lambda use the array without capturing it. The elements'
    // addresses serve as both keys and values.
    static int keys[kKeys];
    std::vector<DPIScope*> scopes;
    // All scopes are registered before the first thread starts, so the threads only read the
    // vector and need no lock for it.
    for (int t = 0; t < kThreads; ++t) scopes.push_back(manager().register_scope("s" + std::to_string(t), nullptr));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &scopes] {
            for (int k = 0; k < kKeys; ++k) {
                // Each thread shifts its values by its own number, so an entry stored under the
                // wrong scope is noticed: thread 3 stores &keys[2] for k = 199, thread 0 stores
                // &keys[199].
                svPutUserData(scopes[static_cast<std::size_t>(t)], &keys[k], &keys[(k + t) % kKeys]);
                // Every thread registers the same name, so the scope table is in use while user
                // data is being stored.
                manager().register_scope("shared", nullptr);
            }
        });
    }
    // Joining first makes all writes visible to the checks below and ends every use of the
    // captured `scopes`.
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(svGetUserData(scopes[static_cast<std::size_t>(t)], &keys[k]), &keys[(k + t) % kKeys]);
}

}  // namespace
}  // namespace korvel::dpi
