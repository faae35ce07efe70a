/*
 * Fills and searches the lists of a module record. The add functions append without looking for
 * duplicates, so repeated names stay until IrVerifier reports them.
 */
#include "korvel/ir/module.hpp"

#include <algorithm>
#include <utility>

namespace korvel::ir {

// The parameter has been moved from by the time definition_name is set, so it copies this->name.
// That requires name to be declared before definition_name.
Module::Module(std::string name) : name(std::move(name)), definition_name(this->name) {}

Module::~Module() = default;

void Module::add_signal(Signal signal) {
    signals.push_back(std::move(signal));
}

void Module::add_continuous_assign(ContinuousAssign assign) {
    continuous_assigns.push_back(std::move(assign));
}

void Module::add_child_instance(std::unique_ptr<Module> child) {
    // A null child is dropped silently.
    if (child) {
        child_instances.push_back(std::move(child));
    }
}

void Module::add_interface_port(std::string port_name, std::string interface_type, std::uint32_t count) {
    interface_ports.emplace_back(std::move(port_name), std::move(interface_type));
    // Both lists must grow together, since a count belongs to the port at the same index.
    interface_port_counts.push_back(count);
}

void Module::add_interface_instance(std::string instance_name, std::string interface_type, std::uint32_t count) {
    interface_instances.emplace_back(std::move(instance_name), std::move(interface_type));
    interface_instance_counts.push_back(count);
}

void Module::set_interface_port_type(const std::string& port_name, std::string interface_type) {
    auto found = std::find_if(interface_ports.begin(), interface_ports.end(),
                              [&](const auto& port) { return port.first == port_name; });
    // An unknown port name changes nothing.
    if (found != interface_ports.end()) {
        found->second = std::move(interface_type);
    }
}

void Module::add_generate_scope(GenerateScopeInfo scope) {
    generate_scopes.push_back(std::move(scope));
}

Signal* Module::find_signal(const std::string& signal_name) {
    auto found = std::find_if(signals.begin(), signals.end(),
                              [&](const Signal& signal) { return signal.name == signal_name; });
    // The pointer refers into the vector, so a later add_signal may invalidate it.
    return found == signals.end() ? nullptr : &*found;
}

const Signal* Module::find_signal(const std::string& signal_name) const {
    // The cast is sound because the other overload only reads.
    return const_cast<Module*>(this)->find_signal(signal_name);
}

}  // namespace korvel::ir
