#pragma once

// $info, $warning, $error and $fatal: the data of one call and its report line.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "system_tasks/task_format.hpp"

namespace korvel::system_tasks {

enum class SeverityLevel : std::uint8_t { Info = 0, Warning = 1, Error = 2, Fatal = 3 };

struct SeverityCounter {
    std::uint32_t info_count = 0;
    std::uint32_t warning_count = 0;
    std::uint32_t error_count = 0;
    std::uint32_t fatal_count = 0;

    // A value above Fatal is not counted.
    void record(SeverityLevel level);
    void reset() { *this = SeverityCounter(); }
};

class SeverityTask {
public:
    explicit SeverityTask(SeverityLevel level) : level_(level) {}
    SeverityTask(SeverityLevel level, std::string message) : level_(level), message_(std::move(message)) {}
    SeverityTask(SeverityLevel level, std::string message, int finish_number)
        : level_(level), message_(std::move(message)), finish_number_(finish_number) {}

    // "$info" ... "$fatal", "$unknown" for other values.
    std::string_view name() const;
    // "Info" ... "Fatal", "Unknown" for other values.
    std::string_view severity_prefix() const;

    SeverityLevel level() const { return level_; }
    const std::string& message() const { return message_; }
    int finish_number() const { return finish_number_; }
    void set_source_location(std::string file, int line) {
        source_file_ = std::move(file);
        source_line_ = line;
    }
    void set_time(std::uint64_t time) { time_ = time; }
    void add_argument(long value) { arguments_.emplace_back(value); }
    void add_string_argument(std::string text) { arguments_.emplace_back(std::move(text)); }
    void clear_arguments() { arguments_.clear(); }

    // One integer conversion without padding: b, c, h/x (lower case), H/X (upper
    // case), o/O; every other character gives signed decimal.
    static void format_integer(long value, char conversion, std::ostream& out);
    // The message with its conversions; a conversion with no argument left is
    // written unchanged.
    void format_message(std::ostream& out) const;
    // The prefix, for a fatal report with a positive finish number the time and
    // location, the message and a newline.
    void format_output(std::ostream& out) const;

private:
    SeverityLevel level_;
    std::string message_;
    int finish_number_ = 1;
    std::string source_file_;
    int source_line_ = 0;
    std::uint64_t time_ = 0;
    TaskArguments arguments_;
};

SeverityTask make_fatal(const std::string& message, int finish_number);
SeverityTask make_error(const std::string& message);
SeverityTask make_warning(const std::string& message);
SeverityTask make_info(const std::string& message);

}  // namespace korvel::system_tasks
