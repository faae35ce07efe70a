/*
 * Writes the text of a $stop call: silent at verbosity 0, otherwise the line from
 * write_called_from, with a breakpoint line added at 2.
 */
#include "system_tasks/stop_task.hpp"

namespace korvel::system_tasks {

void StopTask::format_message(std::ostream& out, std::uint64_t time, const std::string& file, unsigned line) const {
    if (verbosity_ == 0) return;
    write_called_from(out, "$stop", time, file, line);
    if (verbosity_ == 2) out << "  Simulation $stop (breakpoint): time=" << time << '\n';
}

}  // namespace korvel::system_tasks
