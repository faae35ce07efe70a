#pragma once
// The table through which extensions announce themselves and what they
// contribute: descriptions, hooks of the elaboration, code-generation and run
// phases, custom system tasks and functions, IEEE 1735 decryption handlers and
// key providers. Every contribution is recorded with its owning plug-in's name.
// The registry stores and returns what it is given and runs hooks on request;
// it calls none of the routines it records. Used from one thread.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvel/vpi/vpi_user.hpp"

namespace korvel::plugin {

struct PluginInfo {
    std::string name;  // the key of the description
    std::string text1;
    std::string text2;
};

// A system task or function: its name (beginning with "$") and the fields of
// s_vpi_systf_data after the name.
struct CustomSystfData {
    std::string name;
    vpi::PLI_INT32 type = 0;
    vpi::PLI_INT32 sysfunctype = 0;
    vpi::PLI_INT32 (*calltf)(vpi::PLI_BYTE8*) = nullptr;
    vpi::PLI_INT32 (*compiletf)(vpi::PLI_BYTE8*) = nullptr;
    vpi::PLI_INT32 (*sizetf)(vpi::PLI_BYTE8*) = nullptr;
    vpi::PLI_BYTE8* user_data = nullptr;
};

// Decrypts one protected envelope's data into `plaintext`; true on success.
using DecryptRoutine = bool (*)(const std::string& envelope, std::string& plaintext);
// Gives the key of that name in `key`; true when it has one.
using KeyProvideRoutine = bool (*)(const std::string& key_name, std::string& key);

// Identified by the pair (key_first, key_second).
struct Ieee1735DecryptHandler {
    std::string key_first;
    std::string key_second;
    DecryptRoutine decrypt = nullptr;
};

struct Ieee1735KeyProvider {
    std::string name;
    KeyProvideRoutine provide = nullptr;
};

class PluginRegistry {
public:
    using Hook = std::function<void()>;

    struct HookEntry {
        std::string owner;
        Hook hook;
    };
    struct SystfEntry {
        std::string owner;
        CustomSystfData data;
    };
    struct Ieee1735HandlerEntry {
        std::string owner;
        Ieee1735DecryptHandler handler;
    };
    struct Ieee1735KeyProviderEntry {
        std::string owner;
        Ieee1735KeyProvider provider;
    };

    // ---- descriptions: a later registration of a name replaces the earlier ----
    void register_plugin(const PluginInfo& info);
    std::size_t get_plugin_count() const { return plugins.size(); }
    bool has_plugin(const std::string& name) const { return plugins.count(name) != 0; }
    std::optional<PluginInfo> get_plugin_info(const std::string& name) const;

    // ---- phase hooks, run in registration order; empty hooks are skipped ----
    void register_elaboration_hook(const std::string& owner, Hook hook);
    void register_codegen_hook(const std::string& owner, Hook hook);
    void register_runtime_hook(const std::string& owner, Hook hook);
    bool has_elaboration_hooks() const { return !elaboration_hooks.empty(); }
    bool has_codegen_hooks() const { return !codegen_hooks.empty(); }
    bool has_runtime_hooks() const { return !runtime_hooks.empty(); }
    void invoke_elaboration_hooks() { invoke(elaboration_hooks); }
    void invoke_codegen_hooks() { invoke(codegen_hooks); }
    void invoke_runtime_hooks() { invoke(runtime_hooks); }

    // ---- custom system tasks: the first registration of a name wins ----
    // Ignored without a "$" name or a calltf routine.
    void register_custom_systf(const std::string& owner, const CustomSystfData& data);
    bool has_custom_systf(const std::string& name) const { return custom_systfs.count(name) != 0; }
    std::optional<CustomSystfData> get_custom_systf(const std::string& name) const;
    std::size_t get_custom_systf_count() const { return custom_systfs.size(); }
    std::vector<std::string> get_custom_systf_names() const;
    // The owner, or an empty string.
    std::string get_systf_owner(const std::string& name) const;

    // ---- IEEE 1735 decryption handlers: the first registration of a key wins ----
    static std::string make_ieee1735_key(const std::string& first, const std::string& second);
    // Ignored when either key string is empty or there is no decrypt routine.
    void register_ieee1735_handler(const std::string& owner, const Ieee1735DecryptHandler& handler);
    bool has_ieee1735_handler(const std::string& first, const std::string& second) const;
    std::optional<Ieee1735DecryptHandler> get_ieee1735_handler(const std::string& first,
                                                                const std::string& second) const;
    std::size_t get_ieee1735_handler_count() const { return ieee1735_handlers.size(); }
    std::vector<Ieee1735DecryptHandler> get_ieee1735_handlers() const;
    std::string get_ieee1735_handler_owner(const std::string& first, const std::string& second) const;

    // ---- IEEE 1735 key providers: the first registration of a name wins ----
    // Ignored without a name or a provide routine.
    void register_ieee1735_key_provider(const std::string& owner, const Ieee1735KeyProvider& provider);
    bool has_ieee1735_key_provider(const std::string& name) const { return ieee1735_key_providers.count(name) != 0; }
    std::optional<Ieee1735KeyProvider> get_ieee1735_key_provider(const std::string& name) const;

    std::unordered_map<std::string, PluginInfo> plugins;
    std::vector<HookEntry> elaboration_hooks;
    std::vector<HookEntry> codegen_hooks;
    std::vector<HookEntry> runtime_hooks;
    std::unordered_map<std::string, SystfEntry> custom_systfs;
    std::unordered_map<std::string, Ieee1735HandlerEntry> ieee1735_handlers;
    std::unordered_map<std::string, Ieee1735KeyProviderEntry> ieee1735_key_providers;

private:
    static void invoke(const std::vector<HookEntry>& hooks);
};

}  // namespace korvel::plugin
