// Value change dump tasks (IEEE 1800 21.7): output, so a constant function skips them.

#include "sv/binding/system/system_family.hpp"

namespace korvel::sv::system_detail {

void add_dump_tasks(SystemTable& table) {
    table.add<OutputTask>("$dumpfile", 0, 1, SystemArgs::Values);
    table.add<OutputTask>("$dumpvars", 0, kAny);
    for (std::string_view name : {"$dumpon", "$dumpoff", "$dumpall", "$dumpflush"})
        table.add<OutputTask>(name, 0, 0, SystemArgs::Values);
    table.add<OutputTask>("$dumplimit", 1, 1, SystemArgs::Values);
    table.add<OutputTask>("$dumpports", 0, kAny);
}

}  // namespace korvel::sv::system_detail
