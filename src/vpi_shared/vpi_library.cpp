// libkorvel_vpi: the IEEE 1364/1800 VPI C functions over the contexts a host
// program installs. Every function forwards to its context and gives the
// failure result of its kind while that context is not installed.

#include "vpi_shared/vpi_library.hpp"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "korvel/vpi/vpi_control_arguments.hpp"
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

// The text of the last vpi_mcd_name answer; valid until the next call.
std::string g_mcd_name;

}  // namespace

void korvel_vpi_set_context(VpiValueContext* ctx) { g_vpi_ctx = ctx; }
void korvel_vpi_set_printf_context(VpiPrintfContext* ctx) { g_printf_ctx = ctx; }
void korvel_vpi_set_mcd_context(VpiMcdContext* ctx) { g_mcd_ctx = ctx; }
void korvel_vpi_set_systf_context(VpiContext* ctx) { g_systf_ctx = ctx; }

extern "C" {

// ---- objects, properties, values, time ----------------------------------------------

vpiHandle vpi_handle_by_name(PLI_BYTE8* name, vpiHandle scope) {
    return g_vpi_ctx ? g_vpi_ctx->handle_by_name(name, scope) : nullptr;
}

vpiHandle vpi_handle_by_index(vpiHandle object, PLI_INT32 indx) {
    return g_vpi_ctx ? g_vpi_ctx->handle_by_index(object, indx) : nullptr;
}

vpiHandle vpi_handle(PLI_INT32 type, vpiHandle refHandle) {
    return g_vpi_ctx ? g_vpi_ctx->handle(type, refHandle) : nullptr;
}

vpiHandle vpi_iterate(PLI_INT32 type, vpiHandle refHandle) {
    return g_vpi_ctx ? g_vpi_ctx->iterate(type, refHandle) : nullptr;
}

vpiHandle vpi_scan(vpiHandle iterator) { return g_vpi_ctx ? g_vpi_ctx->scan(iterator) : nullptr; }

PLI_INT32 vpi_get(PLI_INT32 property, vpiHandle object) {
    return g_vpi_ctx ? g_vpi_ctx->get_property(property, object) : 0;
}

PLI_BYTE8* vpi_get_str(PLI_INT32 property, vpiHandle object) {
    return g_vpi_ctx ? const_cast<PLI_BYTE8*>(g_vpi_ctx->get_str_property(property, object)) : nullptr;
}

void vpi_get_value(vpiHandle expr, p_vpi_value value_p) {
    if (g_vpi_ctx && value_p) g_vpi_ctx->get_value(expr, value_p);
}

vpiHandle vpi_put_value(vpiHandle object, p_vpi_value value_p, p_vpi_time time_p, PLI_INT32 flags) {
    return g_vpi_ctx ? g_vpi_ctx->put_value(object, value_p, time_p, flags) : nullptr;
}

void vpi_get_time(vpiHandle object, p_vpi_time time_p) {
    if (g_vpi_ctx && time_p) g_vpi_ctx->get_time(object, time_p);
}

PLI_INT32 vpi_free_object(vpiHandle object) { return g_vpi_ctx ? g_vpi_ctx->free_object(object) : 0; }

PLI_INT32 vpi_get_vlog_info(p_vpi_vlog_info vlog_info_p) {
    if (!vlog_info_p) return 0;
    vlog_info_p->argc = 1;
    vlog_info_p->argv = g_arguments;
    vlog_info_p->product = g_product;
    vlog_info_p->version = g_version;
    return 1;
}

PLI_INT32 vpi_chk_error(p_vpi_error_info error_info_p) {
    (void)error_info_p;
    return 0;
}

// ---- callbacks and control ------------------------------------------------------------

vpiHandle vpi_register_cb(p_cb_data cb_data_p) {
    return g_vpi_ctx && cb_data_p ? g_vpi_ctx->register_cb(cb_data_p) : nullptr;
}

PLI_INT32 vpi_remove_cb(vpiHandle cb_obj) { return g_vpi_ctx ? g_vpi_ctx->remove_cb(cb_obj) : 0; }

PLI_INT32 vpi_control(PLI_INT32 operation, ...) {
    if (!g_vpi_ctx) return 0;
    va_list args;
    va_start(args, operation);
    const ControlArguments given = read_control_arguments(operation, args);
    va_end(args);
    return g_vpi_ctx->control(operation, given.first, given.second, given.third);
}

// ---- printing -----------------------------------------------------------------------

PLI_INT32 vpi_vprintf(PLI_BYTE8* format, va_list ap) {
    return g_printf_ctx ? g_printf_ctx->vpi_vprintf(format, ap) : std::vfprintf(stdout, format, ap);
}

PLI_INT32 vpi_printf(PLI_BYTE8* format, ...) {
    va_list args;
    va_start(args, format);
    const PLI_INT32 result = vpi_vprintf(format, args);
    va_end(args);
    return result;
}

PLI_INT32 vpi_flush(void) {
    if (g_printf_ctx) {
        g_printf_ctx->vpi_flush();
    } else {
        std::fflush(stdout);
    }
    return 0;
}

// ---- multichannel descriptors ------------------------------------------------------------

PLI_UINT32 vpi_mcd_open(PLI_BYTE8* fileName) { return g_mcd_ctx ? g_mcd_ctx->mcd_open(fileName) : 0; }

PLI_UINT32 vpi_mcd_close(PLI_UINT32 mcd) { return g_mcd_ctx ? g_mcd_ctx->mcd_close(mcd) : mcd; }

PLI_INT32 vpi_mcd_vprintf(PLI_UINT32 mcd, PLI_BYTE8* format, va_list ap) {
    return g_mcd_ctx ? g_mcd_ctx->mcd_vprintf(mcd, format, ap) : -1;
}

PLI_INT32 vpi_mcd_printf(PLI_UINT32 mcd, PLI_BYTE8* format, ...) {
    va_list args;
    va_start(args, format);
    const PLI_INT32 result = vpi_mcd_vprintf(mcd, format, args);
    va_end(args);
    return result;
}

PLI_UINT32 vpi_mcd_flush(PLI_UINT32 mcd) { return g_mcd_ctx ? g_mcd_ctx->mcd_flush(mcd) : mcd; }

// The name of the channel behind `cd` ("stdout" for 1, a file name for a
// single open file channel), or null without a context or for a descriptor
// that names no single channel.
PLI_BYTE8* vpi_mcd_name(PLI_UINT32 cd) {
    if (!g_mcd_ctx) return nullptr;
    g_mcd_name = g_mcd_ctx->mcd_name(cd);
    return g_mcd_name.empty() ? nullptr : g_mcd_name.data();
}

// ---- system tasks and start-up ---------------------------------------------------------

vpiHandle vpi_register_systf(p_vpi_systf_data systf_data_p) {
    return g_systf_ctx && systf_data_p ? g_systf_ctx->register_systf(systf_data_p) : nullptr;
}

// The library registers no start-up routine of its own.
void (*vlog_startup_routines[])(void) = {nullptr};

}  // extern "C"
