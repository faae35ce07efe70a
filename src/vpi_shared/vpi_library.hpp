#pragma once
// The context setters of libkorvel_vpi. A host program that loads the library
// builds the runtime's VPI contexts itself and installs them here before it runs
// the start-up routines of VPI client libraries; null uninstalls a context, and
// the library never frees one. The host must carry the runtime's VPI classes
// and export their symbols, which the library binds to at load time.

namespace korvel::vpi {
class VpiValueContext;
class VpiPrintfContext;
class VpiMcdContext;
class VpiContext;
}  // namespace korvel::vpi

void korvel_vpi_set_context(korvel::vpi::VpiValueContext* ctx);
void korvel_vpi_set_printf_context(korvel::vpi::VpiPrintfContext* ctx);
void korvel_vpi_set_mcd_context(korvel::vpi::VpiMcdContext* ctx);
void korvel_vpi_set_systf_context(korvel::vpi::VpiContext* ctx);
