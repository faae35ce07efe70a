#pragma once

#include "system_tasks/finish_task.hpp"

namespace korvel::system_tasks {

class StopTask {
public:
    StopTask() = default;
    explicit StopTask(int verbosity) : verbosity_(clamp_verbosity(verbosity)) {}

    int verbosity() const { return verbosity_; }
    // Nothing for verbosity 0; a second line with the time for 2.
    void format_message(std::ostream& out, std::uint64_t time, const std::string& file, unsigned line) const;

private:
    int verbosity_ = 1;
};

}  // namespace korvel::system_tasks
