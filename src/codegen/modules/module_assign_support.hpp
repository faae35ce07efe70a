#pragma once

// Shared pieces of the continuous-assignment methods (module_assigns.cpp) and the
// net resolution step (module_net_resolution.cpp). Internal to the module generator.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "codegen/modules/continuous_assign_code_generator.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/design.hpp"
#include "korvel/ir/module.hpp"

namespace korvel::codegen::assign_support {

// Group key (byte order) to the ascending indices of the assignments that drive it. The key
// is the target text (whole-string equality), except for drivers of a plain net: every driver
// of such a net, of the whole net, of a select of it or of a concatenation of its selects, is
// grouped under the net's name.
using DriverGroups = std::map<std::string, std::vector<size_t>>;

// The net signal a target drives when it is a plain net (a net that is not a supply, an
// array or a floating or string net), else null.
const ir::Signal* plain_net(const ir::Module& module, const std::string& target);

// The plain net whose selects are every element of a concatenation target, else null.
const ir::Signal* concat_target_net(const ir::Module& module, const std::string& target);

// The group key of a target.
std::string driver_key(const ir::Module& module, const std::string& target);

DriverGroups group_drivers(const ir::Module& module);

// True when a group gets one resolution method: two or more drivers, or one driver of a
// select of a plain net (whose other bits are undriven).
bool is_resolved_group(const ir::Module& module, const std::string& key, const std::vector<size_t>& indices);

// Registers the module's DPI imports and then the design's on a generator or a table set.
template <class Generator>
void register_dpi_imports(Generator& generator, const ir::Module& module, const ir::Design* design) {
    auto add = [&generator](const ir::DPIImport& import) {
        std::vector<std::string> types;
        std::vector<int32_t> dirs;
        std::vector<uint32_t> widths;
        std::vector<bool> open_arrays;
        for (const auto& arg : import.arguments) {
            types.push_back(arg.type);
            dirs.push_back(arg.direction);
            widths.push_back(static_cast<uint32_t>(arg.width));
            open_arrays.push_back(arg.is_open_array);
        }
        generator.add_dpi_function(import.name, types, dirs, widths, open_arrays);
    };
    for (const auto& import : module.dpi_imports) add(import);
    if (design == nullptr) return;
    for (const auto& import : design->dpi_imports) add(import);
    // Imports declared in a package reach the module through `import p::*` or `p::f`.
    for (const auto& package : design->packages)
        if (package)
            for (const auto& import : package->dpi_imports) add(import);
}

// Calls add(name, argument widths, argument directions) for every function the module may call:
// its own, the design's and the packages' (these also under their package-qualified C++
// name). Real arguments have width 0.
template <class Add>
void for_each_function(const ir::Module& module, const ir::Design* design, Add add) {
    auto one = [&add](const ir::Function& f, const std::string& key) {
        std::vector<uint32_t> widths;
        std::vector<int32_t> dirs;
        for (const auto& arg : f.arguments) {
            const bool floating = arg.type == "real" || arg.type == "shortreal" || arg.type == "realtime";
            widths.push_back(floating ? 0u : static_cast<uint32_t>(arg.width));
            dirs.push_back(arg.direction);
        }
        add(key, std::move(widths), std::move(dirs));
    };
    for (const auto& f : module.functions)
        if (f) one(*f, f->name);
    // Routines of a child instance: "u.f".
    for (const auto& child : module.child_instances)
        if (child)
            for (const auto& f : child->functions)
                if (f) one(*f, child->name + "." + f->name);
    if (design == nullptr) return;
    // Functions of an interface reached through a port or an instance: "bus.f".
    for (const auto* list : {&module.interface_ports, &module.interface_instances})
        for (const auto& [name, type] : *list)
            if (const ir::Interface* iface = find_interface_fuzzy(design, type.substr(0, type.find('.'))))
                for (const auto& f : iface->functions)
                    if (f) one(*f, name + "." + f->name);
    for (const auto& f : design->functions)
        if (f) one(*f, f->name);
    for (const auto& pkg : design->packages) {
        if (!pkg) continue;
        for (const auto& f : pkg->functions) {
            if (!f) continue;
            one(*f, f->name);
            one(*f, pkg->name + "_" + f->name);
        }
    }
}

// The first module signal named by the target's base name (text before "["), or null.
const ir::Signal* target_signal(const ir::Module& module, const std::string& target);

// The flattened elements of a concatenation target, most significant first; one
// element (the text itself) when the target is no concatenation of two or more.
std::vector<std::string> flatten_concat_target(const std::string& target);

// "file:line" of the module's declaration, where its continuous assignments are reported.
std::string module_place(const ir::Module& module);

// The resolution methods of every target with two or more drivers, in byte order. A driver or
// target without a tree the emitter covers stops with the located error.
std::string resolution_methods(const ir::Module& module, const ContinuousAssignCodeGenerator& assign_generator,
                               const DriverGroups& groups);

// Lines that replace the Z bits of a singly driven tri0 or tri1 target (the whole net) by its
// pull.
std::string pull_lines(const ir::Signal& signal, const ContinuousAssignCodeGenerator& gen,
                       const ir::ContinuousAssign& assign);

}  // namespace korvel::codegen::assign_support
