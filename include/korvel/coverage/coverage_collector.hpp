#pragma once
// Run-time store of a built simulator's coverage: the registered points and one
// hit counter per point, written as an extended LCOV file at the end of the run.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvel/coverage/coverage_types.hpp"

namespace korvel {

class CoverageCollector {
public:
    // The process-wide collector, created empty on first use.
    static CoverageCollector& instance();

    // Appends the point with a zero counter and returns its id (the number of
    // points before it); std::overflow_error when no id is left.
    uint32_t register_point(const CoveragePoint& point);

    // std::out_of_range for an id that was never returned.
    void increment(uint32_t id) {
        if (id >= counters_.size()) throw_invalid_id();
        ++counters_[id];
    }
    uint64_t get_count(uint32_t id) const;

    const std::vector<CoveragePoint>& get_points() const { return points_; }
    const std::vector<uint64_t>& get_counters() const { return counters_; }

    // Removes every point and counter; the exclusion context stays.
    void reset();

    void set_exclusion_context(const coverage::ExclusionContext& context) { exclusion_context_ = context; }

    // Writes the coverage file (test name "Korvel Coverage"); the LCOV writer's
    // errors reach the caller.
    void write_coverage(const std::string& path) const;

private:
    CoverageCollector() = default;
    [[noreturn]] static void throw_invalid_id();

    std::vector<CoveragePoint> points_;
    std::vector<uint64_t> counters_;
    std::optional<coverage::ExclusionContext> exclusion_context_;
};

}  // namespace korvel
