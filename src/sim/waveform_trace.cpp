/*
 * Opens a VCD or FST waveform file, declares the bridge's signals in it as nested module scopes
 * and publishes the writer, the signal ids and the previous-value tables as globals. One template
 * serves both formats, with Published choosing the globals for each writer type. Construction does
 * the whole set-up; close() finishes the file and, like the destructor, withdraws the writer
 * pointer. There is one set of globals per format, so a second trace of the same format takes over
 * the first one's tables.
 */
#include "korvel/sim/waveform_trace.hpp"

#include <algorithm>

// Null while no VCD trace is open. The id and previous-value tables of one kind share their index:
// element i of both belongs to the same signal.
korvel::waveforms::VcdWriter* g_vcd_writer = nullptr;
std::vector<korvel::waveforms::VcdWriter::SignalId> g_vcd_narrow_ids;
std::vector<korvel::waveforms::VcdWriter::SignalId> g_vcd_wide_ids;
std::vector<uint64_t> g_vcd_prev_narrow;
std::vector<std::string> g_vcd_prev_wide;

korvel::waveforms::FstWriter* g_fst_writer = nullptr;
std::vector<korvel::waveforms::FstWriter::SignalId> g_fst_narrow_ids;
std::vector<korvel::waveforms::FstWriter::SignalId> g_fst_wide_ids;
std::vector<uint64_t> g_fst_prev_narrow;
std::vector<std::string> g_fst_prev_wide;

namespace korvel::sim {
namespace {

// The published globals and the module scope type of one writer type.
template <typename Writer>
struct Published;

template <>
struct Published<waveforms::VcdWriter> {
    static constexpr auto module_scope = waveforms::VcdScopeType::Module;
    // Returns a reference to the pointer itself, so that the trace can set and clear the global
    // through it.
    static waveforms::VcdWriter*& writer() { return g_vcd_writer; }
    static auto& narrow_ids() { return g_vcd_narrow_ids; }
    static auto& wide_ids() { return g_vcd_wide_ids; }
    static auto& prev_narrow() { return g_vcd_prev_narrow; }
    static auto& prev_wide() { return g_vcd_prev_wide; }
};

template <>
struct Published<waveforms::FstWriter> {
    static constexpr auto module_scope = waveforms::FstScopeType::Module;
    static waveforms::FstWriter*& writer() { return g_fst_writer; }
    static auto& narrow_ids() { return g_fst_narrow_ids; }
    static auto& wide_ids() { return g_fst_wide_ids; }
    static auto& prev_narrow() { return g_fst_prev_narrow; }
    static auto& prev_wide() { return g_fst_prev_wide; }
};

struct TraceEntry {
    std::string name;
    uint32_t width;
    // Tells which id table orig_idx refers to, as both kinds count from 0.
    bool is_wide;
    size_t orig_idx;  // index among the traced bindings of its kind
};

// The traced bindings, narrow ones first, each kind counted separately.
std::vector<TraceEntry> traced_entries(const vpi::SignalBridge& bridge, uint32_t max_width, size_t& narrow_count,
                                       size_t& wide_count) {
    std::vector<TraceEntry> entries;
    // A max_width of 0 means no limit.
    auto traced = [max_width](uint32_t width) { return max_width == 0 || width <= max_width; };
    narrow_count = 0;
    wide_count = 0;
    for (const auto& binding : bridge.bindings()) {
        // Only traced bindings are counted, so skipped ones leave no gap: widths 8, 200 and 1 with
        // a limit of 64 get indexes 0, none and 1. Users of the id tables have to count the same
        // way.
        if (traced(binding.width)) entries.push_back({binding.vpi_name, binding.width, false, narrow_count++});
    }
    for (const auto& binding : bridge.wide_bindings()) {
        if (traced(binding.width)) entries.push_back({binding.vpi_name, binding.width, true, wide_count++});
    }
    // Sorting brings names with a common prefix such as "top.u1." together, so each scope is
    // opened just once. It mixes the two kinds, which is why orig_idx was stored beforehand.
    std::sort(entries.begin(), entries.end(), [](const TraceEntry& a, const TraceEntry& b) { return a.name < b.name; });
    return entries;
}

// The scope components of a dotted name (all but the last) and its leaf.
std::vector<std::string> split_name(const std::string& name, std::string& leaf) {
    std::vector<std::string> path;
    size_t start = 0;
    // "top.u1.clk" gives the path top, u1 and the leaf clk; a name without a dot gives an empty
    // path.
    for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', start)) {
        path.push_back(name.substr(start, dot - start));
        start = dot + 1;
    }
    leaf = name.substr(start);
    return path;
}

}  // namespace

template <typename Writer>
WaveformTrace<Writer>::WaveformTrace(const std::string& file, const vpi::SignalBridge& bridge, uint32_t max_width)
    : writer_(file) {
    Published<Writer>::writer() = &writer_;
    writer_.set_version("Korvel");
    writer_.set_timescale(1, "ps");
    declare_signals(bridge, max_width);
}

template <typename Writer>
WaveformTrace<Writer>::~WaveformTrace() {
    // A later trace of the same format may have replaced the pointer; only the trace's own address
    // is cleared.
    if (Published<Writer>::writer() == &writer_) Published<Writer>::writer() = nullptr;
}

template <typename Writer>
void WaveformTrace<Writer>::close() {
    writer_.close();
    if (Published<Writer>::writer() == &writer_) Published<Writer>::writer() = nullptr;
}

template <typename Writer>
void WaveformTrace<Writer>::declare_signals(const vpi::SignalBridge& bridge, uint32_t max_width) {
    using P = Published<Writer>;
    size_t narrow_count = 0;
    size_t wide_count = 0;
    const std::vector<TraceEntry> entries = traced_entries(bridge, max_width, narrow_count, wide_count);
    // Sized before the loop, which stores ids by orig_idx in sorted, not ascending, order.
    P::narrow_ids().assign(narrow_count, {});
    P::wide_ids().assign(wide_count, {});
    std::vector<std::string> scope_stack;
    for (const TraceEntry& entry : entries) {
        std::string leaf;
        const std::vector<std::string> path = split_name(entry.name, leaf);
        // Keeps the scopes shared with the previous signal. Going from top.u1 to top.u2.v, common
        // is 1: u1 is ended, then u2 and v are begun.
        size_t common = 0;
        while (common < scope_stack.size() && common < path.size() && scope_stack[common] == path[common]) ++common;
        for (; scope_stack.size() > common; scope_stack.pop_back()) writer_.end_scope();
        for (size_t i = common; i < path.size(); ++i) {
            writer_.begin_scope(P::module_scope, path[i]);
            scope_stack.push_back(path[i]);
        }
        const auto id = writer_.add_signal(leaf, entry.width);
        (entry.is_wide ? P::wide_ids() : P::narrow_ids())[entry.orig_idx] = id;
    }
    for (; !scope_stack.empty(); scope_stack.pop_back()) writer_.end_scope();
    writer_.finalize_header();
    // Starting values that ordinary data does not equal: a value of fewer than 64 bits is never
    // UINT64_MAX, and no non-empty text equals the empty string.
    P::prev_narrow().assign(P::narrow_ids().size(), UINT64_MAX);
    P::prev_wide().assign(P::wide_ids().size(), std::string());
}

// The members are defined in this unit, so other units can link only against these instantiations.
// A further writer type needs its own Published specialization and a line here.
template class WaveformTrace<waveforms::VcdWriter>;
template class WaveformTrace<waveforms::FstWriter>;

}  // namespace korvel::sim
