/*
 * Parses unsigned numbers and splits bracketed comma lists in a single left-to-right pass,
 * returning owned results and keeping no state between calls.
 */
#include "codegen/expressions/expression_text.hpp"

#include <limits>

namespace korvel::codegen::text {

namespace {

int digit_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // 99 is above any letter's value (z is 35), so a caller's test against the base also stops at
    // non-digits.
    return 99;
}

}  // namespace

std::optional<uint64_t> read_uint64(std::string_view text, int base) {
    size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The prefix is skipped only when a hex digit follows; "0xg" therefore reads as 0, stopping at
    // the "x".
    if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        digit_value(text[i + 2]) < 16)
        i += 2;
    if (i >= text.size() || digit_value(text[i]) >= base) return std::nullopt;
    uint64_t value = 0;
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    while (i < text.size() && digit_value(text[i]) < base) {
        const uint64_t digit = static_cast<uint64_t>(digit_value(text[i++]));
        // Tested before multiplying, since the product could wrap: in base 10, 1844674407370955161
        // can still take a 5 but not a 6.
        if (value > (max - digit) / static_cast<uint64_t>(base)) return std::nullopt;
        value = value * static_cast<uint64_t>(base) + digit;
    }
    return negative ? (~value + 1) : value;
}

std::vector<std::string> split_comma_list(std::string_view list, std::string_view nesting) {
    static constexpr std::string_view kOpen = "([{";
    static constexpr std::string_view kClose = ")]}";
    std::vector<std::string> elements;
    auto add = [&](std::string_view element) {
        std::string trimmed = trim(element);
        if (!trimmed.empty()) elements.push_back(std::move(trimmed));
    };
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const char c = list[i];
        const size_t open = kOpen.find(c);
        const size_t close = kClose.find(c);
        // Both bracket strings share one order, so a closer's index finds its opener in `nesting`;
        // kinds not listed there leave the depth alone.
        if (open != std::string_view::npos && contains(nesting, kOpen.substr(open, 1))) ++depth;
        else if (close != std::string_view::npos && contains(nesting, kOpen.substr(close, 1))) --depth;
        else if (c == ',' && depth == 0) {
            add(list.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last element has no comma after it.
    add(list.substr(start));
    return elements;
}

}  // namespace korvel::codegen::text
