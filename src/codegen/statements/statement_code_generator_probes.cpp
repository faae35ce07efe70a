// Coverage probe texts of the statement emitters: the line probe (with the
// calls of functional coverage points that the statement carries) and the
// branch probes of if and case statements.

#include <string>

#include "codegen/coverage/coverage_instrumenter.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/statement.hpp"

namespace korvel::codegen {

std::string StatementCodeGenerator::line_probe_for(const ir::Statement& statement) const {
    if (tables.coverage_instrumenter == nullptr || statement.line == 0) return {};
    std::string out = tables.coverage_instrumenter->instrument_line(coverage_source_file(), statement.line);
    if (tables.functional_point_calls != nullptr) {
        const auto calls = tables.functional_point_calls->find(&statement);
        if (calls != tables.functional_point_calls->end()) out += calls->second;
    }
    return out;
}

std::string StatementCodeGenerator::branch_probe_for(uint32_t line, int32_t block, uint32_t branch,
                                                     const std::string& label) const {
    if (tables.coverage_instrumenter == nullptr) return {};
    return tables.coverage_instrumenter
        ->instrument_branch(coverage_source_file(), line, static_cast<uint32_t>(block), branch, label)
        .second;
}

}  // namespace korvel::codegen
