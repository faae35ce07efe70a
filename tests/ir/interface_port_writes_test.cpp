/*
 * Builds small module trees in memory and checks which interface members are written through a
 * port, and how a parent's copies between an interface instance and its children's ports are cut
 * down to one direction. Bodies owns the modules and gives the analysis its lookup from definition
 * name to module. A routing test adds the bodies, asks the analysis for the routes of a parent,
 * applies them and compares the parent's assignments as text. Routes are computed before
 * apply_routes changes the parent, and the Bodies object has to outlive the analysis that looks
 * into it.
 */
#include "korvel/ir/interface_port_writes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "korvel/ir/design.hpp"

namespace korvel::ir {
namespace {

using Ports = std::vector<std::pair<std::string, std::string>>;

// An interface `bus` with members data, late and total; `put` writes data
// blocking, `post` late non-blocking (and reads its formal `total`, which hides
// the member), `add` writes total and data in one concatenation, `peek` writes nothing.
std::unique_ptr<Module> bus_interface() {
    // Routines made through the lambda get a formal named `total`, while `add` and `relay` are
    // built by hand without one. So the same name means the formal in `hidden` and the member in
    // `add`.
    auto iface = std::make_unique<Module>("bus");
    iface->is_interface = true;
    for (const char* name : {"data", "late", "total"}) iface->add_signal(Signal(name, 8, SignalDirection::Internal));
    auto routine = [&iface](const char* name, std::unique_ptr<Statement> statement) {
        auto function = std::make_unique<Function>(name, "void", 0);
        function->arguments.push_back({"total", "logic [7:0]", 8});
        function->body.push_back(std::move(statement));
        iface->functions.push_back(std::move(function));
    };
    // Only four bits are assigned, yet the expected set holds the whole member: a select in a
    // target counts as a write of `data`.
    routine("put", std::make_unique<BlockingAssignment>("data[3:0]", "total[3:0]"));
    routine("post", std::make_unique<NonblockingAssignment>("late", "total"));
    // The target is the formal, not the member of the same name, so the expected set for `hidden`
    // is empty.
    routine("hidden", std::make_unique<BlockingAssignment>("total", "8'd0"));
    // With no formal `total` here, the name in the concatenation reaches the member. The target is
    // split into its parts, so both `total` and `data` count as written.
    auto add = std::make_unique<Function>("add", "void", 0);
    add->body.push_back(std::make_unique<BlockingAssignment>("{total, data[1]}", "9'd0"));
    iface->functions.push_back(std::move(add));
    routine("peek", std::make_unique<TaskCallStatement>("$display", std::vector<std::string>{}));
    // Calls of the interface's own routines count, recursion included.
    auto relay = std::make_unique<Function>("relay", "void", 0);
    // `relay` assigns nothing itself: `late` comes from `post`, and it still counts as
    // non-blocking one call further up. The second call is a cycle, so the walk over callees must
    // not enter a routine again that it is already following.
    relay->body.push_back(std::make_unique<TaskCallStatement>("post", std::vector<std::string>{"8'd1"}));
    relay->body.push_back(std::make_unique<TaskCallStatement>("relay", std::vector<std::string>{}));
    iface->functions.push_back(std::move(relay));
    return iface;
}

// A module with one interface port `p` whose clocked process runs `statements`.
std::unique_ptr<Module> port_module(const std::string& name, const std::string& type,
                                    std::vector<std::unique_ptr<Statement>> statements) {
    // The type may name a modport, as in "bus.user"; plain "bus" has none, and that decides
    // whether direct writes are routed. The process is added even when the list is empty, as for
    // `driver`.
    auto module = std::make_unique<Module>(name);
    module->add_interface_port("p", type, 0);
    auto process = std::make_unique<Process>("ff", ProcessKind::AlwaysFF);
    for (auto& statement : statements) process->body.push_back(std::move(statement));
    module->processes.push_back(std::move(process));
    return module;
}

// The name carries the path: "p.put" calls through port `p`, "b.add" on instance `b`. No arguments
// are given, even for routines with a formal, since the tests only ask which members are written.
std::unique_ptr<Statement> call(const std::string& name) {
    return std::make_unique<TaskCallStatement>(name, std::vector<std::string>{});
}

// A vector of unique_ptr cannot be made from a braced list, because the elements of an initializer
// list are const and cannot be moved out, so the statements are pushed one at a time. A null `b`
// is left out and never reaches a process body.
std::vector<std::unique_ptr<Statement>> statements(std::unique_ptr<Statement> a,
                                                   std::unique_ptr<Statement> b = nullptr) {
    std::vector<std::unique_ptr<Statement>> out;
    out.push_back(std::move(a));
    if (b) out.push_back(std::move(b));
    return out;
}

// Keeps the modules alive and finds them by definition name. `index` holds plain pointers into
// `owned`; they stay valid when the vectors grow, because each module lives on the heap and only
// its unique_ptr moves.
struct Bodies {
    std::map<std::string, std::vector<const Module*>> index;
    std::vector<std::unique_ptr<Module>> owned;

    Module& add(std::unique_ptr<Module> module) {
        // Index first: after the move below, `module` is null. The key is the definition name at
        // this moment, so renaming a definition later would not move its entry.
        index[module->definition_name].push_back(module.get());
        owned.push_back(std::move(module));
        return *owned.back();
    }
    // The lookup captures `this` and reads `index` at each call, so modules added after writes()
    // are found too. An unknown definition gives an empty list.
    InterfacePortWrites writes() const {
        return InterfacePortWrites([this](const std::string& definition) {
            auto it = index.find(definition);
            return it == index.end() ? std::vector<const Module*>{} : it->second;
        });
    }
};

// Only the instance name and the definition name matter here. The child has no ports or body of
// its own; those are found through the definition in Bodies.
std::unique_ptr<Module> child(const std::string& name, const std::string& definition) {
    auto c = std::make_unique<Module>(name);
    c->set_definition_name(definition);
    return c;
}

// The parent's copies of `bus.member` for the children's ports, as "to=from".
std::vector<std::string> copies(const Module& parent) {
    // Lists all continuous assignments in their stored order, the parent's own drivers included,
    // so a comparison also notices a copy that moved or an unrelated one that changed.
    std::vector<std::string> out;
    for (const ContinuousAssign& assign : parent.continuous_assigns) out.push_back(assign.lhs + "=" + assign.rhs);
    return out;
}

// Parent `top` with interface instance `b`, children `w` (writer) and `r`
// (reader), each port bound both ways as a port without a modport is.
Module& top_with_ports(Bodies& bodies) {
    // Produces twelve assignments: two children, three members, and for each the copy into the
    // child followed by the copy out. A caller must have bodies for the children's definitions in
    // place before it asks for routes, and may still rename a child's definition before that.
    auto top = std::make_unique<Module>("top");
    top->add_interface_instance("b", "bus", 0);
    top->add_child_instance(child("w", "writer"));
    top->add_child_instance(child("r", "reader"));
    for (const char* c : {"w", "r"})
        for (const char* member : {"data", "late", "total"}) {
            const std::string copy = std::string(c) + ".p." + member;
            const std::string target = std::string("b.") + member;
            top->add_continuous_assign({copy, target, 8});
            top->add_continuous_assign({target, copy, 8});
        }
    return bodies.add(std::move(top));
}

// Checks the interface's routines alone, with no port or parent involved. The table gives the
// members each one writes, directly or through the routines it calls.
TEST(InterfacePortWrites, RoutineWrittenMembers) {
    auto iface = bus_interface();
    const std::vector<std::pair<std::string, std::set<std::string>>> cases = {
        {"put", {"data"}}, {"post", {"late"}}, {"hidden", {}}, {"add", {"data", "total"}}, {"peek", {}},
        {"relay", {"late"}}};
    for (const auto& [name, members] : cases)
        for (const auto& function : iface->functions)
            if (function->name == name) EXPECT_EQ(routine_written_members(*function, *iface), members) << name;
    // The third argument keeps only non-blocking writes. Just `post` and `relay` have any, so the
    // set must be empty for the others, `put` and `add` included.
    for (const auto& function : iface->functions)
        EXPECT_EQ(routine_written_members(*function, *iface, true).empty(),
                  function->name != "post" && function->name != "relay")
            << function->name;
}

TEST(InterfacePortWrites, WritesThroughAPortAndThroughPortsBoundToIt) {
    Bodies bodies;
    bodies.add(bus_interface());
    bodies.add(port_module("writer", "bus.user", statements(call("p.put"), call("p.post"))));
    bodies.add(port_module("direct", "bus", statements(std::make_unique<NonblockingAssignment>("p.total", "1"))));
    // `wrap` passes its port down to a writer.
    auto wrap = std::make_unique<Module>("wrap");
    wrap->add_interface_port("p", "bus.user", 0);
    wrap->add_child_instance(child("u", "writer"));
    // One member is copied only into the child and the other only out of it. Both still count as
    // written through the port of `wrap`, so the direction of the copies does not decide what the
    // child writes.
    wrap->add_continuous_assign({"u.p.data", "p.data", 8});
    wrap->add_continuous_assign({"p.late", "u.p.late", 8});
    bodies.add(std::move(wrap));

    InterfacePortWrites writes = bodies.writes();
    // `put` gives data and `post` gives late, so both are in by_routines, but only late is
    // non-blocking. No statement names a member of the port, which leaves `direct` empty.
    const auto& writer = writes.of("writer", "p");
    EXPECT_EQ(writer.by_routines, (std::set<std::string>{"data", "late"}));
    EXPECT_EQ(writer.nonblocking, (std::set<std::string>{"late"}));
    EXPECT_TRUE(writer.direct.empty());
    EXPECT_EQ(writes.of("direct", "p").direct, (std::set<std::string>{"total"}));
    EXPECT_TRUE(writes.of("direct", "p").by_routines.empty());
    EXPECT_EQ(writes.of("wrap", "p").by_routines, (std::set<std::string>{"data", "late"}));
    // The non-blocking set describes the module's own calls: `wrap` takes over the members its
    // child writes, but not this property.
    EXPECT_TRUE(writes.of("wrap", "p").nonblocking.empty());
    EXPECT_EQ(writes.routine_calls("writer", "p").size(), 2u);
}

// A port without a modport copies every member both ways: members a module writes
// through it directly (statements, continuous assignments) are routed like those its
// routine calls write, also from ports below bound to it; through a modport they are not.
TEST(InterfacePortWrites, DirectWritesThroughPortsWithoutAModportAreRouted) {
    Bodies bodies;
    bodies.add(bus_interface());
    bodies.add(port_module("direct", "bus", statements(std::make_unique<NonblockingAssignment>("p.total", "1"))));
    bodies.add(port_module("modported", "bus.user", statements(std::make_unique<BlockingAssignment>("p.data", "1"))));
    // The reference stays usable while more modules are added, since the module itself does not
    // move. Its process is empty, so the assignment to four bits of `late` is the only write, and
    // it counts for the whole member.
    Module& driver = bodies.add(port_module("driver", "bus", {}));
    driver.add_continuous_assign({"p.late[3:0]", "4'd1", 4});
    // `wrap` passes its port down to `direct`; its copies out of the child are not its own writes.
    auto wrap = std::make_unique<Module>("wrap");
    wrap->add_interface_port("p", "bus", 0);
    wrap->add_child_instance(child("u", "direct"));
    wrap->add_continuous_assign({"u.p.total", "p.total", 8});
    wrap->add_continuous_assign({"p.total", "u.p.total", 8});
    bodies.add(std::move(wrap));

    InterfacePortWrites writes = bodies.writes();
    EXPECT_EQ(writes.of("direct", "p").written, (std::set<std::string>{"total"}));
    // `direct` still records the write through a modport, while `written`, the set that routing
    // goes by, leaves it out.
    EXPECT_EQ(writes.of("modported", "p").direct, (std::set<std::string>{"data"}));
    EXPECT_TRUE(writes.of("modported", "p").written.empty());
    EXPECT_EQ(writes.of("driver", "p").written, (std::set<std::string>{"late"}));
    // Here `p.total` is assigned only from the child's port, so it is a copy and not a direct
    // write. `written` still has total, taken over from `direct` below.
    EXPECT_TRUE(writes.of("wrap", "p").direct.empty());
    EXPECT_EQ(writes.of("wrap", "p").written, (std::set<std::string>{"total"}));

    bodies.add(port_module("reader", "bus", statements(call("p.peek"))));
    Module& top = top_with_ports(bodies);
    // Only the definition changes; the instance is still `w`, so the copies named "w.p." stay
    // bound to it.
    top.child_instances[0]->set_definition_name("wrap");
    const auto routes = writes.routes(top);
    // Nobody writes data or late, so they get no route and keep their copies both ways. For total,
    // the copy into `w` and the copy out of `r` go, leaving ten of twelve.
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].member, "total");
    EXPECT_EQ(routes[0].conflict, "");
    apply_routes(top, routes);
    EXPECT_EQ(copies(top), (std::vector<std::string>{"w.p.data=b.data", "b.data=w.p.data", "w.p.late=b.late",
                                                     "b.late=w.p.late", "b.total=w.p.total", "r.p.data=b.data",
                                                     "b.data=r.p.data", "r.p.late=b.late", "b.late=r.p.late",
                                                     "r.p.total=b.total"}));
}

TEST(InterfacePortWrites, WriterCopiesOutwardReadersInward) {
    Bodies bodies;
    bodies.add(bus_interface());
    bodies.add(port_module("writer", "bus", statements(call("p.put"))));
    bodies.add(port_module("reader", "bus", statements(call("p.peek"))));
    Module& top = top_with_ports(bodies);
    InterfacePortWrites writes = bodies.writes();
    const auto routes = writes.routes(top);
    // `put` writes only data, so one route comes back, with `w` as writer and `r` as reader. A
    // child whose port writes nothing counts as a reader even though it only calls `peek`.
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].connection, "b");
    EXPECT_EQ(routes[0].member, "data");
    EXPECT_EQ(routes[0].conflict, "");
    EXPECT_EQ(routes[0].writers, (std::vector<std::pair<std::string, std::string>>{{"w", "p"}}));
    EXPECT_EQ(routes[0].readers, (std::vector<std::pair<std::string, std::string>>{{"r", "p"}}));
    apply_routes(top, routes);
    // Only the copies of `data` change: one way each.
    EXPECT_EQ(copies(top), (std::vector<std::string>{"b.data=w.p.data", "w.p.late=b.late", "b.late=w.p.late",
                                                     "w.p.total=b.total", "b.total=w.p.total", "r.p.data=b.data",
                                                     "r.p.late=b.late", "b.late=r.p.late", "r.p.total=b.total",
                                                     "b.total=r.p.total"}));

    // A writer bound inward only (its modport lists the member as an input) is turned outward.
    Module& one_way = bodies.add(std::make_unique<Module>("one_way"));
    one_way.add_interface_instance("b", "bus", 0);
    one_way.add_child_instance(child("w", "writer"));
    one_way.add_continuous_assign({"w.p.data", "b.data", 8});
    // With one copy and no readers there is nothing to drop: the sides of the existing assignment
    // are exchanged.
    apply_routes(one_way, writes.routes(one_way));
    EXPECT_EQ(copies(one_way), (std::vector<std::string>{"b.data=w.p.data"}));
}

// An element of an array of interfaces bound to a port is one interface like any other: its
// member is routed from the writer's copy out and into the readers'.
TEST(InterfacePortWrites, ElementsOfInterfaceArraysAreRouted) {
    Bodies bodies;
    bodies.add(bus_interface());
    bodies.add(port_module("writer", "bus", statements(call("p.put"))));
    bodies.add(port_module("reader", "bus", statements(call("p.peek"))));
    auto top = std::make_unique<Module>("top");
    // An array of two elements, of which only b[1] is bound. The route's connection therefore
    // keeps the index, and must match the prefix of the copies exactly.
    top->add_interface_instance("b", "bus", 2);
    top->add_child_instance(child("w", "writer"));
    top->add_child_instance(child("r", "reader"));
    for (const char* c : {"w", "r"}) {
        top->add_continuous_assign({std::string(c) + ".p.data", "b[1].data", 8});
        top->add_continuous_assign({"b[1].data", std::string(c) + ".p.data", 8});
    }
    Module& parent = bodies.add(std::move(top));
    InterfacePortWrites writes = bodies.writes();
    const auto routes = writes.routes(parent);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].connection, "b[1]");
    EXPECT_EQ(routes[0].conflict, "");
    apply_routes(parent, routes);
    // Four copies become two: out of the writer into b[1], then from b[1] into the reader.
    EXPECT_EQ(copies(parent), (std::vector<std::string>{"b[1].data=w.p.data", "r.p.data=b[1].data"}));
}

TEST(InterfacePortWrites, OtherWritersLeaveTheCopiesAsTheyAre) {
    // `add` changes a freshly built `top` so that `data` gets a second source, and `conflict` is
    // the exact message expected for it.
    struct Case {
        const char* name;
        std::function<void(Module&)> add;
        std::string conflict;
    };
    // Child 1 is `r`, so the first case makes both children call `put`. In the parent call, `add`
    // also writes total, but no child writes that member, so there is still a single route, for
    // data.
    const std::vector<Case> cases = {
        {"second writer port", [](Module& top) { top.child_instances[1]->set_definition_name("writer"); },
         "it is written through more than one port in module 'top'"},
        {"parent statement",
         [](Module& top) {
             auto process = std::make_unique<Process>("ff", ProcessKind::AlwaysFF);
             process->body.push_back(std::make_unique<NonblockingAssignment>("b.data", "1"));
             top.processes.push_back(std::move(process));
         },
         "module 'top' writes it too"},
        {"parent call",
         [](Module& top) {
             auto process = std::make_unique<Process>("ff", ProcessKind::AlwaysFF);
             process->body.push_back(call("b.add"));
             top.processes.push_back(std::move(process));
         },
         "module 'top' writes it too, calling 'add'"},
        {"parent continuous assignment", [](Module& top) { top.add_continuous_assign({"b.data", "8'd3", 8}); },
         "module 'top' drives it too"},
    };
    // Bodies is rebuilt for each case, so one case's extra writer cannot reach the next.
    for (const auto& c : cases) {
        Bodies bodies;
        bodies.add(bus_interface());
        bodies.add(port_module("writer", "bus", statements(call("p.put"))));
        bodies.add(port_module("reader", "bus", statements(call("p.peek"))));
        Module& top = top_with_ports(bodies);
        c.add(top);
        InterfacePortWrites writes = bodies.writes();
        const auto routes = writes.routes(top);
        // A conflict does not remove the route: it is returned with its message, and apply_routes
        // has to skip it.
        ASSERT_EQ(routes.size(), 1u) << c.name;
        EXPECT_EQ(routes[0].conflict, c.conflict) << c.name;
        // Taken after the extra writer was added, so the parent's own assignment to `b.data` is
        // part of both lists.
        const auto before = copies(top);
        apply_routes(top, routes);
        EXPECT_EQ(copies(top), before) << c.name;
    }
}

}  // namespace
}  // namespace korvel::ir
