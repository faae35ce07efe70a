// Callback registration, removal and dispatch, and the vpi_control requests.
//
// Callbacks of the simulation-time reasons (cbAtStartOfSimTime, cbReadWriteSynch,
// cbReadOnlySynch, cbNextSimTime, cbAfterDelay, cbNBASynch, cbAtEndOfSimTime)
// fire once and are then gone, as IEEE 1364 prescribes: a client may free its
// callback data after the call. Every other callback stays until removed.
// A dispatch visits only the callbacks that existed when it began.

#include <algorithm>
#include <limits>

#include "korvel/vpi/vpi_handle_context.hpp"
#include "value_format.hpp"

namespace korvel::vpi {

bool VpiHandleContext::is_one_shot_reason(int reason) {
    switch (reason) {
    case cbAtStartOfSimTime:
    case cbReadWriteSynch:
    case cbReadOnlySynch:
    case cbNextSimTime:
    case cbAfterDelay:
    case cbNBASynch:
    case cbAtEndOfSimTime: return true;
    default: return false;
    }
}

VpiCallbackObject& VpiHandleContext::occupy_callback_slot() {
    std::unique_ptr<VpiCallbackObject>* place = nullptr;
    if (free_callback_slots.empty()) {
        callbacks.emplace_back();
        place = &callbacks.back();
        if (!retired_callbacks_.empty()) {
            *place = std::move(retired_callbacks_.back());
            retired_callbacks_.pop_back();
        }
    } else {
        place = &callbacks[free_callback_slots.back()];
        free_callback_slots.pop_back();
        // The removed or fired occupant leaves the slot for an object retired
        // earlier (handles to it stay valid); it is kept for a later registration.
        if (!retired_callbacks_.empty()) {
            place->swap(retired_callbacks_.back());
            if (!retired_callbacks_.back()) retired_callbacks_.pop_back();
        } else if (*place) {
            retired_callbacks_.push_back(std::move(*place));
        }
    }
    if (!*place) {
        *place = std::make_unique<VpiCallbackObject>();
    } else {
        // Back to the state of a new object; the text and word buffers keep their room.
        VpiCallbackObject& callback = **place;
        callback.time = s_vpi_time{};
        callback.value = s_vpi_value{};
        if (!callback.watched_name.empty()) callback.watched_name.clear();
        callback.watched_bit = -1;
        callback.watched_resolved = false;
        if (!callback.value_text.empty()) callback.value_text.clear();
        if (!callback.value_words.empty()) callback.value_words.clear();
    }
    (*place)->slot = static_cast<std::size_t>(place - callbacks.data());
    return **place;
}

VpiObject* VpiHandleContext::register_cb(const s_cb_data* data) { return add_callback(data, 0); }

VpiObject* VpiHandleContext::add_callback(const s_cb_data* data, std::uint64_t fire_time) {
    if (!data || !initialized || !data->cb_rtn || data->reason < 1 || data->reason > 31) return nullptr;
    const int reason = data->reason;
    if (reason == cbValueChange && !data->obj) return nullptr;
    // A delay callback without a time has no moment to fire at.
    if (reason == cbAfterDelay && !data->time) return nullptr;
    VpiCallbackObject& callback = occupy_callback_slot();
    callback.reason = reason;
    callback.cb_rtn = data->cb_rtn;
    callback.obj = data->obj;
    if (data->time) callback.time = *data->time;
    if (data->value) callback.value = *data->value;
    callback.index = data->index;
    callback.user_data = data->user_data;
    callback.active = true;
    callback.fire_time = reason == cbAfterDelay ? fire_time : 0;
    callback.serial = next_serial_++;
    ++active_by_reason_[reason];
    if (reason == cbAfterDelay) timed_.push(fire_time, callback.slot, callback.serial);
    return &callback;
}

void VpiHandleContext::deactivate(VpiCallbackObject& callback) {
    if (!callback.active) return;
    callback.active = false;
    if (callback.reason >= 1 && callback.reason <= 31) --active_by_reason_[callback.reason];
}

int VpiHandleContext::remove_cb(VpiObject* callback) {
    if (!callback) return 0;
    // Only objects still in a slot are looked at: a handle whose slot was reused
    // is never dereferenced.
    auto it = std::find_if(callbacks.begin(), callbacks.end(),
                           [callback](const auto& p) { return p.get() == callback; });
    if (it == callbacks.end()) return 0;
    VpiCallbackObject& cb = **it;
    if (!cb.active) return 0;
    deactivate(cb);
    free_callback_slots.push_back(cb.slot);
    if (cb.reason == cbAfterDelay) forget_removed_delays();
    return 1;
}

int VpiHandleContext::get_cb_reason(VpiObject* callback) {
    if (!callback || callback->type != vpiCallback) return -1;
    return static_cast<VpiCallbackObject*>(callback)->reason;
}

VpiHandleContext::CallbackList& VpiHandleContext::begin_callback_list() {
    if (callback_lists_.size() <= list_depth_) callback_lists_.resize(list_depth_ + 1);
    CallbackList& list = callback_lists_[list_depth_++];
    list.clear();
    return list;
}

const VpiHandleContext::CallbackList& VpiHandleContext::list_callbacks(int reason) {
    CallbackList& list = begin_callback_list();
    for (std::size_t slot = 0; slot < callbacks.size(); ++slot) {
        const VpiCallbackObject* cb = callbacks[slot].get();
        if (cb && cb->active && cb->reason == reason) list.emplace_back(slot, cb->serial);
    }
    return list;
}

void VpiHandleContext::call_routine(VpiCallbackObject& callback) {
    s_cb_data record{};
    record.reason = callback.reason;
    record.cb_rtn = callback.cb_rtn;
    record.obj = callback.obj;
    record.time = &callback.time;
    record.value = &callback.value;
    record.index = callback.index;
    record.user_data = callback.user_data;
    callback.cb_rtn(&record);
}

void VpiHandleContext::retire_callback(VpiCallbackObject& callback) {
    free_callback_slots.push_back(callback.slot);
}

int VpiHandleContext::dispatch_callbacks(int reason) {
    if (reason < 1 || reason > 31 || !initialized) return -1;
    if (count_active_callbacks(reason) == 0) return 0;
    const bool one_shot = is_one_shot_reason(reason);
    const CallbackList& list = list_callbacks(reason);
    // Routines may dispatch again (a force fires cbForce): that dispatch lists
    // into a list of its own, so this one stays valid.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto [slot, serial] = list[i];
        VpiCallbackObject* cb = callback_in_slot(slot, serial);
        if (!cb || !cb->active || cb->reason != reason) continue;
        if (!one_shot) {
            call_routine(*cb);
            continue;
        }
        // The slot is released only after the routine returns, so a routine that
        // registers again never reuses (and deletes) the object it runs from.
        deactivate(*cb);
        call_routine(*cb);
        if (VpiCallbackObject* still = callback_in_slot(slot, serial)) retire_callback(*still);
    }
    end_callback_list();
    if (reason == cbAfterDelay) forget_removed_delays();
    return 0;
}

int VpiHandleContext::invoke_timed_callbacks(std::uint64_t time) {
    if (!initialized) return -1;
    if (active_by_reason_[cbAfterDelay] == 0) return 0;
    const auto live = [this](std::size_t slot, std::uint64_t serial) { return delay_pending(slot, serial); };
    // The callbacks due are taken from the queue before any routine runs: one
    // registered by a routine of this dispatch waits for a later step. One
    // callback due alone (a clock driver's next edge) needs no list.
    if (!timed_dispatching_ && timed_.single_due(time)) {
        const TimedCallbackQueue::Entry entry = timed_.take_top(live);
        int count = 0;
        if (VpiCallbackObject* cb = callback_in_slot(entry.slot, entry.serial); cb && cb->active) {
            timed_dispatching_ = true;
            deactivate(*cb);
            call_routine(*cb);
            count = 1;
            if (VpiCallbackObject* still = callback_in_slot(entry.slot, entry.serial)) retire_callback(*still);
            timed_dispatching_ = false;
        }
        forget_removed_delays();
        return count;
    }
    CallbackList nested;
    CallbackList& due = timed_dispatching_ ? nested : due_delays_;
    due.clear();
    timed_dispatching_ = true;
    timed_.take_due(time, due, live);
    int count = 0;
    for (std::size_t i = 0; i < due.size(); ++i) {
        const auto [slot, serial] = due[i];
        // An earlier routine of this dispatch may have removed it.
        VpiCallbackObject* cb = callback_in_slot(slot, serial);
        if (!cb || !cb->active) continue;
        deactivate(*cb);
        call_routine(*cb);
        ++count;
        if (VpiCallbackObject* still = callback_in_slot(slot, serial)) retire_callback(*still);
    }
    if (&due == &due_delays_) timed_dispatching_ = false;
    forget_removed_delays();
    return count;
}

void VpiHandleContext::forget_dead_delays() {
    timed_.forget_dead(active_by_reason_[cbAfterDelay],
                       [this](std::size_t slot, std::uint64_t serial) { return delay_pending(slot, serial); });
}

bool VpiHandleContext::has_pending_callbacks() const {
    return active_by_reason_[cbNextSimTime] + active_by_reason_[cbAfterDelay] != 0;
}

void VpiHandleContext::invoke_value_change_callbacks(VpiObject* object, s_vpi_value* value) {
    if (!object || !initialized) return;
    std::uint32_t width = 1;
    if (value && value->format == vpiVectorVal) {
        const int size = get_property(vpiSize, object);
        width = size > 1 ? static_cast<std::uint32_t>(size) : 1;
    }
    const CallbackList& list = list_callbacks(cbValueChange);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto [slot, serial] = list[i];
        VpiCallbackObject* cb = callback_in_slot(slot, serial);
        if (!cb || !cb->active || cb->reason != cbValueChange || cb->obj != object) continue;
        if (value) update_callback_value(*cb, *value, width);
        call_routine(*cb);
    }
    end_callback_list();
}

void VpiHandleContext::update_callback_value(VpiCallbackObject& callback, const s_vpi_value& given,
                                             std::uint32_t width) {
    const PLI_INT32 stored = callback.value.format;
    if (stored == vpiSuppressVal) return;
    if (stored == 0 || given.format != vpiVectorVal) {
        if (stored == vpiScalarVal && given.format == vpiIntVal) {
            callback.value.value.scalar = given.value.integer & 1;
        } else if (stored == vpiIntVal && given.format == vpiScalarVal) {
            callback.value.value.integer = given.value.scalar == vpi1 ? 1 : 0;
        } else {
            callback.value = given;
        }
        return;
    }
    // A vector in the client encoding: turn it into the format the client asked
    // for at registration, with texts and words kept in the callback object.
    // The words are kept between calls: a callback per clock cycle allocates nothing.
    SignalValue& entry = callback_value_scratch_;
    if (entry.width != width) entry = SignalValue(width);
    if (given.value.vector) {
        for (std::uint32_t i = 0; i < entry.num_words; ++i)
            value_format::from_client(given.value.vector[i], entry.aval[i], entry.bval[i]);
        entry.mask_top();
    } else {
        entry.clear();
    }
    const bool real_object = callback.obj && callback.obj->type == vpiRealVar;
    if (!value_format::read(entry, real_object, callback.value, callback.value_text, callback.value_words))
        callback.value = given;
}

int VpiHandleContext::control(int operation, int first, int second, int third) {
    if (!initialized) return 0;
    switch (operation) {
    case vpiStop:
        stop_requested = true;
        diagnostic_level = first;
        return 1;
    case vpiFinish:
        finish_requested = true;
        diagnostic_level = first;
        return 1;
    case vpiReset:
        reset_requested = true;
        diagnostic_level = third;
        return 1;
    default: return 0;
    }
}

}  // namespace korvel::vpi
