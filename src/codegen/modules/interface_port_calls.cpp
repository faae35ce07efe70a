#include "korvel/ir/interface_port_writes.hpp"

#include "codegen/modules/definition_bodies.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "korvel/ir/statements.hpp"

// Calls of interface routines through an interface port. The routine runs on
// the port's copy of the interface; the members it writes (and those a module
// writes through a port without a modport) are copied out to the interface and
// from there into the other ports bound to it (laid out in the front end). Routes
// that cannot be laid are reported here: calls and writes through a port of an
// array of interfaces, and a member that something else writes as well.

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

// The end of `port.member` (or, for a port of an array of interfaces, `port[i].member`) in `lhs`
// written at `at`, or npos when the text there is not such a name.
size_t member_name_end(const std::string& lhs, size_t at, const std::string& port, const std::string& member,
                       bool indexed) {
    size_t end = at + port.size();
    if (indexed) {
        if (end >= lhs.size() || lhs[end] != '[') return std::string::npos;
        int depth = 0;
        for (; end < lhs.size(); ++end) {
            if (lhs[end] == '[') ++depth;
            if (lhs[end] == ']' && --depth == 0) break;
        }
        if (end == lhs.size()) return std::string::npos;
        ++end;
    }
    if (lhs.compare(end, member.size() + 1, "." + member) != 0) return std::string::npos;
    return end + member.size() + 1;
}

// The line of the first statement of `module` that writes `port.member` (`port[i].member` when
// `indexed`) itself, or 0.
std::uint32_t direct_write_line(const ir::Module& module, const std::string& port, const std::string& member,
                                bool indexed = false) {
    auto writes = [&](const std::string& lhs) {
        for (size_t at = lhs.find(port); at != std::string::npos; at = lhs.find(port, at + 1)) {
            const size_t end = member_name_end(lhs, at, port, member, indexed);
            const bool starts = at == 0 || lhs[at - 1] == '{' || lhs[at - 1] == ' ' || lhs[at - 1] == ',';
            if (starts && end != std::string::npos &&
                (end == lhs.size() || lhs[end] == '[' || lhs[end] == ',' || lhs[end] == '}' || lhs[end] == ' '))
                return true;
        }
        return false;
    };
    std::vector<const ir::StatementList*> bodies;
    for (const auto& process : module.processes)
        if (process) bodies.push_back(&process->body);
    for (const auto& function : module.functions)
        if (function) bodies.push_back(&function->body);
    for (const ir::StatementList* body : bodies)
        for (const ir::Statement* statement : ir::simple_statements(*body)) {
            const std::string* lhs = nullptr;
            if (statement->kind() == ir::StatementKind::BlockingAssignment)
                lhs = &static_cast<const ir::BlockingAssignment&>(*statement).lhs;
            else if (statement->kind() == ir::StatementKind::NonblockingAssignment)
                lhs = &static_cast<const ir::NonblockingAssignment&>(*statement).lhs;
            if (lhs != nullptr && statement->line != 0 && writes(*lhs)) return statement->line;
        }
    return 0;
}

std::string write_error(const ir::Module& module, std::uint32_t line, const std::string& port,
                        const std::string& member, const std::string& reason) {
    return "Error: " + place(module, line) + ": unsupported: module '" + module.name +
           "' writes the interface's variable '" + member + "' through the interface port '" + port + "', and " +
           reason;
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
        // Its members are not copied out to the interfaces bound to it: writes are refused too.
        for (const ir::Module* iface : bodies.of(ir::interface_type_name(module.interface_ports[i].second))) {
            if (iface == nullptr || !iface->is_interface) continue;
            for (const ir::Signal& member : iface->signals) {
                const std::uint32_t line = direct_write_line(module, port, member.name, true);
                if (line != 0)
                    errors.push_back(write_error(module, line, port, member.name, "the port is an array of interfaces"));
            }
            break;
        }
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
            bool by_call = false;
            for (const ir::PortRoutineCall& call : writes.routine_calls(definition->definition_name, port)) {
                if (call.member != route.member) continue;
                errors.push_back(call_error(*definition, call, port, route.conflict));
                by_call = true;
                break;
            }
            const std::uint32_t line = by_call ? 0 : direct_write_line(*definition, port, route.member);
            if (line != 0) errors.push_back(write_error(*definition, line, port, route.member, route.conflict));
            reported = reported || by_call || line != 0;
        }
        // Written by the children's own statements, or by routines called further down
        // through ports bound to the writer's port.
        if (!reported)
            errors.push_back("Error: " + place(module, static_cast<std::uint32_t>(module.source_line)) +
                             ": unsupported: the interface's variable '" + route.member + "' of '" +
                             route.connection + "' is written through interface ports, and " + route.conflict);
    }
    return errors;
}

}  // namespace korvel::codegen
