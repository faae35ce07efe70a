#pragma once
// printf-style formatting shared by the VPI printing contexts.

#include <cstdarg>
#include <string>

namespace korvel::vpi {

// Formats `format` with `args` into `out`; the length, or -1 for a null format
// or a formatting error. `args` is left untouched (a copy is consumed).
int format_text(std::string& out, const char* format, va_list args);

}  // namespace korvel::vpi
