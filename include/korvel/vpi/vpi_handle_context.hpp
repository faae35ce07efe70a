#pragma once
// The VPI object model of a running design: one tree of handles built from the
// run-time IR design, name and index lookups, relations, iteration, properties,
// and the callbacks and simulation-control requests of VPI clients.
//
// Every handle the context returns is owned by it and lives until the context is
// destroyed (a callback object until a later registration reuses its slot).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvel/vpi/signal_value.hpp"
#include "korvel/vpi/timed_callback_queue.hpp"
#include "korvel/vpi/vpi_object.hpp"
#include "korvel/vpi/vpi_user.hpp"

namespace korvel::ir {
class Design;
class Module;
}  // namespace korvel::ir

namespace korvel::vpi {

class VpiHandleContext {
public:
    VpiHandleContext();
    VpiHandleContext(const VpiHandleContext&) = delete;
    VpiHandleContext& operator=(const VpiHandleContext&) = delete;
    ~VpiHandleContext();

    // ---- object model ------------------------------------------------------------

    // Builds the handle tree of `design`; false for a null design. The design must
    // outlive the context and stay unchanged.
    bool initialize(ir::Design* design);
    void register_module(ir::Module* module, const std::string& prefix, VpiModuleObject* parent);
    void register_module(ir::Module* module, const std::string& prefix);
    // Rebuilds the generate-block hierarchy of `module` next to its flattened members.
    void register_generate_scopes(ir::Module* module, const std::string& full_name, VpiModuleObject* handle);
    // Registers every module of the design again.
    void build_hierarchy();

    VpiObject* handle_by_name(const char* name, VpiObject* scope);
    VpiObject* handle_by_index(VpiObject* object, int index);
    VpiObject* handle_by_multi_index(VpiObject* object, const int* indices, int count);
    VpiObject* handle(int relation, VpiObject* ref);
    VpiObject* iterate(int type, VpiObject* ref);
    VpiObject* scan(VpiObject* iterator);
    int get_property(int property, VpiObject* object);
    const char* get_str_property(int property, VpiObject* object);
    VpiObject* create_int_const(int value);
    bool try_get_int_const(VpiObject* object, int& value) const;
    // The value name an alias full name stands for, else `name` itself.
    const std::string& resolve_value_name(const std::string& name) const;
    // Handles live as long as the context: freeing one releases nothing.
    int free_object(VpiObject* object) { return object ? 1 : 0; }
    int release_handle(VpiObject* object) { return object ? 1 : 0; }

    // Declared packed range of the signal with that full name, reported through
    // vpiLeftRange / vpiRightRange in place of [width-1:0].
    void set_declared_range(const std::string& full_name, int left, int right);

    // ---- callbacks and control ---------------------------------------------------

    VpiObject* register_cb(const s_cb_data* data);
    int remove_cb(VpiObject* callback);
    int get_cb_reason(VpiObject* callback);
    int invoke_callbacks(int reason) {
        // Most reasons have no callback in most time steps.
        if (reason >= 1 && reason <= 31 && initialized && active_by_reason_[reason] == 0) return 0;
        return dispatch_callbacks(reason);
    }
    void invoke_value_change_callbacks(VpiObject* object, s_vpi_value* value);
    int control(int operation, int first, int second, int third);
    std::uint64_t get_next_callback_time(std::uint64_t from) const {
        if (active_by_reason_[cbAfterDelay] == 0) return ~std::uint64_t{0};
        return timed_.next_time(
            from, [this](std::size_t slot, std::uint64_t serial) { return delay_pending(slot, serial); });
    }
    int invoke_timed_callbacks(std::uint64_t time);
    bool has_pending_callbacks() const;
    std::size_t count_active_callbacks(int reason) const {
        return reason >= 1 && reason <= 31 ? active_by_reason_[reason] : 0;
    }

    // True for the reasons whose callbacks fire once and are then gone.
    static bool is_one_shot_reason(int reason);

    // Width that `get_property(vpiSize)` reports for the handle the name reaches
    // (at least 1), found without making handles; false when it reaches none.
    bool lookup_width(const std::string& name, std::uint32_t& width) const;

protected:
    // ---- helpers shared with the value context -----------------------------------

    bool is_element(const VpiObject* object) const;
    bool is_bit_select(const VpiObject* object) const;
    bool is_int_const(const VpiObject* object) const;
    bool is_signal(const VpiObject* object) const;
    bool is_module_like(const VpiObject* object) const;
    bool is_parameter(const VpiObject* object) const;

    // Registers `data` (checked as register_cb does); a cbAfterDelay callback
    // fires at `fire_time`.
    VpiObject* add_callback(const s_cb_data* data, std::uint64_t fire_time);
    // invoke_callbacks() for a reason that may have active callbacks.
    int dispatch_callbacks(int reason);
    // Calls the routine of `callback` with a record built on the stack.
    void call_routine(VpiCallbackObject& callback);
    // Brings the stored value of a value-change callback up to date from `given`
    // (an entry of `width` bits for `vpiVectorVal`), in the format registered.
    void update_callback_value(VpiCallbackObject& callback, const s_vpi_value& given, std::uint32_t width);
    // (slot, serial) of every active callback of `reason`, in slot order, into a
    // list of the current dispatch depth (kept between dispatches: listing
    // allocates nothing once the lists have grown). A dispatch checks each again
    // when its turn comes: an earlier routine may have removed it.
    using CallbackList = std::vector<std::pair<std::size_t, std::uint64_t>>;
    const CallbackList& list_callbacks(int reason);
    // An empty list of the next dispatch depth, ended by end_callback_list().
    CallbackList& begin_callback_list();
    // Ends the use of the list the last list_callbacks() handed out.
    void end_callback_list() { --list_depth_; }
    // Marks a callback inactive and updates the per-reason count.
    void deactivate(VpiCallbackObject& callback);
    VpiCallbackObject* callback_in_slot(std::size_t slot, std::uint64_t serial) const {
        if (slot >= callbacks.size() || !callbacks[slot] || callbacks[slot]->serial != serial) return nullptr;
        return callbacks[slot].get();
    }
    // Marks a fired one-shot callback as gone and frees its slot.
    void retire_callback(VpiCallbackObject& callback);
    // Drops the queue entries of delayed callbacks that are no longer active.
    void forget_removed_delays() {
        // Every entry left in the queue is a pending callback: nothing to forget.
        if (timed_.size() != active_by_reason_[cbAfterDelay]) forget_dead_delays();
    }
    void forget_dead_delays();
    // True while (slot, serial) names an active delayed callback.
    bool delay_pending(std::size_t slot, std::uint64_t serial) const {
        const VpiCallbackObject* cb = callback_in_slot(slot, serial);
        return cb && cb->active && cb->reason == cbAfterDelay;
    }

public:
    // ---- state (in declaration order) --------------------------------------------

    bool initialized = false;
    ir::Design* design = nullptr;
    bool stop_requested = false;
    bool finish_requested = false;
    bool reset_requested = false;
    int diagnostic_level = 1;
    std::vector<std::unique_ptr<VpiModuleObject>> modules;
    std::vector<std::unique_ptr<VpiSignalObject>> signals;
    std::vector<std::unique_ptr<VpiParameterObject>> parameters;
    std::vector<std::unique_ptr<VpiIteratorObject>> iterators;
    std::vector<std::unique_ptr<VpiCallbackObject>> callbacks;
    std::vector<std::size_t> free_callback_slots;
    std::vector<std::unique_ptr<VpiBitSelectObject>> bit_selects;
    std::vector<std::unique_ptr<VpiArrayElementObject>> array_elements;
    std::vector<std::unique_ptr<VpiIntConstObject>> int_consts;
    std::unordered_map<std::string, VpiModuleObject*> modules_by_name;
    std::unordered_map<std::string, VpiSignalObject*> signals_by_name;
    std::unordered_map<std::string, VpiParameterObject*> parameters_by_name;
    std::vector<std::unique_ptr<ir::Module>> scope_modules;
    std::unordered_map<std::string, std::string> value_name_aliases;
    std::unordered_map<std::string, std::pair<int, int>> declared_ranges;

private:
    // Kind of the handles made on demand, for recognising them without a scan of
    // their lists.
    enum class Kind { Element, BitSelect, IntConst };
    bool has_kind(const VpiObject* object, Kind kind) const;
    VpiObject* add_bit_select(std::unique_ptr<VpiBitSelectObject> bit, std::string short_name);
    VpiObject* add_element(std::unique_ptr<VpiArrayElementObject> element);

    // Position of the "[" where an index walk of `key` starts, npos for none.
    std::size_t index_walk_start(const std::string& key) const;
    // New constant holding the left or right bound of the signal's packed range.
    VpiObject* range_const(int relation, const VpiSignalObject* signal);
    // The same for the first unpacked dimension of an array signal.
    VpiObject* array_range_const(int relation, const VpiSignalObject* signal);
    std::pair<int, int> packed_range(const VpiSignalObject* signal) const;
    // Position from the least significant bit of the bit with declared index
    // `index` in a word of `width` bits with the signal's packed range; -1 when
    // the index lies outside the range.
    int bit_position(const VpiSignalObject* signal, int index, std::uint32_t width) const;
    // Alias module, alias signals and value-name aliases of one child instance
    // of a generate block.
    void alias_generated_instance(const std::string& full_name, VpiModuleObject* scope,
                                  const std::string& child_name, const std::string& prefix);
    // A free slot (or a new one) holding a callback object for a new
    // registration, as a new object would be: one retired earlier when there is
    // one, else a new one.
    VpiCallbackObject& occupy_callback_slot();
    std::unordered_map<const VpiObject*, Kind> object_kinds_;
    // Active callbacks per reason (1 to 31), so that counting is not a walk.
    std::size_t active_by_reason_[32] = {};
    // Objects that left their slot to a later registration, kept for reuse.
    std::vector<std::unique_ptr<VpiCallbackObject>> retired_callbacks_;
    // Active cbAfterDelay callbacks by fire time.
    TimedCallbackQueue timed_;
    // The delayed callbacks due in the running timed dispatch (kept between
    // steps: a step allocates nothing once it has grown).
    CallbackList due_delays_;
    bool timed_dispatching_ = false;
    // Callback lists of the dispatches in progress, by nesting depth.
    std::deque<CallbackList> callback_lists_;
    std::size_t list_depth_ = 0;
    std::uint64_t next_serial_ = 1;
    // Words of the value handed to update_callback_value, kept between calls.
    SignalValue callback_value_scratch_;
};

}  // namespace korvel::vpi
