// The library's own start-up table: one null entry, since it registers no start-up
// routine. Every VPI client library exports a table of the same name, and a host finds
// each one with dlsym on that library's handle, so the name meets the clients' own
// tables by design. AddressSanitizer's one-definition check would report the first
// client loaded with RTLD_GLOBAL as a second definition of this table; in a sanitized
// build this file alone is therefore compiled without address instrumentation.

#include "korvel/vpi_c/vpi_c_functions.hpp"

extern "C" {

void (*vlog_startup_routines[])() = {nullptr};

}  // extern "C"
