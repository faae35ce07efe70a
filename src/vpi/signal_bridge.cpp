#include "korvel/vpi/signal_bridge.hpp"

#include <utility>

#include "korvel/vpi/vpi_value.hpp"

namespace korvel::vpi {

namespace {

std::uint64_t mask_to(std::uint64_t value, std::uint32_t width) {
    return width >= 64 ? value : (value & ((std::uint64_t{1} << width) - 1));
}

// The store entry of a binding, created all X when absent; null when the name
// reaches no VPI handle.
const SignalValue* entry_for(VpiValueContext& ctx, const std::string& name) {
    if (const SignalValue* entry = ctx.find_value(name)) return entry;
    std::uint32_t width = 1;
    if (!ctx.lookup_width(name, width)) return nullptr;
    return ctx.get_or_create_value(name, width);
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
    for (const SignalBinding& binding : bindings_) {
        if (!binding.is_input) continue;
        if (const SignalValue* entry = entry_for(ctx, binding.vpi_name)) push_narrow(binding, *entry);
    }
    for (const WideSignalBinding& binding : wide_bindings_) {
        if (!binding.is_input) continue;
        if (const SignalValue* entry = entry_for(ctx, binding.vpi_name)) push_wide(binding, *entry);
    }
    if (!ctx.has_pending_writes()) return;
    // Deposits, forces and releases of signals that are not top-level inputs.
    index_bindings();
    for (const std::string& name : ctx.pending_model_writes()) {
        const SignalValue* entry = ctx.find_value(name);
        if (!entry) continue;
        auto [first, last] = by_name_.equal_range(name);
        for (auto it = first; it != last; ++it) {
            const std::size_t i = it->second;
            if (i < bindings_.size()) {
                if (!bindings_[i].is_input) push_narrow(bindings_[i], *entry);
            } else if (!wide_bindings_[~i].is_input) {
                push_wide(wide_bindings_[~i], *entry);
            }
        }
    }
    ctx.clear_pending_writes();
}

void SignalBridge::copy_to_store(VpiValueContext& ctx, bool include_inputs) {
    const bool any_pending = ctx.has_pending_writes();
    const auto& pending = ctx.pending_model_writes();
    for (const SignalBinding& binding : bindings_) {
        if (binding.is_input && !include_inputs) continue;
        if (any_pending && pending.count(binding.vpi_name)) continue;  // not yet in the model
        if (ctx.is_forced(binding.vpi_name)) {
            if (const SignalValue* entry = ctx.find_value(binding.vpi_name)) push_narrow(binding, *entry);
            continue;
        }
        const std::uint64_t v = binding.getter();
        if (binding.width == 1) {
            ctx.set_signal_value_4state(binding.vpi_name, static_cast<std::uint32_t>(v),
                                        static_cast<std::uint32_t>(v >> 32));
        } else if (binding.width <= 32) {
            ctx.set_signal_value(binding.vpi_name, static_cast<std::uint32_t>(mask_to(v, binding.width)));
        } else {
            ctx.set_signal_value_vector(binding.vpi_name, mask_to(v, binding.width), binding.width);
        }
    }
    for (const WideSignalBinding& binding : wide_bindings_) {
        if (binding.is_input && !include_inputs) continue;
        if (any_pending && pending.count(binding.vpi_name)) continue;
        if (ctx.is_forced(binding.vpi_name)) {
            if (const SignalValue* entry = ctx.find_value(binding.vpi_name)) push_wide(binding, *entry);
            continue;
        }
        ctx.set_signal_value_from_value4(binding.vpi_name, binding.wide_getter(), binding.width);
    }
}

void SignalBridge::sync_module_to_vpi(VpiValueContext& ctx) { copy_to_store(ctx, false); }

void SignalBridge::initial_sync_module_to_vpi(VpiValueContext& ctx) { copy_to_store(ctx, true); }

}  // namespace korvel::vpi
