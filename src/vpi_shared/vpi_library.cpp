// libkorvel_vpi: the IEEE 1364/1800 VPI C functions over the contexts a host
// program installs. The forwarding functions are the runtime's own
// (src/vpi_c/vpi_c_functions.cpp, compiled into this library as well); they
// reach korvel::vpi::VpiFunctions (the host's runtime code, as in the generated
// simulators), which gives the failure result of its kind while a context is
// not installed. This file adds the setters and the library's own product
// information; its start-up table is in vpi_startup_table.cpp.

#include "vpi_shared/vpi_library.hpp"

#include "korvel/vpi/vpi_error_state.hpp"
#include "korvel/vpi_c/vpi_c_functions.hpp"

using namespace korvel::vpi;
using korvel::vpi_c::installed_contexts;

namespace {

PLI_BYTE8 g_product[] = "Korvel";
// The version of the program the library ships with.
PLI_BYTE8 g_version[] = KORVEL_VERSION;
PLI_BYTE8* g_arguments[] = {g_product, nullptr};

}  // namespace

void korvel_vpi_set_context(VpiValueContext* ctx) { installed_contexts().values = ctx; }
void korvel_vpi_set_printf_context(VpiPrintfContext* ctx) { installed_contexts().printing = ctx; }
void korvel_vpi_set_mcd_context(VpiMcdContext* ctx) { installed_contexts().channels = ctx; }
void korvel_vpi_set_systf_context(VpiContext* ctx) { installed_contexts().systf = ctx; }

extern "C" {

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
}  // extern "C"
