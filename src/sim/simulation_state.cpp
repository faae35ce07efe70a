// Only the state lives here, so that a program that defines it itself (a test
// driver of generated model code) never pulls this unit from the archive.

#include "korvel/sim/simulation_state.hpp"

bool simulation_running = false;
uint64_t sim_time = 0;
double sim_realtime = 0.0;
