// vpi_api.cpp: the IEEE 1800 VPI C functions of a built simulator, forwarding
// to the context objects that main() publishes through four global pointers.

#include "codegen/generated_text.hpp"
#include "codegen/main_generator.hpp"

namespace korvel::codegen {
namespace {

constexpr const char* kIncludes = R"(#include <cstdarg>
#include <cstdio>
#include "korvel/vpi/vpi_value.hpp"
#include "korvel/vpi/vpi_user.hpp"
#include "korvel/vpi/vpi_control_arguments.hpp"
#include "korvel/vpi/vpi_init.hpp"
#include "korvel/vpi/vpi_printf.hpp"
#include "korvel/vpi/vpi_mcd.hpp"

using namespace korvel::vpi;

// Global VPI context pointers (defined in main.cpp)
extern korvel::vpi::VpiValueContext* g_vpi_ctx;
extern korvel::vpi::VpiPrintfContext* g_printf_ctx;
extern korvel::vpi::VpiMcdContext* g_mcd_ctx;
extern korvel::vpi::VpiContext* g_init_ctx;

)";

constexpr const char* kObjectFunctions = R"(// VPI C API functions (IEEE 1800-2023) - called by cocotb
extern "C" {

PLI_INT32 vpi_get_vlog_info(p_vpi_vlog_info info) {
    // The simulator's real command line, plusargs included, once main has set it.
    if (g_init_ctx) return g_init_ctx->get_vlog_info(info);
    static PLI_BYTE8 product[] = "Korvel";
    static PLI_BYTE8 version[] = "1.0.0";
    static PLI_BYTE8* argv_list[] = {product, nullptr};
    if (!info) return 0;
    info->argc = 1;
    info->argv = argv_list;
    info->product = product;
    info->version = version;
    return 1;
}

vpiHandle vpi_handle_by_name(PLI_BYTE8* name, vpiHandle scope) {
    if (!g_vpi_ctx) return nullptr;
    return g_vpi_ctx->handle_by_name(name, scope);
}

vpiHandle vpi_handle_by_index(vpiHandle object, PLI_INT32 indx) {
    if (!g_vpi_ctx) return nullptr;
    return g_vpi_ctx->handle_by_index(object, indx);
}

vpiHandle vpi_handle(PLI_INT32 type, vpiHandle refHandle) {
    if (!g_vpi_ctx) return nullptr;
    return g_vpi_ctx->handle(type, refHandle);
}

vpiHandle vpi_iterate(PLI_INT32 type, vpiHandle refHandle) {
    if (!g_vpi_ctx) return nullptr;
    return g_vpi_ctx->iterate(type, refHandle);
}

vpiHandle vpi_scan(vpiHandle iterator) {
    if (!g_vpi_ctx) return nullptr;
    return g_vpi_ctx->scan(iterator);
}

PLI_INT32 vpi_get(PLI_INT32 property, vpiHandle object) {
    if (!g_vpi_ctx) return 0;
    return g_vpi_ctx->get_property(property, object);
}

PLI_BYTE8* vpi_get_str(PLI_INT32 property, vpiHandle object) {
    if (!g_vpi_ctx) return nullptr;
    return const_cast<PLI_BYTE8*>(g_vpi_ctx->get_str_property(property, object));
}

void vpi_get_value(vpiHandle expr, p_vpi_value value_p) {
    if (!g_vpi_ctx || !value_p) return;
    g_vpi_ctx->get_value(expr, value_p);
}

vpiHandle vpi_put_value(vpiHandle object, p_vpi_value value_p, p_vpi_time time_p, PLI_INT32 flags) {
    if (!g_vpi_ctx) return nullptr;
    return g_vpi_ctx->put_value(object, value_p, time_p, flags);
}

void vpi_get_time(vpiHandle object, p_vpi_time time_p) {
    if (!g_vpi_ctx || !time_p) return;
    g_vpi_ctx->get_time(object, time_p);
}

vpiHandle vpi_register_cb(p_cb_data cb_data_p) {
    if (!g_vpi_ctx || !cb_data_p) return nullptr;
    return g_vpi_ctx->register_cb(cb_data_p);
}

PLI_INT32 vpi_remove_cb(vpiHandle cb_obj) {
    if (!g_vpi_ctx) return 0;
    return g_vpi_ctx->remove_cb(cb_obj);
}

PLI_INT32 vpi_free_object(vpiHandle object) {
    if (!g_vpi_ctx) return 0;
    return g_vpi_ctx->free_object(object);
}

PLI_INT32 vpi_chk_error(p_vpi_error_info error_info_p) {
    (void)error_info_p;
    return 0;
}

)";

// vpi_control reads only the arguments each operation defines (see
// korvel/vpi/vpi_control_arguments.hpp).
constexpr const char* kControlAndPrinting = R"(PLI_INT32 vpi_control(PLI_INT32 operation, ...) {
    if (!g_vpi_ctx) return 0;
    va_list args;
    va_start(args, operation);
    const ControlArguments given = read_control_arguments(operation, args);
    va_end(args);
    return g_vpi_ctx->control(operation, given.first, given.second, given.third);
}

PLI_INT32 vpi_printf(PLI_BYTE8* format, ...) {
    va_list args;
    va_start(args, format);
    PLI_INT32 result;
    if (g_printf_ctx) {
        result = g_printf_ctx->vpi_vprintf(format, args);
    } else {
        result = std::vfprintf(stdout, format, args);
    }
    va_end(args);
    return result;
}

PLI_INT32 vpi_flush() {
    if (g_printf_ctx) {
        g_printf_ctx->vpi_flush();
    } else {
        std::fflush(stdout);
    }
    return 0;
}

)";

// Without a multichannel context nothing is open: closing and flushing report
// every bit as failed, printing reports an error (-1).
constexpr const char* kMcdFunctions = R"(PLI_UINT32 vpi_mcd_open(PLI_BYTE8* name) {
    if (!g_mcd_ctx) return 0;
    return g_mcd_ctx->mcd_open(name);
}

PLI_UINT32 vpi_mcd_close(PLI_UINT32 mcd) {
    if (!g_mcd_ctx) return mcd;
    return g_mcd_ctx->mcd_close(mcd);
}

PLI_INT32 vpi_mcd_printf(PLI_UINT32 mcd, PLI_BYTE8* format, ...) {
    if (!g_mcd_ctx) return -1;
    va_list args;
    va_start(args, format);
    PLI_INT32 result = g_mcd_ctx->mcd_vprintf(mcd, format, args);
    va_end(args);
    return result;
}

PLI_UINT32 vpi_mcd_flush(PLI_UINT32 mcd) {
    if (!g_mcd_ctx) return mcd;
    return g_mcd_ctx->mcd_flush(mcd);
}

vpiHandle vpi_register_systf(p_vpi_systf_data systf_data_p) {
    if (!g_init_ctx || !systf_data_p) return nullptr;
    return g_init_ctx->register_systf(systf_data_p);
}

// The simulator contributes no start-up routine of its own; main() calls the
// routines of the libraries it loads.
void (*vlog_startup_routines[])() = {nullptr};

}  // extern "C"
)";

}  // namespace

std::string MainGenerator::generate_vpi_api() const {
    std::string out = generated_text::file_header("vpi_api.cpp", "VPI C API function implementations");
    out += kIncludes;
    out += kObjectFunctions;
    out += kControlAndPrinting;
    out += kMcdFunctions;
    return out;
}

}  // namespace korvel::codegen
