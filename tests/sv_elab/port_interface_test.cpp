// Interface ports: declaration facts, connections resolved to the real interface instance
// through chains of interface ports and into interface arrays, modports (declared or selected
// in the connection), the connection errors, top-level interface ports and default instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv_symbols/symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// Used with an expected count of 1, which catches both a missing report and a repeated one.
size_t count_code(Compiled& c, DiagCode code) {
    auto diags = c.comp.get_all_diagnostics();
    return static_cast<size_t>(std::count_if(diags.begin(), diags.end(), [&](const Diagnostic& d) { return d.code == code; }));
}

// Accepts only a single instance. An interface array has a different symbol kind, so tests fetch
// arrays with find() and a cast instead.
const InstanceSymbol& instance(const Scope& scope, std::string_view name) {
    const Symbol* s = scope.find(name);
    if (!s || s->kind != SymbolKind::Instance) {
        ADD_FAILURE() << "no instance " << name;
        throw std::runtime_error("missing instance");
    }
    return s->as<InstanceSymbol>();
}

// The two modports name the same signals with opposite directions, so a test can tell which side
// was selected. The parameter W makes the body of one instance distinguishable from another.
const char* const kBus = R"(
interface bus_if #(parameter W = 8);
  logic [W-1:0] data;
  logic valid, ready;
  modport mst(output data, output valid, input ready);
  modport slv(input data, input valid, output ready);
endinterface
)";

TEST(InterfacePort, DeclarationFacts) {
    Compiled c(std::vector<std::string>{kBus, R"(
module m(bus_if.mst a, bus_if b, interface g, bus_if arr[4], bus_if grid[2][0:2], input logic clk);
endmodule
module top; endmodule
)"});
    const auto* def = c.comp.get_definition("m");
    // Nothing instantiates `m`, so a default instance is created to get a body in which the ports
    // can be examined without connections.
    const InstanceSymbol& inst = c.comp.create_default_instance(*def);
    const auto& ports = inst.body().get_port_list();
    ASSERT_EQ(ports.size(), 6u);
    const auto& a = ports[0]->as<InterfacePortSymbol>();
    EXPECT_EQ(a.interface_definition(), c.comp.get_definition("bus_if"));
    EXPECT_EQ(a.modport_name(), "mst");
    EXPECT_FALSE(a.get_declared_range().has_value());
    EXPECT_EQ(ports[1]->as<InterfacePortSymbol>().modport_name(), "");
    // A port declared with the bare keyword `interface` accepts any interface, so there is no
    // definition to report and the pointer is null.
    EXPECT_TRUE(ports[2]->as<InterfacePortSymbol>().is_generic());
    EXPECT_EQ(ports[2]->as<InterfacePortSymbol>().interface_definition(), nullptr);
    auto arr = ports[3]->as<InterfacePortSymbol>().get_declared_range();
    ASSERT_TRUE(arr.has_value());
    ASSERT_EQ(arr->size(), 1u);
    // The size form `[4]` is stored as the range 0 to 3, the same as if `[0:3]` had been written.
    EXPECT_EQ((*arr)[0], (ConstantRange{0, 3}));
    auto grid = ports[4]->as<InterfacePortSymbol>().get_declared_range();
    ASSERT_EQ(grid->size(), 2u);
    // Dimensions are listed from left to right, so entry 0 belongs to `[2]` and entry 1 to
    // `[0:2]`.
    EXPECT_EQ((*grid)[1], (ConstantRange{0, 2}));
    EXPECT_EQ(ports[5]->kind, SymbolKind::Port);
    // A default instance has no connections for its interface ports.
    EXPECT_EQ(a.get_connection().first, nullptr);
    // The port list and the lookup by name must give the same symbol, not two copies.
    EXPECT_EQ(inst.body().find("a"), &a);
}

TEST(InterfacePort, ConnectionsResolveToTheRealInstance) {
    Compiled c(std::vector<std::string>{kBus, R"(
module leaf(bus_if.slv p, bus_if q); endmodule
module mid(bus_if up, bus_if grp[2]);
  leaf l1(.p(up), .q(grp[1]));
endmodule
module top;
  bus_if #(16) b0();
  bus_if arr[2:3]();
  mid m(.up(b0.mst), .grp(arr));
  leaf l2(b0.mst, arr[3]);
  leaf l3(.p(b0), .q(arr[2]));
endmodule
)"});
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& top = c.top("top");
    const Symbol* b0 = top.find("b0");
    const auto& arr = top.find("arr")->as<InstanceArraySymbol>();
    const auto& m = instance(top, "m");

    // Seen from the instantiation: the connection of the interface port.
    auto [up_target, up_modport] = m.get_port_connections()[0]->get_iface_conn();
    EXPECT_EQ(up_target, b0);
    ASSERT_NE(up_modport, nullptr);
    EXPECT_EQ(up_modport->name, "mst");
    // When a whole array is passed, the target is the array symbol itself and not one of its
    // elements.
    EXPECT_EQ(m.get_port_connections()[1]->get_iface_conn().first, &arr);
    // An interface connection isn't a value, so the expression is null even though the port is
    // connected. Code that takes a null expression to mean an unconnected port must check the
    // interface connection first.
    EXPECT_EQ(m.get_port_connections()[0]->get_expression(), nullptr);

    // Seen from inside the body, through a chain of interface ports and an array select.
    const auto& l1 = instance(m.body(), "l1");
    // `p` is connected to `up`, which is itself a port of `mid`. The lookup must go on through
    // `up` and arrive at the instance `b0` in `top`, not stop at the port.
    auto p = l1.body().find("p")->as<InterfacePortSymbol>().get_connection();
    EXPECT_EQ(p.first, b0);
    ASSERT_NE(p.second, nullptr);
    EXPECT_EQ(p.second->name, "slv");  // the declared modport of the port itself
    auto q = l1.body().find("q")->as<InterfacePortSymbol>().get_connection();
    // element_at_index() takes the index as declared, so for `arr[2:3]` the argument 3 means the
    // second element.
    EXPECT_EQ(q.first, arr.element_at_index(3));  // grp[1] is the second element of arr[2:3]
    EXPECT_EQ(q.second, nullptr);

    // A modport selected in the connection, and ordered connections.
    const auto& l2 = instance(top, "l2");
    auto l2p = l2.get_port_connections()[0]->get_iface_conn();
    EXPECT_EQ(l2p.first, b0);
    // The connection list reports the modport written at the instantiation, `mst`, although the
    // port `p` of `leaf` is declared with `slv`.
    EXPECT_EQ(l2p.second->name, "mst");
    EXPECT_EQ(l2.get_port_connections()[1]->get_iface_conn().first, arr.element_at_index(3));
    EXPECT_EQ(instance(top, "l3").get_port_connections()[1]->get_iface_conn().first, arr.element_at_index(2));

    // The interface body behind the connection carries its own parameter values.
    const auto& b0_body = b0->as<InstanceSymbol>().body();
    EXPECT_EQ(b0_body.find("data")->as<ValueSymbol>().get_type().get_bit_width(), 16u);
    EXPECT_TRUE(b0->as<InstanceSymbol>().is_interface());
}

TEST(InterfacePort, PortArrayElementsMapLeftToRight) {
    // The ranges `[0:1]` and `[3:2]` share no index and run in opposite directions, so only
    // matching by position can work. Matching from the lowest index upwards would swap the two
    // elements.
    Compiled c(std::vector<std::string>{kBus, R"(
module leaf(bus_if p); endmodule
module mid(bus_if ports[0:1]);
  leaf first(.p(ports[0]));
  leaf second(.p(ports[1]));
endmodule
module top; bus_if arr[3:2](); mid m(.ports(arr)); endmodule
)"});
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& top = c.top("top");
    const auto& arr = top.find("arr")->as<InstanceArraySymbol>();
    const auto& m = instance(top, "m");
    // ports[0] is the leftmost port element and takes arr[3], the leftmost actual element.
    EXPECT_EQ(instance(m.body(), "first").get_port_connections()[0]->get_iface_conn().first, arr.element_at_index(3));
    EXPECT_EQ(instance(m.body(), "second").get_port_connections()[0]->get_iface_conn().first, arr.element_at_index(2));
}

TEST(InterfacePort, ImplicitConnections) {
    Compiled c(std::vector<std::string>{kBus, R"(
module leaf(bus_if.slv bus, input logic clk); endmodule
module top; logic clk; bus_if bus(); leaf u1(.*); leaf u2(.bus, .clk); endmodule
)"});
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& top = c.top("top");
    // With `.*` and with `.bus` the name is looked up in `top` and must be found as an interface
    // instance, just as if it had been written out.
    EXPECT_EQ(instance(top, "u1").get_port_connections()[0]->get_iface_conn().first, top.find("bus"));
    EXPECT_EQ(instance(top, "u2").get_port_connections()[0]->get_iface_conn().first, top.find("bus"));
    // The same wildcard also covers `clk`, an ordinary port, which gets a bound expression rather
    // than an interface connection.
    EXPECT_NE(instance(top, "u1").get_port_connections()[1]->get_expression(), nullptr);
}

TEST(InterfacePort, InterfaceDeclaredAfterItsUse) {
    // `late` is used before its declaration. The connection must still find the interface
    // instance, so the name can't be resolved from the earlier members alone or turned into an
    // implicit net.
    Compiled c(std::vector<std::string>{kBus, R"(
module leaf(bus_if p); endmodule
module top; leaf u(.p(late)); bus_if late(); endmodule
)"});
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    EXPECT_EQ(instance(c.top("top"), "u").get_port_connections()[0]->get_iface_conn().first, c.top("top").find("late"));
}

TEST(InterfacePort, ConnectionErrors) {
    struct Case {
        const char* name;
        const char* top;
        DiagCode code;
    };
    // Several different mistakes share the code InterfacePortNotInterface: a net, an instance of
    // another interface, index 5 in a two-element array, and a mismatch between array and single
    // port in either direction. The unknown modport is part of the declaration of `leafm`, so that
    // connection itself is fine.
    const Case cases[] = {
        {"unconnected", "module top; leaf u(); endmodule", DiagCode::InterfacePortNotConnected},
        {"connected to a net", "module top; wire w; leaf u(.p(w)); endmodule", DiagCode::InterfacePortNotInterface},
        {"wrong interface", "module top; other_if o(); leaf u(.p(o)); endmodule", DiagCode::InterfacePortNotInterface},
        {"index out of range", "module top; bus_if a[2](); leaf u(.p(a[5])); endmodule", DiagCode::InterfacePortNotInterface},
        {"array to a single port", "module top; bus_if a[2](); leaf u(.p(a)); endmodule", DiagCode::InterfacePortNotInterface},
        {"single instance to a port array", "module top; bus_if b(); leafa u(.p(b)); endmodule",
         DiagCode::InterfacePortNotInterface},
        {"unknown modport", "module top; bus_if b(); leafm u(.p(b)); endmodule", DiagCode::UnknownModport},
        {"unknown interface type", "module bad(nosuch_if.x p); endmodule module top; bad u(); endmodule", DiagCode::UnknownInterface},
    };
    for (const Case& k : cases) {
        CompilationOptions opts;
        // The helper modules are mostly left uninstantiated in each case. Without an explicit top
        // they could be taken as tops themselves, and their interface ports would add errors that
        // have nothing to do with the case.
        opts.top_modules = {"top"};
        Compiled c(std::vector<std::string>{kBus, R"(
interface other_if; logic z; endinterface
module leaf(bus_if p); endmodule
module leafm(bus_if.nosuch p); endmodule
module leafa(bus_if p[2]); endmodule
)", k.top}, opts);
        EXPECT_EQ(count_code(c, k.code), 1u) << k.name << ::testing::PrintToString(c.codes());
    }
}

TEST(InterfacePort, TopLevelInterfacePortIsAnError) {
    // Nothing stands above a top module to supply the interface, so `p` can't be connected. The
    // ordinary port `clk` causes no such error, which is why the count is 1.
    Compiled c(std::vector<std::string>{kBus, R"(
module top(bus_if.mst p, input logic clk);
  logic x;
endmodule
)"});
    EXPECT_EQ(count_code(c, DiagCode::TopLevelInterfacePort), 1u) << ::testing::PrintToString(c.codes());
    const auto& body = c.top("top");
    // The rest of the body elaborates; the port has no connection.
    EXPECT_NE(body.find("x"), nullptr);
    EXPECT_EQ(body.find("p")->as<InterfacePortSymbol>().get_connection().first, nullptr);
}

TEST(InterfacePort, DefaultInstanceOfAnInterface) {
    Compiled c(kBus);
    const InstanceSymbol& inst = c.comp.create_default_instance(*c.comp.get_definition("bus_if"));
    EXPECT_TRUE(inst.is_interface());
    std::vector<std::string> names;
    for (const Symbol* m : inst.body().members()) names.emplace_back(m->name);
    // Members appear in the order of the source, with the parameter from the header first. `valid`
    // and `ready` are separate symbols although they share a declaration, and the modports are
    // members too.
    EXPECT_EQ(names, (std::vector<std::string>{"W", "data", "valid", "ready", "mst", "slv"}));
    const auto& mst = inst.body().find("mst")->as<ModportSymbol>();
    ASSERT_EQ(mst.members().size(), 3u);
    // Entry 2 is `ready`, the only signal that the `mst` side reads.
    EXPECT_EQ(mst.members()[2]->as<ModportPortSymbol>().direction(), PortDirection::In);
    // Interfaces are never tops.
    EXPECT_TRUE(c.comp.get_root().top_instances().empty());
}

}  // namespace
}  // namespace korvel::sv::test
