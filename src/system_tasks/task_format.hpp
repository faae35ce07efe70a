#pragma once

// Arguments and text helpers shared by the formatted system tasks.

#include <cstdint>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace korvel::system_tasks {

// An argument of a formatted system task: an integer or a string.
using TaskArgument = std::variant<long, std::string>;
using TaskArguments = std::vector<TaskArgument>;

// Writes `text` to `out` padded on the left to `width` characters, with "0"
// characters when `zero_fill` is set and blanks otherwise; a longer text is
// written unchanged. Zeros go after the minus sign of a negative decimal number
// (`is_decimal`), so that -5 in five places reads -0005.
void write_padded(std::ostream& out, const std::string& text, int width, bool zero_fill, bool is_decimal = false);

// Digits of `value` in base 2, 8 or 16 (1, 3 or 4 bits per digit), most
// significant first, without leading zeros ("0" for 0).
std::string unsigned_digits(std::uint64_t value, unsigned bits_per_digit, bool upper_case);

// For the character after a backslash: writes what the pair \", \\, \n or \t
// stands for and returns true; returns false, writing nothing, otherwise.
bool write_escape(char after, std::ostream& out);

// The flag and width of a conversion: an optional "0" then decimal digits.
struct ConversionField {
    bool zero_fill = false;
    int width = 0;
    // Index of the conversion character; npos when the text ended before it.
    std::size_t conversion_index = std::string::npos;
};

// Reads the conversion that starts after the "%" at `percent`.
ConversionField read_conversion(const std::string& text, std::size_t percent);

}  // namespace korvel::system_tasks
