/*
 * Shared scanning and writing steps for formatted messages. read_conversion takes a conversion
 * apart without writing anything, and write_padded later applies the width and fill it found to
 * the finished text.
 */
#include "system_tasks/task_format.hpp"

#include <cctype>

namespace korvel::system_tasks {

void write_padded(std::ostream& out, const std::string& text, int width, bool zero_fill, bool is_decimal) {
    // The sign test comes first because a negative width cast to size_t would become huge.
    if (width <= 0 || static_cast<std::size_t>(width) <= text.size()) {
        out << text;
        return;
    }
    const std::string fill(static_cast<std::size_t>(width) - text.size(), zero_fill ? '0' : ' ');
    if (zero_fill && is_decimal && text.starts_with('-'))
        out << '-' << fill << text.substr(1);
    else
        out << fill << text;
}

std::string unsigned_digits(std::uint64_t value, unsigned bits_per_digit, bool upper_case) {
    const char* digits = upper_case ? "0123456789ABCDEF" : "0123456789abcdef";
    // Selects the low digit: 4 bits per digit give the mask 15.
    const std::uint64_t mask = (std::uint64_t{1} << bits_per_digit) - 1;
    std::string text;
    // Digits come out lowest first and are put in front; 6 in base 2 adds 0, 1, 1 and reads 110.
    // The body runs once even for 0, which yields "0".
    do {
        text.insert(text.begin(), digits[value & mask]);
        value >>= bits_per_digit;
    } while (value != 0);
    return text;
}

bool write_escape(char after, std::ostream& out) {
    switch (after) {
        case '"': out << '"'; return true;
        case '\\': out << '\\'; return true;
        case 'n': out << '\n'; return true;
        case 't': out << '\t'; return true;
        default: return false;
    }
}

// For "%08x" with the percent sign at 0: zero fill is set, the width becomes 8 and the conversion
// index 3. Only the first 0 is the flag; later zeros belong to the width.
ConversionField read_conversion(const std::string& text, std::size_t percent) {
    ConversionField field;
    std::size_t i = percent + 1;
    if (i < text.size() && text[i] == '0') {
        field.zero_fill = true;
        ++i;
    }
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) field.width = field.width * 10 + (text[i++] - '0');
    if (i < text.size()) field.conversion_index = i;
    return field;
}

}  // namespace korvel::system_tasks
