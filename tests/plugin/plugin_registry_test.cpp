// The plug-in registry's tables: which registrations each table keeps, who owns
// them, and the order in which phase hooks run.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plugin/plugin_registry.hpp"

namespace korvel::plugin {
namespace {

// The tests tell these routines apart by address, to see which registration a table has kept.
vpi::PLI_INT32 call_a(vpi::PLI_BYTE8*) { return 1; }
vpi::PLI_INT32 call_b(vpi::PLI_BYTE8*) { return 2; }
bool decrypt_a(const std::string&, std::string&) { return true; }
bool decrypt_b(const std::string&, std::string&) { return false; }
bool provide_a(const std::string&, std::string&) { return true; }

// The two numbers differ, and sizetf is call_b whatever calltf is, so a mix-up of fields shows
// when a record made with call_a is read back.
CustomSystfData systf(const std::string& name, vpi::PLI_INT32 (*calltf)(vpi::PLI_BYTE8*)) {
    CustomSystfData d;
    d.name = name;
    d.type = 1;
    d.sysfunctype = 2;
    d.calltf = calltf;
    d.sizetf = call_b;
    return d;
}

TEST(PluginRegistry, DescriptionsAreReplacedByName) {
    PluginRegistry r;
    EXPECT_FALSE(r.get_plugin_info("p").has_value());
    r.register_plugin({"p", "first", "one"});
    r.register_plugin({"q", "other", ""});
    // For descriptions the last registration wins: both texts are replaced and the count stays at
    // 2. The system task table below works the other way round.
    r.register_plugin({"p", "second", "two"});
    EXPECT_EQ(r.get_plugin_count(), 2u);
    EXPECT_TRUE(r.has_plugin("q"));
    EXPECT_FALSE(r.has_plugin("r"));
    const auto info = r.get_plugin_info("p");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->text1, "second");
    EXPECT_EQ(info->text2, "two");
}

TEST(PluginRegistry, CustomSystemTasksKeepTheFirstValidRegistration) {
    PluginRegistry r;
    struct Case {
        const char* owner;
        CustomSystfData data;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"a", systf("$trace", call_a), true},
        {"b", systf("$trace", call_b), false},   // already recorded: the first wins
        {"a", systf("trace", call_a), false},    // no leading "$"
        {"a", systf("", call_a), false},
        {"a", systf("$nocall", nullptr), false}, // no calltf routine
        {"b", systf("$dump", call_b), true},
    };
    // All cases go into one registry in table order, because the second "$trace" is refused only
    // when the first is already there.
    for (const Case& c : cases) r.register_custom_systf(c.owner, c.data);
    EXPECT_EQ(r.get_custom_systf_count(), 2u);
    for (const Case& c : cases) {
        // Only kept cases are looked up here. The refused "$trace" can't be checked for absence,
        // since its name is present through the first registration; names that must be missing are
        // checked below.
        if (c.kept) EXPECT_TRUE(r.has_custom_systf(c.data.name)) << c.data.name;
    }
    EXPECT_FALSE(r.has_custom_systf("trace"));
    EXPECT_FALSE(r.has_custom_systf("$nocall"));
    // The owner is still "a", so the refused attempt by "b" left the record alone. An unknown task
    // has an empty owner.
    EXPECT_EQ(r.get_systf_owner("$trace"), "a");
    EXPECT_EQ(r.get_systf_owner("$missing"), "");
    const auto trace = r.get_custom_systf("$trace");
    ASSERT_TRUE(trace.has_value());
    // The refused registration carried call_b here, so call_a proves that the first record
    // survived.
    EXPECT_EQ(trace->calltf, &call_a);
    EXPECT_EQ(trace->sizetf, &call_b);
    EXPECT_EQ(trace->type, 1);
    EXPECT_EQ(trace->sysfunctype, 2);
    // Sorted first, so the test does not depend on the order in which the registry lists its
    // names.
    std::vector<std::string> names = r.get_custom_systf_names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"$dump", "$trace"}));
    EXPECT_FALSE(r.get_custom_systf("$missing").has_value());
}

TEST(PluginRegistry, DecryptionHandlersAndKeyProviders) {
    EXPECT_EQ(PluginRegistry::make_ieee1735_key("vendor", "key1"), "vendor:key1");
    EXPECT_EQ(PluginRegistry::make_ieee1735_key("", ""), ":");
    // The parts are joined without escaping, so ("a:b", "c") and ("a", "b:c") give the same key.
    // The registrations below rely on this.
    EXPECT_EQ(PluginRegistry::make_ieee1735_key("a:b", "c"), "a:b:c");

    PluginRegistry r;
    r.register_ieee1735_handler("p1", {"a:b", "c", decrypt_a});
    r.register_ieee1735_handler("p2", {"a", "b:c", decrypt_b});  // the same joined key: ignored
    // An empty first or second part, or a null routine, is refused. A refusal does not reserve the
    // key: ("v", "k") fails with a null routine and is then accepted with decrypt_b, which makes
    // two handlers in all.
    r.register_ieee1735_handler("p2", {"", "c", decrypt_b});
    r.register_ieee1735_handler("p2", {"v", "", decrypt_b});
    r.register_ieee1735_handler("p2", {"v", "k", nullptr});
    r.register_ieee1735_handler("p2", {"v", "k", decrypt_b});
    EXPECT_EQ(r.get_ieee1735_handler_count(), 2u);
    EXPECT_TRUE(r.has_ieee1735_handler("a", "b:c"));
    // Looked up with p2's spelling, the entry still belongs to p1, which registered the joined key
    // first.
    EXPECT_EQ(r.get_ieee1735_handler_owner("a", "b:c"), "p1");
    EXPECT_EQ(r.get_ieee1735_handler("a:b", "c")->decrypt, &decrypt_a);
    EXPECT_EQ(r.get_ieee1735_handler_owner("v", "k"), "p2");
    EXPECT_EQ(r.get_ieee1735_handler_owner("none", "here"), "");
    EXPECT_FALSE(r.get_ieee1735_handler("none", "here").has_value());
    EXPECT_EQ(r.get_ieee1735_handlers().size(), 2u);

    r.register_ieee1735_key_provider("p1", {"broker", provide_a});
    r.register_ieee1735_key_provider("p2", {"broker", provide_a});
    r.register_ieee1735_key_provider("p2", {"", provide_a});
    // A provider without a routine is not stored, so looking up "local" gives an empty optional.
    r.register_ieee1735_key_provider("p2", {"local", nullptr});
    EXPECT_TRUE(r.has_ieee1735_key_provider("broker"));
    EXPECT_FALSE(r.has_ieee1735_key_provider("local"));
    EXPECT_EQ(r.get_ieee1735_key_provider("broker")->provide, &provide_a);
    EXPECT_FALSE(r.get_ieee1735_key_provider("local").has_value());
}

TEST(PluginRegistry, HooksRunInRegistrationOrderPerPhase) {
    PluginRegistry r;
    // The hooks capture this list by reference, and one captures the registry too, so they may run
    // only while both exist.
    std::vector<std::string> calls;
    EXPECT_FALSE(r.has_runtime_hooks());
    r.register_runtime_hook("a", [&] { calls.push_back("a1"); });
    r.register_runtime_hook("b", nullptr);  // empty: skipped
    r.register_runtime_hook("b", [&] { calls.push_back("b1"); });
    r.register_elaboration_hook("a", [&] { calls.push_back("elab"); });
    // A hook that registers another of its own phase: the new one runs from the next call on.
    r.register_codegen_hook("c", [&] {
        calls.push_back("gen");
        r.register_codegen_hook("c", [&] { calls.push_back("gen-late"); });
    });
    EXPECT_TRUE(r.has_runtime_hooks());
    EXPECT_TRUE(r.has_elaboration_hooks());
    EXPECT_TRUE(r.has_codegen_hooks());
    r.invoke_runtime_hooks();
    // Only the runtime phase has run, so "elab" is absent, and the null hook between the two
    // others leaves no gap.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
    calls.clear();
    r.invoke_codegen_hooks();
    r.invoke_codegen_hooks();
    // The first call runs "gen", which registers a late hook that has to wait. The second runs
    // "gen" and that late hook, while "gen" registers another one, which would first run in a
    // third call.
    EXPECT_EQ(calls, (std::vector<std::string>{"gen", "gen", "gen-late"}));
    calls.clear();
    r.invoke_elaboration_hooks();
    EXPECT_EQ(calls, (std::vector<std::string>{"elab"}));
}

}  // namespace
}  // namespace korvel::plugin
