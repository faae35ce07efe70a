// Case statements: an if / else-if chain with one branch per label, each label
// matched against the selector as the statement's form (case, casez, casex) says
// (IEEE 1800 12.5): the label conditions come from the typed trees of the selector and
// the labels; a statement whose trees do not cover them is a located internal error.

#include <string>

#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

StatementCodeGenerator::CaseForm StatementCodeGenerator::case_form_of(const ir::CaseStatement& stmt) {
    return stmt.form;
}

std::vector<std::string> StatementCodeGenerator::covered_case_conditions(const ir::CaseStatement& stmt,
                                                                         CaseForm form) const {
    std::vector<std::string> conditions = tree_case_conditions(stmt, form);
    if (conditions.empty() && !stmt.items.empty())
        fail_uncovered_value("case labels", stmt.line, stmt.selector_tree.get(), stmt.selector);
    return conditions;
}

std::string StatementCodeGenerator::generate(const ir::CaseStatement& stmt, int indent) {
    return generate_casez_casex(stmt, indent);
}

std::string StatementCodeGenerator::generate_casez_casex(const ir::CaseStatement& stmt, int indent) {
    return generate_case(stmt, case_form_of(stmt), indent);
}

std::string StatementCodeGenerator::generate_case(const ir::CaseStatement& stmt, CaseForm form, int indent) {
    const std::string ind = make_indent(indent);
    const std::vector<std::string> conditions = covered_case_conditions(stmt, form);
    size_t label_number = 0;
    const int32_t block = scope.branch_block_counter++;
    uint32_t branch = 0;
    const std::set<std::string> enclosing_locals = scope.declared_loop_locals;
    std::string out;
    bool opened = false;
    for (const ir::CaseItem& item : stmt.items) {
        for (const std::string& label : item.labels) {
            out += opened ? " else " : ind;
            opened = true;
            out += "if (" + conditions[label_number++] + ") {\n";
            out += branch_probe_for(stmt.line, block, branch++, "case " + label);
            scope.declared_loop_locals = enclosing_locals;
            out += body_text(item.body, indent + 1);
            out += ind + "}";
        }
    }
    if (stmt.default_body.empty()) return out;
    if (!opened) return out + body_text(stmt.default_body, indent);
    out += " else {\n";
    out += branch_probe_for(stmt.line, block, branch, "default");
    scope.declared_loop_locals = enclosing_locals;
    out += body_text(stmt.default_body, indent + 1);
    return out + ind + "}";
}

}  // namespace korvel::codegen
