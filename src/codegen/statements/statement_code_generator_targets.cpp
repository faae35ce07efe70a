// Names of assignment targets: the identifier written instead of a target (a function's
// result variable) and the next-state buffer of a member that a non-blocking write goes to.

#include <string>

#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

std::string StatementCodeGenerator::apply_lhs_identifier_replacement(const std::string& target) const {
    if (tables.lhs_replacements.empty()) return target;
    const size_t bracket = target.find('[');
    const std::string base = target.substr(0, bracket);
    auto it = tables.lhs_replacements.find(base);
    if (it == tables.lhs_replacements.end()) return target;
    return it->second + (bracket == std::string::npos ? std::string() : target.substr(bracket));
}

std::string StatementCodeGenerator::transform_to_next_buffer(const std::string& name) {
    if (name.empty()) return "next_";
    const size_t bracket = name.find('[');
    std::string base = name.substr(0, bracket);
    if (!base.empty() && base.back() == '_') base.pop_back();
    return base + "_next_" + (bracket == std::string::npos ? std::string() : name.substr(bracket));
}

}  // namespace korvel::codegen
