// Elaboration of the Tier 2 constructs: classes and their specializations, assertions,
// sequences and properties, clocking blocks, checkers and covergroups, and the statements that
// only simulation-oriented code uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sv/visit/ast_visitor.hpp"
#include "sv/types/types.hpp"
#include "visit_fixture.hpp"

namespace korvel::sv::test {
namespace {

// Each test compiles a small SystemVerilog text, checks the diagnostics and then inspects the
// resulting symbols. Where the source is legal, an empty diagnostic list is asserted first, so
// later lookups do not run on a broken design. The helpers here go from a name to a symbol, from a
// variable to its class and from a class to a parameter value. Identity matters throughout:
// comparing addresses shows that two uses reach one symbol, which equal names or widths would not.
// For statements, local visitors flatten the tree into strings whose order is compared as a whole.
const Symbol& member(const Scope& scope, std::string_view name) {
    const Symbol* s = scope.find(name);
    if (!s) {
        ADD_FAILURE() << "no member " << name;
        throw std::runtime_error("missing member");
    }
    return *s;
}

// Takes the first compilation unit, which is enough because a Design is built from one text.
// Classes, packages and checkers declared outside a module are looked up from here or from the
// package, not from the top instance.
const Scope& unit_of(Design& d) { return *d.comp.get_root().compilation_units()[0]; }

// Works for class properties as well as module variables, since it needs only a ValueSymbol. The
// type check is non-fatal: a variable of another type records a failure, and the casts below still
// run.
const ClassTypeSymbol& class_of(const Symbol& variable) {
    const Type& t = variable.as<ValueSymbol>().get_type();
    EXPECT_TRUE(t.is_class()) << variable.name;
    return t.get_canonical_type().as<ClassType>().class_symbol()->as<ClassTypeSymbol>();
}

// A value that does not fit int64_t comes back as -1. The expected values in these tests are
// positive, so that case shows up as a mismatch.
int64_t param_value(const ClassTypeSymbol& cls, std::string_view name) {
    const auto& p = member(cls, name).as<ParameterSymbol>();
    return p.get_value().integer().as_int64().value_or(-1);
}

TEST(Tier2Classes, OneSpecializationPerDistinctParameterization) {
    Design d(R"(
class Box #(int W = 1, type T = logic);
  logic [W-1:0] v;
  T extra;
endclass
module top;
  Box #(8) a;
  Box #(16) b;
  Box #(8) c;
  Box d;
  Box #(.W(4), .T(byte)) e;
  Box #(4, byte) f;
endmodule
)");
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    // The name of a parameterized class finds the generic definition, not a class type. The
    // concrete classes hang off its specializations().
    const auto& generic = member(unit_of(d), "Box").as<GenericClassDefSymbol>();
    // Six variables give four classes: W=8 for a and c, W=16 for b, the defaults for d, and W=4
    // with byte for e and f.
    ASSERT_EQ(generic.specializations().size(), 4u);
    const InstanceBodySymbol& top = d.top("top");
    const ClassTypeSymbol& a = class_of(member(top, "a"));
    // Repeating the same arguments must yield the very same symbol, because class type identity
    // rests on it.
    EXPECT_EQ(&a, &class_of(member(top, "c")));
    EXPECT_NE(&a, &class_of(member(top, "b")));
    // Named and positional assignments must resolve to the same key: `.W(4), .T(byte)` and `4,
    // byte` share one specialization.
    EXPECT_EQ(&class_of(member(top, "e")), &class_of(member(top, "f")));
    EXPECT_EQ(a.generic_class(), &generic);
    struct Case {
        const char* variable;
        int64_t w;
        uint32_t v_width;
        uint32_t extra_width;
    };
    // The widths prove that members are elaborated per specialization. For e, W=4 makes v `logic
    // [3:0]`, 4 bits wide, and T=byte makes extra 8 bits. For a, T keeps its default logic, so
    // extra is 1 bit while v is 8.
    for (const Case& c : {Case{"a", 8, 8, 1}, Case{"b", 16, 16, 1}, Case{"d", 1, 1, 1}, Case{"e", 4, 4, 8}}) {
        const ClassTypeSymbol& cls = class_of(member(top, c.variable));
        EXPECT_EQ(param_value(cls, "W"), c.w) << c.variable;
        EXPECT_EQ(member(cls, "v").as<ValueSymbol>().get_type().get_bit_width(), c.v_width) << c.variable;
        EXPECT_EQ(member(cls, "extra").as<ValueSymbol>().get_type().get_bit_width(), c.extra_width) << c.variable;
    }
}

TEST(Tier2Classes, BadParameterAssignmentsAreReported) {
    Design d(R"(
class Box #(int W = 1);
  logic [W-1:0] v;
endclass
module top;
  Box #(.DEPTH(3)) a;
  Box #(1, 2, 3) b;
endmodule
class Self extends Self;
endclass
)");
    EXPECT_EQ(d.diagnostics(), (std::vector<std::string>{
                                   "UnknownParameter 6: 'Box' has no parameter named 'DEPTH'",
                                   "WrongArgumentCount 7: wrong number of arguments to 'Box': expected 1, got 3",
                                   "RecursiveDefinition 9: 'Self' recursively depends on its own value",
                               }));
}

TEST(Tier2Classes, SelfReferenceReusesTheSpecializationAndEndlessNestingIsLimited) {
    Design ok(R"(
class Node #(type T = int);
  T value;
  Node #(T) next;
endclass
module top;
  Node #(byte) head;
endmodule
)");
    ASSERT_EQ(ok.diagnostics(), std::vector<std::string>{});
    const ClassTypeSymbol& head = class_of(member(ok.top("top"), "head"));
    // Inside Node #(byte), T is byte, so `Node #(T)` asks for the specialization being elaborated.
    // It has to be found again at that point; creating a fresh one would need another for its own
    // next, without end.
    EXPECT_EQ(&class_of(member(head, "next")), &head);

    // A Design default-constructs its Compilation, so a test that needs its own limits has to set
    // up the pieces by hand.
    CompilationOptions options;
    options.limits.max_instance_depth = 16;
    // Declared before comp so that it is destroyed after it; the syntax tree added below is built
    // with its address.
    SourceManager sources;
    Compilation comp(options);
    comp.add_syntax_tree(SyntaxTree::from_text(R"(
class Deep #(int N = 0);
  Deep #(N + 1) next;
endclass
module top;
  Deep #(0) d;
endmodule
)", "deep.sv", {}, &sources));
    comp.get_root();
    std::vector<std::string> codes;
    // Only the codes are kept, which leaves the message and its position free to change. The list
    // must still hold exactly one entry, so the limit is reported once and not again at each
    // level.
    for (const Diagnostic& diag : comp.get_all_diagnostics()) codes.emplace_back(to_string(diag.code));
    EXPECT_EQ(codes, std::vector<std::string>{"RecursiveInstantiation"});
    const auto& deep = comp.get_root().compilation_units()[0]->find("Deep")->as<GenericClassDefSymbol>();
    // Every level asks for N + 1, so no specialization can be reused. With the limit at 16, N runs
    // from 0 to 16, which makes 17 specializations before the chain is cut.
    EXPECT_EQ(deep.specializations().size(), 17u);
}

TEST(Tier2Classes, OutOfBlockMethodsOfParameterizedClasses) {
    Design d(R"(
class G #(int W = 1);
  logic [W-1:0] v;
  extern function int width();
  extern function new(int init);
endclass
function int G::width(); return $bits(v); endfunction
function G::new(int init); v = init; endfunction
module top;
  G #(3) a;
  G #(5) b;
endmodule
)");
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    const auto& generic = member(unit_of(d), "G").as<GenericClassDefSymbol>();
    ASSERT_EQ(generic.specializations().size(), 2u);
    // The bodies are written once outside the class, yet each specialization has to get its own,
    // since `$bits(v)` depends on W: 3 for a and 5 for b.
    for (const ClassTypeSymbol* spec : generic.specializations()) {
        for (std::string_view method : {"width", "new"}) {
            const Statement* body = member(*spec, method).as<SubroutineSymbol>().get_body();
            ASSERT_NE(body, nullptr);
            // One statement each, the return in width and the assignment in new. An extern
            // prototype left without its body would not give this count.
            EXPECT_EQ(body->as<StatementList>().list().size(), 1u) << method;
        }
    }
    Design bad(R"(
class K;
endclass
function void K::nothing(); endfunction
)");
    EXPECT_EQ(bad.diagnostics(), std::vector<std::string>{"UnknownMember 4: no member named 'nothing' in K"});
}

TEST(Tier2Classes, ForwardTypedefsAndMutualReferences) {
    Design d(R"(
typedef class Later;
class Early;
  Later peer;
  function Later get(); return peer; endfunction
endclass
class Later;
  Early back;
endclass
module top;
  Early e;
endmodule
)");
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    // The forward typedef shares its name with the class, and the lookup must give the class
    // itself. Neither class has parameters, so the symbol is a ClassTypeSymbol directly, with no
    // generic definition between.
    const auto& later = member(unit_of(d), "Later").as<ClassTypeSymbol>();
    const auto& early = member(unit_of(d), "Early").as<ClassTypeSymbol>();
    // Early uses Later before its body appears, and Later refers back to Early. Both directions
    // must end at the full definitions, so resolving one class cannot require the other to be
    // finished.
    EXPECT_EQ(&class_of(member(early, "peer")), &later);
    EXPECT_EQ(&class_of(member(later, "back")), &early);
}

TEST(Tier2Classes, ErrorsInsideClassesAreReportedOnceDuringElaboration) {
    Design d(R"(
class Box #(int W = 1);
  logic [W-1:0] v;
  function void set(); v = missing_name; endfunction
endclass
module top(input logic clk);
  Box #(2) a;
  Box #(3) b;
  clocking cb @(posedge clk);
    input not_a_signal;
  endclocking
endmodule
)");
    // Box #(2) and Box #(3) both contain the bad body of set(), but the list holds its error once.
    // The test never asks for that body or for the clocking block, so collecting diagnostics has
    // to elaborate them by itself.
    EXPECT_EQ(d.diagnostics(), (std::vector<std::string>{
                                   "UndeclaredIdentifier 4: use of undeclared identifier 'missing_name'",
                                   "UndeclaredIdentifier 10: use of undeclared identifier 'not_a_signal'",
                               }));
}

TEST(Tier2Classes, PropertiesMethodsAndInheritance) {
    Design d(R"(
class Base;
  static int instances;
  protected rand bit [3:0] nibble;
  function new(int start = 0); nibble = start; endfunction
  virtual function int peek(); return nibble + later; endfunction
  pure virtual function void must();
  extern function void outside();
  int later;
  constraint c_small { nibble < 4; }
endclass
class Derived extends Base;
  function void must(); nibble = nibble + 1; instances++; endfunction
endclass
function void Base::outside();
  nibble = later[3:0];
endfunction
module top;
  Derived h;
  Base b;
endmodule
)");
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    const auto& base = member(unit_of(d), "Base").as<ClassTypeSymbol>();
    const auto& derived = member(unit_of(d), "Derived").as<ClassTypeSymbol>();
    EXPECT_EQ(derived.base_class(), &base);
    EXPECT_EQ(base.base_class(), nullptr);

    std::vector<std::string> kinds;
    for (const Symbol* m : base.members()) kinds.push_back(std::string(to_string(m->kind)) + " " + std::string(m->name));
    // Members come in declaration order. The method outside stands at its extern prototype, not
    // where its body is written, and the constraint c_small does not appear among the members. The
    // property later comes last although peek() uses it earlier, which works because class bodies
    // see the whole class.
    EXPECT_EQ(kinds, (std::vector<std::string>{"ClassProperty instances", "ClassProperty nibble", "Subroutine new",
                                               "Subroutine peek", "Subroutine must", "Subroutine outside",
                                               "ClassProperty later"}));
    const auto& instances = member(base, "instances").as<ClassPropertySymbol>();
    const auto& nibble = member(base, "nibble").as<ClassPropertySymbol>();
    EXPECT_TRUE(instances.is_static());
    EXPECT_FALSE(nibble.is_static());
    EXPECT_TRUE(nibble.is_rand());
    EXPECT_EQ(nibble.visibility(), ClassVisibility::Protected);
    EXPECT_EQ(nibble.get_type().get_bit_width(), 4u);

    const auto& ctor = member(base, "new").as<SubroutineSymbol>();
    EXPECT_TRUE(has_flag(ctor.flags(), MethodFlags::Constructor));
    ASSERT_EQ(ctor.arguments().size(), 1u);
    EXPECT_NE(ctor.get_body(), nullptr);
    EXPECT_TRUE(has_flag(member(base, "peek").as<SubroutineSymbol>().flags(), MethodFlags::Virtual));
    EXPECT_TRUE(has_flag(member(base, "must").as<SubroutineSymbol>().flags(), MethodFlags::Pure));
    // The extern method got the body written outside the class; the pure one has none.
    const Statement* outside = member(base, "outside").as<SubroutineSymbol>().get_body();
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->as<StatementList>().list().size(), 1u);
    // For a pure method, get_body() returns an empty statement list and not null, so callers
    // cannot use a null check to recognise one; the Pure flag tells it.
    EXPECT_TRUE(member(base, "must").as<SubroutineSymbol>().get_body()->as<StatementList>().list().empty());

    // The derived method's body names inherited members.
    const auto& must = member(derived, "must").as<SubroutineSymbol>();
    const Statement* body = must.get_body();
    ASSERT_NE(body, nullptr);
    // Lookup through the derived class returns the base's own symbol, whose parent scope is still
    // Base. Inherited members are thus shared and not copied into Derived.
    EXPECT_EQ(member(derived, "nibble").get_parent_scope(), &static_cast<const Scope&>(base));

    const auto& h = member(d.top("top"), "h").as<VariableSymbol>();
    EXPECT_EQ(h.get_type().as<ClassType>().class_symbol(), &derived);
}

TEST(Tier2Classes, SpecializationsOfBaseClassesAndClassesInPackages) {
    Design d(R"(
package pkg;
  class Stack #(type T = int, int N = 4);
    T items[N];
    function T top_item(); return items[0]; endfunction
  endclass
endpackage
class Narrow #(int W = 2) extends pkg::Stack #(logic [W-1:0], W);
  function void clear(); items[0] = '0; endfunction
endclass
module top;
  Narrow #(3) n3;
  pkg::Stack #(byte) s;
endmodule
)");
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    const InstanceBodySymbol& top = d.top("top");
    const ClassTypeSymbol& n3 = class_of(member(top, "n3"));
    const ClassTypeSymbol* base = n3.base_class();
    ASSERT_NE(base, nullptr);
    // Narrow #(3) passes its W on twice, as the element type `logic [2:0]` and as N. The base is
    // therefore a specialization with N = 3, not the default 4.
    EXPECT_EQ(param_value(*base, "N"), 3);
    const Type& items = member(*base, "items").as<ValueSymbol>().get_type();
    // items is an array, so its element type is what carries the 3 bits from W.
    EXPECT_EQ(items.get_array_element_type()->get_bit_width(), 3u);
    const auto& stack = member(*d.comp.get_package("pkg"), "Stack").as<GenericClassDefSymbol>();
    // The two are the base of Narrow #(3) and the direct use with byte, where N stays 4. Narrow's
    // default W=2 is never used, so it must not add a third.
    EXPECT_EQ(stack.specializations().size(), 2u);
}

TEST(Tier2Assertions, AssertionStatementsSequencesAndProperties) {
    Design d(R"(
module top(input logic clk);
  logic req, ack;
  sequence s_req; req ##1 ack; endsequence
  property p_hand; @(posedge clk) req |-> s_req; endproperty
  let both(x, y) = x && y;
  a_hand: assert property (p_hand) else $error("handshake");
  cover property (@(posedge clk) req);
  initial begin
    assert (req) else $error("no req");
    assume (ack);
    cover (req && ack) $display("covered");
    assert property (@(posedge clk) ack);
    restrict property (@(posedge clk) req);
    assert final (req || ack);
  end
endmodule
)");
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    const InstanceBodySymbol& top = d.top("top");
    EXPECT_EQ(member(top, "s_req").kind, SymbolKind::Sequence);
    EXPECT_EQ(member(top, "p_hand").kind, SymbolKind::Property);
    EXPECT_EQ(member(top, "both").kind, SymbolKind::Let);

    // Statements are walked and expressions are not, so conditions leave no entries. Each handler
    // records its node before descending, which puts an action right after the assertion that owns
    // it.
    struct Collector : AstVisitor<Collector, true, false> {
        std::vector<std::string> seen;
        void handle(const ProceduralBlockSymbol& p) {
            seen.push_back(std::string(to_string(p.procedure_kind())));
            visit_default(p);
        }
        void handle(const ImmediateAssertionStatement& a) {
            // The suffixes show which branches exist, not what they do: an action that is an
            // expression statement is recorded separately as the walk goes on.
            seen.push_back("immediate " + std::string(to_string(a.assertion_kind())) + (a.is_deferred() ? " deferred" : "") +
                           (a.if_false() ? " else" : "") + (a.if_true() ? " pass" : ""));
            visit_default(a);
        }
        void handle(const ConcurrentAssertionStatement& a) {
            // A pass branch is not recorded here, unlike for immediate assertions. The property is
            // expected as syntax, and "no-property" would mark an assertion that lost it.
            seen.push_back("concurrent " + std::string(to_string(a.assertion_kind())) + (a.if_false() ? " else" : "") +
                           (a.property_syntax() ? "" : " no-property"));
            visit_default(a);
        }
        void handle(const ExpressionStatement& e) {
            // The walk stops here. In this source only the $error and $display calls arrive at
            // this handler.
            seen.push_back("action");
        }
    };
    Collector c;
    c.visit(top);
    // Assertions written directly in the module appear inside an implicit always block. `assume
    // (ack);` counts as having a pass branch because of its empty statement, but no action
    // follows; `assert (req) else` has no pass branch at all. An immediate cover shares the
    // CoverProperty kind with the concurrent one, and `assert final` is told apart by its deferred
    // mark.
    EXPECT_EQ(c.seen, (std::vector<std::string>{
                          "always", "concurrent Assert else", "action",
                          "always", "concurrent CoverProperty",
                          "initial",
                          "immediate Assert else", "action",
                          "immediate Assume pass",
                          "immediate CoverProperty pass", "action",
                          "concurrent Assert",
                          "concurrent Restrict",
                          "immediate Assert deferred pass",
                      }));
}

TEST(Tier2Clocking, ClockingBlocksHoldClockVariables) {
    Design d(R"(
module top(input logic clk);
  logic [7:0] data;
  logic valid, ready;
  default clocking cb @(posedge clk);
    default input #1 output #2;
    input data, valid;
    output ready;
    inout data_io = data;
  endclocking
  global clocking gclk @(posedge clk); endclocking
  default clocking cb;
endmodule
)");
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    const auto& cb = member(d.top("top"), "cb").as<ClockingBlockSymbol>();
    EXPECT_TRUE(cb.is_default());
    EXPECT_NE(cb.event_syntax(), nullptr);
    std::vector<std::string> vars;
    // The members hold the clock variables alone. The `default input #1 output #2` line sets skews
    // and adds no member, so the cast can be applied to each one.
    for (const Symbol* m : cb.members()) {
        const auto& v = m->as<ClockVarSymbol>();
        vars.push_back(std::string(v.name) + " " + std::string(to_string(v.direction())) + " " +
                       std::to_string(v.get_type().get_bit_width()));
    }
    EXPECT_EQ(vars, (std::vector<std::string>{"data input 8", "valid input 1", "ready output 1", "data_io inout 1"}));
    EXPECT_TRUE(member(d.top("top"), "gclk").as<ClockingBlockSymbol>().is_global());
}

TEST(Tier2CheckersAndCovergroups, ElaborateAsTheirOwnKinds) {
    Design d(R"(
checker req_ack(logic req, logic ack, logic clk);
  assert property (@(posedge clk) req |-> ##[1:3] ack);
endchecker
module top(input logic clk);
  logic req, ack;
  req_ack u_chk(req, ack, clk);
  covergroup cg_req @(posedge clk);
    cp: coverpoint req;
  endgroup
  cg_req cg_inst;
endmodule
)");
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    const auto& checker = member(unit_of(d), "req_ack").as<CheckerSymbol>();
    const auto& inst = member(d.top("top"), "u_chk").as<CheckerInstanceSymbol>();
    // The instance must point to the checker declared in the compilation unit, just as a module
    // instance refers to its definition.
    EXPECT_EQ(&inst.checker(), &checker);
    EXPECT_NE(inst.get_connection_syntax(), nullptr);
    const auto& cg = member(d.top("top"), "cg_req").as<CovergroupSymbol>();
    // The covergroup serves as a type of its own, so cg_inst must have exactly the type object
    // that the covergroup symbol returns.
    EXPECT_EQ(&member(d.top("top"), "cg_inst").as<ValueSymbol>().get_type(), &static_cast<const Type&>(cg.get_type()));
}

TEST(Tier2Statements, EventTriggersWaitsAndForks) {
    Design d(R"(
module top;
  event e1, e2;
  logic go;
  initial begin
    -> e1;
    ->> #3 e2;
    ->> @(e1) e2;
    wait_order (e1, e2) go = 1; else go = 0;
    fork go = 1; join_any
    wait fork;
    disable fork;
  end
endmodule
)");
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    struct Collector : AstVisitor<Collector, true, true> {
        std::vector<std::string> seen;
        // A plain trigger has no timing, so the pointer is tested before its kind is read. `->> #3
        // e2` becomes "->> Delay" and `->> @(e1) e2` becomes "->> SignalEvent".
        void handle(const EventTriggerStatement& e) {
            seen.push_back(std::string(e.is_non_blocking() ? "->>" : "->") +
                           (e.timing() ? " " + std::string(to_string(e.timing()->kind)) : ""));
        }
        // The branches are only noted as present and not walked, so the assignments to go leave no
        // trace.
        void handle(const WaitOrderStatement& w) {
            seen.push_back("wait_order " + std::to_string(w.events().size()) + (w.if_true() ? " pass" : "") +
                           (w.if_false() ? " else" : ""));
        }
        // The begin block of the initial also arrives here. It adds no entry, but it must be
        // descended into, or nothing inside it would be recorded.
        void handle(const BlockStatement& b) {
            if (b.block_kind() == StatementBlockKind::JoinAny) seen.push_back("join_any");
            visit_default(b);
        }
        void handle(const WaitForkStatement&) { seen.push_back("wait fork"); }
        void handle(const DisableForkStatement&) { seen.push_back("disable fork"); }
    };
    Collector c;
    c.visit(d.root());
    EXPECT_EQ(c.seen, (std::vector<std::string>{"->", "->> Delay", "->> SignalEvent", "wait_order 2 pass else",
                                                "join_any", "wait fork", "disable fork"}));
}

TEST(Tier2Statements, WaitOrderNeedsEvents) {
    Design d(R"(
module top;
  event e1;
  logic go;
  initial wait_order (e1, go);
endmodule
)");
    std::vector<std::string> diags = d.diagnostics();
    ASSERT_EQ(diags.size(), 1u);
    EXPECT_EQ(diags[0].substr(0, diags[0].find(':')), "InvalidOperandType 5");
}

}  // namespace
}  // namespace korvel::sv::test
