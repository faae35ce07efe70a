/*
 * Keeps three lists of callbacks and calls the matching ones when something is reported.
 * Registering appends to one list and hands out an id from a shared counter; unregistering
 * searches only the list it is named for, so an id works only with its own kind of hook. Reporting
 * checks the switch, copies the list and calls the copied hooks. No lock is taken, so use from
 * several threads needs synchronisation outside.
 */
#include "kernel/trace_hook.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace korvel::kernel {

namespace {

template <typename Hook>
struct Entry {
    std::uint32_t id;
    Hook hook;
};

// Hooks for all lifecycle events share one list, so each entry carries the event it answers to.
struct LifecycleEntry {
    std::uint32_t id;
    TraceHookManager::LifecycleEvent event;
    TraceHookManager::LifecycleHook hook;
};

// Erasing keeps the remaining entries in their order, which is the order in which they are called.
template <typename List>
bool remove_id(List& list, std::uint32_t id) {
    const auto found = std::find_if(list.begin(), list.end(), [id](const auto& entry) { return entry.id == id; });
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

}  // namespace

struct TraceHookManager::Impl {
    std::vector<Entry<ValueChangeHook>> value_change;
    std::vector<Entry<TimeAdvanceHook>> time_advance;
    std::vector<LifecycleEntry> lifecycle;
    std::uint32_t next_id = 1;
    bool enabled = true;
};

TraceHookManager::TraceHookManager() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, after Impl is defined, because unique_ptr needs the complete type to delete it.
TraceHookManager::~TraceHookManager() = default;
TraceHookManager::TraceHookManager(TraceHookManager&&) noexcept = default;
TraceHookManager& TraceHookManager::operator=(TraceHookManager&&) noexcept = default;

std::uint32_t TraceHookManager::register_value_change_hook(ValueChangeHook hook) {
    // The counter moves only after the entry is stored, so a push_back that throws uses up no id.
    // If a first value change hook gets 1, a time advance hook registered next gets 2.
    impl_->value_change.push_back({impl_->next_id, std::move(hook)});
    return impl_->next_id++;
}

std::uint32_t TraceHookManager::register_time_advance_hook(TimeAdvanceHook hook) {
    impl_->time_advance.push_back({impl_->next_id, std::move(hook)});
    return impl_->next_id++;
}

std::uint32_t TraceHookManager::register_lifecycle_hook(LifecycleEvent event, LifecycleHook hook) {
    impl_->lifecycle.push_back({impl_->next_id, event, std::move(hook)});
    return impl_->next_id++;
}

bool TraceHookManager::unregister_value_change_hook(std::uint32_t id) { return remove_id(impl_->value_change, id); }
bool TraceHookManager::unregister_time_advance_hook(std::uint32_t id) { return remove_id(impl_->time_advance, id); }
bool TraceHookManager::unregister_lifecycle_hook(std::uint32_t id) { return remove_id(impl_->lifecycle, id); }

void TraceHookManager::invoke_value_change(const std::string& name, std::uint32_t number, const void* first,
                                           const void* second) {
    if (!impl_->enabled) return;
    // A hook may change the registry, which could invalidate iterators into the live list. With
    // the copy, a hook unregistered during this call still runs in it, and switching the manager
    // off takes effect only from the next call. An exception from a hook reaches the caller and
    // skips the hooks after it.
    const auto hooks = impl_->value_change;
    for (const auto& entry : hooks) entry.hook(name, number, first, second);
}

void TraceHookManager::invoke_time_advance(std::uint64_t first, std::uint64_t second) {
    if (!impl_->enabled) return;
    const auto hooks = impl_->time_advance;
    for (const auto& entry : hooks) entry.hook(first, second);
}

void TraceHookManager::invoke_lifecycle(LifecycleEvent event) {
    if (!impl_->enabled) return;
    // The copy holds the hooks of every event; the filter is applied while calling.
    const auto hooks = impl_->lifecycle;
    for (const auto& entry : hooks)
        if (entry.event == event) entry.hook();
}

std::size_t TraceHookManager::value_change_hook_count() const { return impl_->value_change.size(); }
std::size_t TraceHookManager::time_advance_hook_count() const { return impl_->time_advance.size(); }
std::size_t TraceHookManager::lifecycle_hook_count() const { return impl_->lifecycle.size(); }
// Counts registrations, whether or not the manager is enabled.
std::size_t TraceHookManager::total_hook_count() const {
    return value_change_hook_count() + time_advance_hook_count() + lifecycle_hook_count();
}

void TraceHookManager::clear_value_change_hooks() { impl_->value_change.clear(); }
void TraceHookManager::clear_time_advance_hooks() { impl_->time_advance.clear(); }
void TraceHookManager::clear_lifecycle_hooks() { impl_->lifecycle.clear(); }

void TraceHookManager::clear_all() {
    clear_value_change_hooks();
    clear_time_advance_hooks();
    clear_lifecycle_hooks();
}

bool TraceHookManager::is_enabled() const { return impl_->enabled; }
void TraceHookManager::set_enabled(bool enabled) { impl_->enabled = enabled; }

}  // namespace korvel::kernel
