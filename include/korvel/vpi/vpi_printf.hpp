#pragma once
// Target of vpi_printf, vpi_vprintf and vpi_flush: formats text with the C
// library and writes it to an output stream and, when set, to a log stream.

#include <cstdarg>
#include <ostream>

namespace korvel::vpi {

class VpiPrintfContext {
public:
    VpiPrintfContext();

    // Null silences the output.
    void set_output_stream(std::ostream* stream) { output_stream = stream; }
    // Null removes the log.
    void set_log_stream(std::ostream* stream) { log_stream = stream; }

    // The number of characters formatted, -1 for a null or unformattable format.
    int vpi_printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int vpi_vprintf(const char* format, va_list args);
    void vpi_flush();

    std::ostream* output_stream;
    std::ostream* log_stream = nullptr;
};

}  // namespace korvel::vpi
