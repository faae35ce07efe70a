#pragma once
// Writer of the extended LCOV coverage file: the lcov tracefile records for lines
// and branches plus records for toggle, FSM state and transition, functional and
// assertion coverage and for exclusion regions.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "korvel/coverage/coverage_types.hpp"

namespace korvel {

// The test name as lcov accepts it: letters, digits and underscores only (lcov
// drops the others with a warning), each other character written as "_".
std::string lcov_test_name_field(const std::string& name);

class LcovWriter {
public:
    explicit LcovWriter(std::string test_name = "Korvel Coverage") : test_name_(std::move(test_name)) {}

    void set_test_name(const std::string& name) { test_name_ = name; }
    const std::string& test_name() const { return test_name_; }

    // counts[i] is the hit count of points[i]. Throws std::invalid_argument when
    // the lengths differ (before touching the file) and std::runtime_error when
    // the file cannot be opened or not be written completely.
    void write_coverage_file(const std::string& path, const std::vector<CoveragePoint>& points,
                             const std::vector<uint64_t>& counts,
                             const std::optional<coverage::ExclusionContext>& exclusions) const;
    void write_coverage_file(const std::string& path, const std::vector<CoveragePoint>& points,
                             const std::vector<uint64_t>& counts) const;

    void write_toggle_coverage(std::ostream& out, const std::vector<size_t>& indices,
                               const std::vector<CoveragePoint>& points, const std::vector<uint64_t>& counts,
                               uint64_t& found, uint64_t& hit) const;
    void write_fsm_coverage(std::ostream& out, const std::vector<size_t>& state_indices,
                            const std::vector<size_t>& transition_indices, const std::vector<CoveragePoint>& points,
                            const std::vector<uint64_t>& counts, uint64_t& state_found, uint64_t& state_hit,
                            uint64_t& transition_found, uint64_t& transition_hit) const;
    void write_functional_coverage(std::ostream& out, const std::vector<size_t>& indices,
                                   const std::vector<CoveragePoint>& points, const std::vector<uint64_t>& counts,
                                   uint64_t& found, uint64_t& hit) const;
    void write_assertion_coverage(std::ostream& out, const std::vector<size_t>& indices,
                                  const std::vector<CoveragePoint>& points, const std::vector<uint64_t>& counts,
                                  uint64_t& found, uint64_t& hit) const;
    void write_exclusion_records(std::ostream& out, const std::string& source_path,
                                 const coverage::ExclusionContext& exclusions) const;

    // Line feed -> "\n", backslash -> "\\", comma -> "\,".
    static std::string escape_fsm_name(const std::string& name);
    static std::string escape_functional_name(const std::string& name);
    static std::string escape_assertion_name(const std::string& name);
    static std::string format_exclusion_types(const std::string& types);

private:
    std::string test_name_;
};

}  // namespace korvel
