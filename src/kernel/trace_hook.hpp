#pragma once

// A registry of callbacks that a running model notifies of value changes, time
// advances and lifecycle events.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korvel::kernel {

class TraceHookManager {
public:
    enum class LifecycleEvent : std::int32_t {
        SimulationStart = 0,
        SimulationEnd = 1,
        TimeStepStart = 2,
        TimeStepEnd = 3,
        Finish = 4,
    };

    using ValueChangeHook = std::function<void(const std::string&, std::uint32_t, const void*, const void*)>;
    using TimeAdvanceHook = std::function<void(std::uint64_t, std::uint64_t)>;
    using LifecycleHook = std::function<void()>;

    TraceHookManager();
    ~TraceHookManager();
    // A moved-from manager may only be destroyed or assigned to.
    TraceHookManager(TraceHookManager&&) noexcept;
    TraceHookManager& operator=(TraceHookManager&&) noexcept;
    TraceHookManager(const TraceHookManager&) = delete;
    TraceHookManager& operator=(const TraceHookManager&) = delete;

    // Each returns a fresh id; one counter serves all three lists and never restarts.
    std::uint32_t register_value_change_hook(ValueChangeHook hook);
    std::uint32_t register_time_advance_hook(TimeAdvanceHook hook);
    std::uint32_t register_lifecycle_hook(LifecycleEvent event, LifecycleHook hook);
    // False when that list holds no such id.
    bool unregister_value_change_hook(std::uint32_t id);
    bool unregister_time_advance_hook(std::uint32_t id);
    bool unregister_lifecycle_hook(std::uint32_t id);

    // Call the hooks in registration order, on a copy of the list taken at the
    // call, so hooks (un)registered by a hook take effect from the next call.
    // Nothing runs while disabled.
    void invoke_value_change(const std::string& name, std::uint32_t number, const void* first, const void* second);
    void invoke_time_advance(std::uint64_t first, std::uint64_t second);
    void invoke_lifecycle(LifecycleEvent event);

    std::size_t value_change_hook_count() const;
    std::size_t time_advance_hook_count() const;
    std::size_t lifecycle_hook_count() const;
    std::size_t total_hook_count() const;
    void clear_value_change_hooks();
    void clear_time_advance_hooks();
    void clear_lifecycle_hooks();
    // Ids are not reused afterwards, and the switch stays as it is.
    void clear_all();

    bool is_enabled() const;
    void set_enabled(bool enabled);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvel::kernel
