/*
 * Keeps the process-wide coverage tables, detects toggles between successive samples of a signal,
 * and turns the tables into registered points and a coverage file. record_toggle_sample fills the
 * toggle table as values come in, while the line and branch counters are only read here.
 * coverage_collect_and_dump walks the three tables, registers points for their entries in the
 * shared CoverageCollector and has it write "coverage.info".
 */
#include "korvel/coverage/coverage_probes.hpp"

#include "korvel/coverage/coverage_collector.hpp"

namespace korvel {
namespace {

// A point with 0 hits is registered too, so unreached code appears in the output. Hits are
// replayed one increment at a time, so the cost grows with the count.
void add_point(CoverageCollector& collector, const CoveragePoint& point, uint64_t hits) {
    const uint32_t id = collector.register_point(point);
    for (uint64_t k = 0; k < hits; ++k) collector.increment(id);
}

CoveragePoint point_at(const std::string& file, uint32_t line, CoverageType type, std::string description) {
    CoveragePoint point;
    point.source_file = file;
    point.line_number = line;
    point.type = type;
    point.description = std::move(description);
    return point;
}

void collect_lines(CoverageCollector& collector, const LineCoverageTable& table) {
    for (const auto& [file, lines] : table)
        for (const auto& [line, hits] : lines)
            add_point(collector, point_at(file, line, CoverageType::LINE, "Line " + std::to_string(line)), hits);
}

void collect_branches(CoverageCollector& collector, const BranchCoverageTable& table) {
    for (const auto& [file, lines] : table) {
        for (const auto& [line, branches] : lines) {
            for (const auto& [branch, hits] : branches) {
                CoveragePoint point = point_at(file, line, CoverageType::BRANCH, "Branch " + std::to_string(branch));
                point.branch_id = branch;
                add_point(collector, point, hits);
            }
        }
    }
}

// Two points per bit of each signal: rising first, then falling.
void collect_toggles(CoverageCollector& collector, const ToggleCoverageTable& table) {
    for (const auto& [signal, bits] : table) {
        const auto& [rose, fell] = bits;
        // record_toggle_sample resizes rose and fell together, so one index serves both.
        for (size_t b = 0; b < rose.size(); ++b) {
            const std::string bit = signal + "[" + std::to_string(b) + "]";
            CoveragePoint point = point_at("", 0, CoverageType::TOGGLE, bit + " 0->1");
            point.signal_name = signal;
            point.bit_index = static_cast<uint32_t>(b);
            add_point(collector, point, rose[b] ? 1 : 0);
            // The same object is registered again as the falling point: signal, bit and type carry
            // over, and only text and direction change.
            point.description = bit + " 1->0";
            point.toggle_direction = ToggleDirection::ONE_TO_ZERO;
            add_point(collector, point, fell[b] ? 1 : 0);
        }
    }
}

}  // namespace

CoverageProbeTables& coverage_probe_tables() {
    static CoverageProbeTables tables;
    return tables;
}

void record_toggle_sample(const std::string& signal, const core::Value4& value) {
    auto& tables = coverage_probe_tables();
    // The entry is made at the first sample already, so a signal that never changes still gets its
    // points, with 0 hits.
    auto& [rose, fell] = tables.toggle_data[signal];
    const uint32_t width = value.width();
    rose.resize(width);
    fell.resize(width);
    const auto previous = tables.toggle_samples.find(signal);
    if (previous != tables.toggle_samples.end()) {
        const core::Value4& before = previous->second;
        for (uint32_t b = 0; b < width; ++b) {
            const auto old_bit = before.get_bit(b);
            const auto new_bit = value.get_bit(b);
            // Only direct steps between 0 and 1 count. A bit that passes through another state on
            // its way from 0 to 1 sets neither flag.
            if (old_bit == core::Logic4State::ZERO && new_bit == core::Logic4State::ONE) rose[b] = true;
            if (old_bit == core::Logic4State::ONE && new_bit == core::Logic4State::ZERO) fell[b] = true;
        }
        // emplace does not overwrite an existing key, so the old sample must go first. The
        // reference before is bound to it and ends with it.
        tables.toggle_samples.erase(previous);
    }
    tables.toggle_samples.emplace(signal, value);
}

void coverage_collect_and_dump() {
    auto& collector = CoverageCollector::instance();
    const auto& tables = coverage_probe_tables();
    collect_lines(collector, tables.line_counters);
    collect_branches(collector, tables.branch_counters);
    collect_toggles(collector, tables.toggle_data);
    collector.write_coverage("coverage.info");
}

}  // namespace korvel
