#pragma once
// The IEEE 1364/1800 VPI C functions over installed context objects. One set of
// four context pointers per program (a built simulator) or library
// (libkorvel_vpi); each C function builds a vpi::VpiFunctions over them and
// forwards, so a context that is not installed gives the function's failure
// result. A built simulator installs its contexts with ContextInstallation
// (simulator_vpi_functions.hpp); libkorvel_vpi through its four setters.

#include <cstdarg>

#include "korvel/vpi/vpi_functions.hpp"
#include "korvel/vpi/vpi_user.hpp"

namespace korvel::vpi_c {

struct Contexts {
    vpi::VpiValueContext* values = nullptr;     // objects, values, time, callbacks, control
    vpi::VpiPrintfContext* printing = nullptr;  // vpi_printf, vpi_vprintf, vpi_flush
    vpi::VpiMcdContext* channels = nullptr;     // multichannel descriptors
    vpi::VpiContext* systf = nullptr;           // vpi_register_systf and the command line
};

// The contexts the C functions of this program or library serve.
Contexts& installed_contexts();

// The C functions' behaviour over the installed contexts.
vpi::VpiFunctions installed_functions();

}  // namespace korvel::vpi_c

// The C functions served by both a built simulator and libkorvel_vpi.
extern "C" {
korvel::vpi::vpiHandle vpi_handle_by_name(korvel::vpi::PLI_BYTE8* name, korvel::vpi::vpiHandle scope);
korvel::vpi::vpiHandle vpi_handle_by_index(korvel::vpi::vpiHandle object, korvel::vpi::PLI_INT32 indx);
korvel::vpi::vpiHandle vpi_handle(korvel::vpi::PLI_INT32 type, korvel::vpi::vpiHandle refHandle);
korvel::vpi::vpiHandle vpi_iterate(korvel::vpi::PLI_INT32 type, korvel::vpi::vpiHandle refHandle);
korvel::vpi::vpiHandle vpi_scan(korvel::vpi::vpiHandle iterator);
korvel::vpi::PLI_INT32 vpi_get(korvel::vpi::PLI_INT32 property, korvel::vpi::vpiHandle object);
korvel::vpi::PLI_BYTE8* vpi_get_str(korvel::vpi::PLI_INT32 property, korvel::vpi::vpiHandle object);
void vpi_get_value(korvel::vpi::vpiHandle expr, korvel::vpi::p_vpi_value value_p);
korvel::vpi::vpiHandle vpi_put_value(korvel::vpi::vpiHandle object, korvel::vpi::p_vpi_value value_p,
                                     korvel::vpi::p_vpi_time time_p, korvel::vpi::PLI_INT32 flags);
void vpi_get_time(korvel::vpi::vpiHandle object, korvel::vpi::p_vpi_time time_p);
korvel::vpi::PLI_INT32 vpi_free_object(korvel::vpi::vpiHandle object);
korvel::vpi::PLI_INT32 vpi_chk_error(korvel::vpi::p_vpi_error_info error_info_p);
korvel::vpi::vpiHandle vpi_register_cb(korvel::vpi::p_cb_data cb_data_p);
korvel::vpi::PLI_INT32 vpi_remove_cb(korvel::vpi::vpiHandle cb_obj);
korvel::vpi::PLI_INT32 vpi_control(korvel::vpi::PLI_INT32 operation, ...);
korvel::vpi::PLI_INT32 vpi_vprintf(korvel::vpi::PLI_BYTE8* format, va_list ap);
korvel::vpi::PLI_INT32 vpi_printf(korvel::vpi::PLI_BYTE8* format, ...);
korvel::vpi::PLI_INT32 vpi_flush();
korvel::vpi::PLI_UINT32 vpi_mcd_open(korvel::vpi::PLI_BYTE8* name);
korvel::vpi::PLI_UINT32 vpi_mcd_close(korvel::vpi::PLI_UINT32 mcd);
korvel::vpi::PLI_INT32 vpi_mcd_vprintf(korvel::vpi::PLI_UINT32 mcd, korvel::vpi::PLI_BYTE8* format, va_list ap);
korvel::vpi::PLI_INT32 vpi_mcd_printf(korvel::vpi::PLI_UINT32 mcd, korvel::vpi::PLI_BYTE8* format, ...);
korvel::vpi::PLI_UINT32 vpi_mcd_flush(korvel::vpi::PLI_UINT32 mcd);
korvel::vpi::PLI_BYTE8* vpi_mcd_name(korvel::vpi::PLI_UINT32 cd);
korvel::vpi::vpiHandle vpi_register_systf(korvel::vpi::p_vpi_systf_data systf_data_p);
korvel::vpi::PLI_INT32 vpi_get_vlog_info(korvel::vpi::p_vpi_vlog_info vlog_info_p);
// The start-up routines of the program or library itself: each defines its own table.
extern void (*vlog_startup_routines[])();
}
