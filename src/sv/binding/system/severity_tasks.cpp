// Severity tasks (IEEE 1800 20.10). Inside a constant function $warning and $info are output
// and skipped like $display; $fatal and $error stop the evaluation (not constant). Outside
// procedural code they are elaboration tasks (20.11), run by the compilation.

#include "sv/binding/system/system_family.hpp"

namespace korvel::sv::system_detail {

void add_severity_tasks(SystemTable& table) {
    table.add<SystemSubroutine>("$fatal", kTask, SystemResult::Void, 0, kAny, SystemArgs::Format);
    table.add<SystemSubroutine>("$error", kTask, SystemResult::Void, 0, kAny, SystemArgs::Format);
    table.add<OutputTask>("$warning", 0, kAny);
    table.add<OutputTask>("$info", 0, kAny);
}

}  // namespace korvel::sv::system_detail
