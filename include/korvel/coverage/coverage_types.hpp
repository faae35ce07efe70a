#pragma once
// Coverage points and exclusion records shared by the compiler, the runtime
// collector and generated simulators.
//
// CoveragePoint stays an aggregate whose members keep this order: generated code
// builds points with designated initialisers.

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

enum class CoverageType : uint32_t {
    LINE = 0,
    BRANCH = 1,
    TOGGLE = 2,
    FSM_STATE = 3,
    FSM_TRANSITION = 4,
    FUNCTIONAL = 5,
    ASSERT_COUNT = 6,
};

enum class ToggleDirection : uint8_t { ZERO_TO_ONE = 0, ONE_TO_ZERO = 1 };

enum class AssertionResult : uint8_t { PASS = 0, FAIL = 1 };

struct CoveragePoint {
    std::string source_file;
    uint32_t line_number = 0;
    CoverageType type = CoverageType::LINE;
    std::string description;
    uint32_t block_id = 0;
    uint32_t branch_id = 0;
    std::string branch_label;
    std::string signal_name;
    uint32_t bit_index = 0;
    ToggleDirection toggle_direction = ToggleDirection::ZERO_TO_ONE;
    std::string fsm_name;
    std::string state_name;
    std::string from_state;
    std::string to_state;
    std::string coverage_point_name;
    std::string coverage_point_desc;
    std::string assertion_name;
    AssertionResult assertion_result = AssertionResult::PASS;
};

namespace coverage {

// Lines start_line..end_line (inclusive) of one file excluded for one kind
// ("LINE", "BRANCH", "TOGGLE" or "ALL"); an end line of 0xFFFFFFFF runs to the end of the file.
struct ExclusionRegion {
    uint32_t start_line = 0;
    uint32_t end_line = 0;
    std::string file;
    std::string types;
};

struct ExclusionContext {
    std::vector<ExclusionRegion> regions;

    void add_region(ExclusionRegion region) { regions.push_back(std::move(region)); }

    // True when a region of exactly this file covers the line and excludes the
    // kind (its kind word equals the kind, or is "ALL").
    bool is_line_excluded(const std::string& file, uint32_t line, const std::string& kind) const {
        for (const auto& r : regions) {
            if (r.file != file || line < r.start_line || line > r.end_line) continue;
            if (r.types == "ALL" || r.types == kind) return true;
        }
        return false;
    }
};

// One source comment as the compile command's comment scan reports it.
struct SourceComment {
    std::string text;
    uint32_t line = 0;
    uint32_t column = 0;
    std::string file;
};

}  // namespace coverage
}  // namespace korvel
