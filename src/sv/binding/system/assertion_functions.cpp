// Assertion control tasks (IEEE 1800 20.12) and sampled value functions (16.9.3): they depend
// on simulation, so never constant.

#include "sv/binding/system/system_family.hpp"

namespace korvel::sv::system_detail {

// Registers these subroutines as plain entries: a kind, a result rule and argument limits, with no
// evaluation code of their own.
void add_assertion_functions(SystemTable& table) {
    using R = SystemResult;
    // The sampled value functions leave out the last field and so take SystemArgs::Values, while
    // the control tasks ask for Format. $assertcontrol is the one task here that needs an
    // argument.
    static constexpr PlainEntry entries[] = {
        {"$asserton", kTask, R::Void, 0, kAny, SystemArgs::Format},
        {"$assertoff", kTask, R::Void, 0, kAny, SystemArgs::Format},
        {"$assertkill", kTask, R::Void, 0, kAny, SystemArgs::Format},
        {"$assertcontrol", kTask, R::Void, 1, kAny, SystemArgs::Format},
        {"$sampled", kFunction, R::Arg0, 1, 1},
        {"$rose", kFunction, R::Bit, 1, 2},
        {"$fell", kFunction, R::Bit, 1, 2},
        {"$stable", kFunction, R::Bit, 1, 2},
        {"$changed", kFunction, R::Bit, 1, 2},
        {"$past", kFunction, R::Arg0, 1, 4},
    };
    add_plain(table, entries);
}

}  // namespace korvel::sv::system_detail
