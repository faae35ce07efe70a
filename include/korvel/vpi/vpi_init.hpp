#pragma once
// Records the user system tasks and functions that VPI libraries register with
// vpi_register_systf, and keeps the simulator's command line for
// vpi_get_vlog_info. The registrations are a record only: nothing calls the
// registered routines.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvel/vpi/vpi_object.hpp"
#include "korvel/vpi/vpi_user.hpp"

namespace korvel::vpi {

class VpiContext {
public:
    VpiContext();
    VpiContext(const VpiContext&) = delete;
    VpiContext& operator=(const VpiContext&) = delete;
    ~VpiContext();

    // Always true; only the first call resets the context.
    bool initialize();
    VpiObject* register_systf(const s_vpi_systf_data* data);
    // The handle last registered under `name`, or null.
    VpiSystfObject* find_systf(const std::string& name);
    void shutdown();

    // Keeps a copy of the simulator's arguments (plusargs included) for clients.
    void set_command_line(int argc, const char* const* argv);
    // Fills `info` with the arguments, product "Korvel" and version "1.0.0";
    // 0 for a null record, else 1. The texts stay valid while the context lives
    // and the command line is not set again.
    int get_vlog_info(s_vpi_vlog_info* info);

    bool initialized = false;
    std::vector<std::unique_ptr<VpiSystfObject>> systf_objects;
    std::unordered_map<std::string, VpiSystfObject*> systf_by_name;

private:
    bool ever_initialized_ = false;
    std::vector<std::string> arguments_;
    std::vector<char*> argument_pointers_;
    std::string product_ = "Korvel";
    std::string version_ = "1.0.0";
};

}  // namespace korvel::vpi
