// Simulation control (IEEE 1800 20.2), simulation time and time scales (20.3, 20.4) and
// command-line plusargs (21.6): simulation only, never constant.

#include "sv/binding/system/system_family.hpp"

namespace korvel::sv::system_detail {

void add_simulation_control(SystemTable& table) {
    using R = SystemResult;
    static constexpr PlainEntry entries[] = {
        {"$finish", kTask, R::Void, 0, 1},
        {"$stop", kTask, R::Void, 0, 1},
        {"$exit", kTask, R::Void, 0, 0},
        {"$time", kFunction, R::Time, 0, 0},
        {"$stime", kFunction, R::Stime, 0, 0},
        {"$realtime", kFunction, R::RealTime, 0, 0},
        {"$timeformat", kTask, R::Void, 0, 4},
        {"$printtimescale", kTask, R::Void, 0, 1, SystemArgs::TypeOrValue},
        {"$test$plusargs", kFunction, R::Int, 1, 1},
        {"$value$plusargs", kFunction, R::Int, 2, 2},
    };
    add_plain(table, entries);
}

}  // namespace korvel::sv::system_detail
