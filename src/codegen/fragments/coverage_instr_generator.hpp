#pragma once
// Self-contained coverage instrumentation text: line, toggle and branch probe
// calls, the declarations of the tables they fill, the statements that reset the
// tables for every point handed out, and the final collection call. The calls
// and tables are those of the runtime header "korvel/coverage/coverage_probes.hpp",
// reached unqualified from generated code in korvel::sim.

#include <cstdint>
#include <set>
#include <string>

namespace korvel::codegen {

class CoverageInstrGenerator {
public:
    CoverageInstrGenerator() = default;
    CoverageInstrGenerator(bool line, bool toggle, bool branch);

    bool is_line_coverage_enabled() const { return line_flag; }
    bool is_toggle_coverage_enabled() const { return toggle_flag; }
    bool is_branch_coverage_enabled() const { return branch_flag; }
    bool is_any_coverage_enabled() const { return line_flag || toggle_flag || branch_flag; }
    void set_line_coverage_enabled(bool enabled) { line_flag = enabled; }
    void set_toggle_coverage_enabled(bool enabled) { toggle_flag = enabled; }
    void set_branch_coverage_enabled(bool enabled) { branch_flag = enabled; }

    // Probe texts (no indentation, no line break); empty, recording nothing, while
    // the kind is off.
    std::string generate_line_coverage(const std::string& file, uint32_t line);
    std::string generate_toggle_coverage(const std::string& signal, const std::string& value, uint32_t width);
    std::string generate_branch_coverage(const std::string& file, uint32_t line, uint32_t branch);

    std::string make_line_key(const std::string& file, uint32_t line) const;
    std::string make_branch_key(const std::string& file, uint32_t line, uint32_t branch) const;
    // The text as the body of a C++ string literal: backslash, double quote, line
    // feed and tab escaped, other control characters too.
    std::string escape_for_code(const std::string& text) const;

    // Declarations binding the enabled tables, line, toggle and branch in order.
    std::string generate_coverage_data_structures() const;
    // Statements clearing the enabled tables and zeroing every recorded point.
    std::string generate_coverage_initialization() const;
    // The call that hands the tables to the collector and writes the coverage file.
    std::string generate_coverage_collection_call() const;

    uint64_t get_line_coverage_point_count() const { return line_keys.size(); }
    uint64_t get_toggle_coverage_bit_count() const { return toggle_bits; }
    uint64_t get_branch_coverage_point_count() const { return branch_keys.size(); }
    // Forgets every recorded point; the switches stay.
    void reset_coverage_points();

private:
    bool line_flag = false;
    bool toggle_flag = false;
    bool branch_flag = false;
    std::set<std::string> line_keys;
    uint64_t toggle_bits = 0;
    std::set<std::string> branch_keys;
};

}  // namespace korvel::codegen
