/*
 * Keeps the registered user system tasks and functions, and the command line and product details
 * handed out through s_vpi_vlog_info. Registration and lookup work only between initialize and
 * shutdown. The objects live in systf_objects while systf_by_name holds plain pointers to them, so
 * the two are emptied together.
 */
#include "korvel/vpi/vpi_init.hpp"

namespace korvel::vpi {

VpiContext::VpiContext() = default;

VpiContext::~VpiContext() {
    shutdown();
    systf_by_name.clear();
    systf_objects.clear();
}

bool VpiContext::initialize() {
    if (!ever_initialized_) {
        systf_by_name.clear();
        systf_objects.clear();
        ever_initialized_ = true;
    }
    initialized = true;
    return true;
}

VpiObject* VpiContext::register_systf(const s_vpi_systf_data* data) {
    if (!data || !initialized) return nullptr;
    auto object = std::make_unique<VpiSystfObject>(*data);
    // A later record with the same name takes over the lookup, while the earlier object stays in
    // the list and its handle stays usable.
    if (data->tfname && *data->tfname) systf_by_name[data->tfname] = object.get();
    systf_objects.push_back(std::move(object));
    return systf_objects.back().get();
}

VpiSystfObject* VpiContext::find_systf(const std::string& name) {
    if (!initialized) return nullptr;
    auto it = systf_by_name.find(name);
    return it == systf_by_name.end() ? nullptr : it->second;
}

void VpiContext::shutdown() {
    if (!initialized) return;
    systf_by_name.clear();
    systf_objects.clear();
    initialized = false;
}

void VpiContext::set_command_line(int argc, const char* const* argv) {
    arguments_.clear();
    for (int i = 0; argv && i < argc; ++i) arguments_.emplace_back(argv[i] ? argv[i] : "");
    argument_pointers_.clear();
    // Pointers are taken once all strings are in place, because growth of arguments_ could move
    // their characters. The closing null is what get_vlog_info leaves out of argc.
    for (std::string& arg : arguments_) argument_pointers_.push_back(arg.data());
    argument_pointers_.push_back(nullptr);
}

int VpiContext::get_vlog_info(s_vpi_vlog_info* info) {
    if (!info) return 0;
    if (argument_pointers_.empty()) {
        // No command line given: the product name stands in for argv[0].
        argument_pointers_ = {product_.data(), nullptr};
    }
    info->argc = static_cast<PLI_INT32>(argument_pointers_.size() - 1);
    info->argv = argument_pointers_.data();
    info->product = product_.data();
    info->version = version_.data();
    return 1;
}

}  // namespace korvel::vpi
