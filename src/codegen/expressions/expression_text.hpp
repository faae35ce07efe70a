#pragma once

// Small text helpers for the expression text that code generation still reads (loop
// headers, assignment-target lists).
// Character classes are those of the "C" locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::codegen::text {

inline bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }
inline bool is_ident_char(char c) { return is_alnum(c) || c == '_'; }
inline bool is_ident_start(char c) { return is_alpha(c) || c == '_'; }

inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}
inline bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}
inline bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

inline std::string rtrim(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && is_blank(text[end - 1])) --end;
    return std::string(text.substr(0, end));
}
inline std::string ltrim(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && is_blank(text[start])) ++start;
    return std::string(text.substr(start));
}
inline std::string trim(std::string_view text) { return ltrim(rtrim(text)); }

// A plain name: a letter or "_", then letters, digits and "_".
inline bool is_identifier(std::string_view text) {
    if (text.empty() || !is_ident_start(text[0])) return false;
    for (char c : text)
        if (!is_ident_char(c)) return false;
    return true;
}

// True when text[open] is "(" and its matching ")" is the last character.
inline bool outer_parens_enclose_all(std::string_view text) {
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
    int depth = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        else if (text[i] == ')') --depth;
        if (depth == 0) return false;
    }
    return true;
}

// Reads a decimal integer the way std::stoi does (leading blanks, one sign, digits,
// the rest ignored); empty when no digit can be read or the value leaves 32 bits.
inline std::optional<int32_t> read_int32(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !is_digit(text[i])) return std::nullopt;
    int64_t value = 0;
    while (i < text.size() && is_digit(text[i])) {
        value = value * 10 + (text[i++] - '0');
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL || value < -2147483648LL) return std::nullopt;
    return static_cast<int32_t>(value);
}

// Reads an unsigned 64-bit number in the given base like std::stoull (leading blanks,
// an optional sign, in base 16 an optional "0x", then the valid digits); empty when
// no digit can be read or the value leaves 64 bits. A "-" negates modulo 2^64.
std::optional<uint64_t> read_uint64(std::string_view text, int base);

// The elements of a comma-separated list: `list` split at every "," that no
// bracket of the kinds opened by the characters of `nesting` ("(", "[", "{")
// encloses, each element trimmed of blanks, empty elements dropped.
// split_comma_list("a, f(b, c), {d, e}", "({") gives "a", "f(b, c)", "{d, e}".
std::vector<std::string> split_comma_list(std::string_view list, std::string_view nesting);

}  // namespace korvel::codegen::text
