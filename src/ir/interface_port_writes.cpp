/*
 * Finds which members of an interface are written through each module port and makes the copies
 * between port and interface one-way to match. Writes are read from the text of assignment targets
 * and the names of called routines. `of` caches the result of `compute`, which joins a module's
 * own writes with those of its children by calling `of` again. `routes` sorts a parent's child
 * ports into writers and readers per connection and member, and records a conflict where no single
 * direction fits. `apply_routes` takes those routes and removes or turns the parent's opposing
 * continuous assignments.
 */
#include "korvel/ir/interface_port_writes.hpp"

#include <algorithm>
#include <cctype>

#include "korvel/ir/statements.hpp"

namespace korvel::ir {

namespace {

bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The names a target text writes: each element of a concatenation, else the
// text before its first select, with surrounding blanks removed.
std::vector<std::string> target_names(const std::string& target) {
    // For `{m[f(a,b)], n}` the result is `m` and `n`; for `data[7:0]` it is `data`.
    std::vector<std::string> out;
    auto add = [&out](std::string text) {
        // Without a bracket `find` gives `npos` and `substr` keeps the whole text. Text that is
        // blank after the cut adds no name.
        text = text.substr(0, text.find('['));
        const auto first = text.find_first_not_of(" \t{");
        const auto last = text.find_last_not_of(" \t}");
        if (first != std::string::npos) out.push_back(text.substr(first, last - first + 1));
    };
    if (target.empty() || target.front() != '{') {
        add(target);
        return out;
    }
    int depth = 0;
    std::string element;
    // The outer braces are cut off first, which supposes that the text ends with its closing
    // brace. The size test keeps the length from wrapping around for a lone `{`.
    for (char c : target.substr(1, target.size() >= 2 ? target.size() - 2 : 0)) {
        if (c == '{' || c == '[' || c == '(') ++depth;
        if (c == '}' || c == ']' || c == ')') --depth;
        // A comma separates elements at depth 0 only; the one in `m[f(a,b)]` is met at depth 2 and
        // stays in its element.
        if (c == ',' && depth == 0) {
            add(element);
            element.clear();
        } else {
            element += c;
        }
    }
    // No comma follows the last element, so it is added here.
    add(element);
    return out;
}

// (target, non-blocking) of every assignment in a body.
std::vector<std::pair<std::string, bool>> assignment_targets(const StatementList& body) {
    std::vector<std::pair<std::string, bool>> out;
    // A concatenated target gives one entry per element, each with its statement's flag. Order and
    // duplicates are kept.
    for (const Statement* statement : simple_statements(body)) {
        if (statement->kind() == StatementKind::BlockingAssignment)
            for (auto& name : target_names(static_cast<const BlockingAssignment&>(*statement).lhs))
                out.emplace_back(std::move(name), false);
        else if (statement->kind() == StatementKind::NonblockingAssignment)
            for (auto& name : target_names(static_cast<const NonblockingAssignment&>(*statement).lhs))
                out.emplace_back(std::move(name), true);
    }
    return out;
}

// Empty for a statement that is not a call, which `member_through` then rejects as too short.
std::string called_name(const Statement& statement) {
    if (statement.kind() == StatementKind::TaskCall) return static_cast<const TaskCallStatement&>(statement).name;
    if (statement.kind() == StatementKind::FunctionCall)
        return static_cast<const FunctionCallStatement&>(statement).name;
    return {};
}

// Every statement body of a module: its processes' and its routines'.
std::vector<const StatementList*> module_bodies(const Module& module) {
    // The pointers lead into `module`, which must outlive the list.
    std::vector<const StatementList*> out;
    for (const auto& process : module.processes)
        if (process) out.push_back(&process->body);
    for (const auto& function : module.functions)
        if (function) out.push_back(&function->body);
    return out;
}

// The member `port.member` (or `port[i].member`) names when `name` is such a reference, else empty.
std::string member_through(const std::string& name, const std::string& port) {
    // At least one character must follow the dot, which also keeps `name[dot]` inside the string.
    if (name.size() <= port.size() + 1 || name.compare(0, port.size(), port) != 0) return {};
    size_t dot = port.size();
    // For `bus[2].req` and port `bus`, `dot` starts at 3 and moves to 6, leaving `req`. If there
    // is no `].`, adding 1 to `npos` wraps to 0, which the next line rejects.
    if (name[dot] == '[') dot = name.find("].", dot) + 1;
    // A longer name with the same start, such as `busy.req` for port `bus`, has no dot at this
    // position and is refused.
    if (dot == 0 || name[dot] != '.') return {};
    const std::string member = name.substr(dot + 1);
    // A further dot is not an identifier character, so `bus.a.b` gives an empty result.
    for (char c : member)
        if (!identifier_char(c)) return {};
    return member;
}

const Function* find_routine(const Module& iface, const std::string& name) {
    for (const auto& function : iface.functions)
        if (function && function->name == name) return function.get();
    return nullptr;
}

// The connection (`bus` of `bus.member`) the parent copies `child.port.member` to or from, or empty.
std::string bound_connection(const Module& parent, const std::string& child, const std::string& port,
                             const std::string& member) {
    // With child `u0`, port `p` and member `req`, the assignment `bus.req = u0.p.req` gives `bus`,
    // and so does its reverse. The first match in the list wins.
    const std::string copy = child + "." + port + "." + member;
    const std::string suffix = "." + member;
    for (const ContinuousAssign& assign : parent.continuous_assigns) {
        const std::string* other = assign.lhs == copy ? &assign.rhs : assign.rhs == copy ? &assign.lhs : nullptr;
        // The other side must be a non-empty connection followed by the same member name; anything
        // else is not taken for a port copy.
        if (other == nullptr || other->size() <= suffix.size()) continue;
        if (other->compare(other->size() - suffix.size(), suffix.size(), suffix) == 0)
            return other->substr(0, other->size() - suffix.size());
    }
    return {};
}

// True for the copy of a child's port member out to the interface it connects
// (`bus.member = child.port.member`), which the parent makes itself.
bool copies_from_child(const Module& parent, const ContinuousAssign& assign) {
    // The dot after the child's name is required, or child `u1` would also claim `u10.p.req`.
    for (const auto& child : parent.child_instances)
        if (child && assign.rhs.size() > child->name.size() && assign.rhs.compare(0, child->name.size(), child->name) == 0 &&
            assign.rhs[child->name.size()] == '.')
            return true;
    return false;
}

bool is_interface_array_port(const Module& module, const std::string& port) {
    // `interface_port_counts` runs parallel to `interface_ports`; a port past its end or with a
    // count of 0 is a single interface.
    for (size_t i = 0; i < module.interface_ports.size(); ++i)
        if (module.interface_ports[i].first == port)
            return i < module.interface_port_counts.size() && module.interface_port_counts[i] != 0;
    return false;
}

}  // namespace

// Drops a modport: `bus_if.master` becomes `bus_if`. A type without a dot is returned whole.
std::string interface_type_name(const std::string& type) { return type.substr(0, type.find('.')); }

namespace {

// The members `routine` writes, and those the interface's routines it calls
// write; `visited` holds the routines already walked.
void collect_written_members(const Function& routine, const Module& iface, bool nonblocking_only,
                             std::set<const Function*>& visited, std::set<std::string>& out) {
    // Each routine is walked once per query, which ends the recursion when routines call each
    // other.
    if (!visited.insert(&routine).second) return;
    // A formal argument hides a member of the same name, so an assignment to it is not a write of
    // the interface.
    std::set<std::string> formals;
    for (const auto& arg : routine.arguments) formals.insert(arg.name);
    for (const auto& [name, nonblocking] : assignment_targets(routine.body))
        if ((nonblocking || !nonblocking_only) && !formals.count(name) && iface.find_signal(name) != nullptr)
            out.insert(name);
    // Callees are looked up by plain name in the same interface, under the same `nonblocking_only`
    // setting.
    for (const Statement* statement : simple_statements(routine.body))
        if (const Function* callee = find_routine(iface, called_name(*statement)))
            collect_written_members(*callee, iface, nonblocking_only, visited, out);
}

}  // namespace

std::set<std::string> routine_written_members(const Function& routine, const Module& iface, bool nonblocking_only) {
    // The set starts empty for each query, so a routine walked for one query is walked again for
    // the next.
    std::set<const Function*> visited;
    std::set<std::string> out;
    collect_written_members(routine, iface, nonblocking_only, visited, out);
    return out;
}

const Module* InterfacePortWrites::interface_body(const std::string& type) {
    // `bodies_` may give several modules for a name; the first one that is an interface is taken.
    for (const Module* body : bodies_(interface_type_name(type)))
        if (body != nullptr && body->is_interface) return body;
    return nullptr;
}

const InterfacePortWrites::PortWrites& InterfacePortWrites::of(const std::string& definition,
                                                               const std::string& port) {
    const auto key = std::make_pair(definition, port);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    static const PortWrites none;
    // The mark must be set before `compute`, which can come back here with the same key through
    // child instances. That nested call gets the empty result, which is not put in the cache.
    if (!in_progress_.insert(key).second) return none;  // a cycle adds nothing
    PortWrites writes = compute(definition, port);
    in_progress_.erase(key);
    return cache_[key] = std::move(writes);
}

std::vector<PortRoutineCall> InterfacePortWrites::routine_calls(const std::string& definition,
                                                                const std::string& port) {
    // Holds one entry per call and member: a call of a routine that writes `req` and `addr` gives
    // two entries with the same statement pointer.
    std::vector<PortRoutineCall> out;
    for (const Module* body : bodies_(definition)) {
        if (body == nullptr) continue;
        for (const auto& [name, type] : body->interface_ports) {
            if (name != port) continue;
            const Module* iface = interface_body(type);
            if (iface == nullptr) continue;
            for (const StatementList* list : module_bodies(*body))
                for (const Statement* statement : simple_statements(*list)) {
                    const std::string routine = member_through(called_name(*statement), port);
                    const Function* function = routine.empty() ? nullptr : find_routine(*iface, routine);
                    if (function == nullptr) continue;
                    for (const std::string& member : routine_written_members(*function, *iface))
                        out.push_back({statement, routine, member});
                }
            break;
        }
    }
    return out;
}

InterfacePortWrites::PortWrites InterfacePortWrites::compute(const std::string& definition, const std::string& port) {
    // Results of all bodies of the definition are merged, so a member written in one of them is
    // reported.
    PortWrites writes;
    for (const Module* body : bodies_(definition)) {
        if (body == nullptr) continue;
        const Module* iface = nullptr;
        bool modport = false;
        for (const auto& [name, type] : body->interface_ports)
            if (name == port) {
                iface = interface_body(type);
                // A dot means that the type names a modport, which decides below whether direct
                // writes are added to `written`.
                modport = type.find('.') != std::string::npos;
            }
        if (iface == nullptr) continue;
        for (const StatementList* list : module_bodies(*body)) {
            for (const Statement* statement : simple_statements(*list)) {
                // A call of `bus.send` is read as member `send` of port `bus` and then looked up
                // as a routine of the interface; other calls are passed over.
                const std::string routine = member_through(called_name(*statement), port);
                const Function* function = routine.empty() ? nullptr : find_routine(*iface, routine);
                if (function == nullptr) continue;
                for (const std::string& member : routine_written_members(*function, *iface))
                    writes.by_routines.insert(member);
                // The second query counts non-blocking writes only, so `nonblocking` is a subset
                // of `by_routines`.
                for (const std::string& member : routine_written_members(*function, *iface, true))
                    writes.nonblocking.insert(member);
            }
            for (const auto& [name, nonblocking] : assignment_targets(*list))
                if (std::string member = member_through(name, port); !member.empty()) writes.direct.insert(member);
        }
        for (const ContinuousAssign& assign : body->continuous_assigns) {
            // A copy from a child is wiring; counting it would make a member that is merely passed
            // through look written by this module.
            if (copies_from_child(*body, assign)) continue;
            for (const std::string& name : target_names(assign.lhs))
                if (std::string member = member_through(name, port); !member.empty()) writes.direct.insert(member);
        }
        // A port without a modport copies its members both ways: the members written
        // through it must be routed outward from it.
        if (!modport) writes.written.insert(writes.direct.begin(), writes.direct.end());
        // Ports of children bound to this port carry their routines' writes up.
        for (const auto& child : body->child_instances) {
            if (!child) continue;
            // Carrying a write up needs a copy in this body that binds the child's member to this
            // very port, so a child on another interface adds nothing.
            for (const auto& [child_port, type] : definition_of(*child).interface_ports) {
                const PortWrites& below = of(child->definition_name, child_port);
                for (const std::string& member : below.by_routines)
                    if (bound_connection(*body, child->name, child_port, member) == port)
                        writes.by_routines.insert(member);
                for (const std::string& member : below.written)
                    if (bound_connection(*body, child->name, child_port, member) == port)
                        writes.written.insert(member);
            }
        }
    }
    // Done last, so that routine writes carried up from children are included.
    writes.written.insert(writes.by_routines.begin(), writes.by_routines.end());
    return writes;
}

const Module& InterfacePortWrites::definition_of(const Module& child) {
    // Prefers a body that lists interface ports; if there is none, the instance stands for itself.
    for (const Module* body : bodies_(child.definition_name))
        if (body != nullptr && !body->interface_ports.empty()) return *body;
    return child;
}

std::vector<InterfacePortWrites::Route> InterfacePortWrites::routes(const Module& parent) {
    // (connection, member) of every member a child's routines write through a port.
    std::map<std::pair<std::string, std::string>, Route> found;
    // First pass: collect what needs a route. The key joins children on the same connection and
    // member into one `Route`, and the map returns them sorted by that key.
    for (const auto& child : parent.child_instances) {
        if (!child) continue;
        const Module& definition = definition_of(*child);
        for (const auto& [port, type] : definition.interface_ports)
            for (const std::string& member : of(child->definition_name, port).written) {
                const std::string connection = bound_connection(parent, child->name, port, member);
                // Without a copy in the parent there is nothing to direct.
                if (connection.empty()) continue;
                Route& route = found[{connection, member}];
                route.connection = connection;
                route.member = member;
                // An element of an array of interfaces bound to a single port is one interface
                // like any other; a port that is itself an array of interfaces is not routed.
                if (is_interface_array_port(definition, port))
                    route.conflict = "the interface is an element of an array";
            }
    }
    std::vector<Route> out;
    for (auto& [key, route] : found) {
        const std::string target = route.connection + "." + route.member;
        std::set<std::string> bound_copies;
        // Second pass, over all children again: a port that does not write the member may still be
        // bound to it and must then be listed as a reader.
        for (const auto& child : parent.child_instances) {
            if (!child) continue;
            for (const auto& [port, type] : definition_of(*child).interface_ports) {
                if (bound_connection(parent, child->name, port, route.member) != route.connection) continue;
                bound_copies.insert(child->name + "." + port + "." + route.member);
                const PortWrites& writes = of(child->definition_name, port);
                // `direct` is tested as well, because a direct write through a modport is not
                // added to `written` yet still makes the port a writer.
                const bool writer = writes.written.count(route.member) || writes.direct.count(route.member);
                (writer ? route.writers : route.readers).emplace_back(child->name, port);
            }
        }
        // Two writers leave no single direction. The checks below act only while `conflict` is
        // empty, so the first reason found is kept.
        if (route.conflict.empty() && route.writers.size() > 1)
            route.conflict = "it is written through more than one port in module '" + parent.name + "'";
        // The parent's own writes of the member: statements, calls of routines on the
        // interface, continuous assignments other than the ports' copies.
        for (const StatementList* list : module_bodies(parent)) {
            // Target names have lost their selects, so a parent's write to `bus.req[3]` matches
            // `bus.req`.
            for (const auto& [name, nonblocking] : assignment_targets(*list))
                if (route.conflict.empty() && name == target) route.conflict = "module '" + parent.name + "' writes it too";
            for (const Statement* statement : simple_statements(*list)) {
                const std::string routine = member_through(called_name(*statement), route.connection);
                const Module* iface = nullptr;
                // The connection may be an interface instance inside the parent or one of the
                // parent's own interface ports, so its type is looked for in both lists.
                for (const auto* list_of : {&parent.interface_instances, &parent.interface_ports})
                    for (const auto& [name, type] : *list_of)
                        if (name == route.connection) iface = interface_body(type);
                const Function* function = routine.empty() || !iface ? nullptr : find_routine(*iface, routine);
                if (route.conflict.empty() && function && routine_written_members(*function, *iface).count(route.member))
                    route.conflict = "module '" + parent.name + "' writes it too, calling '" + routine + "'";
            }
        }
        // The children's outward copies also have the target on the left; `bound_copies` lets them
        // pass, and what is left is a driver of the parent's own.
        for (const ContinuousAssign& assign : parent.continuous_assigns)
            if (route.conflict.empty() && assign.lhs == target && !bound_copies.count(assign.rhs))
                route.conflict = "module '" + parent.name + "' drives it too";
        out.push_back(std::move(route));
    }
    return out;
}

void apply_routes(Module& parent, const std::vector<InterfacePortWrites::Route>& routes) {
    for (const InterfacePortWrites::Route& route : routes) {
        // A route with a conflict leaves its copies as they were.
        if (!route.conflict.empty()) continue;
        const std::string target = route.connection + "." + route.member;
        // Each bound copy flows one way: from a writer's copy out, into a reader's copy.
        auto lay = [&parent, &target, &route](const std::pair<std::string, std::string>& port, bool outward) {
            const std::string copy = port.first + "." + port.second + "." + route.member;
            const std::string& from = outward ? copy : target;
            const std::string& to = outward ? target : copy;
            auto& assigns = parent.continuous_assigns;
            // Both copies are searched afresh for each port, since an erase for an earlier port
            // invalidates iterators.
            const auto kept = std::find_if(assigns.begin(), assigns.end(), [&](const ContinuousAssign& a) {
                return a.lhs == to && a.rhs == from;
            });
            const auto reverse = std::find_if(assigns.begin(), assigns.end(), [&](const ContinuousAssign& a) {
                return a.lhs == from && a.rhs == to;
            });
            // With no opposing copy there is nothing to remove or turn.
            if (reverse == assigns.end()) return;
            if (kept == assigns.end()) {
                // Here the opposing copy is the only one, so it is turned around in place. Trees
                // are swapped with the texts, or the two forms would state opposite directions.
                ContinuousAssign& flipped = *reverse;
                std::swap(flipped.lhs, flipped.rhs);
                std::swap(flipped.lhs_tree, flipped.rhs_tree);
            } else {
                assigns.erase(reverse);
            }
        };
        // If `u0.p` writes `req` and `u1.p` reads it, both on `bus` with copies both ways, what
        // stays is `bus.req = u0.p.req` and `u1.p.req = bus.req`, so the value flows from `u0` to
        // `u1`.
        for (const auto& writer : route.writers) lay(writer, true);
        for (const auto& reader : route.readers) lay(reader, false);
    }
}

}  // namespace korvel::ir
