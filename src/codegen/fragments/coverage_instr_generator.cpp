/*
 * Produces the text of coverage probes and of the code that declares, resets and dumps their
 * tables. Asking for a line or branch probe also records its point, and the initialization text is
 * later written from those records, so it must be generated after the probes it should cover. The
 * switches are read afresh on each request. Turning a kind off therefore hides its tables but
 * keeps the points already recorded.
 */
#include "codegen/fragments/coverage_instr_generator.hpp"

#include "codegen/generated_text.hpp"

namespace korvel::codegen {
namespace {

// These types must match the runtime's tables exactly, because the generated declarations bind
// non-const references to them.
const char* const kLineTable = "std::map<std::string, std::map<uint32_t, uint64_t>>";
const char* const kToggleTable = "std::map<std::string, std::pair<std::vector<bool>, std::vector<bool>>>";
const char* const kBranchTable = "std::map<std::string, std::map<uint32_t, std::map<uint32_t, uint64_t>>>";

// A table declaration: a reference of the table's type bound to the runtime's table.
std::string declaration(const std::string& comment, const char* type, const std::string& name,
                        const std::string& runtime_member) {
    // Binding by reference makes the generated clearing and zeroing act on the runtime's own table
    // rather than on a copy.
    return "// " + comment + "\nstatic " + type + "& " + name + " = coverage_probe_tables()." + runtime_member +
           ";\n\n";
}

}  // namespace

CoverageInstrGenerator::CoverageInstrGenerator(bool line, bool toggle, bool branch)
    : line_flag(line), toggle_flag(toggle), branch_flag(branch) {}

std::string CoverageInstrGenerator::generate_line_coverage(const std::string& file, uint32_t line) {
    if (!line_flag) return "";
    // The keys form a set, so asking twice for one point counts it once, while the call text is
    // returned both times.
    line_keys.insert(make_line_key(file, line));
    return "line_coverage_increment(\"" + escape_for_code(file) + "\", " + std::to_string(line) + ");";
}

std::string CoverageInstrGenerator::generate_toggle_coverage(const std::string& signal, const std::string& value,
                                                             uint32_t width) {
    if (!toggle_flag) return "";
    // Bits add up on every request, including repeated ones for the same signal, unlike the line
    // and branch points.
    toggle_bits += width;
    // The signal name goes into a string literal and is escaped; the value is pasted in as a C++
    // expression.
    return "toggle_coverage_track(\"" + escape_for_code(signal) + "\", " + value + ", " + std::to_string(width) +
           ");";
}

std::string CoverageInstrGenerator::generate_branch_coverage(const std::string& file, uint32_t line,
                                                             uint32_t branch) {
    if (!branch_flag) return "";
    branch_keys.insert(make_branch_key(file, line, branch));
    return "branch_coverage_increment(\"" + escape_for_code(file) + "\", " + std::to_string(line) + ", " +
           std::to_string(branch) + ");";
}

std::string CoverageInstrGenerator::make_line_key(const std::string& file, uint32_t line) const {
    // The initialization text takes this key apart again at its last colon, so the separator and
    // field order must change in both places together.
    return file + ":" + std::to_string(line);
}

std::string CoverageInstrGenerator::make_branch_key(const std::string& file, uint32_t line, uint32_t branch) const {
    return make_line_key(file, line) + ":" + std::to_string(branch);
}

std::string CoverageInstrGenerator::escape_for_code(const std::string& text) const {
    return generated_text::escape_c_string(text);
}

std::string CoverageInstrGenerator::generate_coverage_data_structures() const {
    std::string out;
    if (line_flag) out += declaration("Line coverage data", kLineTable, "line_coverage_counters", "line_counters");
    if (toggle_flag) out += declaration("Toggle coverage data", kToggleTable, "toggle_coverage_data", "toggle_data");
    if (branch_flag)
        out += declaration("Branch coverage data", kBranchTable, "branch_coverage_counters", "branch_counters");
    return out;
}

std::string CoverageInstrGenerator::generate_coverage_initialization() const {
    std::string out;
    if (line_flag) {
        // Clearing comes first, then each recorded point gets an explicit 0, so that points which
        // are never hit still have an entry.
        out += "// Initialize line coverage\nline_coverage_counters.clear();\n";
        for (const auto& key : line_keys) {
            // Searching from the right keeps colons in the path intact: "C:/a.sv:12" splits into
            // "C:/a.sv" and "12".
            const size_t colon = key.rfind(':');
            out += "line_coverage_counters[\"" + escape_for_code(key.substr(0, colon)) + "\"][" +
                   key.substr(colon + 1) + "] = 0;\n";
        }
    }
    // Only the bit total is kept for toggles, not the signal names, so there are no entries to
    // zero here.
    if (toggle_flag) out += "// Initialize toggle coverage\ntoggle_coverage_data.clear();\n";
    if (branch_flag) {
        out += "// Initialize branch coverage\nbranch_coverage_counters.clear();\n";
        for (const auto& key : branch_keys) {
            const size_t last = key.rfind(':');
            // For "a.sv:12:3", last is 7 and middle is 4, which yields file "a.sv", line "12" (two
            // characters from position 5) and branch "3".
            const size_t middle = key.rfind(':', last - 1);
            out += "branch_coverage_counters[\"" + escape_for_code(key.substr(0, middle)) + "\"][" +
                   key.substr(middle + 1, last - middle - 1) + "][" + key.substr(last + 1) + "] = 0;\n";
        }
    }
    return out;
}

std::string CoverageInstrGenerator::generate_coverage_collection_call() const {
    return "// Collect and dump coverage data\ncoverage_collect_and_dump();\n";
}

void CoverageInstrGenerator::reset_coverage_points() {
    line_keys.clear();
    branch_keys.clear();
    toggle_bits = 0;
}

}  // namespace korvel::codegen
