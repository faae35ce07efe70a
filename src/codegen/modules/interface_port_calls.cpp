#include <set>

#include "codegen/modules/definition_bodies.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "korvel/ir/statements.hpp"

// Calls of interface routines through an interface port. A port holds its own
// copy of the interface's members, which the connection copies only in the
// directions its modport names; a routine called through the port that writes
// a member of the interface would write that copy and the write would never
// reach the interface instance. Such calls are refused instead of losing the
// writes.

namespace korvel::codegen {

namespace {

std::string base_name(const std::string& target) { return target.substr(0, target.find('[')); }

// The first member of the interface that the routine writes (blocking or not), or empty.
std::string written_member(const ir::Function& routine, const ir::Module& iface) {
    std::set<std::string> formals;
    for (const auto& arg : routine.arguments) formals.insert(arg.name);
    for (const ir::Statement* statement : ir::simple_statements(routine.body)) {
        std::string target;
        if (statement->kind() == ir::StatementKind::BlockingAssignment)
            target = base_name(static_cast<const ir::BlockingAssignment&>(*statement).lhs);
        else if (statement->kind() == ir::StatementKind::NonblockingAssignment)
            target = base_name(static_cast<const ir::NonblockingAssignment&>(*statement).lhs);
        if (!target.empty() && !formals.count(target) && iface.find_signal(target) != nullptr) return target;
    }
    return {};
}

std::string called_name(const ir::Statement& statement) {
    if (statement.kind() == ir::StatementKind::TaskCall)
        return static_cast<const ir::TaskCallStatement&>(statement).name;
    if (statement.kind() == ir::StatementKind::FunctionCall)
        return static_cast<const ir::FunctionCallStatement&>(statement).name;
    return {};
}

std::string place(const ir::Module& module, const ir::Statement& statement) {
    const std::string line = std::to_string(statement.line);
    return module.source_file.empty() ? "line " + line : module.source_file + ":" + line;
}

}  // namespace

std::vector<std::string> interface_port_call_errors(const DefinitionBodies& bodies, const ir::Module& module) {
    std::vector<std::string> errors;
    for (const auto& [port, type] : module.interface_ports) {
        const std::string prefix = port + ".";
        for (const ir::Module* iface : bodies.of(strip_modport(type)))
            for (const auto& routine : iface->functions) {
                if (!routine) continue;
                const std::string member = written_member(*routine, *iface);
                if (member.empty()) continue;
                for (const auto& process : module.processes) {
                    if (!process) continue;
                    for (const ir::Statement* statement : ir::simple_statements(process->body))
                        if (called_name(*statement) == prefix + routine->name)
                            errors.push_back("Error: " + place(module, *statement) + ": unsupported: call of '" +
                                             routine->name + "' through the interface port '" + port +
                                             "' of module '" + module.name + "': the routine writes the " +
                                             "interface's variable '" + member +
                                             "'; call it through the interface instance instead");
                }
            }
    }
    return errors;
}

}  // namespace korvel::codegen
