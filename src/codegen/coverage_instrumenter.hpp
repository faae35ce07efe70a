#pragma once
// The compile-time side of coverage as far as the simulator program writer uses
// it: the list of registered coverage points, the per-kind switches and the
// exclusion context, and the two texts that hand the points to the run-time
// collector and write the coverage file at the end of a run.
//
// The probe-producing operations (line, branch, toggle, FSM, functional and
// assertion instrumentation) belong to the coverage instrumentation units and
// are not part of this class yet.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "korvel/coverage/coverage_types.hpp"

namespace korvel::codegen {

class CoverageInstrumenter {
public:
    const std::vector<CoveragePoint>& get_coverage_points() const { return points; }
    std::size_t get_point_count() const { return points.size(); }

    // The registration function: "register_coverage_points" for an empty suffix,
    // else "register_coverage_points_<suffix>"; empty when there are no points.
    std::string generate_registration_code(const std::string& suffix) const;
    // The statements that install the exclusion regions (when there are any) and
    // write the coverage file named `output_file`.
    std::string generate_coverage_write_call(const std::string& output_file) const;

    std::vector<CoveragePoint> points;
    std::uint32_t next_id = 0;
    bool branch_enabled = false;
    bool toggle_enabled = false;
    bool fsm_enabled = false;
    bool functional_enabled = false;
    bool assertion_enabled = false;
    const coverage::ExclusionContext* exclusion_context = nullptr;  // not owned
    std::uint32_t excluded_lines = 0;
    std::uint32_t excluded_branches = 0;
    std::uint32_t excluded_toggles = 0;
    std::uint32_t excluded_fsms = 0;
    std::uint32_t excluded_functional = 0;
    std::uint32_t excluded_assertions = 0;
};

}  // namespace korvel::codegen
