#pragma once

// The display family ($display, $write, $strobe, $monitor): the format text and
// arguments of one call, written out through one shared formatter.

#include <ostream>
#include <string>
#include <utility>

#include "system_tasks/task_format.hpp"

namespace korvel::system_tasks {

// Format text, arguments and the formatter common to the four tasks.
class DisplayFormat {
public:
    DisplayFormat() = default;
    explicit DisplayFormat(std::string format) : format_string_(std::move(format)) {}

    void set_format_string(std::string format) { format_string_ = std::move(format); }
    void add_argument(long value) { arguments_.emplace_back(value); }
    void add_string_argument(std::string text) { arguments_.emplace_back(std::move(text)); }
    void clear_arguments() { arguments_.clear(); }
    const std::string& format_string() const { return format_string_; }
    const TaskArguments& arguments() const { return arguments_; }

    // One integer conversion (b, c, d, h, o, x and upper-case forms), padded on the
    // left to `width`; no prefix, no truncation.
    static void format_integer(long value, char conversion, int width, bool zero_fill, bool upper_case,
                               std::ostream& out);

protected:
    // The message without the class's line ending.
    void write_message(std::ostream& out) const;

private:
    std::string format_string_;
    TaskArguments arguments_;
};

// $display: the message and a newline.
class DisplayTask : public DisplayFormat {
public:
    using DisplayFormat::DisplayFormat;
    void format_output(std::ostream& out) const;
    // Writes `text` with its backslash escapes replaced, "%" untouched, no newline.
    static void process_escapes(const std::string& text, std::ostream& out);
};

}  // namespace korvel::system_tasks
