#include "korvel/vpi/signal_bridge.hpp"

#include <bit>
#include <utility>

#include "korvel/vpi/vpi_value.hpp"

namespace korvel::vpi {

namespace {

using core::Logic4;
using core::Logic4State;

std::uint64_t mask_to(std::uint64_t value, std::uint32_t width) {
    return width >= 64 ? value : (value & ((std::uint64_t{1} << width) - 1));
}

bool is_pending(VpiValueContext& ctx, const std::string& name) {
    const VpiValueContext::StoreEntry* entry = ctx.find_entry(name);
    return entry != nullptr && entry->pending;
}

// A bit packed as aval in bit 0 and bval in bit 32 (X: bval only, Z: both).
std::uint64_t pack_bit(Logic4 bit) {
    const Logic4State s = bit.state();
    const std::uint64_t a = (s == Logic4State::ONE || s == Logic4State::Z) ? 1 : 0;
    const std::uint64_t b = (s == Logic4State::X || s == Logic4State::Z) ? 1 : 0;
    return a | (b << 32);
}

Logic4 unpack_bit(std::uint64_t v) {
    const auto a = static_cast<std::uint32_t>(v);
    const auto b = static_cast<std::uint32_t>(v >> 32);
    if (b) return Logic4(a ? Logic4State::Z : Logic4State::X);
    return Logic4(a != 0);
}

std::uint32_t word_count(std::uint32_t width) { return (width + 31) / 32; }

}  // namespace

// ---- access to the model ---------------------------------------------------------------

std::uint64_t SignalBridge::SignalBinding::getter() const {
    void* at = storage.address();
    switch (storage.access) {
    case Access::Bit: return pack_bit(*static_cast<const Logic4*>(at));
    case Access::BitElement: return static_cast<const Logic4*>(at)->to_uint64();
    case Access::Real: return std::bit_cast<std::uint64_t>(*static_cast<const double*>(at));
    case Access::Word: return *static_cast<const std::uint32_t*>(at);
    default: return bridge->narrow_getters_[storage.functions]();
    }
}

void SignalBridge::SignalBinding::setter(std::uint64_t value) const {
    void* at = storage.address();
    switch (storage.access) {
    case Access::Bit: *static_cast<Logic4*>(at) = unpack_bit(value); break;
    case Access::BitElement: *static_cast<Logic4*>(at) = Logic4(value != 0); break;
    case Access::Real: *static_cast<double*>(at) = std::bit_cast<double>(value); break;
    case Access::Word: *static_cast<std::uint32_t*>(at) = static_cast<std::uint32_t>(value); break;
    default: bridge->narrow_setters_[storage.functions](value); break;
    }
}

const core::Value4& SignalBridge::WideSignalBinding::wide_getter() const {
    if (storage.access == Access::Functions) return bridge->wide_getters_[storage.functions]();
    return *static_cast<const core::Value4*>(storage.address());
}

void SignalBridge::WideSignalBinding::wide_setter(const core::Value4& value) const {
    if (storage.access == Access::Functions) {
        bridge->wide_setters_[storage.functions](value);
        return;
    }
    *static_cast<core::Value4*>(storage.address()) = value;
}

// ---- registration ----------------------------------------------------------------------

void SignalBridge::add_narrow(const std::string& name, std::uint32_t width, Storage storage, bool is_input) {
    bindings_.push_back(SignalBinding{name, width, is_input, storage, this});
}

void SignalBridge::add_wide(const std::string& name, std::uint32_t width, Storage storage, bool is_input) {
    wide_bindings_.push_back(WideSignalBinding{name, width, is_input, storage, this});
    wide_offsets_.push_back(wide_copies_.size());
    wide_copies_.resize(wide_copies_.size() + 2 * std::size_t{word_count(width)});
}

void SignalBridge::bind(const std::string& name, core::Logic4& bit, bool is_input) {
    add_narrow(name, 1, Storage{Access::Bit, &bit}, is_input);
}

void SignalBridge::bind(const std::string& name, double& real, bool is_input) {
    add_narrow(name, 64, Storage{Access::Real, &real}, is_input);
}

void SignalBridge::bind(const std::string& name, core::Value4& value, std::uint32_t width, bool is_input) {
    add_wide(name, width, Storage{Access::Value, &value}, is_input);
}

void SignalBridge::add_element(const std::string& name, Storage storage, std::uint32_t width, bool is_input) {
    if (storage.access == Access::BitElement)
        add_narrow(name, width, storage, is_input);
    else
        add_wide(name, width, storage, is_input);
}

void SignalBridge::register_signal(const std::string& name, std::uint32_t width,
                                   std::function<std::uint64_t()> getter, std::function<void(std::uint64_t)> setter,
                                   bool is_input) {
    Storage storage;
    storage.functions = static_cast<std::uint32_t>(narrow_getters_.size());
    narrow_getters_.push_back(std::move(getter));
    narrow_setters_.push_back(std::move(setter));
    add_narrow(name, width, storage, is_input);
}

void SignalBridge::register_signal(const std::string& name, std::uint32_t width, std::uint32_t* storage,
                                   bool is_input) {
    add_narrow(name, width, Storage{Access::Word, storage}, is_input);
}

void SignalBridge::register_wide_signal(const std::string& name, std::uint32_t width,
                                        std::function<const core::Value4&()> getter,
                                        std::function<void(const core::Value4&)> setter, bool is_input) {
    Storage storage;
    storage.functions = static_cast<std::uint32_t>(wide_getters_.size());
    wide_getters_.push_back(std::move(getter));
    wide_setters_.push_back(std::move(setter));
    add_wide(name, width, storage, is_input);
}

// ---- store entries ---------------------------------------------------------------------

void SignalBridge::index_bindings() {
    const std::size_t total = bindings_.size() + wide_bindings_.size();
    if (total == indexed_count_) return;
    by_name_.clear();
    for (std::size_t i = 0; i < bindings_.size(); ++i) by_name_.emplace(bindings_[i].vpi_name, i);
    for (std::size_t i = 0; i < wide_bindings_.size(); ++i) by_name_.emplace(wide_bindings_[i].vpi_name, ~i);
    indexed_count_ = total;
}

void SignalBridge::check_links(const VpiValueContext& ctx) {
    if (linked_ctx_ == &ctx && linked_generation_ == ctx.store_generation() &&
        narrow_links_.size() == bindings_.size() && wide_links_.size() == wide_bindings_.size())
        return;
    narrow_links_.assign(bindings_.size(), Link{});
    wide_links_.assign(wide_bindings_.size(), Link{});
    linked_ctx_ = &ctx;
    linked_generation_ = ctx.store_generation();
}

SignalBridge::StoreEntry* SignalBridge::entry_of(VpiValueContext& ctx, Link& link, const std::string& name,
                                                 std::uint32_t width) {
    if (link.state == Link::State::Unknown) {
        link.entry = ctx.reachable_entry(name, width);
        link.state = link.entry ? Link::State::Found : Link::State::Unreachable;
    }
    return link.entry;
}

void SignalBridge::store_narrow(VpiValueContext& ctx, const SignalBinding& binding, Link& link) {
    const std::uint64_t v = binding.getter();
    StoreEntry* entry = entry_of(ctx, link, binding.vpi_name, binding.width > 32 ? binding.width : 0);
    if (!entry) return;
    // The entry still holds what this binding stored from the same model value.
    if (link.copied && link.version == entry->version && link.value == v) return;
    ctx.store_narrow(*entry, v, binding.width);
    link.copied = true;
    link.value = v;
    link.version = entry->version;
}

void SignalBridge::store_wide(VpiValueContext& ctx, const WideSignalBinding& binding, Link& link,
                              std::size_t offset) {
    const core::Value4& v = binding.wide_getter();
    StoreEntry* entry = entry_of(ctx, link, binding.vpi_name, binding.width);
    if (!entry) return;
    const std::uint32_t words = word_count(binding.width);
    std::uint32_t* copy = wide_copies_.data() + offset;
    if (link.copied && link.version == entry->version) {
        bool same = true;
        for (std::uint32_t i = 0; i < words && same; ++i)
            same = copy[i] == v.aval_word(i) && copy[words + i] == v.bval_word(i);
        if (same) return;
    }
    ctx.store_value4(*entry, v, binding.width);
    for (std::uint32_t i = 0; i < words; ++i) {
        copy[i] = v.aval_word(i);
        copy[words + i] = v.bval_word(i);
    }
    link.copied = true;
    link.version = entry->version;
}

// ---- store -> model --------------------------------------------------------------------

void SignalBridge::push_narrow(const SignalBinding& binding, const SignalValue& entry) const {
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

void SignalBridge::push_wide(const WideSignalBinding& binding, const SignalValue& entry) const {
    const std::uint32_t words = word_count(binding.width);
    // A member of the binding's width takes the words in place: no value is built.
    if (binding.storage.access != Access::Functions) {
        auto* member = static_cast<core::Value4*>(binding.storage.address());
        if (member->width() == binding.width) {
            for (std::uint32_t i = 0; i < words; ++i)
                member->set_word(i, i < entry.num_words ? entry.aval[i] : 0, i < entry.num_words ? entry.bval[i] : 0);
            return;
        }
    }
    core::Value4 value(binding.width, 0);
    for (std::uint32_t i = 0; i < words; ++i) {
        const std::uint32_t a = i < entry.num_words ? entry.aval[i] : 0;
        const std::uint32_t b = i < entry.num_words ? entry.bval[i] : 0;
        value.set_word(i, a, b);
    }
    binding.wide_setter(value);
}

void SignalBridge::sync_vpi_to_module(VpiValueContext& ctx) {
    check_links(ctx);
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        const SignalBinding& binding = bindings_[i];
        if (!binding.is_input) continue;
        if (StoreEntry* entry = entry_of(ctx, narrow_links_[i], binding.vpi_name, 0)) push_narrow(binding, entry->value);
    }
    for (std::size_t i = 0; i < wide_bindings_.size(); ++i) {
        const WideSignalBinding& binding = wide_bindings_[i];
        if (!binding.is_input) continue;
        if (StoreEntry* entry = entry_of(ctx, wide_links_[i], binding.vpi_name, 0)) push_wide(binding, entry->value);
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

// ---- model -> store --------------------------------------------------------------------

namespace {

// What the bridge does with a binding in a model -> store copy.
enum class Hold { None, Pending, Forced };

Hold hold_of(VpiValueContext& ctx, const VpiValueContext::StoreEntry* known, const std::string& name,
             bool any_pending, bool any_forced) {
    if (any_pending && (known ? known->pending : is_pending(ctx, name))) return Hold::Pending;
    if (any_forced && (known ? known->forced : ctx.is_forced(name))) return Hold::Forced;
    return Hold::None;
}

}  // namespace

void SignalBridge::copy_to_store(VpiValueContext& ctx, bool include_inputs) {
    check_links(ctx);
    const bool any_pending = ctx.has_pending_writes();
    const bool any_forced = ctx.has_forced();
    const bool held = any_pending || any_forced;
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        const SignalBinding& binding = bindings_[i];
        if (binding.is_input && !include_inputs) continue;
        Link& link = narrow_links_[i];
        if (held) {
            const Hold hold = hold_of(ctx, link.entry, binding.vpi_name, any_pending, any_forced);
            if (hold == Hold::Pending) continue;  // not yet in the model
            if (hold == Hold::Forced) {
                if (const SignalValue* entry = ctx.find_value(binding.vpi_name)) push_narrow(binding, *entry);
                continue;
            }
        }
        store_narrow(ctx, binding, link);
    }
    for (std::size_t i = 0; i < wide_bindings_.size(); ++i) {
        const WideSignalBinding& binding = wide_bindings_[i];
        if (binding.is_input && !include_inputs) continue;
        Link& link = wide_links_[i];
        if (held) {
            const Hold hold = hold_of(ctx, link.entry, binding.vpi_name, any_pending, any_forced);
            if (hold == Hold::Pending) continue;
            if (hold == Hold::Forced) {
                if (const SignalValue* entry = ctx.find_value(binding.vpi_name)) push_wide(binding, *entry);
                continue;
            }
        }
        store_wide(ctx, binding, link, wide_offsets_[i]);
    }
}

void SignalBridge::sync_module_to_vpi(VpiValueContext& ctx) { copy_to_store(ctx, false); }

void SignalBridge::initial_sync_module_to_vpi(VpiValueContext& ctx) { copy_to_store(ctx, true); }

}  // namespace korvel::vpi
