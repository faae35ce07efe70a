/*
 * Formats in two passes over separate copies of `args`, since a va_list can be walked only once:
 * the first measures, the second fills a buffer one byte longer, whose terminator is then cut off.
 */
#include "format_text.hpp"

#include <cstdio>

namespace korvel::vpi {

int format_text(std::string& out, const char* format, va_list args) {
    if (!format) return -1;
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) {
        out.clear();
        return length < 0 ? -1 : 0;
    }
    out.assign(static_cast<std::size_t>(length) + 1, '\0');
    va_list fill;
    va_copy(fill, args);
    std::vsnprintf(out.data(), out.size(), format, fill);
    va_end(fill);
    out.resize(static_cast<std::size_t>(length));
    return length;
}

}  // namespace korvel::vpi
