#pragma once

#include "system_tasks/display_task.hpp"

namespace korvel::system_tasks {

// $strobe: formatted like $display; when it is written is the caller's concern.
class StrobeTask : public DisplayTask {
public:
    using DisplayTask::DisplayTask;

    // Set by a caller once the strobe has been scheduled; not read here.
    bool scheduled = false;
};

}  // namespace korvel::system_tasks
