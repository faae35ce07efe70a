/*
 * Turns a timescale such as 10 ns into a power of ten by adding the magnitude's exponent to the
 * unit's, and throws on what it does not know.
 */
#include "waveforms/timescale.hpp"

#include <stdexcept>

namespace korvel::waveforms {

int validate_timescale(uint32_t magnitude, const std::string& unit) {
    int offset = 0;
    switch (magnitude) {
    case 1: offset = 0; break;
    case 10: offset = 1; break;
    case 100: offset = 2; break;
    default: throw std::invalid_argument("Invalid timescale magnitude: must be 1, 10, or 100");
    }
    struct Unit {
        const char* name;
        int exponent;
    };
    static constexpr Unit kUnits[] = {{"s", 0}, {"ms", -3}, {"us", -6}, {"ns", -9}, {"ps", -12}, {"fs", -15}};
    // 100 us gives -6 + 2 = -4.
    for (const auto& u : kUnits)
        if (unit == u.name) return u.exponent + offset;
    throw std::invalid_argument("Invalid timescale unit: must be s, ms, us, ns, ps, or fs");
}

}  // namespace korvel::waveforms
