/*
 * Writes the report line of a severity call and counts such calls by level. format_output puts the
 * level's prefix first, adds time and location for some fatal reports, then has format_message
 * expand the message. That walk pairs each conversion with the next stored argument, renders it
 * through format_integer or as a string, and pads it with the helpers of task_format. The walk
 * keeps its argument position in a local, so one task can be formatted repeatedly with the same
 * result.
 */
#include "system_tasks/severity_task.hpp"

#include <array>
#include <cctype>
#include <sstream>
#include <string_view>

namespace korvel::system_tasks {

namespace {

struct LevelTexts {
    std::string_view name;
    std::string_view prefix;
};

// Indexed by the numeric value of SeverityLevel, so the order must follow the enumerators: 0 is
// Info, 3 is Fatal.
constexpr std::array<LevelTexts, 4> kLevels = {{
    {"$info", "Info"}, {"$warning", "Warning"}, {"$error", "Error"}, {"$fatal", "Fatal"}}};

// The enum has a fixed underlying type and can hold values above 3; those take the fallback
// instead of reading past the table.
LevelTexts texts_of(SeverityLevel level) {
    const auto index = static_cast<std::size_t>(level);
    return index < kLevels.size() ? kLevels[index] : LevelTexts{"$unknown", "Unknown"};
}

}  // namespace

void SeverityCounter::record(SeverityLevel level) {
    switch (level) {
        case SeverityLevel::Info: ++info_count; break;
        case SeverityLevel::Warning: ++warning_count; break;
        case SeverityLevel::Error: ++error_count; break;
        case SeverityLevel::Fatal: ++fatal_count; break;
    }
}

std::string_view SeverityTask::name() const { return texts_of(level_).name; }
std::string_view SeverityTask::severity_prefix() const { return texts_of(level_).prefix; }

// The unsigned conversions show the 64-bit two's complement pattern: -1 in hexadecimal gives
// sixteen f digits, while the default branch keeps the sign.
void SeverityTask::format_integer(long value, char conversion, std::ostream& out) {
    const auto bits = static_cast<std::uint64_t>(value);
    // A local stream keeps std::hex, std::oct and std::uppercase from sticking to the caller's
    // stream.
    std::ostringstream text;
    switch (conversion) {
        case 'b': case 'B': text << unsigned_digits(bits, 1, false); break;
        case 'c': case 'C': text << static_cast<char>(bits & 0xFF); break;
        case 'h': case 'x': text << std::hex << bits; break;
        case 'H': case 'X': text << std::hex << std::uppercase << bits; break;
        case 'o': case 'O': text << std::oct << bits; break;
        default: text << value; break;
    }
    out << text.str();
}

void SeverityTask::format_message(std::ostream& out) const {
    const std::string& text = message_;
    std::size_t next_argument = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An unknown pair is written with its backslash; a backslash that ends the message falls
        // through and is written as plain text.
        if (c == '\\' && i + 1 < text.size()) {
            const char after = text[++i];
            if (!write_escape(after, out)) out << '\\' << after;
            continue;
        }
        if (c != '%' || i + 1 == text.size()) {
            out << c;
            continue;
        }
        // Tested before the argument check, so %% works without arguments and uses none up.
        if (text[i + 1] == '%') {
            out << '%';
            ++i;
            continue;
        }
        // Only the percent sign is written here; the rest of the conversion follows as plain text
        // in the next rounds, so %5d comes out whole.
        if (next_argument == arguments_.size()) {
            out << '%';
            continue;
        }
        // Moving i to the conversion character lets the loop's ++i continue just behind it. With
        // argument 7, "%04d!" gives width 4 and zero fill, writes 0007, then goes on at the
        // exclamation mark.
        const ConversionField field = read_conversion(text, i);
        if (field.conversion_index == std::string::npos) break;  // the text ended inside the conversion
        i = field.conversion_index;
        const char conversion = text[i];
        const TaskArgument& argument = arguments_[next_argument++];
        std::ostringstream converted;
        const bool is_string = conversion == 's' || conversion == 'S';
        // Null when the argument is a string; a string under a conversion other than s or S is
        // formatted as the integer 0.
        const long* integer = std::get_if<long>(&argument);
        if (is_string && !integer)
            converted << std::get<std::string>(argument);
        else if (is_string)
            converted << *integer;
        else
            format_integer(integer ? *integer : 0, conversion, converted);
        // Everything but a string, binary, character, octal or hexadecimal text is a decimal number.
        const bool is_decimal = is_string ? integer != nullptr
                                          : std::string_view("bBcChHxXoO").find(conversion) == std::string_view::npos;
        // An integer under %s counts as decimal too, so -5 under %05s gives -0005, whereas the
        // string "-5" gives 000-5.
        write_padded(out, converted.str(), field.width, field.zero_fill, is_decimal);
    }
}

void SeverityTask::format_output(std::ostream& out) const {
    out << severity_prefix() << ": ";
    // The finish number is 1 unless a constructor sets it, so a fatal report carries these details
    // by default. Time 0 is left out, and the line number appears only together with a file name.
    if (level_ == SeverityLevel::Fatal && finish_number_ > 0) {
        if (time_ != 0) out << "time=" << time_ << ' ';
        if (!source_file_.empty()) {
            out << source_file_;
            if (source_line_ > 0) out << ':' << source_line_;
            out << ' ';
        }
    }
    format_message(out);
    out << '\n';
}

SeverityTask make_fatal(const std::string& message, int finish_number) {
    return SeverityTask(SeverityLevel::Fatal, message, finish_number);
}
SeverityTask make_error(const std::string& message) { return SeverityTask(SeverityLevel::Error, message); }
SeverityTask make_warning(const std::string& message) { return SeverityTask(SeverityLevel::Warning, message); }
SeverityTask make_info(const std::string& message) { return SeverityTask(SeverityLevel::Info, message); }

}  // namespace korvel::system_tasks
