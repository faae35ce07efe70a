// Case statements: an if / else-if chain with one branch per label, each label
// matched against the selector as the statement's form (case, casez, casex) says.
//
// Labels that are binary literals without x or z digits are compared with "=="
// in a plain case (logical equality is false on an unknown selector bit, which is
// exactly case identity against a known label). Every other comparison goes
// through the case-matching helpers of the generated helper header:
//   sv_case_match(a, b)   every bit identical (x only matches x, z only z)
//   sv_casez_match(a, b)  positions holding z on either side are ignored
//   sv_casex_match(a, b)  positions holding x or z on either side are ignored
// Both operands are zero-extended to the wider width, so selectors and labels of
// any width (also beyond 64 bits) compare correctly.

#include <regex>
#include <string>

#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

const char* match_helper(StatementCodeGenerator::CaseForm form) {
    switch (form) {
    case StatementCodeGenerator::CaseForm::Casez: return "sv_casez_match";
    case StatementCodeGenerator::CaseForm::Casex: return "sv_casex_match";
    case StatementCodeGenerator::CaseForm::Case: break;
    }
    return "sv_case_match";
}

std::string hex(uint64_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), digits[n & 15]);
        n >>= 4;
    } while (n != 0);
    return "0x" + out;
}

}  // namespace

StatementCodeGenerator::CaseForm StatementCodeGenerator::case_form_of(const ir::CaseStatement& stmt) {
    return stmt.form;
}

std::string StatementCodeGenerator::case_label_condition(const std::string& sel, const std::string& label,
                                                         CaseForm form, bool unrolled) const {
    static const std::regex binary_literal("(\\d+)'b([01xz]+)");
    std::smatch m;
    if (std::regex_match(label, m, binary_literal)) {
        const std::string digits = m[2].str();
        const bool known = digits.find_first_of("xz") == std::string::npos;
        if (known && form == CaseForm::Case) {
            const auto width = static_cast<uint32_t>(std::stoull(m[1].str()));
            if (digits.size() > 64) return sel + " == " + convert_sv_literal_to_cpp(label);
            return sel + " == core::Value4(" + std::to_string(width) + ", " + hex(std::stoull(digits, nullptr, 2)) +
                   ")";
        }
        return std::string(match_helper(form)) + "(" + sel + ", " + convert_sv_literal_to_cpp(label) + ")";
    }
    // Reduction operators are converted too: a label may hold one ({2'd0, ^v[3:1]}).
    std::string lab;
    if (unrolled) {
        lab = apply_passes(label, {2, 3, 4, 5, 6});
        if (lab.find('\'') != std::string::npos) lab = convert_sv_literal_to_cpp(lab);
    } else {
        lab = apply_passes(label, {1, 2, 3, 4, 5, 6});
    }
    return std::string(match_helper(form)) + "(" + sel + ", " + lab + ")";
}

std::string StatementCodeGenerator::generate(const ir::CaseStatement& stmt, int indent) {
    return generate_casez_casex(stmt, indent);
}

std::string StatementCodeGenerator::generate_casez_casex(const ir::CaseStatement& stmt, int indent) {
    return generate_case(stmt, case_form_of(stmt), indent);
}

std::string StatementCodeGenerator::generate_case(const ir::CaseStatement& stmt, CaseForm form, int indent) {
    const std::string ind = make_indent(indent);
    const std::string sel = apply_passes(stmt.selector, {1, 2, 3, 4, 5, 6});
    const std::vector<std::string> tree_conditions = tree_case_conditions(stmt);
    if (tree_conditions.empty() && !stmt.items.empty())
        note_text_value("case labels", stmt.selector_tree.get(), stmt.selector);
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
            const std::string condition =
                tree_conditions.empty() ? case_label_condition(sel, label, form, false) : tree_conditions[label_number];
            ++label_number;
            out += "if (" + condition + ") {\n";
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
