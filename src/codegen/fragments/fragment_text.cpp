/*
 * Supplies the character tests, number test and identifier rewriting that the fragment generators
 * build on. The rewriter walks the text once from left to right, letting a caller's callback claim
 * a token before the identifier rule applies.
 */
#include "codegen/fragments/fragment_text.hpp"

#include <algorithm>
#include <cctype>

#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen::fragment_text {
namespace {

// The cast matters because the <cctype> functions are undefined for negative char values.
bool is_decimal(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool is_binary(char c) { return c == '0' || c == '1'; }

template <class Pred>
bool all_from(const std::string& text, std::size_t start, Pred pred) {
    // The length check is needed because all_of accepts an empty range; with it, "0x", "0b" and a
    // lone "-" are rejected.
    return start < text.size() && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), pred);
}

}  // namespace

std::string make_indent(int level) { return StatementCodeGenerator::make_indent(level); }

std::string member_name(const std::string& name) { return name + "_"; }

bool is_identifier_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool is_identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool is_plain_number(const std::string& text) {
    if (text.empty()) return false;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return all_from(text, 2, is_hex);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) return all_from(text, 2, is_binary);
    // A sign goes with decimal digits only, so "-0x1F" is not a plain number.
    if (text[0] == '-' || text[0] == '+') return all_from(text, 1, is_decimal);
    return all_from(text, 0, is_decimal);
}

std::size_t identifier_length(const std::string& text, std::size_t pos) {
    if (pos >= text.size() || !is_identifier_start(text[pos])) return 0;
    std::size_t end = pos + 1;
    while (end < text.size() && is_identifier_char(text[end])) ++end;
    return end - pos;
}

std::string rewrite_identifiers(const std::string& text,
                                const std::function<std::size_t(const std::string&, std::size_t, std::string&)>& token) {
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t i = 0;
    while (i < text.size()) {
        // A callback that claims a token must return a later position, since the scan resumes
        // there. One that declines should leave out untouched, because the same character is then
        // handled below.
        if (const std::size_t end = token(text, i, out); end != i) {
            i = end;
        } else if (const std::size_t n = identifier_length(text, i); n > 0) {
            out.append(text, i, n);
            // Same suffix as member_name, and the two must stay alike: "a+b1" becomes "a_+b1_".
            out += '_';
            i += n;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace korvel::codegen::fragment_text
