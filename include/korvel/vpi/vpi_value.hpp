#pragma once
// The value side of the VPI: the store of the four-state values that clients and
// the signal bridge exchange, vpi_get_value / vpi_put_value with force and
// release, simulation time, delayed callbacks and value-change detection.
//
// Entries are kept in the model's word encoding (X = (0, 1), Z = (1, 1)); every
// vpiVectorVal a client sees uses the IEEE encoding (Z = (0, 1), X = (1, 1)).
// Values written by clients are remembered as pending until the signal bridge
// has carried them into the model.
//
// Value-change detection compares entries with their values at the last
// snapshot. A snapshot copies nothing: the first write to an entry after it
// saves the entry's old value, so a check looks only at the entries written
// since (and the bridge writes an entry only when the model's value differs).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvel/core/value4.hpp"
#include "korvel/vpi/signal_value.hpp"
#include "korvel/vpi/vpi_handle_context.hpp"
#include "korvel/vpi/vpi_user.hpp"

namespace korvel::vpi {

class VpiValueContext : public VpiHandleContext {
public:
    struct StoreEntry;
    // What may leave entries behind the values they stand for while nobody looks
    // at them (the signal bridge, for signals no value-change callback watches):
    // an entry it tags is behind while its `fresh_at` differs from `epoch`, and
    // refresh() brings it up to date. Entries are brought up to date before they
    // are read or written through a handle or a name.
    class EntrySource {
    public:
        std::uint64_t epoch = 1;
        virtual void refresh(StoreEntry& entry) = 0;

    protected:
        ~EntrySource() = default;
    };

    // One entry of the store with its value at the last snapshot, kept once the
    // entry is written after that snapshot.
    struct StoreEntry {
        explicit StoreEntry(std::uint32_t width) : value(width) {}
        SignalValue value;
        const std::string* name = nullptr;
        // Snapshot number of the first write since that snapshot (or creation).
        std::uint64_t touched = 0;
        // Created after that snapshot: no saved value, counts as changed.
        bool created_since = false;
        // A VPI handle reaches the name (cached: -1 not looked up yet).
        int reachable = -1;
        // Written, forced or released by a client and not yet in the model.
        bool pending = false;
        // Forced by a client and not yet released.
        bool forced = false;
        // Grows with every change of `value`, so that a reader can tell whether
        // the entry still holds what it last put there.
        std::uint64_t version = 0;
        // The signal bridge binding the entry's name and its binding index there
        // (`binding_shared` when several bindings store into the entry).
        const void* bridge = nullptr;
        std::size_t binding = 0;
        bool binding_shared = false;
        // The source keeping the entry behind (null: the entry is always current)
        // and its epoch when the entry was last current.
        EntrySource* source = nullptr;
        std::uint64_t fresh_at = 0;
        std::vector<std::uint32_t> saved_aval;
        std::vector<std::uint32_t> saved_bval;
        // The value handed to the value-change routines of one check.
        SignalValue fired;
    };

    VpiValueContext();
    ~VpiValueContext();

    bool initialize(ir::Design* design);

    void get_value(VpiObject* obj, s_vpi_value* value);
    VpiObject* put_value(VpiObject* obj, s_vpi_value* value, void* time, int flags) {
        (void)time;  // every write takes effect at once
        // An integer or scalar written to a whole value of one word through a
        // handle that has written before: no name, no record conversion.
        if (obj && value && initialized && flags != vpiForceFlag && flags != vpiReleaseFlag) {
            const VpiObject::ValueTarget& cache = obj->value_target;
            if (cache.entry && cache.generation == store_generation_ && cache.bit < 0 && !cache.real) {
                StoreEntry& stored = *static_cast<StoreEntry*>(cache.entry);
                if (!stored.forced && put_word(stored, *value)) return obj;
            }
        }
        return put_record(obj, value, flags);
    }
    void get_time(VpiObject* obj, s_vpi_time* time);
    VpiObject* register_cb(const s_cb_data* data);

    void set_simulation_time(std::uint64_t time) { current_time = time; }
    std::uint64_t simulation_time() const { return current_time; }
    bool is_forced(const std::string& name) const { return forced_signals.count(name) != 0; }
    bool has_forced() const { return !forced_signals.empty(); }
    // Starts a new snapshot: later checks compare with the values of now.
    void snapshot_signal_values() {
        ++snapshot_number_;
        touched_.clear();
    }
    // Calls the value-change routines of every reachable entry that differs from
    // the snapshot (or was created after it); returns the number of such entries.
    int check_and_invoke_value_changes() { return touched_.empty() ? 0 : check_touched_entries(); }
    bool is_finish_requested() const { return finish_requested; }

    SignalValue* get_or_create_value(const std::string& name, std::uint32_t width);
    // The entry of `name`, or null.
    const SignalValue* find_value(const std::string& name) const;
    StoreEntry* find_entry(const std::string& name);
    // The entry of `name`, created (width `width`, or the handle's width when 0)
    // when absent; null when no VPI handle reaches the name.
    StoreEntry* reachable_entry(const std::string& name, std::uint32_t width);
    // Stores a value of up to 64 bits as set_signal_value_4state (width 1),
    // set_signal_value (up to 32 bits) or set_signal_value_vector do.
    void store_narrow(StoreEntry& entry, std::uint64_t value, std::uint32_t width);
    // Stores the first words of `value` as set_signal_value_from_value4 does.
    void store_value4(StoreEntry& entry, const core::Value4& value, std::uint32_t width);
    // As store_narrow and store_value4, for an entry brought up to date by its
    // source: the value is taken as held since the snapshot, so that no check
    // sees it as a change.
    static void refresh_narrow(StoreEntry& entry, std::uint64_t value, std::uint32_t width);
    static void refresh_value4(StoreEntry& entry, const core::Value4& value, std::uint32_t width);
    static void bring_up_to_date(StoreEntry& entry) {
        if (entry.source != nullptr && entry.fresh_at != entry.source->epoch) entry.source->refresh(entry);
    }
    // Grows with every registration of a value-change callback: while it and
    // the number of active ones stay the same, so does the set of watched values.
    std::uint64_t value_change_registrations() const { return value_change_registrations_; }
    // The value names the active value-change callbacks watch, into `names`.
    void watched_names(std::vector<const std::string*>& names);
    // Increases whenever the store is emptied (entries cached elsewhere are gone).
    std::uint64_t store_generation() const { return store_generation_; }
    // Increases with every change of an entry that is neither a store of the
    // signal bridge into an entry of one binding (store_narrow, store_value4) nor
    // a client write, force or release (those are pending until the bridge has
    // carried them into the model): the named setters, stores into entries that
    // several bindings share. Together with the pending writes it tells the
    // bridge when entries may hold what it did not put there.
    std::uint64_t outside_writes() const { return outside_writes_; }
    void set_signal_value(const std::string& name, std::uint32_t value);
    void set_signal_value_4state(const std::string& name, std::uint32_t aval, std::uint32_t bval);
    void set_signal_value_vector(const std::string& name, std::uint64_t value, std::uint32_t width);
    void set_signal_value_from_value4(const std::string& name, const core::Value4& value, std::uint32_t width);

    void format_binary_string(const SignalValue& value);
    void format_hex_string(const SignalValue& value);
    void parse_binary_string(const char* text, SignalValue& value);
    void parse_hex_string(const char* text, SignalValue& value);

    // Entries written, forced or released by clients and not yet carried into
    // the model by the signal bridge.
    bool has_pending_writes() const { return !pending_writes.empty(); }
    const std::vector<StoreEntry*>& pending_model_writes() const { return pending_writes; }
    void clear_pending_writes();

    std::unordered_map<std::string, std::unique_ptr<StoreEntry>> signal_values;
    std::unordered_set<std::string> forced_signals;
    std::unordered_map<std::string, std::unique_ptr<SignalValue>> forced_values;
    std::string string_buffer;
    std::vector<s_vpi_vecval> vector_buffer;
    std::uint64_t current_time = 0;
    std::vector<StoreEntry*> pending_writes;

private:
    // Where the value of a handle lives: the entry name, its width and, for a bit
    // select, the bit.
    struct Target {
        std::string name;
        std::uint32_t width = 1;
        int bit = -1;
        bool real = false;
    };
    bool resolve_target(VpiObject* obj, Target& target);
    // The entry of a handle's value with its width, bit and kind, from the
    // handle's cache or resolved (and cached) now; null when the handle has no
    // value name. The entry is created when absent.
    StoreEntry* target_entry(VpiObject* obj, Target& target);
    // vpi_put_value with vpiReleaseFlag.
    VpiObject* release(VpiObject* obj, Target& target);
    // vpi_get_value of a parameter: its elaborated integer value at its width.
    void read_parameter(const ir::Parameter& parameter, s_vpi_value& value);
    // The value name of a full name: the alias target, also for a name that
    // selects elements below an aliased signal.
    std::string value_name_of(const std::string& full_name) const;
    struct Watcher {
        const std::string* name;
        std::size_t slot;
        std::uint64_t serial;
    };
    void resolve_watch(VpiCallbackObject& callback);
    // The active value-change callbacks, into watchers_.
    void collect_watchers();
    bool watched(const StoreEntry& entry) const;
    void notify_watchers(const StoreEntry& entry);
    void fire_value_change(VpiCallbackObject& callback, const SignalValue& value);
    StoreEntry* create_entry(const std::string& name, std::uint32_t width);
    StoreEntry& entry_of(const std::string& name, std::uint32_t width);
    // Saves the entry's value before its first write since the snapshot.
    void note_write(StoreEntry& entry) {
        if (entry.touched == snapshot_number_) return;
        // A one-word entry that has saved before (the common case of a clock or
        // reset written per edge) saves without a call.
        if (entry.saved_aval.size() == 1 && entry.value.aval.size() == 1) {
            entry.touched = snapshot_number_;
            entry.created_since = false;
            entry.saved_aval[0] = entry.value.aval[0];
            entry.saved_bval[0] = entry.value.bval[0];
            touched_.push_back(&entry);
            return;
        }
        save_before_write(entry);
    }
    void save_before_write(StoreEntry& entry);
    void mark_pending(StoreEntry& entry) {
        if (entry.pending) return;
        entry.pending = true;
        pending_writes.push_back(&entry);
    }
    // vpi_get_value of a vpiIntVal or vpiScalarVal record from a vector entry
    // (bit `bit` only when it is not negative); false for any other format.
    static bool get_word(const SignalValue& entry, int bit, s_vpi_value& value);
    // vpi_put_value of a vpiIntVal or vpiScalarVal record into a one-word entry
    // that is not forced; false (nothing written) for any other record or entry.
    bool put_word(StoreEntry& stored, const s_vpi_value& value) {
        SignalValue& v = stored.value;
        if (v.num_words != 1) return false;
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        if (value.format == vpiIntVal) {
            a = static_cast<std::uint32_t>(value.value.integer);
            if (v.width < 32) a &= (std::uint32_t{1} << v.width) - 1;
        } else if (value.format == vpiScalarVal) {
            const PLI_INT32 s = value.value.scalar;
            a = s == vpi1 || s == vpiZ ? 1 : 0;
            b = s == vpiZ || s == vpiX ? 1 : 0;
        } else {
            return false;
        }
        note_write(stored);
        v.aval[0] = a;
        v.bval[0] = b;
        ++stored.version;
        mark_pending(stored);
        return true;
    }
    // put_value past its quick case.
    VpiObject* put_record(VpiObject* obj, s_vpi_value* value, int flags);
    bool changed_since_snapshot(StoreEntry& entry);
    // check_and_invoke_value_changes with entries written since the snapshot.
    int check_touched_entries();
    void assign_words(StoreEntry& entry, std::uint32_t a0, std::uint32_t b0, std::uint32_t a1);

    std::uint64_t snapshot_number_ = 0;
    std::uint64_t store_generation_ = 0;
    std::uint64_t outside_writes_ = 0;
    std::uint64_t value_change_registrations_ = 0;
    // Entries written or created since the snapshot.
    std::vector<StoreEntry*> touched_;
    // Scratch lists of a check, kept to avoid allocating per check.
    std::vector<StoreEntry*> changed_;
    std::vector<Watcher> watchers_;
    std::vector<s_vpi_vecval> fire_words_;
};

}  // namespace korvel::vpi
