// The visitor's default walk over the symbol hierarchy, handler dispatch and handlers that
// continue (or not) into the node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sv/visit/ast_visitor.hpp"
#include "visit_fixture.hpp"

namespace korvel::sv::test {
namespace {

// Records "Kind name" for every symbol the default walk reaches.
struct SymbolRecorder : AstVisitor<SymbolRecorder, false, false> {
    // Holds the symbols in visiting order, a parent before its children, because handle appends
    // before it descends.
    std::vector<std::string> seen;
    void handle(const Symbol& s) {
        // Unnamed symbols are written as the bare kind with no trailing space, so an element of an
        // instance array reads "Instance" and a loop iteration reads "GenerateBlock".
        seen.push_back(std::string(to_string(s.kind)) + (s.name.empty() ? "" : " " + std::string(s.name)));
        // This handler takes the base class Symbol, so it catches all the kinds. Without this call
        // the walk would end at the first symbol it is given.
        visit_default(s);
    }
};

// Puts one item on each line, so two lists compare as single strings and a mismatch shows up as
// differing lines. For example {"a", "b"} becomes "a\nb\n".
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += s + "\n";
    return out;
}

// Adding a declaration here means adding its symbols to the expected list at the same position.
// Box is used only with W = 3 and u_arr has two elements, which fixes how often their contents
// appear in that list.
const char* const kHierarchy = R"(
package pkg;
  function automatic int twice(int v); return v * 2; endfunction
endpackage
interface bus_if;
  logic req;
  modport mst(output req);
endinterface
checker chk(logic a);
endchecker
class Cls;
  int count;
  function void bump(); count++; endfunction
endclass
class Box #(int W = 1);
  logic [W-1:0] v;
endclass
module leaf #(parameter int W = 2) (input logic [W-1:0] d);
endmodule
module top(input logic clk);
  logic [1:0] sig;
  Box #(3) b3;
  bus_if bus();
  leaf u_leaf(.d(sig));
  leaf u_arr[1:0] (.d(sig));
  if (1) begin : g_if
    logic gi;
  end
  for (genvar i = 0; i < 2; i++) begin : g_for
    logic gf;
  end
  clocking cb @(posedge clk);
    input sig;
  endclocking
  covergroup cg @(posedge clk);
    coverpoint sig;
  endgroup
  chk u_chk(clk);
  task automatic run(input int n);
  endtask
endmodule
)";

// The module leaf and the interface bus_if are not listed at their declarations; they show up only
// as bodies beneath their instances. An Instance carries the instance name, its InstanceBody the
// definition name, as in "Instance bus" followed by "InstanceBody bus_if".
TEST(AstVisitorWalk, ReachesEveryScopeKindInMemberOrder) {
    Design d(kHierarchy);
    // Checked first, since an error in the source could change the hierarchy and make a later
    // mismatch misleading.
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    SymbolRecorder r;
    r.visit(d.root());
    // Some declarations yield several symbols. A port gives a Port and a Net, and the int function
    // twice gives an extra Variable of its own name, which the void function bump does not. The
    // loop runs for i = 0 and 1, so two blocks appear, each with its own Parameter i. The
    // coverpoint adds no line under the covergroup.
    const std::vector<std::string> expected = {
        "Root $root",
        "CompilationUnit",
        "Package pkg",
        "Subroutine twice",
        "FormalArgument v",
        "Variable twice",
        "Checker chk",
        "ClassType Cls",
        "ClassProperty count",
        "Subroutine bump",
        "GenericClassDef Box",
        "ClassType Box",
        "Parameter W",
        "ClassProperty v",
        "Instance top",
        "InstanceBody top",
        "Port clk",
        "Net clk",
        "Variable sig",
        "Variable b3",
        "Instance bus",
        "InstanceBody bus_if",
        "Variable req",
        "Modport mst",
        "ModportPort req",
        "Instance u_leaf",
        "InstanceBody leaf",
        "Parameter W",
        "Port d",
        "Net d",
        "InstanceArray u_arr",
        "Instance",
        "InstanceBody leaf",
        "Parameter W",
        "Port d",
        "Net d",
        "Instance",
        "InstanceBody leaf",
        "Parameter W",
        "Port d",
        "Net d",
        "GenerateBlock g_if",
        "Variable gi",
        "GenerateBlockArray g_for",
        "GenerateBlock",
        "Parameter i",
        "Variable gf",
        "GenerateBlock",
        "Parameter i",
        "Variable gf",
        "ClockingBlock cb",
        "ClockVar sig",
        "Covergroup cg",
        "CheckerInstance u_chk",
        "Subroutine run",
        "FormalArgument n",
    };
    EXPECT_EQ(joined(r.seen), joined(expected));
}

// A handler for the body that does not call visit_default stops the walk there; one that does
// sees the members after its own work.
struct BodyCounter : AstVisitor<BodyCounter, false, false> {
    // While false, the first body reached is also the last, since nothing below it is visited.
    bool continue_into_body = false;
    std::vector<std::string> events;
    void handle(const InstanceBodySymbol& body) {
        events.push_back("body " + std::string(body.name));
        // The nested visit runs between the two events, so the events of an inner body fall
        // between "body" and "end" of the outer one.
        if (continue_into_body) visit_default(body);
        events.push_back("end " + std::string(body.name));
    }
    // Does not descend further. The port a of sub is reported once, although the full recorder
    // lists both a Port and a Net for such a port.
    void handle(const ValueSymbol& v) { events.push_back("value " + std::string(v.name)); }
};

TEST(AstVisitorWalk, HandlerDecidesWhetherTheWalkContinues) {
    Design d(R"(
module sub(input logic a);
  logic x;
endmodule
module top;
  logic y;
  sub u(.a(y));
endmodule
)");
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    BodyCounter stop;
    stop.visit(d.root());
    // The instance u lies inside the body of top, so neither sub nor the variable y is reached.
    EXPECT_EQ(joined(stop.events), joined({"body top", "end top"}));

    BodyCounter go;
    go.continue_into_body = true;
    go.visit(d.root());
    // y is declared before u, so it comes before the nested body. "end top" is last because its
    // handler resumes only after the whole subtree is done.
    EXPECT_EQ(joined(go.events),
              joined({"body top", "value y", "body sub", "value a", "value x", "end sub", "end top"}));
}

// A handler written for a base class receives every derived kind; the most derived handler wins.
struct ValueKinds : AstVisitor<ValueKinds, false, false> {
    std::vector<std::string> seen;
    void handle(const ValueSymbol& v) { seen.push_back(std::string(to_string(v.kind)) + " " + std::string(v.name)); }
    // The "net!" mark shows which overload ran. If the ValueSymbol handler had taken the wire, the
    // entry would start with the kind name instead.
    void handle(const NetSymbol& n) { seen.push_back("net! " + std::string(n.name)); }
};

// Classes, modules and the function itself match neither handler, so the default walk passes
// through them to the values inside. The enum values A and B are reached through the typedef's
// place in the module, and f adds its argument and then the variable named after it.
TEST(AstVisitorWalk, BaseClassHandlersCatchDerivedKinds) {
    Design d(R"(
class C;
  rand int p;
endclass
module top;
  parameter int P = 1;
  wire w;
  int v;
  typedef enum {A, B} e_t;
  function int f(int arg); return arg; endfunction
endmodule
)");
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    ValueKinds r;
    r.visit(d.root());
    EXPECT_EQ(joined(r.seen), joined({"ClassProperty p", "Parameter P", "net! w", "Variable v", "EnumValue A",
                                      "EnumValue B", "FormalArgument arg", "Variable f"}));
}

// Visiting starts anywhere: a single body, a generic class (its specializations only).
TEST(AstVisitorWalk, StartsFromAnyNode) {
    // Variables a and c both use W = 2, so three variables lead to two specializations, W = 2 and
    // W = 4.
    Design d(R"(
class Box #(int W = 1);
  logic [W-1:0] v;
endclass
module top;
  Box #(2) a;
  Box #(4) b;
  Box #(2) c;
endmodule
)");
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    const Symbol* generic = d.comp.get_root().compilation_units()[0]->find("Box");
    // An ASSERT rather than an EXPECT, because the pointer is dereferenced just below.
    ASSERT_NE(generic, nullptr);
    SymbolRecorder r;
    r.visit(*generic);
    EXPECT_EQ(joined(r.seen), joined({"GenericClassDef Box", "ClassType Box", "Parameter W", "ClassProperty v",
                                      "ClassType Box", "Parameter W", "ClassProperty v"}));
    SymbolRecorder body;
    // Starting at the body leaves out the Root and Instance lines. The variables have class types,
    // yet the walk does not go from a variable into its class.
    body.visit(d.top("top"));
    EXPECT_EQ(joined(body.seen), joined({"InstanceBody top", "Variable a", "Variable b", "Variable c"}));
}

}  // namespace
}  // namespace korvel::sv::test
