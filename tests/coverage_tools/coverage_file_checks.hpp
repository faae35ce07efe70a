#pragma once
// Checks shared by the coverage tool tests: writing a run's coverage file with
// the project's own writer, and comparing a merged file with its inputs record
// by record. The comparison takes any coverage files, so it serves equally for
// files written here and for files written by real simulator runs.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coverage/coverage_merger.hpp"
#include "coverage/lcov_parser.hpp"
#include "coverage/lcov_writer.hpp"

namespace korvel::coverage::testing {

inline std::string write_run(const std::string& path, const std::vector<CoveragePoint>& points,
                             const std::vector<uint64_t>& counts) {
    LcovWriter().write_coverage_file(path, points, counts);
    return path;
}

// Every counted record of a file under one text key ("path|kind|fields"), with
// its hits; records with equal keys add up.
inline std::map<std::string, uint64_t> counted_records(const ParsedCoverageData& data) {
    std::map<std::string, uint64_t> records;
    for (const ParsedSourceFile& f : data.files) {
        const std::string p = CoverageMerger::normalize_path(f.path) + "|";
        for (const auto& [line, hits] : f.lines) records[p + "DA|" + std::to_string(line)] += hits;
        for (const auto& r : f.branches) {
            records[p + "BRDA|" + std::to_string(r.line) + "," + std::to_string(r.block) + "," +
                    std::to_string(r.branch)] += r.hits;
        }
        for (const auto& r : f.toggles) {
            records[p + "TGDA|" + std::to_string(r.line) + "," + r.signal + "," + std::to_string(r.bit) + "," +
                    r.direction] += r.hits;
        }
        for (const auto& r : f.fsm_states) {
            records[p + "FSMDA|" + std::to_string(r.line) + "," + r.fsm_name + "," + r.state] += r.hits;
        }
        for (const auto& r : f.fsm_transitions) {
            records[p + "FSMTDA|" + std::to_string(r.line) + "," + r.fsm_name + "," + r.from_state + "," +
                    r.to_state] += r.hits;
        }
        for (const auto& r : f.functional_points) {
            records[p + "FUNCDA|" + std::to_string(r.line) + "," + r.name] += r.hits;
        }
        for (const auto& r : f.assertions) {
            records[p + "ASSERTA|" + std::to_string(r.line) + "," + r.name + "," + r.result] += r.hits;
        }
    }
    return records;
}

template <typename Record>
uint32_t hit_count(const std::vector<Record>& records) {
    uint32_t hit = 0;
    for (const Record& r : records) hit += r.hits != 0;
    return hit;
}

// The merged file holds exactly the records of the inputs, each with the sum of
// its hits over all inputs, and totals that equal the records it holds.
inline void expect_merge_of(const std::vector<std::string>& inputs, const std::string& merged_path) {
    std::map<std::string, uint64_t> expected;
    for (const std::string& input : inputs) {
        for (const auto& [key, hits] : counted_records(LcovParser().parse_file(input))) expected[key] += hits;
    }
    const ParsedCoverageData merged = LcovParser().parse_file(merged_path);
    EXPECT_EQ(merged.test_name, "Korvel_Merged_Coverage");
    EXPECT_TRUE(merged.warnings.empty());
    EXPECT_EQ(counted_records(merged), expected);
    for (const ParsedSourceFile& f : merged.files) {
        uint32_t lines_hit = 0;
        for (const auto& [line, hits] : f.lines) lines_hit += hits != 0;
        EXPECT_EQ(f.lines_found, f.lines.size()) << f.path;
        EXPECT_EQ(f.lines_hit, lines_hit) << f.path;
        EXPECT_EQ(f.branches_found, f.branches.size()) << f.path;
        EXPECT_EQ(f.branches_hit, hit_count(f.branches)) << f.path;
        EXPECT_EQ(f.toggles_found, f.toggles.size()) << f.path;
        EXPECT_EQ(f.toggles_hit, hit_count(f.toggles)) << f.path;
    }
}

}  // namespace korvel::coverage::testing
