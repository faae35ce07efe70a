/*
 * Picks the VPI options out of the command line, then loads the named libraries and runs their
 * startup routines. Parsing only records paths and an error text; nothing is opened until
 * load_vpi_libraries walks the list in command-line order.
 */
#include "korvel/vpi/simulator_command_line.hpp"

#include <dlfcn.h>

#include <cstring>

namespace korvel::vpi {

SimulatorCommandLine SimulatorCommandLine::parse(int argc, const char* const* argv) {
    SimulatorCommandLine line;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--vpi-load") == 0) {
            if (i + 1 >= argc) {
                line.error = "--vpi-load needs a library path";
                return line;
            }
            // Consumes the next argument as the path, even if it looks like an option.
            const char* path = argv[++i];
            if (*path == '\0') {
                line.error = "--vpi-load was given an empty library path";
                return line;
            }
            line.vpi_libraries.emplace_back(path);
            line.standalone = false;
        } else if (std::strcmp(argv[i], "--vpi") == 0) {
            line.standalone = false;
        }
    }
    return line;
}

bool SimulatorCommandLine::load_vpi_libraries(std::ostream& messages) const {
    for (const std::string& path : vpi_libraries) {
        // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_GLOBAL
        // offers the library's symbols to those loaded after it.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr) {
            const char* reason = dlerror();
            messages << "ERROR: Could not load VPI library: " << (reason ? reason : path.c_str()) << std::endl;
            return false;
        }
        // The symbol is an array of function pointers ended by a null entry, so its address is
        // used directly.
        auto routines = reinterpret_cast<void (**)()>(dlsym(library, "vlog_startup_routines"));
        if (routines == nullptr) {
            messages << "WARNING: VPI library " << path
                     << " registers nothing: it defines no vlog_startup_routines" << std::endl;
            continue;
        }
        for (std::size_t r = 0; routines[r] != nullptr; ++r) routines[r]();
    }
    return true;
}

}  // namespace korvel::vpi
