#pragma once
// The waveform files of a built simulator. While a file is open its writer is
// published through the globals below, with the writer identifiers of the traced
// narrow and wide signal-bridge bindings (indexed in binding order among the
// traced ones) and the last value written for each; the simulation loop records
// value changes through them.

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/vpi/signal_bridge.hpp"
#include "korvel/waveforms/fst_writer.hpp"
#include "korvel/waveforms/vcd_writer.hpp"

extern korvel::waveforms::VcdWriter* g_vcd_writer;
extern std::vector<korvel::waveforms::VcdWriter::SignalId> g_vcd_narrow_ids;
extern std::vector<korvel::waveforms::VcdWriter::SignalId> g_vcd_wide_ids;
extern std::vector<uint64_t> g_vcd_prev_narrow;
extern std::vector<std::string> g_vcd_prev_wide;

extern korvel::waveforms::FstWriter* g_fst_writer;
extern std::vector<korvel::waveforms::FstWriter::SignalId> g_fst_narrow_ids;
extern std::vector<korvel::waveforms::FstWriter::SignalId> g_fst_wide_ids;
extern std::vector<uint64_t> g_fst_prev_narrow;
extern std::vector<std::string> g_fst_prev_wide;

namespace korvel::sim {

// One open waveform file (Writer is waveforms::VcdWriter or waveforms::FstWriter).
template <typename Writer>
class WaveformTrace {
public:
    // Opens `file` (the writer throws when it cannot), publishes the writer and
    // writes the header: version "Korvel", timescale 1 ps (sim_time counts
    // picoseconds), and every binding of `bridge` no wider than `max_width`
    // (0: no limit) in a scope tree built from the dotted names, sorted by name
    // so that each scope opens once. Every previous value starts unknown.
    WaveformTrace(const std::string& file, const vpi::SignalBridge& bridge, uint32_t max_width);
    // Unpublishes the writer; the writer's destructor finishes the file.
    ~WaveformTrace();
    WaveformTrace(const WaveformTrace&) = delete;
    WaveformTrace& operator=(const WaveformTrace&) = delete;

    // Finishes and closes the file and unpublishes the writer.
    void close();

private:
    void declare_signals(const vpi::SignalBridge& bridge, uint32_t max_width);

    Writer writer_;
};

extern template class WaveformTrace<waveforms::VcdWriter>;
extern template class WaveformTrace<waveforms::FstWriter>;

}  // namespace korvel::sim
