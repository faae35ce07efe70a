#include "korvel/vpi/signal_bridge.hpp"

#include <utility>

#include "korvel/vpi/vpi_value.hpp"

namespace korvel::vpi {

namespace {

std::uint64_t mask_to(std::uint64_t value, std::uint32_t width) {
    return width >= 64 ? value : (value & ((std::uint64_t{1} << width) - 1));
}

bool is_pending(VpiValueContext& ctx, const std::string& name) {
    const VpiValueContext::StoreEntry* entry = ctx.find_entry(name);
    return entry != nullptr && entry->pending;
}

}  // namespace

void SignalBridge::register_signal(const std::string& name, std::uint32_t width,
                                   std::function<std::uint64_t()> getter, std::function<void(std::uint64_t)> setter,
                                   bool is_input) {
    bindings_.push_back(SignalBinding{name, width, std::move(getter), std::move(setter), is_input});
}

void SignalBridge::register_signal(const std::string& name, std::uint32_t width, std::uint32_t* storage,
                                   bool is_input) {
    register_signal(
        name, width, [storage]() -> std::uint64_t { return *storage; },
        [storage](std::uint64_t v) { *storage = static_cast<std::uint32_t>(v); }, is_input);
}

void SignalBridge::register_wide_signal(const std::string& name, std::uint32_t width,
                                        std::function<const core::Value4&()> getter,
                                        std::function<void(const core::Value4&)> setter, bool is_input) {
    wide_bindings_.push_back(WideSignalBinding{name, width, std::move(getter), std::move(setter), is_input});
}

void SignalBridge::index_bindings() {
    const std::size_t total = bindings_.size() + wide_bindings_.size();
    if (total == indexed_count_) return;
    by_name_.clear();
    for (std::size_t i = 0; i < bindings_.size(); ++i) by_name_.emplace(bindings_[i].vpi_name, i);
    for (std::size_t i = 0; i < wide_bindings_.size(); ++i) by_name_.emplace(wide_bindings_[i].vpi_name, ~i);
    indexed_count_ = total;
}

void SignalBridge::check_entry_cache(const VpiValueContext& ctx) {
    if (cached_ctx_ == &ctx && cached_generation_ == ctx.store_generation() &&
        narrow_entries_.size() == bindings_.size() && wide_entries_.size() == wide_bindings_.size())
        return;
    narrow_entries_.assign(bindings_.size(), nullptr);
    wide_entries_.assign(wide_bindings_.size(), nullptr);
    cached_ctx_ = &ctx;
    cached_generation_ = ctx.store_generation();
}

SignalBridge::StoreEntry* SignalBridge::cached_entry(VpiValueContext& ctx, std::vector<StoreEntry*>& cache,
                                                     std::size_t index, const std::string& name,
                                                     std::uint32_t width) {
    StoreEntry*& entry = cache[index];
    if (!entry) entry = ctx.reachable_entry(name, width);
    return entry;
}

void SignalBridge::push_narrow(const SignalBinding& binding, const SignalValue& entry) {
    const std::uint64_t a0 = entry.num_words > 0 ? entry.aval[0] : 0;
    const std::uint64_t b0 = entry.num_words > 0 ? entry.bval[0] : 0;
    std::uint64_t value = 0;
    if (binding.width == 1) {
        value = (a0 & 1u) | ((b0 & 1u) << 32);
    } else if (binding.width <= 32) {
        value = mask_to(a0, binding.width);
    } else {
        const std::uint64_t a1 = entry.num_words > 1 ? entry.aval[1] : 0;
        value = mask_to(a0 | (a1 << 32), binding.width);
    }
    binding.setter(value);
}

void SignalBridge::push_wide(const WideSignalBinding& binding, const SignalValue& entry) {
    core::Value4 value(binding.width, 0);
    const std::uint32_t words = (binding.width + 31) / 32;
    for (std::uint32_t i = 0; i < words; ++i) {
        const std::uint32_t a = i < entry.num_words ? entry.aval[i] : 0;
        const std::uint32_t b = i < entry.num_words ? entry.bval[i] : 0;
        value.set_word(i, a, b);
    }
    binding.wide_setter(value);
}

void SignalBridge::sync_vpi_to_module(VpiValueContext& ctx) {
    check_entry_cache(ctx);
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        const SignalBinding& binding = bindings_[i];
        if (!binding.is_input) continue;
        if (StoreEntry* entry = cached_entry(ctx, narrow_entries_, i, binding.vpi_name, 0))
            push_narrow(binding, entry->value);
    }
    for (std::size_t i = 0; i < wide_bindings_.size(); ++i) {
        const WideSignalBinding& binding = wide_bindings_[i];
        if (!binding.is_input) continue;
        if (StoreEntry* entry = cached_entry(ctx, wide_entries_, i, binding.vpi_name, 0))
            push_wide(binding, entry->value);
    }
    if (!ctx.has_pending_writes()) return;
    // Deposits, forces and releases of signals that are not top-level inputs.
    index_bindings();
    for (const StoreEntry* pending : ctx.pending_model_writes()) {
        const SignalValue& entry = pending->value;
        auto [first, last] = by_name_.equal_range(*pending->name);
        for (auto it = first; it != last; ++it) {
            const std::size_t i = it->second;
            if (i < bindings_.size()) {
                if (!bindings_[i].is_input) push_narrow(bindings_[i], entry);
            } else if (!wide_bindings_[~i].is_input) {
                push_wide(wide_bindings_[~i], entry);
            }
        }
    }
    ctx.clear_pending_writes();
}

void SignalBridge::copy_to_store(VpiValueContext& ctx, bool include_inputs) {
    check_entry_cache(ctx);
    const bool any_pending = ctx.has_pending_writes();
    const bool any_forced = ctx.has_forced();
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        const SignalBinding& binding = bindings_[i];
        if (binding.is_input && !include_inputs) continue;
        if (any_pending && is_pending(ctx, binding.vpi_name)) continue;  // not yet in the model
        if (any_forced && ctx.is_forced(binding.vpi_name)) {
            if (const SignalValue* entry = ctx.find_value(binding.vpi_name)) push_narrow(binding, *entry);
            continue;
        }
        const std::uint64_t v = binding.getter();
        const std::uint32_t width = binding.width > 32 ? binding.width : 0;
        if (StoreEntry* entry = cached_entry(ctx, narrow_entries_, i, binding.vpi_name, width))
            ctx.store_narrow(*entry, v, binding.width);
    }
    for (std::size_t i = 0; i < wide_bindings_.size(); ++i) {
        const WideSignalBinding& binding = wide_bindings_[i];
        if (binding.is_input && !include_inputs) continue;
        if (any_pending && is_pending(ctx, binding.vpi_name)) continue;
        if (any_forced && ctx.is_forced(binding.vpi_name)) {
            if (const SignalValue* entry = ctx.find_value(binding.vpi_name)) push_wide(binding, *entry);
            continue;
        }
        if (StoreEntry* entry = cached_entry(ctx, wide_entries_, i, binding.vpi_name, binding.width))
            ctx.store_value4(*entry, binding.wide_getter(), binding.width);
    }
}

void SignalBridge::sync_module_to_vpi(VpiValueContext& ctx) { copy_to_store(ctx, false); }

void SignalBridge::initial_sync_module_to_vpi(VpiValueContext& ctx) { copy_to_store(ctx, true); }

}  // namespace korvel::vpi
