// Port connections of module instances: ordered, named, `.name` and `.*` connections, the shape
// of each bound connection (input converted to the port type, output/inout as an assignment to
// the actual from an EmptyArgument placeholder, unconnected as null), implicit nets made by
// connections, and the IEEE 1800 23.3.3 errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sv/binding/expression.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv_symbols/symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// Throws after recording the failure, so callers can use the returned reference without a check.
// Names that exist but belong to something other than a single instance, such as a net, are
// treated like missing ones.
const InstanceSymbol& instance(const Scope& scope, std::string_view name) {
    const Symbol* s = scope.find(name);
    if (!s || s->kind != SymbolKind::Instance) {
        ADD_FAILURE() << "no instance " << name;
        throw std::runtime_error("missing instance");
    }
    return s->as<InstanceSymbol>();
}

// Matches on the code alone, without regard to place or message, so a test source should provoke
// the counted error just once.
size_t count_code(Compiled& c, DiagCode code) {
    auto diags = c.comp.get_all_diagnostics();
    return static_cast<size_t>(std::count_if(diags.begin(), diags.end(), [&](const Diagnostic& d) { return d.code == code; }));
}

// Walks through nested conversions down to the expression that was written in the source. Only
// implicit conversions are removed; a cast written by hand remains visible. The result refers into
// the tree of `e` and lives no longer than that tree.
const Expression& strip(const Expression& e) {
    const Expression* p = &e;
    while (p->kind == ExpressionKind::Conversion && p->as<ConversionExpression>().is_implicit())
        p = &p->as<ConversionExpression>().operand();
    return *p;
}

// A compact description of a bound connection: "-" unconnected, "in:<name>/<width>" for an
// input (the named value and the converted width), "out:<name>" for an output or inout
// (Assignment whose right side is an EmptyArgument), "ref:<name>".
std::string shape(const PortConnection& c) {
    const Expression* e = c.get_expression();
    if (!e) return "-";
    // An actual that isn't a plain name is described by its expression kind, so `x + y` is shown
    // as "BinaryOp".
    auto name_of = [](const Expression& x) -> std::string {
        const Expression& s = strip(x);
        if (s.kind == ExpressionKind::NamedValue) return std::string(s.as<NamedValueExpression>().name());
        return std::string(to_string(s.kind));
    };
    if (e->kind == ExpressionKind::Assignment) {
        const auto& a = e->as<AssignmentExpression>();
        // The placeholder may sit inside a conversion to the type of the actual, so it has to be
        // stripped before its kind is tested. Any other right side adds a "!" to the text and
        // makes the comparison fail.
        const bool empty_right = strip(a.right()).kind == ExpressionKind::EmptyArgument;
        return std::string("out:") + name_of(a.left()) + (empty_right ? "" : "!");
    }
    // The cast requires an ordinary port, so this helper must not be given a bound connection of
    // an interface port. Outputs and inouts have already left through the assignment branch, which
    // leaves only ref and input here.
    const auto& port = c.port().as<PortSymbol>();
    if (port.direction() == PortDirection::Ref) return "ref:" + name_of(*e);
    // The name comes from the stripped expression but the width from the whole one. A 4-bit `nib`
    // on an 8-bit port therefore reads "in:nib/8", which shows that the conversion took place.
    return "in:" + name_of(*e) + "/" + std::to_string(e->type().get_bit_width());
}

// Follows the connection list of the instance, which is in port order whatever order the source
// used, and includes the ports left unconnected.
std::vector<std::string> shapes(const InstanceSymbol& inst) {
    std::vector<std::string> out;
    for (const PortConnection* c : inst.get_port_connections()) out.push_back(std::string(c->port().name) + "=" + shape(*c));
    return out;
}

// Has one port of each direction, with two inputs so that a swapped order would be noticed.
const char* const kAdder = R"(
module adder (input logic [7:0] a, input logic [7:0] b, output logic [8:0] s, inout wire io, ref int r);
endmodule
)";

TEST(PortConnection, EveryFormGivesTheSameShapes) {
    struct Case {
        const char* inst;
        std::vector<std::string> expected;
    };
    // The second case writes `.s` first and still expects the list in port order. In the mixed
    // case the explicit `.a(x)` takes precedence and `.*` supplies only the other ports. Ports
    // that are left out, given an empty slot or written as `.b()` all end up as "-".
    const Case cases[] = {
        {"adder u(x, y, z, w, n);", {"a=in:x/8", "b=in:y/8", "s=out:z", "io=out:w", "r=ref:n"}},
        {"adder u(.s(z), .a(x), .b(y), .io(w), .r(n));", {"a=in:x/8", "b=in:y/8", "s=out:z", "io=out:w", "r=ref:n"}},
        {"adder u(.a, .b, .s, .io, .r);", {"a=in:a/8", "b=in:b/8", "s=out:s", "io=out:io", "r=ref:r"}},
        {"adder u(.*);", {"a=in:a/8", "b=in:b/8", "s=out:s", "io=out:io", "r=ref:r"}},
        {"adder u(.a(x), .*);", {"a=in:x/8", "b=in:b/8", "s=out:s", "io=out:io", "r=ref:r"}},
        {"adder u(x, , z);", {"a=in:x/8", "b=-", "s=out:z", "io=-", "r=-"}},
        {"adder u(.a(x), .b(), .s(z));", {"a=in:x/8", "b=-", "s=out:z", "io=-", "r=-"}},
        // A 4-bit actual of an 8-bit input is widened to the port type.
        {"adder u(.a(nib), .b(x + y), .s(z));", {"a=in:nib/8", "b=in:BinaryOp/8", "s=out:z", "io=-", "r=-"}},
    };
    for (const Case& k : cases) {
        // Declares two sets of signals: `x`, `y`, `z`, `w` and `n` for explicit connections, and
        // `a`, `b`, `s`, `io` and `r`, which share the port names, for the `.name` and `.*` forms.
        std::string top = std::string(R"(
module top;
  logic [7:0] x, y, a, b; logic [8:0] z, s; wire w, io; int n, r; logic [3:0] nib;
  )") + k.inst + "\nendmodule\n";
        Compiled c(std::vector<std::string>{kAdder, top});
        EXPECT_TRUE(c.errors().empty()) << k.inst << ::testing::PrintToString(c.errors());
        EXPECT_EQ(shapes(instance(c.top("top"), "u")), k.expected) << k.inst;
    }
}

TEST(PortConnection, ConnectionTypesFollowThePortAndTheActual) {
    Compiled c(std::vector<std::string>{kAdder, R"(
module top; logic [7:0] x; logic [15:0] wide; adder u(.a(x), .s(wide)); endmodule
)"});
    const auto& u = instance(c.top("top"), "u");
    // Connections are indexed by port position, not by the order written: index 0 is `a` and index
    // 2 is `s`, although `b` between them isn't mentioned in the source.
    const PortConnection* a = u.get_port_connections()[0];
    const PortConnection* s = u.get_port_connections()[2];
    EXPECT_EQ(&a->port(), u.body().get_port_list()[0]);
    EXPECT_EQ(a->get_expression()->type().get_bit_width(), 8u);
    // Output: the assignment targets the 16-bit actual; the placeholder has the port's 9 bits
    // and is converted to the actual's type.
    const auto& assign = s->get_expression()->as<AssignmentExpression>();
    EXPECT_EQ(assign.left().type().get_bit_width(), 16u);
    EXPECT_EQ(assign.right().type().get_bit_width(), 16u);
    EXPECT_EQ(strip(assign.right()).type().get_bit_width(), 9u);
    // Looking a connection up by its port symbol must give the same object as indexing the list.
    EXPECT_EQ(u.get_port_connection(*u.body().get_port_list()[2]), s);
}

TEST(PortConnection, ImplicitNetsFromConnections) {
    // None of `p`, `q`, `r2` and `t` is declared. Names inside a concatenation imply nets just as
    // a lone name does, and so does the actual of an output port.
    Compiled c(std::vector<std::string>{kAdder, R"(
module top; adder u(.a(p), .b({q, r2}), .s(t)); wire after; endmodule
)"});
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("top");
    std::vector<std::string> names;
    for (const Symbol* m : body.members()) names.emplace_back(m->name);
    // Implicit nets come right before the instance that implies them.
    EXPECT_EQ(names, (std::vector<std::string>{"p", "q", "r2", "t", "u", "after"}));
    EXPECT_TRUE(body.find("p")->as<NetSymbol>().is_implicit());
}

TEST(PortConnection, DefaultNettypeNoneForbidsImplicitConnectionNets) {
    // The only undeclared name is `p`, so one error is expected. The directive stands in the
    // source of `top`, where the net would have been implied.
    Compiled c(std::vector<std::string>{kAdder, "`default_nettype none\nmodule top; adder u(.a(p)); endmodule\n"});
    EXPECT_EQ(count_code(c, DiagCode::ImplicitNetNotAllowed), 1u) << ::testing::PrintToString(c.codes());
}

TEST(PortConnection, NonAnsiPorts) {
    Compiled c(R"(
module sub(a, y);
  input [3:0] a;
  output reg y;
endmodule
module top; wire [3:0] v; wire o; sub u(v, o); endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    // The header of `sub` lists only names. Direction and width come from the declarations in the
    // body, so "in" and the 4 bits show that the two were joined.
    EXPECT_EQ(shapes(instance(c.top("top"), "u")), (std::vector<std::string>{"a=in:v/4", "y=out:o"}));
}

TEST(PortConnection, ConnectionErrors) {
    struct Case {
        const char* name;
        const char* inst;
        DiagCode code;
    };
    // The adder has five ports, so the sixth ordered value is one too many. `.b` is an error
    // because the short form needs an existing name and doesn't imply a net, unlike `.b(b)`. `x +
    // 1` is a value that can't be assigned to, so it can't take an output.
    const Case cases[] = {
        {"too many ordered", "adder u(x, x, z, w, n, x);", DiagCode::TooManyPortConnections},
        {"named port not found", "adder u(.a(x), .nope(x));", DiagCode::UnknownPort},
        {"duplicate named", "adder u(.a(x), .a(x));", DiagCode::DuplicatePortConnection},
        {".name without a match", "adder u(.a(x), .b);", DiagCode::UndeclaredIdentifier},
        {"output to a non-lvalue", "adder u(.s(x + 1));", DiagCode::NotAnLValue},
    };
    for (const Case& k : cases) {
        std::string top = std::string("module top; logic [7:0] x; logic [8:0] z; wire w; int n;\n") + k.inst +
                          "\nendmodule\n";
        Compiled c(std::vector<std::string>{kAdder, top});
        EXPECT_EQ(count_code(c, k.code), 1u) << k.name << ::testing::PrintToString(c.codes());
    }
}

TEST(PortConnection, WildcardSkipsPortsWithDefaults) {
    Compiled c(R"(
module sub(input logic a, input logic en = 1'b1, output logic y); endmodule
module top; logic a, y; sub u(.*); endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& u = instance(c.top("top"), "u");
    // `top` has no signal `en`, yet `.*` gives no error because the port has a default. The port
    // keeps its place in the list with a null expression, so positions still match the port list.
    EXPECT_EQ(shapes(u), (std::vector<std::string>{"a=in:a/1", "en=-", "y=out:y"}));
    // The wildcard mark tells this connection apart from a port that was simply left out of a
    // named list.
    EXPECT_TRUE(u.get_port_connections()[1]->is_wildcard());
}

TEST(PortConnection, EmptyParenthesesMeanNoConnections) {
    // The empty parentheses must not be read as one blank ordered connection, which would be one
    // more than a module without ports can take.
    Compiled c("module leaf; endmodule module top; leaf u(); endmodule");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    EXPECT_TRUE(instance(c.top("top"), "u").get_port_connections().empty());
}

TEST(PortConnection, UdpInstancesAreGateInstances) {
    // An instance of a user-defined primitive is written exactly like a module instance, so the
    // kind of symbol can only be decided by finding out what `mux2` names.
    Compiled c(R"(
primitive mux2 (out, a, b, s);
  output out; input a, b, s;
  table
    0 ? 0 : 0;
    1 ? 0 : 1;
    ? 0 1 : 0;
    ? 1 1 : 1;
  endtable
endprimitive
module top; wire y, p, q, sel; mux2 m(y, p, q, sel); endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const Symbol* m = c.top("top").find("m");
    ASSERT_NE(m, nullptr);
    // Checked with ASSERT because the casts below are valid only for this kind of symbol.
    ASSERT_EQ(m->kind, SymbolKind::PrimitiveInstance);
    EXPECT_EQ(m->as<PrimitiveInstanceSymbol>().primitive_name(), "mux2");
    // One connection for each terminal: the output `y` and the inputs `p`, `q` and `sel`.
    EXPECT_EQ(m->as<PrimitiveInstanceSymbol>().get_port_connections().size(), 4u);
}

}  // namespace
}  // namespace korvel::sv::test
