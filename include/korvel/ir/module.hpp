#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "korvel/ir/dpi_export.hpp"
#include "korvel/ir/dpi_import.hpp"
#include "korvel/ir/function.hpp"
#include "korvel/ir/module_records.hpp"
#include "korvel/ir/parameter.hpp"
#include "korvel/ir/process.hpp"
#include "korvel/ir/signal.hpp"

namespace korvel::ir {

// One elaborated module or interface body. It owns everything it lists, its
// child instances included. Lists keep insertion order.
class Module {
public:
    // Sets the name and copies it into the definition name.
    explicit Module(std::string name);

    Module(Module&&) noexcept = default;
    Module& operator=(Module&&) noexcept = default;
    ~Module();

    void set_name(std::string text) { name = std::move(text); }
    void set_definition_name(std::string text) { definition_name = std::move(text); }

    void add_signal(Signal signal);
    void add_continuous_assign(ContinuousAssign assign);
    // Takes ownership of the child; a null pointer is ignored.
    void add_child_instance(std::unique_ptr<Module> child);
    void add_interface_port(std::string port_name, std::string interface_type, std::uint32_t count);
    void add_interface_instance(std::string instance_name, std::string interface_type, std::uint32_t count);
    // Replaces the interface type of the first port of that name; without such
    // a port nothing changes.
    void set_interface_port_type(const std::string& port_name, std::string interface_type);
    void add_generate_scope(GenerateScopeInfo scope);

    // The first signal of exactly that name, or null. The pointer stays valid
    // until the signal list changes.
    Signal* find_signal(const std::string& signal_name);
    const Signal* find_signal(const std::string& signal_name) const;

    // Instance name for child instances, definition name for design modules.
    std::string name;
    // Unique definition name: used for reachability, file and class names.
    std::string definition_name;
    bool is_interface = false;
    // Base name of the definition's source file.
    std::string source_file;
    // The same file's path as the sources name it (relative or absolute).
    std::string source_path;
    std::int32_t source_line = 0;
    // Port signals first, then member signals in member order.
    std::vector<Signal> signals;
    // Parameters of the body with their elaborated values.
    std::vector<std::unique_ptr<Parameter>> parameters;
    std::vector<std::unique_ptr<Process>> processes;
    std::vector<ContinuousAssign> continuous_assigns;
    std::vector<std::unique_ptr<Function>> functions;
    std::vector<std::unique_ptr<Module>> child_instances;
    std::vector<Import> imports;
    std::vector<DPIImport> dpi_imports;
    std::vector<DPIExport> dpi_exports;
    // Names of the signals the module's code references.
    std::set<std::string> referenced_names;
    std::vector<VirtualInterface> virtual_interfaces;
    // (port name, interface type); the type may carry "." and a modport name.
    std::vector<std::pair<std::string, std::string>> interface_ports;
    // Parallel to `interface_ports`: element count of an interface array port, else 0.
    std::vector<std::uint32_t> interface_port_counts;
    // (instance name, interface type) of the interface instances of the body.
    std::vector<std::pair<std::string, std::string>> interface_instances;
    // Parallel to `interface_instances`: element count of an instance array, else 0.
    std::vector<std::uint32_t> interface_instance_counts;
    // Time unit of the scope in picoseconds.
    std::int64_t time_unit_ps = 1;
    // The module came from protected source.
    bool is_protected = false;
    std::vector<GenerateScopeInfo> generate_scopes;
};

}  // namespace korvel::ir
