#pragma once
// Timescale validation shared by the waveform writers.

#include <cstdint>
#include <string>

namespace korvel::waveforms {

// Throws std::invalid_argument unless magnitude is 1, 10 or 100 and unit is one of
// s, ms, us, ns, ps, fs; returns the unit's power of ten plus 0, 1 or 2.
int validate_timescale(uint32_t magnitude, const std::string& unit);

}  // namespace korvel::waveforms
