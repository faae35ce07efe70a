#include "korvel/vpi/vpi_value.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "korvel/ir/parameter.hpp"
#include "value_format.hpp"

namespace korvel::vpi {

namespace {

// A one-bit value holding bit `bit` of `entry`.
SignalValue bit_of(const SignalValue& entry, std::uint32_t bit) {
    SignalValue one(1);
    one.clear();
    one.set_bit(0, entry.get_bit(bit));
    return one;
}

}  // namespace

VpiValueContext::VpiValueContext() = default;
VpiValueContext::~VpiValueContext() = default;

bool VpiValueContext::initialize(ir::Design* new_design) {
    if (!VpiHandleContext::initialize(new_design)) return false;
    signal_values.clear();
    forced_signals.clear();
    forced_values.clear();
    string_buffer.clear();
    vector_buffer.clear();
    pending_writes.clear();
    current_time = 0;
    return true;
}

// ---- names -------------------------------------------------------------------------

std::string VpiValueContext::value_name_of(const std::string& full_name) const {
    if (value_name_aliases.count(full_name)) return resolve_value_name(full_name);
    const std::size_t open = full_name.find('[');
    if (open == std::string::npos) return full_name;
    const std::string base = full_name.substr(0, open);
    if (!value_name_aliases.count(base)) return full_name;
    return resolve_value_name(base) + full_name.substr(open);
}

bool VpiValueContext::resolve_target(VpiObject* obj, Target& target) {
    VpiObject* holder = obj;
    target.bit = -1;
    if (is_bit_select(obj)) {
        auto* bit = static_cast<VpiBitSelectObject*>(obj);
        holder = bit->selected_from;
        target.bit = bit->index;
    }
    const char* full = get_str_property(vpiFullName, holder);
    if (!full) return false;
    target.name = value_name_of(full);
    const int size = get_property(vpiSize, holder);
    target.width = size > 1 ? static_cast<std::uint32_t>(size) : 1;
    target.real = holder->type == vpiRealVar && target.bit < 0;
    return true;
}

// ---- store -------------------------------------------------------------------------

SignalValue* VpiValueContext::get_or_create_value(const std::string& name, std::uint32_t width) {
    auto it = signal_values.find(name);
    if (it != signal_values.end()) return it->second.get();
    auto entry = std::make_unique<SignalValue>(width);
    SignalValue* raw = entry.get();
    signal_values.emplace(name, std::move(entry));
    return raw;
}

const SignalValue* VpiValueContext::find_value(const std::string& name) const {
    auto it = signal_values.find(name);
    return it == signal_values.end() ? nullptr : it->second.get();
}

void VpiValueContext::set_signal_value(const std::string& name, std::uint32_t value) {
    set_signal_value_4state(name, value, 0);
}

void VpiValueContext::set_signal_value_4state(const std::string& name, std::uint32_t aval, std::uint32_t bval) {
    std::uint32_t width = 1;
    if (!lookup_width(name, width)) return;
    SignalValue* entry = get_or_create_value(name, std::max<std::uint32_t>(width, 1));
    entry->clear();
    if (entry->num_words > 0) {
        entry->aval[0] = aval;
        entry->bval[0] = bval;
    }
}

void VpiValueContext::set_signal_value_vector(const std::string& name, std::uint64_t value, std::uint32_t width) {
    std::uint32_t handle_width = 1;
    if (!lookup_width(name, handle_width)) return;
    SignalValue* entry = get_or_create_value(name, width);
    entry->clear();
    const std::uint32_t words = std::min<std::uint32_t>((width + 31) / 32, entry->num_words);
    if (words > 0) entry->aval[0] = static_cast<std::uint32_t>(value);
    if (words > 1) entry->aval[1] = static_cast<std::uint32_t>(value >> 32);
}

void VpiValueContext::set_signal_value_from_value4(const std::string& name, const core::Value4& value,
                                                   std::uint32_t width) {
    std::uint32_t handle_width = 1;
    if (!lookup_width(name, handle_width)) return;
    SignalValue* entry = get_or_create_value(name, width);
    const std::uint32_t words = std::min<std::uint32_t>((width + 31) / 32, entry->num_words);
    for (std::uint32_t i = 0; i < entry->num_words; ++i) {
        entry->aval[i] = i < words ? value.aval_word(i) : 0;
        entry->bval[i] = i < words ? value.bval_word(i) : 0;
    }
}

// ---- text helpers ------------------------------------------------------------------

void VpiValueContext::format_binary_string(const SignalValue& value) { string_buffer = value_format::binary(value); }
void VpiValueContext::format_hex_string(const SignalValue& value) { string_buffer = value_format::radix(value, 4); }
void VpiValueContext::parse_binary_string(const char* text, SignalValue& value) {
    if (text) value_format::parse_binary(text, value);
}
void VpiValueContext::parse_hex_string(const char* text, SignalValue& value) {
    if (text) value_format::parse_radix(text, 4, value);
}

// ---- vpi_get_value / vpi_put_value -------------------------------------------------

void VpiValueContext::read_parameter(const ir::Parameter& parameter, s_vpi_value& value) {
    // Only parameters with an integer value can be read.
    if (!parameter.value) return;
    // A signed parameter reads as an integer with its sign.
    if (parameter.is_signed && value.format == vpiIntVal) {
        value.value.integer = static_cast<PLI_INT32>(*parameter.value);
        return;
    }
    SignalValue entry(static_cast<std::uint32_t>(std::max(parameter.width, 1)));
    entry.clear();
    const auto bits = static_cast<std::uint64_t>(*parameter.value);
    for (std::uint32_t i = 0; i < entry.width && i < 64; ++i)
        if ((bits >> i) & 1U) entry.set_bit(i, 1);
    // A signed value wider than 64 bits keeps its sign in the bits above.
    for (std::uint32_t i = 64; i < entry.width && *parameter.value < 0; ++i) entry.set_bit(i, 1);
    value_format::read(entry, false, value, string_buffer, vector_buffer);
}

void VpiValueContext::get_value(VpiObject* obj, s_vpi_value* value) {
    if (!obj || !value || !initialized) return;
    int constant = 0;
    if (try_get_int_const(obj, constant)) {
        if (value->format == vpiIntVal) value->value.integer = constant;
        return;
    }
    if (is_parameter(obj)) {
        read_parameter(*static_cast<VpiParameterObject*>(obj)->parameter, *value);
        return;
    }
    Target target;
    if (!resolve_target(obj, target)) return;
    const SignalValue* entry = get_or_create_value(target.name, target.width);
    if (target.bit >= 0) {
        const SignalValue one = bit_of(*entry, static_cast<std::uint32_t>(target.bit));
        value_format::read(one, false, *value, string_buffer, vector_buffer);
    } else {
        value_format::read(*entry, target.real, *value, string_buffer, vector_buffer);
    }
}

namespace {

// Writes `record` into `dest`, only into bit `bit` when it is not negative.
value_format::WriteResult write_into(SignalValue& dest, int bit, bool real, const s_vpi_value& record) {
    if (bit < 0) return value_format::write(dest, real, record);
    SignalValue one = bit_of(dest, static_cast<std::uint32_t>(bit));
    const auto result = value_format::write(one, false, record);
    if (result == value_format::WriteResult::Written) dest.set_bit(static_cast<std::uint32_t>(bit), one.get_bit(0));
    return result;
}

}  // namespace

VpiObject* VpiValueContext::put_value(VpiObject* obj, s_vpi_value* value, void* time, int flags) {
    (void)time;  // every write takes effect at once
    // Constants and parameters are read-only.
    if (!obj || !initialized || is_int_const(obj) || is_parameter(obj)) return nullptr;
    Target target;
    if (!resolve_target(obj, target)) return nullptr;
    const std::string& name = target.name;

    if (flags == vpiReleaseFlag) {
        if (!forced_signals.erase(name)) return obj;
        if (auto saved = forced_values.find(name); saved != forced_values.end()) {
            SignalValue* entry = get_or_create_value(name, target.width);
            for (std::uint32_t i = 0; i < entry->num_words; ++i) {
                entry->aval[i] = i < saved->second->num_words ? saved->second->aval[i] : 0;
                entry->bval[i] = i < saved->second->num_words ? saved->second->bval[i] : 0;
            }
            forced_values.erase(saved);
        }
        pending_writes.insert(name);
        invoke_callbacks(cbRelease);
        return obj;
    }
    if (!value) return nullptr;
    SignalValue* entry = get_or_create_value(name, target.width);

    if (flags == vpiForceFlag) {
        if (!forced_signals.count(name)) {
            auto saved = std::make_unique<SignalValue>(entry->width);
            saved->aval = entry->aval;
            saved->bval = entry->bval;
            forced_values[name] = std::move(saved);
            forced_signals.insert(name);
        }
        write_into(*entry, target.bit, target.real, *value);
        pending_writes.insert(name);
        invoke_callbacks(cbForce);
        return obj;
    }

    SignalValue* dest = entry;
    if (forced_signals.count(name)) {
        auto saved = forced_values.find(name);
        if (saved == forced_values.end()) return obj;
        dest = saved->second.get();
    }
    const auto result = write_into(*dest, target.bit, target.real, *value);
    if (result == value_format::WriteResult::Unsupported) return nullptr;
    if (dest == entry && result == value_format::WriteResult::Written) pending_writes.insert(name);
    return obj;
}

// ---- time and delayed callbacks ----------------------------------------------------

void VpiValueContext::get_time(VpiObject* obj, s_vpi_time* time) {
    (void)obj;
    if (!time) return;
    if (time->type == vpiScaledRealTime) {
        time->real = static_cast<double>(current_time);
    } else if (time->type == vpiSimTime) {
        time->high = static_cast<std::uint32_t>(current_time >> 32);
        time->low = static_cast<std::uint32_t>(current_time);
    }
}

VpiObject* VpiValueContext::register_cb(const s_cb_data* data) {
    VpiObject* handle = VpiHandleContext::register_cb(data);
    if (!handle) return nullptr;
    auto* callback = static_cast<VpiCallbackObject*>(handle);
    if (data->reason == cbAfterDelay && data->time) {
        std::uint64_t delay = 0;
        if (data->time->type == vpiScaledRealTime) {
            const double r = data->time->real;
            delay = (r > 0 && r < 1.8e19) ? static_cast<std::uint64_t>(r) : 0;
        } else if (data->time->type == vpiSimTime) {
            delay = (std::uint64_t{data->time->high} << 32) | data->time->low;
        }
        callback->fire_time = current_time + delay;
    }
    if (data->reason == cbValueChange) resolve_watch(*callback);
    return handle;
}

// ---- value-change detection --------------------------------------------------------

void VpiValueContext::snapshot_signal_values() {
    snapshots.clear();
    for (const auto& [name, entry] : signal_values) snapshots[name] = ValueSnapshot{entry->aval, entry->bval};
}

void VpiValueContext::resolve_watch(VpiCallbackObject& callback) {
    callback.watched_resolved = true;
    Target target;
    if (!callback.obj || !resolve_target(callback.obj, target)) return;
    callback.watched_name = target.name;
    callback.watched_bit = target.bit;
}

void VpiValueContext::fire_value_change(VpiCallbackObject& callback, const SignalValue& value) {
    std::vector<s_vpi_vecval> words;
    value_format::vector(value, words);
    s_vpi_value given{};
    given.format = vpiVectorVal;
    given.value.vector = words.data();
    update_callback_value(callback, given, value.width);
    call_routine(callback);
}

namespace {

// Bit state of `bit` in a snapshot (kZero when the snapshot lacks the word).
std::uint32_t snapshot_bit(const VpiValueContext::ValueSnapshot& snap, std::uint32_t bit) {
    const std::uint32_t w = bit / 32;
    if (w >= snap.aval.size()) return SignalValue::kZero;
    return ((snap.aval[w] >> (bit % 32)) & 1u) | (((snap.bval[w] >> (bit % 32)) & 1u) << 1);
}

bool differs(const VpiValueContext::ValueSnapshot& snap, const SignalValue& value) {
    const std::size_t n = std::min(snap.aval.size(), value.aval.size());
    for (std::size_t i = 0; i < n; ++i)
        if (snap.aval[i] != value.aval[i] || snap.bval[i] != value.bval[i]) return true;
    return false;
}

}  // namespace

VpiValueContext::WatcherMap VpiValueContext::collect_watchers() {
    WatcherMap watchers;
    for (const auto& [slot, serial] : list_callbacks()) {
        VpiCallbackObject* cb = callback_in_slot(slot, serial);
        if (!cb || !cb->active || cb->reason != cbValueChange) continue;
        if (!cb->watched_resolved) resolve_watch(*cb);
        if (!cb->watched_name.empty()) watchers[cb->watched_name].emplace_back(slot, serial);
    }
    return watchers;
}

void VpiValueContext::notify_watchers(const std::vector<std::pair<std::size_t, std::uint64_t>>& watchers,
                                      const SignalValue& value, const ValueSnapshot* before) {
    for (const auto& [slot, serial] : watchers) {
        VpiCallbackObject* cb = callback_in_slot(slot, serial);
        if (!cb || !cb->active) continue;
        if (cb->watched_bit < 0) {
            fire_value_change(*cb, value);
            continue;
        }
        // A bit-select watcher hears only about its own bit.
        const auto bit = static_cast<std::uint32_t>(cb->watched_bit);
        if (!before || snapshot_bit(*before, bit) != value.get_bit(bit)) fire_value_change(*cb, bit_of(value, bit));
    }
}

int VpiValueContext::check_and_invoke_value_changes() {
    // Routines may write values and create entries: work on copies.
    struct SignalSnapshot {
        std::string name;
        SignalValue value;
    };
    std::vector<SignalSnapshot> copies;
    copies.reserve(signal_values.size());
    for (const auto& [name, entry] : signal_values) copies.push_back({name, *entry});

    // Callbacks by the name of the value they watch: a callback on any handle of
    // a signal (alias, element, bit select) hears of its changes.
    const WatcherMap watchers = collect_watchers();
    int count = 0;
    for (const SignalSnapshot& copy : copies) {
        auto snap = snapshots.find(copy.name);
        const ValueSnapshot* before = snap == snapshots.end() ? nullptr : &snap->second;
        if (before && !differs(*before, copy.value)) continue;
        std::uint32_t width = 0;
        if (!lookup_width(copy.name, width)) continue;
        ++count;
        if (auto found = watchers.find(copy.name); found != watchers.end())
            notify_watchers(found->second, copy.value, before);
    }
    return count;
}

}  // namespace korvel::vpi
