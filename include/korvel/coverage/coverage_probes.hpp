#pragma once
// Stand-alone coverage probes for generated code: hit tables of lines and
// branches per source file and the toggled bits per signal, filled by probe
// calls during a run and handed to the coverage collector at its end.
//
// The probe functions live in namespace korvel, so generated code in
// korvel::sim calls them unqualified.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "korvel/core/value4.hpp"

namespace korvel {

// Hits per source file and line.
using LineCoverageTable = std::map<std::string, std::map<uint32_t, uint64_t>>;
// Per signal: the bits seen rising (0 to 1, first) and falling (1 to 0, second).
using ToggleCoverageTable = std::map<std::string, std::pair<std::vector<bool>, std::vector<bool>>>;
// Hits per source file, line and branch number.
using BranchCoverageTable = std::map<std::string, std::map<uint32_t, std::map<uint32_t, uint64_t>>>;

struct CoverageProbeTables {
    LineCoverageTable line_counters;
    ToggleCoverageTable toggle_data;
    BranchCoverageTable branch_counters;
    // The last value each toggle probe saw, per signal.
    std::map<std::string, core::Value4> toggle_samples;
};

// The process-wide tables, created empty on first use.
CoverageProbeTables& coverage_probe_tables();

inline void line_coverage_increment(const std::string& file, uint32_t line) {
    ++coverage_probe_tables().line_counters[file][line];
}

inline void branch_coverage_increment(const std::string& file, uint32_t line, uint32_t branch) {
    ++coverage_probe_tables().branch_counters[file][line][branch];
}

// Compares the value (its low `width` bits) with the signal's previous sample and
// marks the bits that went from 0 to 1 or from 1 to 0. The first sample of a
// signal marks nothing.
void record_toggle_sample(const std::string& signal, const core::Value4& value);

template <class V>
void toggle_coverage_track(const std::string& signal, const V& value, uint32_t width) {
    record_toggle_sample(signal, core::Value4(width, value));
}

// Registers one coverage point per table entry (a toggled signal gives a rising
// and a falling point per bit) with the process-wide collector, carrying the
// table's counts, and writes the collector's coverage file "coverage.info".
void coverage_collect_and_dump();

}  // namespace korvel
