/*
 * Stores the values behind VPI handles and reports their changes. A handle is resolved to a value
 * name, width and optional bit, and the entry found is cached in the handle until
 * store_generation_ moves on. Writes through the store call note_write before they change words
 * and then raise the entry's version, while a forced entry keeps a second copy in forced_values.
 * check_touched_entries compares touched entries with the words kept by save_before_write and runs
 * the value-change callbacks. Reads and puts through handles do nothing until initialize has run.
 */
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
    // touched_ and pending_writes hold plain pointers to entries, so they are emptied together
    // with the store that owns those entries.
    touched_.clear();
    pending_writes.clear();
    signal_values.clear();
    // Handles may still cache pointers to the entries just destroyed; the new generation number
    // makes target_entry, put_record and release disregard them.
    ++store_generation_;
    forced_signals.clear();
    forced_values.clear();
    string_buffer.clear();
    vector_buffer.clear();
    current_time = 0;
    return true;
}

// ---- names -------------------------------------------------------------------------

std::string VpiValueContext::value_name_of(const std::string& full_name) const {
    // An alias for the full name wins. Otherwise the part before the first bracket is looked up
    // and the rest is put back: if top.u.d is an alias of top.d, then top.u.d[3] becomes top.d[3].
    if (value_name_aliases.count(full_name)) return resolve_value_name(full_name);
    const std::size_t open = full_name.find('[');
    if (open == std::string::npos) return full_name;
    const std::string base = full_name.substr(0, open);
    if (!value_name_aliases.count(base)) return full_name;
    return resolve_value_name(base) + full_name.substr(open);
}

// A bit select has no entry of its own: name and width come from the object it was selected from,
// and target.bit keeps the index. For any other handle the bit is -1, meaning the whole value.
// Sizes below 1 count as 1, and a handle without a full name fails.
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

// Finds or creates the entry for a handle. On the cached path target.name is not filled in, so
// callers that need the name must take it from the entry. Null comes back only when the handle has
// no value name.
VpiValueContext::StoreEntry* VpiValueContext::target_entry(VpiObject* obj, Target& target) {
    VpiObject::ValueTarget& cache = obj->value_target;
    if (cache.entry && cache.generation == store_generation_) {
        target.width = cache.width;
        target.bit = cache.bit;
        target.real = cache.real;
        auto* entry = static_cast<StoreEntry*>(cache.entry);
        bring_up_to_date(*entry);
        return entry;
    }
    if (!resolve_target(obj, target)) return nullptr;
    StoreEntry* entry = &entry_of(target.name, target.width);
    cache = VpiObject::ValueTarget{entry, store_generation_, target.width, target.bit, target.real};
    return entry;
}

// ---- store -------------------------------------------------------------------------

VpiValueContext::StoreEntry* VpiValueContext::create_entry(const std::string& name, std::uint32_t width) {
    auto entry = std::make_unique<StoreEntry>(width);
    StoreEntry* raw = entry.get();
    // The name must not be in the store yet: emplace would then keep the old entry and destroy the
    // new one, leaving raw dangling. The entry's name points at the key held by the store.
    raw->name = &signal_values.emplace(name, std::move(entry)).first->first;
    raw->touched = snapshot_number_;
    // A new entry has no saved words to compare with, so this flag alone makes it count as
    // changed.
    raw->created_since = true;
    touched_.push_back(raw);
    return raw;
}

// The width matters only when the entry is created; an existing entry keeps its own.
SignalValue* VpiValueContext::get_or_create_value(const std::string& name, std::uint32_t width) {
    StoreEntry* entry = find_entry(name);
    if (!entry) entry = create_entry(name, width);
    // The caller may change the value.
    ++entry->version;
    ++outside_writes_;
    return &entry->value;
}

VpiValueContext::StoreEntry* VpiValueContext::find_entry(const std::string& name) {
    auto it = signal_values.find(name);
    if (it == signal_values.end()) return nullptr;
    bring_up_to_date(*it->second);
    return it->second.get();
}

const SignalValue* VpiValueContext::find_value(const std::string& name) const {
    auto it = signal_values.find(name);
    if (it == signal_values.end()) return nullptr;
    bring_up_to_date(*it->second);
    return &it->second->value;
}

// Refuses names that lookup_width does not know, so setting a value by name cannot fill the store
// with unreachable entries. A width of 0 asks for the width of the handle, at least 1, when an
// entry has to be created.
VpiValueContext::StoreEntry* VpiValueContext::reachable_entry(const std::string& name, std::uint32_t width) {
    std::uint32_t handle_width = 1;
    if (!lookup_width(name, handle_width)) return nullptr;
    if (StoreEntry* entry = find_entry(name)) return entry;
    return create_entry(name, width != 0 ? width : std::max<std::uint32_t>(handle_width, 1));
}

void VpiValueContext::clear_pending_writes() {
    // The flags are reset along with the list, so that no entry still claims to be pending once
    // the list is empty.
    for (StoreEntry* entry : pending_writes) entry->pending = false;
    pending_writes.clear();
}

// Copies the current words for the later comparison, so it has to run before the value changes.
// The buffers are resized only when the word count differs, which lets repeated saves reuse them.
// created_since is cleared because there is now something to compare with.
void VpiValueContext::save_before_write(StoreEntry& entry) {
    entry.touched = snapshot_number_;
    entry.created_since = false;
    const std::size_t words = entry.value.aval.size();
    if (entry.saved_aval.size() != words) {
        entry.saved_aval.resize(words);
        entry.saved_bval.resize(words);
    }
    for (std::size_t i = 0; i < words; ++i) {
        entry.saved_aval[i] = entry.value.aval[i];
        entry.saved_bval[i] = entry.value.bval[i];
    }
    touched_.push_back(&entry);
}

namespace {

// The words of a value of up to 64 bits as store_narrow keeps them: word 0 is
// (a0, b0), aval of word 1 is a1, every other word 0.
struct NarrowWords {
    std::uint32_t a0 = 0;
    std::uint32_t b0 = 0;
    std::uint32_t a1 = 0;
};

// For width 1 the two halves of the argument are aval and bval, so 0x100000001 gives a0 = 1 and b0
// = 1, an x. Wider values are two-state: at width 40 the low 32 bits go to a0, the next 8 to a1,
// and b0 stays 0.
NarrowWords narrow_words(std::uint64_t value, std::uint32_t width) {
    if (width == 1) return {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32), 0};
    // Widths of 64 and up skip the mask, since shifting a 64-bit number by 64 is undefined.
    const std::uint64_t masked = width >= 64 ? value : (value & ((std::uint64_t{1} << width) - 1));
    return {static_cast<std::uint32_t>(masked), 0, width > 32 ? static_cast<std::uint32_t>(masked >> 32) : 0};
}

// Checks the words above the narrow value as well, so true means that assign would change nothing.
bool holds(const SignalValue& v, const NarrowWords& w) {
    for (std::uint32_t i = 0; i < v.num_words; ++i) {
        const std::uint32_t a = i == 0 ? w.a0 : (i == 1 ? w.a1 : 0);
        if (v.aval[i] != a || v.bval[i] != (i == 0 ? w.b0 : 0)) return false;
    }
    return true;
}

void assign(SignalValue& v, const NarrowWords& w) {
    v.clear();
    // Word 0 is written without a check, so the value needs at least one word; word 1 is optional.
    v.aval[0] = w.a0;
    v.bval[0] = w.b0;
    if (v.num_words > 1) v.aval[1] = w.a1;
}

// The first `width` bits of `value`, word `i` of the entry (0 past them).
bool holds(const SignalValue& v, const core::Value4& value, std::uint32_t width) {
    // The width is rounded up to whole words and capped at the size of the entry: 40 bits give 2
    // words, or 1 if the entry has just one. Bits above the width inside the last word are copied
    // as they are.
    const std::uint32_t words = std::min<std::uint32_t>((width + 31) / 32, v.num_words);
    for (std::uint32_t i = 0; i < v.num_words; ++i)
        if (v.aval[i] != (i < words ? value.aval_word(i) : 0) || v.bval[i] != (i < words ? value.bval_word(i) : 0))
            return false;
    return true;
}

void assign(SignalValue& v, const core::Value4& value, std::uint32_t width) {
    const std::uint32_t words = std::min<std::uint32_t>((width + 31) / 32, v.num_words);
    for (std::uint32_t i = 0; i < v.num_words; ++i) {
        v.aval[i] = i < words ? value.aval_word(i) : 0;
        v.bval[i] = i < words ? value.bval_word(i) : 0;
    }
}

}  // namespace

// Sets word 0 to (a0, b0), aval of word 1 to a1 and every other word to 0,
// touching the entry only when that changes it.
void VpiValueContext::assign_words(StoreEntry& entry, std::uint32_t a0, std::uint32_t b0, std::uint32_t a1) {
    const NarrowWords words{a0, b0, a1};
    if (holds(entry.value, words)) return;
    // Has to come before assign, while the old words are still there to be saved.
    note_write(entry);
    ++entry.version;
    if (entry.binding_shared) ++outside_writes_;
    assign(entry.value, words);
}

void VpiValueContext::store_narrow(StoreEntry& entry, std::uint64_t value, std::uint32_t width) {
    const NarrowWords words = narrow_words(value, width);
    assign_words(entry, words.a0, words.b0, words.a1);
}

void VpiValueContext::store_value4(StoreEntry& entry, const core::Value4& value, std::uint32_t width) {
    // An equal value leaves the entry's version and the touched list alone, so repeated stores of
    // the same value cause no callbacks.
    if (holds(entry.value, value, width)) return;
    note_write(entry);
    ++entry.version;
    if (entry.binding_shared) ++outside_writes_;
    assign(entry.value, value, width);
}

// Brings an entry in line with a value without treating that as a write: the version rises when
// the words differ, but note_write and outside_writes_ are left out, unlike in store_narrow.
void VpiValueContext::refresh_narrow(StoreEntry& entry, std::uint64_t value, std::uint32_t width) {
    const NarrowWords words = narrow_words(value, width);
    if (holds(entry.value, words)) return;
    ++entry.version;
    assign(entry.value, words);
}

void VpiValueContext::refresh_value4(StoreEntry& entry, const core::Value4& value, std::uint32_t width) {
    if (holds(entry.value, value, width)) return;
    ++entry.version;
    assign(entry.value, value, width);
}

void VpiValueContext::set_signal_value(const std::string& name, std::uint32_t value) {
    set_signal_value_4state(name, value, 0);
}

void VpiValueContext::set_signal_value_4state(const std::string& name, std::uint32_t aval, std::uint32_t bval) {
    // Counted even if the name turns out to be unreachable or the value is the same.
    ++outside_writes_;
    if (StoreEntry* entry = reachable_entry(name, 0)) assign_words(*entry, aval, bval, 0);
}

void VpiValueContext::set_signal_value_vector(const std::string& name, std::uint64_t value, std::uint32_t width) {
    ++outside_writes_;
    StoreEntry* entry = reachable_entry(name, width);
    if (!entry) return;
    // The width selects whole words: up to 32 keeps the low half of the value, 33 and more keeps
    // both halves if the entry has room, and 0 stores zero.
    const std::uint32_t words = std::min<std::uint32_t>((width + 31) / 32, entry->value.num_words);
    assign_words(*entry, words > 0 ? static_cast<std::uint32_t>(value) : 0, 0,
                 words > 1 ? static_cast<std::uint32_t>(value >> 32) : 0);
}

void VpiValueContext::set_signal_value_from_value4(const std::string& name, const core::Value4& value,
                                                   std::uint32_t width) {
    ++outside_writes_;
    if (StoreEntry* entry = reachable_entry(name, width)) store_value4(*entry, value, width);
}

// ---- text helpers ------------------------------------------------------------------

void VpiValueContext::format_binary_string(const SignalValue& value) { string_buffer = value_format::binary(value); }
void VpiValueContext::format_hex_string(const SignalValue& value) { string_buffer = value_format::radix(value, 4); }
// Null text leaves the value as it was.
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
    // Builds a temporary value so that value_format::read can treat a parameter like a signal.
    // Widths below 1 are raised to 1.
    SignalValue entry(static_cast<std::uint32_t>(std::max(parameter.width, 1)));
    entry.clear();
    // The unsigned copy exposes the two's complement bits: -1 at width 8 sets bits 0 to 7. At
    // width 70 this loop sets bits 0 to 63 and the next one bits 64 to 69.
    const auto bits = static_cast<std::uint64_t>(*parameter.value);
    for (std::uint32_t i = 0; i < entry.width && i < 64; ++i)
        if ((bits >> i) & 1U) entry.set_bit(i, 1);
    // A signed value wider than 64 bits keeps its sign in the bits above.
    for (std::uint32_t i = 64; i < entry.width && *parameter.value < 0; ++i) entry.set_bit(i, 1);
    value_format::read(entry, false, value, string_buffer, vector_buffer);
}

// Tries constants, then parameters, then the store, and leaves the record untouched on every early
// return but those that have filled it. A constant answers only vpiIntVal. Reading a signal that
// has no entry yet creates one through target_entry.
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
    const StoreEntry* stored = target_entry(obj, target);
    if (!stored) return;
    const SignalValue* entry = &stored->value;
    // Scalar and integer reads are answered straight from the words, without going through
    // value_format; reals always take the longer path.
    if (!target.real && get_word(*entry, target.bit, *value)) return;
    if (target.bit >= 0) {
        // A selected bit is copied out as a one-bit value, so formatting sees width 1 and not the
        // width of the signal.
        const SignalValue one = bit_of(*entry, static_cast<std::uint32_t>(target.bit));
        value_format::read(one, false, *value, string_buffer, vector_buffer);
    } else {
        value_format::read(*entry, target.real, *value, string_buffer, vector_buffer);
    }
}

namespace {

}  // namespace

VpiValueContext::StoreEntry& VpiValueContext::entry_of(const std::string& name, std::uint32_t width) {
    if (StoreEntry* entry = find_entry(name)) return *entry;
    return *create_entry(name, width);
}

namespace {

// Writes `record` into `dest`, only into bit `bit` when it is not negative.
value_format::WriteResult write_into(SignalValue& dest, int bit, bool real, const s_vpi_value& record) {
    if (bit < 0) return value_format::write(dest, real, record);
    // The bit is written through a one-bit copy, which lets the record be read as a value of width
    // 1. The signal changes only if that write reports Written, and its other bits stay as they
    // were.
    SignalValue one = bit_of(dest, static_cast<std::uint32_t>(bit));
    const auto result = value_format::write(one, false, record);
    if (result == value_format::WriteResult::Written) dest.set_bit(static_cast<std::uint32_t>(bit), one.get_bit(0));
    return result;
}

}  // namespace

// Handles just the scalar and integer formats; false tells get_value to format the value itself.
bool VpiValueContext::get_word(const SignalValue& entry, int bit, s_vpi_value& value) {
    const std::uint32_t state = entry.get_bit(bit < 0 ? 0 : static_cast<std::uint32_t>(bit));
    if (value.format == vpiScalarVal) {
        value.value.scalar = value_format::scalar_of(state);
        return true;
    }
    if (value.format != vpiIntVal) return false;
    // The low bit of the state is its aval, so in an integer read of a single bit z gives 0 and x
    // gives 1. A whole value gives its lowest 32 aval bits and ignores bval.
    const std::uint32_t word = bit >= 0 ? state & 1u : (entry.num_words ? entry.aval[0] : 0);
    value.value.integer = static_cast<PLI_INT32>(word);
    return true;
}

// Returns the handle when the request is accepted and null when it is refused. An ordinary put to
// a forced signal is accepted too, although the visible value does not change.
VpiObject* VpiValueContext::put_record(VpiObject* obj, s_vpi_value* value, int flags) {
    // Constants and parameters are read-only.
    if (!obj || !initialized || is_int_const(obj) || is_parameter(obj)) return nullptr;
    Target target;
    // Handled before the null check on the record, because a release needs no value.
    if (flags == vpiReleaseFlag) return release(obj, target);
    // A handle without a value name writes nothing, whatever the record.
    VpiObject::ValueTarget& cache = obj->value_target;
    // Checks the name without creating an entry, so that a call with a null record leaves the
    // store as it is.
    if (!(cache.entry && cache.generation == store_generation_) && !resolve_target(obj, target)) return nullptr;
    if (!value) return nullptr;
    StoreEntry& stored = *target_entry(obj, target);
    SignalValue* entry = &stored.value;
    // Taken from the entry because target.name stays empty when the cached entry was used.
    const std::string& name = *stored.name;

    if (flags == vpiForceFlag) {
        note_write(stored);
        // Only the first force saves the value. With 5 stored, forcing 7 and then 9 still leaves 5
        // in forced_values, and 5 is what a released net goes back to.
        if (!stored.forced) {
            auto saved = std::make_unique<SignalValue>(entry->width);
            saved->aval = entry->aval;
            saved->bval = entry->bval;
            forced_values[name] = std::move(saved);
            forced_signals.insert(name);
            stored.forced = true;
        }
        write_into(*entry, target.bit, target.real, *value);
        ++stored.version;
        mark_pending(stored);
        invoke_callbacks(cbForce);
        return obj;
    }

    SignalValue* dest = entry;
    // While a force holds, an ordinary put goes to the saved copy. The visible value, its version
    // and the pending list stay unchanged, and the new value shows up when a net is released.
    if (stored.forced) {
        auto saved = forced_values.find(name);
        if (saved == forced_values.end()) return obj;
        dest = saved->second.get();
    } else {
        note_write(stored);
    }
    const auto result = write_into(*dest, target.bit, target.real, *value);
    if (result == value_format::WriteResult::Unsupported) return nullptr;
    // Only a write that reached the visible value counts as a new version; one into the saved copy
    // does not.
    if (dest == entry && result == value_format::WriteResult::Written) {
        ++stored.version;
        mark_pending(stored);
    }
    return obj;
}

namespace {

// A handle on a variable, a bit of one or an element of an array of variables.
bool is_variable_handle(const VpiObject& obj) {
    return obj.type == vpiReg || obj.type == vpiRegBit || obj.type == vpiRealVar || obj.type == vpiRegArray;
}

}  // namespace

VpiObject* VpiValueContext::release(VpiObject* obj, Target& target) {
    // Release creates no entry: a name that was never forced has nothing to undo.
    VpiObject::ValueTarget& cache = obj->value_target;
    StoreEntry* stored = nullptr;
    if (cache.entry && cache.generation == store_generation_) {
        stored = static_cast<StoreEntry*>(cache.entry);
        target.width = cache.width;
    } else {
        // Looks the name up without creating an entry, so that releasing an unknown signal leaves
        // the store unchanged.
        if (!resolve_target(obj, target)) return nullptr;
        stored = find_entry(target.name);
    }
    // A signal that is not forced counts as released already: the handle is returned and no
    // cbRelease callback runs.
    if (!stored || !stored->forced) return obj;
    const std::string& name = *stored->name;
    forced_signals.erase(name);
    stored->forced = false;
    auto saved = forced_values.find(name);
    if (saved != forced_values.end() && is_variable_handle(*obj)) {
        // A released variable keeps the forced value until it is next assigned
        // (IEEE 1800 10.6.2); only a net goes back to the value it had.
        forced_values.erase(saved);
    } else if (saved != forced_values.end()) {
        // Ordinary puts made during the force are in the saved copy: a net holding 5, forced to 7
        // and then put to 3, comes back as 3.
        note_write(*stored);
        ++stored->version;
        SignalValue* entry = &stored->value;
        for (std::uint32_t i = 0; i < entry->num_words; ++i) {
            entry->aval[i] = i < saved->second->num_words ? saved->second->aval[i] : 0;
            entry->bval[i] = i < saved->second->num_words ? saved->second->bval[i] : 0;
        }
        forced_values.erase(saved);
    }
    mark_pending(*stored);
    invoke_callbacks(cbRelease);
    return obj;
}

// ---- time and delayed callbacks ----------------------------------------------------

void VpiValueContext::get_time(VpiObject* obj, s_vpi_time* time) {
    (void)obj;
    if (!time) return;
    // The caller chooses the form through time->type; other types leave the record untouched. For
    // vpiSimTime the 64 bits are split, so time 0x100000002 gives high 1 and low 2.
    if (time->type == vpiScaledRealTime) {
        time->real = static_cast<double>(current_time);
    } else if (time->type == vpiSimTime) {
        time->high = static_cast<std::uint32_t>(current_time >> 32);
        time->low = static_cast<std::uint32_t>(current_time);
    }
}

VpiObject* VpiValueContext::register_cb(const s_cb_data* data) {
    std::uint64_t delay = 0;
    if (data && data->reason == cbAfterDelay && data->time) {
        if (data->time->type == vpiScaledRealTime) {
            const double r = data->time->real;
            // Converting a double that does not fit is undefined, so the limit lies just below 2
            // to the 64th. Negative, NaN and too large delays become 0, and fractions are cut off:
            // 2.7 gives 2.
            delay = (r > 0 && r < 1.8e19) ? static_cast<std::uint64_t>(r) : 0;
        } else if (data->time->type == vpiSimTime) {
            delay = (std::uint64_t{data->time->high} << 32) | data->time->low;
        }
    }
    // For reasons other than cbAfterDelay the delay is still 0, so the time passed on is the
    // current one.
    VpiObject* handle = add_callback(data, current_time + delay);
    if (!handle) return nullptr;
    if (data->reason == cbValueChange) {
        resolve_watch(*static_cast<VpiCallbackObject*>(handle));
        ++value_change_registrations_;
    }
    return handle;
}

// ---- value-change detection --------------------------------------------------------

void VpiValueContext::resolve_watch(VpiCallbackObject& callback) {
    // Set before the attempt, so a callback whose object cannot be resolved is not tried again;
    // its watched_name stays as it is and an empty one keeps it out of the watcher list.
    callback.watched_resolved = true;
    Target target;
    if (!callback.obj || !resolve_target(callback.obj, target)) return;
    callback.watched_name = target.name;
    callback.watched_bit = target.bit;
}

void VpiValueContext::fire_value_change(VpiCallbackObject& callback, const SignalValue& value) {
    // The record points into fire_words_, a buffer reused by the next call, so it has to be handed
    // to update_callback_value before the routine runs.
    value_format::vector(value, fire_words_);
    s_vpi_value given{};
    given.format = vpiVectorVal;
    given.value.vector = fire_words_.data();
    update_callback_value(callback, given, value.width);
    call_routine(callback);
}

namespace {

// Bit state of `bit` in saved words (kZero when the word is missing).
std::uint32_t saved_bit(const VpiValueContext::StoreEntry& entry, std::uint32_t bit) {
    // Bit 37 is bit 5 of word 1. The result has aval in bit 0 and bval in bit 1, the form get_bit
    // uses, so the two can be compared directly.
    const std::uint32_t w = bit / 32;
    if (w >= entry.saved_aval.size()) return SignalValue::kZero;
    return ((entry.saved_aval[w] >> (bit % 32)) & 1u) | (((entry.saved_bval[w] >> (bit % 32)) & 1u) << 1);
}

}  // namespace

// Compares end states and not writes: a value that went from 0 to 1 and back to 0 since the
// snapshot is no change.
bool VpiValueContext::changed_since_snapshot(StoreEntry& entry) {
    if (entry.created_since) return true;
    const SignalValue& v = entry.value;
    const std::size_t n = std::min(entry.saved_aval.size(), v.aval.size());
    for (std::size_t i = 0; i < n; ++i)
        if (entry.saved_aval[i] != v.aval[i] || entry.saved_bval[i] != v.bval[i]) return true;
    return false;
}

void VpiValueContext::collect_watchers() {
    watchers_.clear();
    if (count_active_callbacks(cbValueChange) == 0) return;
    for (std::size_t slot = 0; slot < callbacks.size(); ++slot) {
        VpiCallbackObject* cb = callbacks[slot].get();
        if (!cb || !cb->active || cb->reason != cbValueChange) continue;
        if (!cb->watched_resolved) resolve_watch(*cb);
        // The slot and serial are kept in place of a callback pointer, because routines may remove
        // callbacks while the list is being worked through.
        if (!cb->watched_name.empty()) watchers_.push_back(Watcher{&cb->watched_name, slot, cb->serial});
    }
}

// The pointers refer to strings inside the callbacks and are good only while those callbacks
// exist.
void VpiValueContext::watched_names(std::vector<const std::string*>& names) {
    collect_watchers();
    names.clear();
    for (const Watcher& w : watchers_) names.push_back(w.name);
}

bool VpiValueContext::watched(const StoreEntry& entry) const {
    return std::any_of(watchers_.begin(), watchers_.end(),
                       [&entry](const Watcher& w) { return *w.name == *entry.name; });
}

void VpiValueContext::notify_watchers(const StoreEntry& entry) {
    // The watcher list may name strings of callbacks removed by earlier routines:
    // the callback is looked up first and its name compared only while it lives.
    for (std::size_t i = 0; i < watchers_.size(); ++i) {
        // Copied, so that the loop does not depend on the list element while the routine runs.
        const Watcher w = watchers_[i];
        VpiCallbackObject* cb = callback_in_slot(w.slot, w.serial);
        if (!cb || !cb->active || cb->watched_name != *entry.name) continue;
        if (cb->watched_bit < 0) {
            fire_value_change(*cb, entry.fired);
            continue;
        }
        // A bit-select watcher hears only about its own bit.
        const auto bit = static_cast<std::uint32_t>(cb->watched_bit);
        const std::uint32_t now = entry.fired.get_bit(bit);
        // If the signal goes from 0100 to 0110, a watcher on bit 1 is called and one on bit 2 is
        // not. A new entry has no saved words, so its bit watchers are called regardless.
        if (entry.created_since || saved_bit(entry, bit) != now) {
            SignalValue one(1);
            one.clear();
            one.set_bit(0, now);
            fire_value_change(*cb, one);
        }
    }
}

// Returns how many reachable entries differ from the snapshot, including those nobody watches. It
// works in stages: filter the touched entries, keep the watched ones, put them in store order,
// freeze their values, then call the routines. It does not start a new snapshot itself.
int VpiValueContext::check_touched_entries() {
    // The entries written since the snapshot that differ from it and that a
    // handle reaches (only counted while no value-change callback is active).
    const bool watching = count_active_callbacks(cbValueChange) != 0;
    changed_.clear();
    int count = 0;
    for (StoreEntry* entry : touched_) {
        if (!changed_since_snapshot(*entry)) continue;
        // A negative value means not looked up yet; the answer is then kept in the entry, so
        // lookup_width runs once for it here.
        if (entry->reachable < 0) {
            std::uint32_t width = 0;
            entry->reachable = lookup_width(*entry->name, width) ? 1 : 0;
        }
        if (entry->reachable != 1) continue;
        ++count;
        if (watching) changed_.push_back(entry);
    }
    if (count == 0 || !watching) return count;

    // Callbacks by the name of the value they watch: a callback on any handle of
    // a signal (alias, element, bit select) hears of its changes.
    collect_watchers();
    if (watchers_.empty()) return count;
    // Packs the watched entries to the front in place; kept cannot overtake the entry being read.
    std::size_t kept = 0;
    for (StoreEntry* entry : changed_)
        if (watched(*entry)) changed_[kept++] = entry;
    changed_.resize(kept);
    if (changed_.empty()) return count;
    // Routines run in the order of the store and may write values and create
    // entries: every routine gets the value of the check's start.
    if (changed_.size() > 1) {
        // Everything before next is already in order. With c and a changed and a store order of a,
        // b, c, a is swapped to the front, b is not found, and c ends the walk early.
        std::size_t next = 0;
        for (const auto& [name, entry] : signal_values) {
            auto found = std::find(changed_.begin() + static_cast<std::ptrdiff_t>(next), changed_.end(), entry.get());
            if (found == changed_.end()) continue;
            std::iter_swap(changed_.begin() + static_cast<std::ptrdiff_t>(next), found);
            if (++next == changed_.size()) break;
        }
    }
    // All copies are made before the first routine runs; copying inside the next loop would let an
    // early routine's write show up in a later one's value.
    for (StoreEntry* entry : changed_) entry->fired = entry->value;
    for (std::size_t i = 0; i < changed_.size(); ++i) notify_watchers(*changed_[i]);
    return count;
}

}  // namespace korvel::vpi
