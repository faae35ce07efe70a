#pragma once
// The VPI C functions of a built simulator: those shared with libkorvel_vpi
// (vpi_c_functions.hpp) and the simulator's own, which report its command line
// (vpi_get_vlog_info) and serve vpi_compare_objects, vpi_release_handle,
// vpi_get_cb_info and vpi_get_systf_info. The simulator's main program installs
// its contexts with a ContextInstallation, which also links these functions into
// the executable that exports them to the VPI libraries it loads.

#include "korvel/vpi_c/vpi_c_functions.hpp"

namespace korvel::vpi_c {

// Installs the four contexts for its own lifetime: the destructor clears them,
// so no C function reaches a context that is gone.
class ContextInstallation {
public:
    explicit ContextInstallation(const Contexts& contexts);
    ~ContextInstallation();
    ContextInstallation(const ContextInstallation&) = delete;
    ContextInstallation& operator=(const ContextInstallation&) = delete;
};

}  // namespace korvel::vpi_c

extern "C" {
korvel::vpi::PLI_INT32 vpi_release_handle(korvel::vpi::vpiHandle object);
korvel::vpi::PLI_INT32 vpi_compare_objects(korvel::vpi::vpiHandle object1, korvel::vpi::vpiHandle object2);
void vpi_get_cb_info(korvel::vpi::vpiHandle object, korvel::vpi::p_cb_data cb_data_p);
void vpi_get_systf_info(korvel::vpi::vpiHandle object, korvel::vpi::p_vpi_systf_data systf_data_p);
}
