/*
 * Indexes the modules by definition name, lets ir::InterfacePortWrites look bodies up in that
 * index while a recursive walk gathers the routes of each module, and applies the gathered routes
 * at the end.
 */
#include "frontend/interface_port_routes.hpp"

#include <map>
#include <string>
#include <utility>

#include "korvel/ir/interface_port_writes.hpp"

namespace korvel::frontend {

namespace {

using Plans = std::vector<std::pair<ir::Module*, std::vector<ir::InterfacePortWrites::Route>>>;

void plan(ir::Module& module, ir::InterfacePortWrites& writes, Plans& plans) {
    auto routes = writes.routes(module);
    // The plan holds a raw pointer to the module, so the module tree must stay in place until the
    // routes are applied.
    if (!routes.empty()) plans.emplace_back(&module, std::move(routes));
    for (auto& child : module.child_instances)
        if (child) plan(*child, writes, plans);
}

}  // namespace

void route_interface_port_writes(std::vector<std::unique_ptr<ir::Module>>& modules) {
    std::map<std::string, std::vector<const ir::Module*>> bodies;
    for (const auto& module : modules)
        if (module) bodies[module->definition_name].push_back(module.get());
    // The callback reads `bodies` by reference, so the index must outlive `writes`; an unknown
    // definition gives an empty list.
    ir::InterfacePortWrites writes([&bodies](const std::string& definition) {
        auto it = bodies.find(definition);
        return it == bodies.end() ? std::vector<const ir::Module*>{} : it->second;
    });
    // Every route is planned before any is laid: the plans read the copies as converted.
    Plans plans;
    for (auto& module : modules)
        if (module) plan(*module, writes, plans);
    for (auto& [module, routes] : plans) ir::apply_routes(*module, routes);
}

}  // namespace korvel::frontend
