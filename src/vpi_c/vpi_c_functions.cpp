// The VPI C functions shared by built simulators (through korvel_lib) and
// libkorvel_vpi (which compiles this file itself): each forwards to
// vpi::VpiFunctions over the installed contexts.

#include "korvel/vpi_c/vpi_c_functions.hpp"

using namespace korvel::vpi;

namespace korvel::vpi_c {

namespace {
// Constant-initialised: the C functions reach it without a guard check per call.
constinit Contexts g_installed;
}  // namespace

// Hands out the one shared slot by mutable reference, so installing is a plain assignment through
// it. No lock is taken, so contexts must not be swapped while another thread is inside a VPI call.
Contexts& installed_contexts() { return g_installed; }

// Reads the slot anew each time, so a context swapped in takes effect from the next C call; a null
// context is passed on as it is.
VpiFunctions installed_functions() {
    const Contexts& c = installed_contexts();
    return VpiFunctions(c.values, c.printing, c.channels, c.systf);
}

}  // namespace korvel::vpi_c

namespace {
// The object returned lives only for the one forwarded call. Whatever must last between calls,
// such as the error that vpi_chk_error reports, therefore has to be kept outside it.
VpiFunctions api() { return korvel::vpi_c::installed_functions(); }
}  // namespace

extern "C" {

// ---- objects, properties, values, time ----------------------------------------------

vpiHandle vpi_handle_by_name(PLI_BYTE8* name, vpiHandle scope) { return api().handle_by_name(name, scope); }
vpiHandle vpi_handle_by_index(vpiHandle object, PLI_INT32 indx) { return api().handle_by_index(object, indx); }
vpiHandle vpi_handle(PLI_INT32 type, vpiHandle refHandle) { return api().handle(type, refHandle); }
vpiHandle vpi_iterate(PLI_INT32 type, vpiHandle refHandle) { return api().iterate(type, refHandle); }
// Runs on a different VpiFunctions object than the vpi_iterate call that made the iterator, so the
// scan position cannot be a member of that object.
vpiHandle vpi_scan(vpiHandle iterator) { return api().scan(iterator); }
PLI_INT32 vpi_get(PLI_INT32 property, vpiHandle object) { return api().get(property, object); }
PLI_BYTE8* vpi_get_str(PLI_INT32 property, vpiHandle object) { return api().get_str(property, object); }
void vpi_get_value(vpiHandle expr, p_vpi_value value_p) { api().get_value(expr, value_p); }
vpiHandle vpi_put_value(vpiHandle object, p_vpi_value value_p, p_vpi_time time_p, PLI_INT32 flags) {
    return api().put_value(object, value_p, time_p, flags);
}
void vpi_get_time(vpiHandle object, p_vpi_time time_p) { api().get_time(object, time_p); }
PLI_INT32 vpi_free_object(vpiHandle object) { return api().free_object(object); }
PLI_INT32 vpi_chk_error(p_vpi_error_info error_info_p) { return api().chk_error(error_info_p); }

// ---- callbacks and control ------------------------------------------------------------

vpiHandle vpi_register_cb(p_cb_data cb_data_p) { return api().register_cb(cb_data_p); }
PLI_INT32 vpi_remove_cb(vpiHandle cb_obj) { return api().remove_cb(cb_obj); }

// C++ cannot pass a "..." list on to another function, so the arguments travel as a va_list. The
// result is held in a local because va_end must run in this function before it returns.
PLI_INT32 vpi_control(PLI_INT32 operation, ...) {
    va_list args;
    va_start(args, operation);
    const PLI_INT32 result = api().control(operation, args);
    va_end(args);
    return result;
}

// ---- printing -----------------------------------------------------------------------

PLI_INT32 vpi_vprintf(PLI_BYTE8* format, va_list ap) { return api().vprintf(format, ap); }

// Shares the vprintf member with vpi_vprintf, so both entry points format and print alike.
PLI_INT32 vpi_printf(PLI_BYTE8* format, ...) {
    va_list args;
    va_start(args, format);
    const PLI_INT32 result = api().vprintf(format, args);
    va_end(args);
    return result;
}

PLI_INT32 vpi_flush() { return api().flush(); }

// ---- multichannel descriptors ------------------------------------------------------------

PLI_UINT32 vpi_mcd_open(PLI_BYTE8* name) { return api().mcd_open(name); }
PLI_UINT32 vpi_mcd_close(PLI_UINT32 mcd) { return api().mcd_close(mcd); }
PLI_INT32 vpi_mcd_vprintf(PLI_UINT32 mcd, PLI_BYTE8* format, va_list ap) { return api().mcd_vprintf(mcd, format, ap); }

// va_start has to name the last parameter before the "...", which is format here and not mcd.
PLI_INT32 vpi_mcd_printf(PLI_UINT32 mcd, PLI_BYTE8* format, ...) {
    va_list args;
    va_start(args, format);
    // The callee may consume args, leaving its value indeterminate; a second pass over the
    // arguments would need a va_copy taken before this call.
    const PLI_INT32 result = api().mcd_vprintf(mcd, format, args);
    va_end(args);
    return result;
}

PLI_UINT32 vpi_mcd_flush(PLI_UINT32 mcd) { return api().mcd_flush(mcd); }
PLI_BYTE8* vpi_mcd_name(PLI_UINT32 cd) { return api().mcd_name(cd); }

// ---- system tasks ---------------------------------------------------------------------

vpiHandle vpi_register_systf(p_vpi_systf_data systf_data_p) { return api().register_systf(systf_data_p); }

}  // extern "C"
