#pragma once

#include "system_tasks/display_task.hpp"

namespace korvel::system_tasks {

// $monitor: formatted like $display while enabled ($monitoron), silent while
// disabled ($monitoroff).
class MonitorTask : public DisplayTask {
public:
    using DisplayTask::DisplayTask;
    void format_output(std::ostream& out) const {
        if (enabled_) DisplayTask::format_output(out);
    }
    bool is_enabled() const { return enabled_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }

private:
    bool enabled_ = true;
};

}  // namespace korvel::system_tasks
