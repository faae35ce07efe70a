#pragma once
// The simulation state of a built simulator, shared by its main program, its
// simulation loops and the generated module code (which declares it again in the
// generated sim_globals.hpp, beside the scaled $time and $realtime functions).

#include <cstdint>

extern bool simulation_running;  // the loops run while it is true
extern uint64_t sim_time;        // current time in picoseconds
extern double sim_realtime;      // declared for real-time access; never changed
