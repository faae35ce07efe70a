/*
 * Turns format text and a list of arguments into output. write_message walks the text once,
 * handing backslashes to write_backslash and integer conversions to format_integer, while one
 * counter hands out the arguments in order. format_output adds a line feed to that result;
 * process_escapes shares just the backslash step.
 */
#include "system_tasks/display_task.hpp"

#include <cctype>
#include <cstdint>
#include <string_view>

namespace korvel::system_tasks {

namespace {

// Steps over an escape at `i` (a backslash); returns the index of the last
// character handled.
std::size_t write_backslash(const std::string& text, std::size_t i, std::ostream& out) {
    // On success the index of the escape letter is returned, so the caller's ++i moves past it. A
    // backslash that ends the text, or that write_escape turns down, is written as it stands, and
    // the caller's loop handles the next character.
    if (i + 1 < text.size() && write_escape(text[i + 1], out)) return i + 1;
    out << '\\';
    return i;
}

}  // namespace

void DisplayFormat::format_integer(long value, char conversion, int width, bool zero_fill, bool upper_case,
                                   std::ostream& out) {
    // A negative value reaches b, o, h and x as its 64-bit two's complement pattern, so -1 becomes
    // 2^64 - 1; d prints the signed value.
    const auto bits = static_cast<std::uint64_t>(value);
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(conversion)));
    std::string text;
    switch (lower) {
        case 'b': text = unsigned_digits(bits, 1, false); break;
        // Keeps the low byte: 321 is 0x141, so the byte 0x41 is written.
        case 'c': text = std::string(1, static_cast<char>(bits & 0xFF)); break;
        case 'h':
        case 'x': text = unsigned_digits(bits, 4, upper_case); break;
        case 'o': text = unsigned_digits(bits, 3, false); break;
        default: text = std::to_string(value); break;
    }
    write_padded(out, text, width, zero_fill, lower == 'd');
}

void DisplayFormat::write_message(std::ostream& out) const {
    const std::string& text = format_string_;
    std::size_t next_argument = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            i = write_backslash(text, i, out);
            continue;
        }
        if (c != '%') {
            out << c;
            continue;
        }
        if (i + 1 == text.size()) {
            out << '%';
            break;
        }
        if (text[i + 1] == '%') {
            out << '%';
            ++i;
            continue;
        }
        const ConversionField field = read_conversion(text, i);
        if (field.conversion_index == std::string::npos) break;  // the text ended inside the conversion
        i = field.conversion_index;
        const char conversion = text[i];
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(conversion)));
        const bool takes_integer = std::string_view("bcdhox").find(lower) != std::string_view::npos;
        // An unknown letter uses up no argument, and whatever read_conversion stepped over before
        // the letter is not written.
        if (!takes_integer && lower != 's') {
            out << '%' << conversion;
            continue;
        }
        // With no argument left, the conversion writes nothing and the text goes on: "%s-%s" with
        // the single argument "a" gives "a-".
        if (next_argument == arguments_.size()) continue;
        // The argument is used up before its type is checked, so a mismatch such as a string for
        // %d prints nothing and later conversions keep their places.
        const TaskArgument& argument = arguments_[next_argument++];
        if (takes_integer && std::holds_alternative<long>(argument))
            format_integer(std::get<long>(argument), conversion, field.width, field.zero_fill,
                           std::isupper(static_cast<unsigned char>(conversion)) != 0, out);
        else if (lower == 's' && std::holds_alternative<std::string>(argument))
            out << std::get<std::string>(argument);
    }
}

void DisplayTask::format_output(std::ostream& out) const {
    write_message(out);
    out << '\n';
}

void DisplayTask::process_escapes(const std::string& text, std::ostream& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\')
            i = write_backslash(text, i, out);
        else
            out << text[i];
    }
}

}  // namespace korvel::system_tasks
