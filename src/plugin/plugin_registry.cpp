/*
 * Keeps what plug-ins register in tables keyed by name, plus one hook list per phase. Plug-in
 * descriptions are overwritten by a later registration, whereas system tasks, decryption handlers
 * and key providers keep the first entry. Incomplete contributions are dropped without a report,
 * so a caller that must know checks with the has_ or get_ methods. Lookups return copies or an
 * empty result, never references into the tables.
 */
#include "plugin/plugin_registry.hpp"

namespace korvel::plugin {

// Assignment through operator[] both inserts a new name and replaces the whole description of a
// known one.
void PluginRegistry::register_plugin(const PluginInfo& info) { plugins[info.name] = info; }

std::optional<PluginInfo> PluginRegistry::get_plugin_info(const std::string& name) const {
    const auto it = plugins.find(name);
    if (it == plugins.end()) return std::nullopt;
    return it->second;
}

void PluginRegistry::register_elaboration_hook(const std::string& owner, Hook hook) {
    // The hook was taken by value, so moving it avoids a second copy of its captured state.
    elaboration_hooks.push_back({owner, std::move(hook)});
}

void PluginRegistry::register_codegen_hook(const std::string& owner, Hook hook) {
    codegen_hooks.push_back({owner, std::move(hook)});
}

void PluginRegistry::register_runtime_hook(const std::string& owner, Hook hook) {
    runtime_hooks.push_back({owner, std::move(hook)});
}

// The hooks present when the call starts run from a copy, so a hook that
// registers another hook of the same phase neither invalidates the visit nor
// runs the new hook in this call.
void PluginRegistry::invoke(const std::vector<HookEntry>& hooks) {
    const std::vector<HookEntry> snapshot = hooks;
    for (const HookEntry& entry : snapshot) {
        // Calling an empty std::function throws std::bad_function_call. An exception from a hook
        // leaves this loop, so the hooks after it do not run.
        if (entry.hook) entry.hook();
    }
}

void PluginRegistry::register_custom_systf(const std::string& owner, const CustomSystfData& data) {
    // The empty test must come first because front() needs a character. Only calltf is required;
    // compiletf and sizetf may be null.
    if (data.name.empty() || data.name.front() != '$' || data.calltf == nullptr) return;
    // try_emplace leaves an existing entry untouched, so both the data and the owner of the first
    // registration stay.
    custom_systfs.try_emplace(data.name, SystfEntry{owner, data});
}

std::optional<CustomSystfData> PluginRegistry::get_custom_systf(const std::string& name) const {
    const auto it = custom_systfs.find(name);
    if (it == custom_systfs.end()) return std::nullopt;
    // The copy duplicates the name, but user_data and the routine pointers still refer to the same
    // targets.
    return it->second.data;
}

std::vector<std::string> PluginRegistry::get_custom_systf_names() const {
    std::vector<std::string> names;
    names.reserve(custom_systfs.size());
    // The order follows the hash table and is unspecified; callers that need stable output must
    // sort the names.
    for (const auto& [name, entry] : custom_systfs) names.push_back(name);
    return names;
}

std::string PluginRegistry::get_systf_owner(const std::string& name) const {
    const auto it = custom_systfs.find(name);
    return it == custom_systfs.end() ? std::string() : it->second.owner;
}

std::string PluginRegistry::make_ieee1735_key(const std::string& first, const std::string& second) {
    // The order of the parts matters: "a" and "b" give "a:b", while swapping them gives "b:a".
    // Registration and the lookups all build their keys here, so a change of format applies to
    // them together.
    return first + ":" + second;
}

void PluginRegistry::register_ieee1735_handler(const std::string& owner, const Ieee1735DecryptHandler& handler) {
    if (handler.key_first.empty() || handler.key_second.empty() || handler.decrypt == nullptr) return;
    // A second handler for the same pair is ignored even if it comes from another owner.
    ieee1735_handlers.try_emplace(make_ieee1735_key(handler.key_first, handler.key_second),
                                  Ieee1735HandlerEntry{owner, handler});
}

bool PluginRegistry::has_ieee1735_handler(const std::string& first, const std::string& second) const {
    return ieee1735_handlers.count(make_ieee1735_key(first, second)) != 0;
}

std::optional<Ieee1735DecryptHandler> PluginRegistry::get_ieee1735_handler(const std::string& first,
                                                                           const std::string& second) const {
    const auto it = ieee1735_handlers.find(make_ieee1735_key(first, second));
    if (it == ieee1735_handlers.end()) return std::nullopt;
    return it->second.handler;
}

std::vector<Ieee1735DecryptHandler> PluginRegistry::get_ieee1735_handlers() const {
    std::vector<Ieee1735DecryptHandler> handlers;
    handlers.reserve(ieee1735_handlers.size());
    // The handlers come in unspecified order and without their owners; the key strings inside each
    // handler serve to look the owner up.
    for (const auto& [key, entry] : ieee1735_handlers) handlers.push_back(entry.handler);
    return handlers;
}

std::string PluginRegistry::get_ieee1735_handler_owner(const std::string& first, const std::string& second) const {
    const auto it = ieee1735_handlers.find(make_ieee1735_key(first, second));
    return it == ieee1735_handlers.end() ? std::string() : it->second.owner;
}

void PluginRegistry::register_ieee1735_key_provider(const std::string& owner, const Ieee1735KeyProvider& provider) {
    if (provider.name.empty() || provider.provide == nullptr) return;
    // Providers are keyed by their own name alone, separately from the handler pairs, and the
    // first one registered stays.
    ieee1735_key_providers.try_emplace(provider.name, Ieee1735KeyProviderEntry{owner, provider});
}

std::optional<Ieee1735KeyProvider> PluginRegistry::get_ieee1735_key_provider(const std::string& name) const {
    const auto it = ieee1735_key_providers.find(name);
    if (it == ieee1735_key_providers.end()) return std::nullopt;
    return it->second.provider;
}

}  // namespace korvel::plugin
