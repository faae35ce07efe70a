#pragma once
// Members of interfaces written through interface ports.
//
// A module's interface port holds its own copy of the interface's members; the
// parent copies each member between the copy and the interface it connects
// (continuous assignments `child.port.member = bus.member` inward and
// `bus.member = child.port.member` outward). A routine of the interface called
// through the port runs on the copy, and a module writes the copy of a port
// without a modport directly, so the members so written must flow outward from
// the writing port's copy to the interface and from there inward to every other
// port bound to it. This analysis finds, per parent, the
// members whose copies are to be routed that way and whether anything else
// writes them too (then the route cannot be laid).

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "korvel/ir/module.hpp"

namespace korvel::ir {

// Members of the interface `iface` that `routine` writes (blocking or, with
// `nonblocking_only`, only non-blocking), its formals left out, including what
// the interface's routines it calls write.
std::set<std::string> routine_written_members(const Function& routine, const Module& iface,
                                              bool nonblocking_only = false);

// A call through an interface port of a routine that writes a member.
struct PortRoutineCall {
    const Statement* call = nullptr;
    std::string routine;
    std::string member;
};

class InterfacePortWrites {
public:
    // The bodies of a definition (modules and interfaces), by definition name.
    using Bodies = std::function<std::vector<const Module*>(const std::string& definition)>;
    explicit InterfacePortWrites(Bodies bodies) : bodies_(std::move(bodies)) {}

    struct PortWrites {
        // Written by routines called through the port, or through ports below bound to it.
        std::set<std::string> by_routines;
        // Of those, written non-blocking by routines called through the port itself.
        std::set<std::string> nonblocking;
        // Written by the module's own statements or continuous assignments through the port.
        std::set<std::string> direct;
        // Every member whose copy in the port is written and must be routed outward: those
        // of by_routines, those of direct when the port has no modport, and those written
        // through ports below bound to it.
        std::set<std::string> written;
    };
    // The writes through the port `port` of any body of `definition`.
    const PortWrites& of(const std::string& definition, const std::string& port);

    // Calls through `port` in the bodies of `definition` of routines writing members.
    std::vector<PortRoutineCall> routine_calls(const std::string& definition, const std::string& port);

    // One member of an interface seen by `parent` (an instance or a port of it,
    // `connection`) whose copies in the child ports are routed.
    struct Route {
        std::string connection;
        std::string member;
        // The child ports (child name, port name) bound to the member that write it.
        std::vector<std::pair<std::string, std::string>> writers;
        // The other child ports bound to it.
        std::vector<std::pair<std::string, std::string>> readers;
        // Why the route cannot be laid; empty when it can.
        std::string conflict;
    };
    std::vector<Route> routes(const Module& parent);

private:
    const Module* interface_body(const std::string& type);
    // A body of the child's definition that lists its interface ports (else the child record).
    const Module& definition_of(const Module& child);
    PortWrites compute(const std::string& definition, const std::string& port);

    Bodies bodies_;
    std::map<std::pair<std::string, std::string>, PortWrites> cache_;
    std::set<std::pair<std::string, std::string>> in_progress_;
};

// The text of `port` with its modport removed ("bus.user" -> "bus").
std::string interface_type_name(const std::string& type);

// Lays the routes of `parent`'s interface members that can be laid: writer
// ports copy the member outward only, the other ports inward only.
void apply_routes(Module& parent, const std::vector<InterfacePortWrites::Route>& routes);

}  // namespace korvel::ir
