/*
 * Writes the report of a $finish call: format_message picks the number of lines by verbosity, and
 * write_called_from builds the first one from the task name it is given.
 */
#include "system_tasks/finish_task.hpp"

namespace korvel::system_tasks {

void write_called_from(std::ostream& out, const char* what, std::uint64_t time, const std::string& file,
                       unsigned line) {
    out << what << " called from ";
    if (file.empty())
        out << "<unknown location>";
    else
        out << file << ':' << line;
    out << " at time " << time << '\n';
}

void FinishTask::format_message(std::ostream& out, std::uint64_t time, const std::string& file, unsigned line) const {
    if (verbosity_ == 0) return;
    write_called_from(out, "$finish", time, file, line);
    // Testing for 2 is enough, since the constructors clamp the verbosity.
    if (verbosity_ == 2) out << "  Simulation $finish: time=" << time << ", exit_code=" << exit_code_ << '\n';
}

}  // namespace korvel::system_tasks
