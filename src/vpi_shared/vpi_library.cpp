// libkorvel_vpi: the IEEE 1364/1800 VPI C functions over the contexts a host
// program installs. Every function forwards to korvel::vpi::VpiFunctions (the
// host's runtime code, as in the generated simulators), which gives the failure
// result of its kind while a context is not installed.

#include "vpi_shared/vpi_library.hpp"

#include <cstdarg>
#include <cstdio>

#include "korvel/vpi/vpi_error_state.hpp"
#include "korvel/vpi/vpi_functions.hpp"
#include "korvel/vpi/vpi_init.hpp"
#include "korvel/vpi/vpi_mcd.hpp"
#include "korvel/vpi/vpi_printf.hpp"
#include "korvel/vpi/vpi_user.hpp"
#include "korvel/vpi/vpi_value.hpp"

using namespace korvel::vpi;

namespace {

VpiValueContext* g_vpi_ctx = nullptr;
VpiPrintfContext* g_printf_ctx = nullptr;
VpiMcdContext* g_mcd_ctx = nullptr;
VpiContext* g_systf_ctx = nullptr;

PLI_BYTE8 g_product[] = "Korvel";
// The version of the program the library ships with.
PLI_BYTE8 g_version[] = KORVEL_VERSION;
PLI_BYTE8* g_arguments[] = {g_product, nullptr};

VpiFunctions api() { return VpiFunctions(g_vpi_ctx, g_printf_ctx, g_mcd_ctx, g_systf_ctx); }

}  // namespace

void korvel_vpi_set_context(VpiValueContext* ctx) { g_vpi_ctx = ctx; }
void korvel_vpi_set_printf_context(VpiPrintfContext* ctx) { g_printf_ctx = ctx; }
void korvel_vpi_set_mcd_context(VpiMcdContext* ctx) { g_mcd_ctx = ctx; }
void korvel_vpi_set_systf_context(VpiContext* ctx) { g_systf_ctx = ctx; }

extern "C" {

// ---- objects, properties, values, time ----------------------------------------------

vpiHandle vpi_handle_by_name(PLI_BYTE8* name, vpiHandle scope) { return api().handle_by_name(name, scope); }
vpiHandle vpi_handle_by_index(vpiHandle object, PLI_INT32 indx) { return api().handle_by_index(object, indx); }
vpiHandle vpi_handle(PLI_INT32 type, vpiHandle refHandle) { return api().handle(type, refHandle); }
vpiHandle vpi_iterate(PLI_INT32 type, vpiHandle refHandle) { return api().iterate(type, refHandle); }
vpiHandle vpi_scan(vpiHandle iterator) { return api().scan(iterator); }
PLI_INT32 vpi_get(PLI_INT32 property, vpiHandle object) { return api().get(property, object); }
PLI_BYTE8* vpi_get_str(PLI_INT32 property, vpiHandle object) { return api().get_str(property, object); }
void vpi_get_value(vpiHandle expr, p_vpi_value value_p) { api().get_value(expr, value_p); }
vpiHandle vpi_put_value(vpiHandle object, p_vpi_value value_p, p_vpi_time time_p, PLI_INT32 flags) {
    return api().put_value(object, value_p, time_p, flags);
}
void vpi_get_time(vpiHandle object, p_vpi_time time_p) { api().get_time(object, time_p); }
PLI_INT32 vpi_free_object(vpiHandle object) { return api().free_object(object); }

// The library's own product and version, whatever the host's command line.
PLI_INT32 vpi_get_vlog_info(p_vpi_vlog_info vlog_info_p) {
    vpi_error_state().clear();
    if (!vlog_info_p) return 0;
    vlog_info_p->argc = 1;
    vlog_info_p->argv = g_arguments;
    vlog_info_p->product = g_product;
    vlog_info_p->version = g_version;
    return 1;
}

PLI_INT32 vpi_chk_error(p_vpi_error_info error_info_p) { return api().chk_error(error_info_p); }

// ---- callbacks and control ------------------------------------------------------------

vpiHandle vpi_register_cb(p_cb_data cb_data_p) { return api().register_cb(cb_data_p); }
PLI_INT32 vpi_remove_cb(vpiHandle cb_obj) { return api().remove_cb(cb_obj); }

PLI_INT32 vpi_control(PLI_INT32 operation, ...) {
    va_list args;
    va_start(args, operation);
    const PLI_INT32 result = api().control(operation, args);
    va_end(args);
    return result;
}

// ---- printing -----------------------------------------------------------------------

PLI_INT32 vpi_vprintf(PLI_BYTE8* format, va_list ap) { return api().vprintf(format, ap); }

PLI_INT32 vpi_printf(PLI_BYTE8* format, ...) {
    va_list args;
    va_start(args, format);
    const PLI_INT32 result = api().vprintf(format, args);
    va_end(args);
    return result;
}

PLI_INT32 vpi_flush(void) { return api().flush(); }

// ---- multichannel descriptors ------------------------------------------------------------

PLI_UINT32 vpi_mcd_open(PLI_BYTE8* fileName) { return api().mcd_open(fileName); }
PLI_UINT32 vpi_mcd_close(PLI_UINT32 mcd) { return api().mcd_close(mcd); }
PLI_INT32 vpi_mcd_vprintf(PLI_UINT32 mcd, PLI_BYTE8* format, va_list ap) { return api().mcd_vprintf(mcd, format, ap); }

PLI_INT32 vpi_mcd_printf(PLI_UINT32 mcd, PLI_BYTE8* format, ...) {
    va_list args;
    va_start(args, format);
    const PLI_INT32 result = api().mcd_vprintf(mcd, format, args);
    va_end(args);
    return result;
}

PLI_UINT32 vpi_mcd_flush(PLI_UINT32 mcd) { return api().mcd_flush(mcd); }
PLI_BYTE8* vpi_mcd_name(PLI_UINT32 cd) { return api().mcd_name(cd); }

// ---- system tasks and start-up ---------------------------------------------------------

vpiHandle vpi_register_systf(p_vpi_systf_data systf_data_p) { return api().register_systf(systf_data_p); }

// The library registers no start-up routine of its own.
void (*vlog_startup_routines[])(void) = {nullptr};

}  // extern "C"
