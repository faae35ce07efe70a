/*
 * Builds the call text for reading or writing part of a signal. Both directions are put together
 * the same way: the member name of the signal, an operation name chosen by the select's kind, and
 * the bounds from arguments(). Because they share those helpers, a read and a write of one select
 * address the same bits. Identifier and number rules come from fragment_text.
 */
#include "codegen/fragments/part_select_code_generator.hpp"

#include <cctype>

#include "codegen/fragments/fragment_text.hpp"

namespace korvel::codegen {
namespace {

constexpr std::int32_t kConstantRange = 0;
constexpr std::int32_t kIndexedUp = 1;
constexpr std::int32_t kIndexedDown = 2;

// The slice operation's name without the "set_" prefix of a write.
const char* operation(std::int32_t kind) {
    // The default covers the constant range as well as unknown kinds, matching the "0, 0" bounds
    // that arguments() gives the latter.
    switch (kind) {
    case kIndexedUp: return "slice_up";
    case kIndexedDown: return "slice_down";
    default: return "slice";
    }
}

bool is_hex_prefix(const std::string& text, std::size_t i) {
    if (text[i] != '0' || i + 1 >= text.size()) return false;
    const char c = text[i + 1];
    return c == 'x' || c == 'X' || c == 'b' || c == 'B';
}

}  // namespace

std::string PartSelectCodeGenerator::arguments(const ir::PartSelect& select) const {
    switch (select.kind) {
    case kConstantRange: return std::to_string(select.msb) + ", " + std::to_string(select.lsb);
    case kIndexedUp:
    // Only the base is rewritten, as it may name signals; the width is a plain number. Base "3"
    // and width 8 give "3, 8".
    case kIndexedDown: return transform_base_expr(select.base_expr) + ", " + std::to_string(select.width);
    default: return "0, 0";
    }
}

std::string PartSelectCodeGenerator::generate_read(const ir::PartSelect& select) const {
    return transform_signal_name(select.signal_name) + "." + operation(select.kind) + "(" + arguments(select) + ")";
}

std::string PartSelectCodeGenerator::generate_write(const ir::PartSelect& select, const std::string& value) const {
    return transform_signal_name(select.signal_name) + ".set_" + operation(select.kind) + "(" + arguments(select) +
           ", " + value + ")";
}

std::string PartSelectCodeGenerator::generate_write_statement(const ir::PartSelect& select, const std::string& value,
                                                              int indent) const {
    return make_indent(indent) + generate_write(select, value) + ";";
}

std::string PartSelectCodeGenerator::transform_base_expr(const std::string& expr) const {
    // An empty or purely numeric base holds no identifier and is returned as it is.
    if (expr.empty() || is_numeric_literal(expr)) return expr;
    // A "0x" or "0b" prefix is copied with the hexadecimal digits after it.
    return fragment_text::rewrite_identifiers(expr, [](const std::string& text, std::size_t i, std::string& out) {
        // Returning i unchanged tells the rewriter that nothing was consumed here.
        if (!is_hex_prefix(text, i)) return i;
        // For "0x1F+i" at i = 0 the scan starts at 2 and stops at the "+", so "0x1F" is copied and
        // 4 returned. Without this the letters of the literal could be renamed.
        std::size_t end = i + 2;
        while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
        out.append(text, i, end - i);
        return end;
    });
}

std::string PartSelectCodeGenerator::transform_signal_name(const std::string& name) {
    return fragment_text::member_name(name);
}

std::string PartSelectCodeGenerator::make_indent(int level) { return fragment_text::make_indent(level); }

bool PartSelectCodeGenerator::is_numeric_literal(const std::string& text) {
    return fragment_text::is_plain_number(text);
}

bool PartSelectCodeGenerator::is_identifier_start(char c) { return fragment_text::is_identifier_start(c); }

bool PartSelectCodeGenerator::is_identifier_char(char c) { return fragment_text::is_identifier_char(c); }

}  // namespace korvel::codegen
