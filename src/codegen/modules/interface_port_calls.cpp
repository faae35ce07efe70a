#include "korvel/ir/interface_port_writes.hpp"

#include "codegen/modules/definition_bodies.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "korvel/ir/statements.hpp"

// Calls of interface routines through an interface port. The routine runs on
// the port's copy of the interface; the members it writes are copied out to the
// interface and from there into the other ports bound to it (laid out in the
// front end). Routes that cannot be laid are reported here: a port of an array
// of interfaces, and a member that something else writes as well.

namespace korvel::codegen {

namespace {

std::string place(const ir::Module& module, std::uint32_t line) {
    const std::string text = std::to_string(line);
    return module.source_file.empty() ? "line " + text : module.source_file + ":" + text;
}

std::string call_error(const ir::Module& module, const ir::PortRoutineCall& call, const std::string& port,
                       const std::string& reason) {
    return "Error: " + place(module, call.call->line) + ": unsupported: call of '" + call.routine +
           "' through the interface port '" + port + "' of module '" + module.name +
           "': the routine writes the interface's variable '" + call.member + "', and " + reason;
}

ir::InterfacePortWrites port_writes(const DefinitionBodies& bodies) {
    return ir::InterfacePortWrites([&bodies](const std::string& definition) { return bodies.of(definition); });
}

}  // namespace

std::vector<std::string> interface_port_call_errors(const DefinitionBodies& bodies, const ir::Module& module) {
    std::vector<std::string> errors;
    ir::InterfacePortWrites writes = port_writes(bodies);
    // Calls through a port of an array of interfaces, in this module.
    for (size_t i = 0; i < module.interface_ports.size(); ++i) {
        if (i >= module.interface_port_counts.size() || module.interface_port_counts[i] == 0) continue;
        const std::string& port = module.interface_ports[i].first;
        for (const ir::PortRoutineCall& call : writes.routine_calls(module.definition_name, port))
            errors.push_back(call_error(module, call, port, "the port is an array of interfaces"));
    }
    // Members the children's routine calls write that cannot be routed here.
    for (const ir::InterfacePortWrites::Route& route : writes.routes(module)) {
        if (route.conflict.empty()) continue;
        bool reported = false;
        for (const auto& [child, port] : route.writers) {
            const ir::Module* definition = nullptr;
            for (const auto& c : module.child_instances)
                if (c && c->name == child)
                    for (const ir::Module* body : bodies.of(c->definition_name)) definition = body;
            if (definition == nullptr) continue;
            for (const ir::PortRoutineCall& call : writes.routine_calls(definition->definition_name, port)) {
                if (call.member != route.member) continue;
                errors.push_back(call_error(*definition, call, port, route.conflict));
                reported = true;
                break;
            }
        }
        // The routine is called further down, through ports bound to the writer's port.
        if (!reported)
            errors.push_back("Error: " + place(module, static_cast<std::uint32_t>(module.source_line)) +
                             ": unsupported: the interface's variable '" + route.member + "' of '" +
                             route.connection + "' is written by routines called through interface ports, and " +
                             route.conflict);
    }
    return errors;
}

}  // namespace korvel::codegen
