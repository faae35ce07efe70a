// Test stand-in for the generated sim_globals.hpp.
#pragma once

#include <cstdint>

extern bool simulation_running;
extern uint64_t sim_time;
