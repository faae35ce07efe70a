#pragma once

#include "system_tasks/display_task.hpp"

namespace korvel::system_tasks {

// $write: the message without a newline.
class WriteTask : public DisplayFormat {
public:
    using DisplayFormat::DisplayFormat;
    void format_output(std::ostream& out) const { write_message(out); }
};

}  // namespace korvel::system_tasks
