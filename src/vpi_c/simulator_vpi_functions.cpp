/*
 * Ties the installed contexts to the lifetime of a ContextInstallation and defines VPI C functions
 * that read them afresh on each call, so calls made before construction or after destruction find
 * no contexts.
 */
#include "korvel/vpi_c/simulator_vpi_functions.hpp"

using namespace korvel::vpi;
using korvel::vpi_c::installed_functions;

namespace korvel::vpi_c {

ContextInstallation::ContextInstallation(const Contexts& contexts) { installed_contexts() = contexts; }

// Empties the slot instead of restoring what it held before, so two installations must not
// overlap: the first to end leaves the other without contexts.
ContextInstallation::~ContextInstallation() { installed_contexts() = Contexts{}; }

}  // namespace korvel::vpi_c

extern "C" {

// The simulator's command line, product "Korvel" and version "1.0.0".
PLI_INT32 vpi_get_vlog_info(p_vpi_vlog_info info) { return installed_functions().get_vlog_info(info); }
PLI_INT32 vpi_release_handle(vpiHandle object) { return installed_functions().release_handle(object); }
PLI_INT32 vpi_compare_objects(vpiHandle object1, vpiHandle object2) { return installed_functions().compare_objects(object1, object2); }
void vpi_get_cb_info(vpiHandle object, p_cb_data cb_data_p) { installed_functions().get_cb_info(object, cb_data_p); }
void vpi_get_systf_info(vpiHandle object, p_vpi_systf_data systf_data_p) { installed_functions().get_systf_info(object, systf_data_p); }

}  // extern "C"
