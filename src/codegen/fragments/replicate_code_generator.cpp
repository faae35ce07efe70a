/*
 * Writes a replication as a call on its operand. generate_read picks the form by count and
 * generate_read_statement wraps the result in an assignment. The operand rewrite and the number
 * test are those of ConcatCodeGenerator, so an operand reads the same in a concatenation and in a
 * replication.
 */
#include "codegen/fragments/replicate_code_generator.hpp"

#include "codegen/fragments/concat_code_generator.hpp"
#include "codegen/fragments/fragment_text.hpp"

namespace korvel::codegen {
namespace {

// An operand made of more than one term is parenthesised before ".replicate",
// which would otherwise bind to its last term only.
bool is_single_term(const std::string& operand) {
    // A single term is one identifier filling the whole text, or one number; "a + b" stops after
    // "a" and fails both tests.
    return fragment_text::identifier_length(operand, 0) == operand.size() ||
           ConcatCodeGenerator::is_numeric_literal(operand);
}

}  // namespace

std::string ReplicateCodeGenerator::generate_read(const ir::ReplicateExpression& expr) const {
    // Count 0 is settled before the operand is looked at, so the operand leaves no trace in the
    // text.
    if (expr.count == 0) return "Value4()";
    const std::string operand = transform_operand_expr(expr.operand);
    if (expr.count == 1) return operand;
    // The test looks at the operand before its rewrite, where the identifier rule applies. "a + b"
    // three times becomes the rewritten sum in parentheses followed by ".replicate(3)".
    const std::string receiver = is_single_term(expr.operand) ? operand : "(" + operand + ")";
    return receiver + ".replicate(" + std::to_string(expr.count) + ")";
}

std::string ReplicateCodeGenerator::generate_read_statement(const ir::ReplicateExpression& expr,
                                                            const std::string& target, int indent) const {
    return make_indent(indent) + target + " = " + generate_read(expr) + ";";
}

std::uint32_t ReplicateCodeGenerator::total_width(const ir::ReplicateExpression& expr) const {
    return expr.operand_width * expr.count;
}

std::string ReplicateCodeGenerator::transform_operand_expr(const std::string& expr) const {
    return ConcatCodeGenerator().transform_operand_expr(expr);
}

bool ReplicateCodeGenerator::is_numeric_literal(const std::string& text) {
    return ConcatCodeGenerator::is_numeric_literal(text);
}

std::string ReplicateCodeGenerator::make_indent(int level) { return fragment_text::make_indent(level); }

std::string ReplicateCodeGenerator::transform_signal_name(const std::string& name) {
    return fragment_text::member_name(name);
}

bool ReplicateCodeGenerator::is_identifier_start(char c) { return fragment_text::is_identifier_start(c); }

bool ReplicateCodeGenerator::is_identifier_char(char c) { return fragment_text::is_identifier_char(c); }

}  // namespace korvel::codegen
