#pragma once
// The command line of a built simulator: "--vpi-load <library>" (repeatable)
// and "--vpi" choose the VPI-driven run; every other argument is left to VPI
// clients (plusargs). Also loads the chosen VPI libraries and runs their
// start-up routines.

#include <ostream>
#include <string>
#include <vector>

namespace korvel::vpi {

struct SimulatorCommandLine {
    std::vector<std::string> vpi_libraries;
    bool standalone = true;
    // Why the command line cannot be used ("--vpi-load" without a path or with
    // an empty one), empty when it can.
    std::string error;

    static SimulatorCommandLine parse(int argc, const char* const* argv);

    // dlopens every library in order and calls its vlog_startup_routines; a
    // library without that table gets a warning on `messages`. False, after an
    // "ERROR: Could not load VPI library: " line, at the first library that
    // cannot be loaded (those before it stay loaded).
    bool load_vpi_libraries(std::ostream& messages) const;
};

}  // namespace korvel::vpi
