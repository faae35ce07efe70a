/*
 * Formats printf-style text and sends the same characters to an output stream, standard output by
 * default, and to a log stream; either one is skipped when null.
 */
#include "korvel/vpi/vpi_printf.hpp"

#include <iostream>
#include <string>

#include "format_text.hpp"

namespace korvel::vpi {

VpiPrintfContext::VpiPrintfContext() : output_stream(&std::cout) {}

int VpiPrintfContext::vpi_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = vpi_vprintf(format, args);
    va_end(args);
    return result;
}

int VpiPrintfContext::vpi_vprintf(const char* format, va_list args) {
    std::string text;
    const int length = format_text(text, format, args);
    // Empty text and negative lengths go back to the caller with nothing written.
    if (length <= 0) return length;
    if (output_stream) output_stream->write(text.data(), length);
    if (log_stream) log_stream->write(text.data(), length);
    return length;
}

void VpiPrintfContext::vpi_flush() {
    if (output_stream) output_stream->flush();
    if (log_stream) log_stream->flush();
}

}  // namespace korvel::vpi
