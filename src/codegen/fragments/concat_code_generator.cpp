/*
 * Turns concatenation records into C++ text, with operands arriving as source text rather than as
 * trees. Reads and writes both send each operand they use through transform_operand_expr, which
 * scans it with the shared identifier rewriter and adds a rule for numbers. Writes also need the
 * operand widths, since the slices are counted down from the total width. The generator has no
 * state, so calls may come in any order.
 */
#include "codegen/fragments/concat_code_generator.hpp"

#include <cctype>

#include "codegen/fragments/fragment_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {
namespace {

bool is_decimal(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

bool ends_literal_token(char c) { return c == ' ' || c == ')' || c == ',' || c == ']'; }

// End of the number token starting at text[pos]: the decimal digits and, when an
// apostrophe follows them, everything up to a blank, ")", "," or "]".
std::size_t number_token_end(const std::string& text, std::size_t pos) {
    // In "8'hFF + a" the digits end at 1 and the apostrophe carries the token on to the blank,
    // giving end 5. In "12+a" there is no apostrophe and the token is just "12".
    std::size_t end = pos;
    while (end < text.size() && is_decimal(text[end])) ++end;
    if (end < text.size() && text[end] == '\'')
        while (end < text.size() && !ends_literal_token(text[end])) ++end;
    return end;
}

// Digits, an apostrophe, an optional "s", a base letter and at least one digit
// of the value (x, z, "?" and "_" included).
bool is_sized_literal(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && is_decimal(text[i])) ++i;
    // At least one size digit is required, so a literal that starts with the apostrophe is not
    // accepted.
    if (i == 0 || i >= text.size() || text[i] != '\'') return false;
    std::string rest = text.substr(i + 1);
    // The sign letter is dropped and the size replaced by a fixed 1, so the check sees only base
    // and value: "8'shFF" is tested as "1'hFF".
    if (!rest.empty() && (rest[0] == 's' || rest[0] == 'S')) rest.erase(0, 1);
    return StatementCodeGenerator::is_sv_literal("1'" + rest);
}

// A sized literal becomes its Value4 (or Logic4) construction; other numbers stay.
std::string number_text(const std::string& token) {
    return is_sized_literal(token) ? StatementCodeGenerator::convert_sv_literal_to_cpp(token) : token;
}

}  // namespace

std::string ConcatCodeGenerator::generate_read(const ir::ConcatExpression& expr) const {
    std::string list;
    for (const auto& operand : expr.operands) list += (list.empty() ? "" : ", ") + transform_operand_expr(operand);
    return "Value4::concat({" + list + "})";
}

std::string ConcatCodeGenerator::generate_read_statement(const ir::ConcatExpression& expr, const std::string& target,
                                                         int indent) const {
    return make_indent(indent) + target + " = " + generate_read(expr) + ";";
}

std::string ConcatCodeGenerator::generate_write(const ir::ConcatExpression& expr, const std::string& value) const {
    std::string out;
    // One past the highest bit not yet handed out. Widths 4 and 8 start it at 12: the first
    // operand gets slice(11, 8), the second slice(7, 0).
    std::uint32_t top = total_width(expr);
    for (std::size_t k = 0; k < expr.operands.size(); ++k) {
        // An operand without a width (a malformed record) gets no slice.
        const std::uint32_t w = k < expr.widths.size() ? expr.widths[k] : 0;
        if (w == 0) continue;
        if (!out.empty()) out += "\n";
        out += transform_operand_expr(expr.operands[k]) + " = " + value + ".slice(" + std::to_string(top - 1) + ", " +
               std::to_string(top - w) + ");";
        top -= w;
    }
    return out;
}

std::uint32_t ConcatCodeGenerator::total_width(const ir::ConcatExpression& expr) const {
    std::uint32_t sum = 0;
    for (const std::uint32_t w : expr.widths) sum += w;
    return sum;
}

std::string ConcatCodeGenerator::transform_operand_expr(const std::string& expr) const {
    // A number making up the whole operand must return before the scan. The scan would take only
    // the "0" of "0x1F" as a number and treat "x1F" as an identifier, giving "0x1F_".
    if (expr.empty() || fragment_text::is_plain_number(expr)) return expr;
    return fragment_text::rewrite_identifiers(expr, [](const std::string& text, std::size_t i, std::string& out) {
        // Returning i unchanged leaves the character to the identifier rule. Digits inside a name
        // such as "a1" do not get here, because that rule consumes the name whole. Taking a
        // literal as one token likewise keeps the "hFF" of "8'hFF" from gaining an underscore.
        if (!is_decimal(text[i])) return i;
        const std::size_t end = number_token_end(text, i);
        out += number_text(text.substr(i, end - i));
        return end;
    });
}

bool ConcatCodeGenerator::is_numeric_literal(const std::string& text) {
    return is_sized_literal(text) || fragment_text::is_plain_number(text);
}

std::string ConcatCodeGenerator::make_indent(int level) { return fragment_text::make_indent(level); }

std::string ConcatCodeGenerator::transform_signal_name(const std::string& name) {
    return fragment_text::member_name(name);
}

bool ConcatCodeGenerator::is_identifier_start(char c) { return fragment_text::is_identifier_start(c); }

bool ConcatCodeGenerator::is_identifier_char(char c) { return fragment_text::is_identifier_char(c); }

}  // namespace korvel::codegen
