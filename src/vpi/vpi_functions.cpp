/*
 * Carries out the VPI calls by checking them and passing them on to contexts that may be absent:
 * values_ for objects, values and callbacks, systf_ for system tasks, printing_ and channels_ for
 * output. A call clears the shared error record, tests its context and arguments, forwards the
 * work and reports a failing result, so the record describes the latest call alone. chk_error only
 * reads the record, hence a client has to ask before making another call. Where a context is
 * missing, some calls fall back to a plain answer or stdout and others fail.
 */
#include "korvel/vpi/vpi_functions.hpp"

#include <cstdio>
#include <cstring>

#include "korvel/vpi/vpi_control_arguments.hpp"
#include "korvel/vpi/vpi_error_state.hpp"
#include "korvel/vpi/vpi_init.hpp"
#include "korvel/vpi/vpi_mcd.hpp"
#include "korvel/vpi/vpi_printf.hpp"
#include "korvel/vpi/vpi_value.hpp"

namespace korvel::vpi {
namespace {

VpiErrorState& errors() { return vpi_error_state(); }

// Clears the last error: every VPI function but vpi_chk_error starts so.
void fresh() { errors().clear(); }

// Handles that carry no name of their own: only the same handle is the same object.
bool is_unnamed_kind(int type) {
    return type == vpiCallback || type == vpiIterator || type == vpiUserSystf || type == vpiConstant;
}

// Building a std::string from a null pointer is undefined, so a null name gets words of its own.
std::string quoted(const char* text) { return text ? "\"" + std::string(text) + "\"" : "a null name"; }

constexpr const char* kNoSimulation = "no simulation is running";

}  // namespace

// Reports the missing context itself, so a caller only has to return its own failure value.
bool VpiFunctions::need_values(const char* routine) {
    if (values_) return true;
    errors().report(routine, kNoSimulation);
    return false;
}

// Shared path of calls that need nothing but values_. With why set, a result equal to failure is
// reported; with null it is passed on silently, because a null from vpi_iterate may just mean
// nothing to list and a 0 from vpi_get may be a real property value. Result is spelled out at the
// calls, since nullptr alone would not deduce a vpiHandle.
template <typename Result, typename Call>
Result VpiFunctions::on_values(const char* routine, Result failure, const char* why, Call call) {
    fresh();
    if (!need_values(routine)) return failure;
    const Result result = call(*values_);
    if (why && result == failure) errors().report(routine, why);
    return result;
}

PLI_INT32 VpiFunctions::get_vlog_info(p_vpi_vlog_info info) {
    fresh();
    if (systf_) return systf_->get_vlog_info(info);
    // Static because the client uses the pointers after the return, and writable arrays because
    // the PLI types are not const. The list ends with a null that argc does not count.
    static PLI_BYTE8 product[] = "Korvel";
    static PLI_BYTE8 version[] = "1.0.0";
    static PLI_BYTE8* arguments[] = {product, nullptr};
    if (!info) return 0;
    info->argc = 1;
    info->argv = arguments;
    info->product = product;
    info->version = version;
    return 1;
}

// ---- objects, properties, values, time ----------------------------------------------

vpiHandle VpiFunctions::handle_by_name(const PLI_BYTE8* name, vpiHandle scope) {
    // Not routed through on_values: the message is built from the arguments, and only after a
    // failure.
    fresh();
    if (!need_values("vpi_handle_by_name")) return nullptr;
    vpiHandle found = values_->handle_by_name(name, scope);
    if (!found) errors().report("vpi_handle_by_name", "no object named " + quoted(name));
    return found;
}

vpiHandle VpiFunctions::handle_by_index(vpiHandle object, PLI_INT32 index) {
    fresh();
    if (!need_values("vpi_handle_by_index")) return nullptr;
    vpiHandle found = values_->handle_by_index(object, index);
    if (!found) errors().report("vpi_handle_by_index", "no element " + std::to_string(index) + " in the object");
    return found;
}

vpiHandle VpiFunctions::handle(PLI_INT32 type, vpiHandle ref) {
    fresh();
    if (!need_values("vpi_handle")) return nullptr;
    vpiHandle found = values_->handle(type, ref);
    if (!found) errors().report("vpi_handle", "no object of type " + std::to_string(type) + " related to the handle");
    return found;
}

vpiHandle VpiFunctions::iterate(PLI_INT32 type, vpiHandle ref) {
    return on_values<vpiHandle>("vpi_iterate", nullptr, nullptr, [&](VpiValueContext& v) { return v.iterate(type, ref); });
}

vpiHandle VpiFunctions::scan(vpiHandle iterator) {
    return on_values<vpiHandle>("vpi_scan", nullptr, nullptr, [&](VpiValueContext& v) { return v.scan(iterator); });
}

PLI_INT32 VpiFunctions::get(PLI_INT32 property, vpiHandle object) {
    return on_values<PLI_INT32>("vpi_get", 0, nullptr,
                                [&](VpiValueContext& v) { return v.get_property(property, object); });
}

PLI_BYTE8* VpiFunctions::get_str(PLI_INT32 property, vpiHandle object) {
    return on_values<PLI_BYTE8*>("vpi_get_str", nullptr, nullptr, [&](VpiValueContext& v) {
        // The cast only fits the PLI signature: the client must not write to the text.
        return const_cast<PLI_BYTE8*>(v.get_str_property(property, object));
    });
}

void VpiFunctions::get_value(vpiHandle object, p_vpi_value value) {
    fresh();
    // The record is tested before the simulation, so a null record is what gets reported when both
    // are missing.
    if (!value) {
        errors().report("vpi_get_value", "null value record");
        return;
    }
    if (need_values("vpi_get_value")) values_->get_value(object, value);
}

vpiHandle VpiFunctions::put_value(vpiHandle object, p_vpi_value value, p_vpi_time time, PLI_INT32 flags) {
    // No reason is given because null is a normal return of vpi_put_value: a handle comes back
    // only for a scheduled event the client asked for.
    return on_values<vpiHandle>("vpi_put_value", nullptr, nullptr,
                                [&](VpiValueContext& v) { return v.put_value(object, value, time, flags); });
}

void VpiFunctions::get_time(vpiHandle object, p_vpi_time time) {
    fresh();
    if (!time) {
        errors().report("vpi_get_time", "null time record");
        return;
    }
    if (need_values("vpi_get_time")) values_->get_time(object, time);
}

PLI_INT32 VpiFunctions::free_object(vpiHandle object) {
    return on_values<PLI_INT32>("vpi_free_object", 0, "null handle",
                                [&](VpiValueContext& v) { return v.free_object(object); });
}

PLI_INT32 VpiFunctions::release_handle(vpiHandle object) {
    return on_values<PLI_INT32>("vpi_release_handle", 0, "null handle",
                                [&](VpiValueContext& v) { return v.release_handle(object); });
}

PLI_INT32 VpiFunctions::compare_objects(vpiHandle first, vpiHandle second) {
    fresh();
    if (!first || !second) {
        errors().report("vpi_compare_objects", "null handle");
        return 0;
    }
    // The same handle is equal to itself even when no simulation is running; the names below need
    // values_.
    if (first == second) return 1;
    if (!values_ || first->type != second->type || is_unnamed_kind(first->type)) return 0;
    // Handles made on demand differ in address for one object: asking twice for top.q[3] yields
    // two bit selects with equal full names, which compare as 1. Both pointers are held at once,
    // so the second lookup must not overwrite the first text.
    const char* a = values_->get_str_property(vpiFullName, first);
    const char* b = values_->get_str_property(vpiFullName, second);
    return a && b && std::strcmp(a, b) == 0 ? 1 : 0;
}

PLI_INT32 VpiFunctions::chk_error(p_vpi_error_info info) { return errors().check(info); }

// ---- callbacks, system tasks, control ------------------------------------------------

const char* VpiFunctions::callback_refusal(const s_cb_data* data) {
    // The null test comes first because the others read data. A null result means only that none
    // of these rules is broken; the context may still have refused the record.
    if (!data) return "null callback record";
    // This text is a fragment: register_cb puts the word "reason" and the number in front of it.
    if (data->reason < cbValueChange || data->reason > cbAtEndOfSimTime) return "is not a callback reason";
    if (!data->cb_rtn) return "null callback routine";
    if (data->reason == cbValueChange && !data->obj) return "cbValueChange needs an object";
    if (data->reason == cbAfterDelay && !data->time) return "cbAfterDelay needs a time";
    return nullptr;
}

vpiHandle VpiFunctions::register_cb(p_cb_data data) {
    fresh();
    if (!need_values("vpi_register_cb")) return nullptr;
    // The context refuses what callback_refusal names (and more): only a refusal
    // looks for the reason.
    if (vpiHandle callback = values_->register_cb(data)) return callback;
    if (const char* refusal = callback_refusal(data)) {
        const bool bad_reason = data && (data->reason < cbValueChange || data->reason > cbAtEndOfSimTime);
        errors().report("vpi_register_cb",
                        bad_reason ? "reason " + std::to_string(data->reason) + " " + refusal : std::string(refusal));
        return nullptr;
    }
    errors().report("vpi_register_cb", "the callback was refused");
    return nullptr;
}

PLI_INT32 VpiFunctions::remove_cb(vpiHandle callback) {
    return on_values<PLI_INT32>("vpi_remove_cb", 0, "the handle is not an active callback",
                                [&](VpiValueContext& v) { return v.remove_cb(callback); });
}

void VpiFunctions::get_cb_info(vpiHandle callback, p_cb_data data) {
    fresh();
    if (!callback || callback->type != vpiCallback || !data) {
        errors().report("vpi_get_cb_info", data ? "the handle is not a callback" : "null callback record");
        return;
    }
    auto* registered = static_cast<VpiCallbackObject*>(callback);
    data->reason = registered->reason;
    data->cb_rtn = registered->cb_rtn;
    data->obj = registered->obj;
    // time and value point into the registered object rather than to copies, so they hold only as
    // long as that callback object does.
    data->time = &registered->time;
    data->value = &registered->value;
    data->index = registered->index;
    data->user_data = registered->user_data;
}

vpiHandle VpiFunctions::register_systf(p_vpi_systf_data data) {
    fresh();
    if (!systf_ || !data) {
        errors().report("vpi_register_systf", data ? kNoSimulation : "null system task record");
        return nullptr;
    }
    vpiHandle systf = systf_->register_systf(data);
    if (!systf) errors().report("vpi_register_systf", "the system task was refused");
    return systf;
}

void VpiFunctions::get_systf_info(vpiHandle systf, p_vpi_systf_data data) {
    fresh();
    if (!systf || systf->type != vpiUserSystf || !data) {
        errors().report("vpi_get_systf_info", data ? "the handle is not a system task or function" : "null record");
        return;
    }
    *data = static_cast<VpiSystfObject*>(systf)->data;
}

PLI_INT32 VpiFunctions::control(PLI_INT32 operation, va_list args) {
    fresh();
    if (!need_values("vpi_control")) return 0;
    // Which variable arguments exist depends on the operation, so they are unpacked here into
    // three fixed values; args is not read again.
    const ControlArguments given = read_control_arguments(operation, args);
    const PLI_INT32 accepted = values_->control(operation, given.first, given.second, given.third);
    if (!accepted) errors().report("vpi_control", "operation " + std::to_string(operation) + " is not supported");
    return accepted;
}

// ---- printing and multichannel descriptors ----------------------------------------------

PLI_INT32 VpiFunctions::vprintf(const PLI_BYTE8* format, va_list args) {
    fresh();
    if (!format) {
        errors().report("vpi_vprintf", "null format");
        return -1;
    }
    // Without a printing context the text goes to stdout and the result is that of std::vfprintf;
    // flush follows the same choice.
    return printing_ ? printing_->vpi_vprintf(format, args) : std::vfprintf(stdout, format, args);
}

PLI_INT32 VpiFunctions::flush() {
    fresh();
    if (printing_) {
        printing_->vpi_flush();
    } else {
        std::fflush(stdout);
    }
    return 0;
}

PLI_UINT32 VpiFunctions::mcd_open(const PLI_BYTE8* name) {
    fresh();
    if (!channels_) {
        errors().report("vpi_mcd_open", kNoSimulation);
        return 0;
    }
    const PLI_UINT32 mcd = channels_->mcd_open(name);
    // 0 is the descriptor that names no channel, so it doubles as the failure value.
    if (!mcd) errors().report("vpi_mcd_open", "cannot open " + quoted(name));
    return mcd;
}

// Without a multichannel context nothing is open: closing and flushing report
// every bit as failed.
PLI_UINT32 VpiFunctions::mcd_close(PLI_UINT32 mcd) {
    fresh();
    // mcd is a bit set: without channels_, 6 comes back as 6 and is reported, while 0 comes back
    // as 0 with no report.
    const PLI_UINT32 failed = channels_ ? channels_->mcd_close(mcd) : mcd;
    if (failed) errors().report("vpi_mcd_close", "descriptor names channels that are not open");
    return failed;
}

PLI_INT32 VpiFunctions::mcd_vprintf(PLI_UINT32 mcd, const PLI_BYTE8* format, va_list args) {
    fresh();
    const PLI_INT32 written = channels_ ? channels_->mcd_vprintf(mcd, format, args) : -1;
    // A negative count is the sign of failure; a missing context yields -1 too, so the message
    // asks channels_ which case it was.
    if (written < 0) errors().report("vpi_mcd_vprintf", channels_ ? "null or unusable format" : kNoSimulation);
    return written;
}

PLI_UINT32 VpiFunctions::mcd_flush(PLI_UINT32 mcd) {
    fresh();
    const PLI_UINT32 failed = channels_ ? channels_->mcd_flush(mcd) : mcd;
    if (failed) errors().report("vpi_mcd_flush", "descriptor names channels that are not open");
    return failed;
}

PLI_BYTE8* VpiFunctions::mcd_name(PLI_UINT32 mcd) {
    fresh();
    const char* name = channels_ ? channels_->mcd_name_text(mcd) : nullptr;
    if (!name) errors().report("vpi_mcd_name", "descriptor names no single open channel");
    return const_cast<PLI_BYTE8*>(name);
}

}  // namespace korvel::vpi
