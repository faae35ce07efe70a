// vpi_api.cpp: the IEEE 1800 VPI C functions of a built simulator. Each one
// forwards to korvel::vpi::VpiFunctions (compiled runtime code, shared with
// libkorvel_vpi) over the context objects that main() publishes through four
// global pointers.

#include "codegen/generated_text.hpp"
#include "codegen/main_generator.hpp"

namespace korvel::codegen {
namespace {

// Has to come first in the output: the later blocks use api() and name the VPI types without a
// namespace. api() builds a fresh VpiFunctions from the four pointers on each call, so a pointer
// that main() sets or changes later is seen by the next call and nothing stale is kept.
constexpr const char* kIncludes = R"(#include <cstdarg>
#include <cstdio>
#include "korvel/vpi/vpi_value.hpp"
#include "korvel/vpi/vpi_user.hpp"
#include "korvel/vpi/vpi_functions.hpp"
#include "korvel/vpi/vpi_init.hpp"
#include "korvel/vpi/vpi_printf.hpp"
#include "korvel/vpi/vpi_mcd.hpp"

using namespace korvel::vpi;

// Global VPI context pointers (defined in main.cpp)
extern korvel::vpi::VpiValueContext* g_vpi_ctx;
extern korvel::vpi::VpiPrintfContext* g_printf_ctx;
extern korvel::vpi::VpiMcdContext* g_mcd_ctx;
extern korvel::vpi::VpiContext* g_init_ctx;

static VpiFunctions api() { return VpiFunctions(g_vpi_ctx, g_printf_ctx, g_mcd_ctx, g_init_ctx); }

)";

// Opens the extern "C" block that only kMcdFunctions closes, so these pieces cannot be reordered
// or used alone. C linkage keeps the names unmangled, which is how a separately built VPI library
// finds them. Names and signatures must therefore stay as the VPI standard has them, while
// behaviour belongs in VpiFunctions; the wrappers pass arguments and results through unchanged.
constexpr const char* kObjectFunctions = R"(// VPI C API functions (IEEE 1800-2023) - called by cocotb
extern "C" {

PLI_INT32 vpi_get_vlog_info(p_vpi_vlog_info info) { return api().get_vlog_info(info); }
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
vpiHandle vpi_register_cb(p_cb_data cb_data_p) { return api().register_cb(cb_data_p); }
PLI_INT32 vpi_remove_cb(vpiHandle cb_obj) { return api().remove_cb(cb_obj); }
void vpi_get_cb_info(vpiHandle object, p_cb_data cb_data_p) { api().get_cb_info(object, cb_data_p); }
PLI_INT32 vpi_free_object(vpiHandle object) { return api().free_object(object); }
PLI_INT32 vpi_release_handle(vpiHandle object) { return api().release_handle(object); }
PLI_INT32 vpi_compare_objects(vpiHandle object1, vpiHandle object2) { return api().compare_objects(object1, object2); }
PLI_INT32 vpi_chk_error(p_vpi_error_info error_info_p) { return api().chk_error(error_info_p); }

)";

constexpr const char* kControlAndPrinting = R"(PLI_INT32 vpi_control(PLI_INT32 operation, ...) {
    va_list args;
    va_start(args, operation);
    const PLI_INT32 result = api().control(operation, args);
    va_end(args);
    return result;
}

PLI_INT32 vpi_vprintf(PLI_BYTE8* format, va_list ap) { return api().vprintf(format, ap); }

PLI_INT32 vpi_printf(PLI_BYTE8* format, ...) {
    va_list args;
    va_start(args, format);
    const PLI_INT32 result = api().vprintf(format, args);
    va_end(args);
    return result;
}

PLI_INT32 vpi_flush() { return api().flush(); }

)";

// Follows the same va_list pattern for output to channels, then closes the extern "C" block. The
// start-up array holds just the null entry that ends such a list, so code walking it stops at
// once. A routine added here would have to stand before that null.
constexpr const char* kMcdFunctions = R"(PLI_UINT32 vpi_mcd_open(PLI_BYTE8* name) { return api().mcd_open(name); }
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
vpiHandle vpi_register_systf(p_vpi_systf_data systf_data_p) { return api().register_systf(systf_data_p); }
void vpi_get_systf_info(vpiHandle object, p_vpi_systf_data systf_data_p) { api().get_systf_info(object, systf_data_p); }

// The simulator contributes no start-up routine of its own; main() calls the
// routines of the libraries it loads.
void (*vlog_startup_routines[])() = {nullptr};

}  // extern "C"
)";

}  // namespace

// Returns the whole source text and leaves writing it to the caller. The order is fixed: the
// includes and api() come before the functions that use them, and the block opened in
// kObjectFunctions is closed at the end of kMcdFunctions. The four pieces are constants, so
// nothing in them depends on the design being built.
std::string MainGenerator::generate_vpi_api() const {
    std::string out = generated_text::file_header("vpi_api.cpp", "VPI C API function implementations");
    out += kIncludes;
    out += kObjectFunctions;
    out += kControlAndPrinting;
    out += kMcdFunctions;
    return out;
}

}  // namespace korvel::codegen
