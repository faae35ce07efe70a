// Coverage probe texts of the statement emitters. Line probes come from the
// coverage hooks; the branch probe is produced here, against the instrumenter's
// point list, until the instrumenter offers a branch operation of its own.

#include <string>

#include "codegen/coverage_hooks.hpp"
#include "codegen/coverage_instrumenter.hpp"
#include "codegen/statement_code_generator.hpp"
#include "korvel/ir/statement.hpp"

namespace korvel::codegen {

namespace {

// Registers one branch point and returns its counting line, or the empty text
// when branch coverage is off or the line is excluded for branches.
std::string branch_probe(CoverageInstrumenter& instrumenter, const std::string& file, uint32_t line,
                         uint32_t block, uint32_t branch, const std::string& label) {
    if (!instrumenter.branch_enabled) return {};
    if (instrumenter.exclusion_context != nullptr &&
        instrumenter.exclusion_context->is_line_excluded(file, line, "BRANCH")) {
        ++instrumenter.excluded_branches;
        return {};
    }
    const auto id = static_cast<uint32_t>(instrumenter.points.size());
    CoveragePoint point;
    point.source_file = file;
    point.line_number = line;
    point.type = CoverageType::BRANCH;
    point.description = "Branch: " + label;
    point.block_id = block;
    point.branch_id = branch;
    point.branch_label = label;
    instrumenter.points.push_back(std::move(point));
    instrumenter.next_id = static_cast<uint32_t>(instrumenter.points.size());
    return "    CoverageCollector::instance().increment(" + std::to_string(id) + ");  // " + file + ":" +
           std::to_string(line) + " [" + label + "]\n";
}

}  // namespace

std::string StatementCodeGenerator::line_probe_for(const ir::Statement& statement) const {
    if (coverage_instrumenter == nullptr || statement.line == 0) return {};
    return coverage_hooks::line_probe(*coverage_instrumenter, coverage_source_file(), statement.line);
}

std::string StatementCodeGenerator::branch_probe_for(uint32_t line, int32_t block, uint32_t branch,
                                                     const std::string& label) const {
    if (coverage_instrumenter == nullptr) return {};
    return branch_probe(*coverage_instrumenter, coverage_source_file(), line, static_cast<uint32_t>(block), branch,
                        label);
}

}  // namespace korvel::codegen
