// Hierarchical references: downward into instances, generate blocks and interfaces, upward to
// enclosing instances and from the top, in continuous assignments and procedural code, and as
// constants when the compilation allows hierarchical names in constant expressions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sv/binding/expression.hpp"
#include "sv/binding/statement.hpp"
#include "sv/binding/scope_name_resolver.hpp"
#include "sv/binding/hierarchy_binding.hpp"
#include "sv/binding/hierarchy_lookup.hpp"
#include "sv/symbols/generate_symbols.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv_symbols/symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// Checks that dotted names find exactly the right symbol, from three entry points: the plain path
// lookup on a list of names, the resolver that works on reference syntax with selects, and the
// binder that produces expressions. The tests compile small designs, fetch the expected symbol by
// walking instances and bodies, and compare addresses, so a symbol of the same name in another
// instance does not pass. Others look at the recorded path steps, at diagnostics for bad names,
// and at constant contexts, where a compilation flag decides whether such names are allowed.
size_t count_code(Compiled& c, DiagCode code) {
    auto diags = c.comp.get_all_diagnostics();
    return static_cast<size_t>(std::count_if(diags.begin(), diags.end(), [&](const Diagnostic& d) { return d.code == code; }));
}

// The function returns a reference and has nothing to return for a missing instance. It therefore
// records the name and then throws, which ends the calling test before it can use a wrong symbol.
const InstanceSymbol& instance(const Scope& scope, std::string_view name) {
    const Symbol* s = scope.find(name);
    if (!s || s->kind != SymbolKind::Instance) {
        ADD_FAILURE() << "no instance " << name;
        throw std::runtime_error("missing instance");
    }
    return s->as<InstanceSymbol>();
}

// The right sides of the continuous assignments of a scope, in order.
std::vector<const Expression*> assign_rhs(const Scope& scope) {
    std::vector<const Expression*> out;
    for (const Symbol* m : scope.members()) {
        if (auto* ca = m->as_if<ContinuousAssignSymbol>()) {
            const Expression* e = ca->get_assignment();
            // An assignment is reduced to its right side; a null or differently shaped result is
            // passed on unchanged. Each continuous assignment thus yields one entry, and the
            // caller can check the number.
            out.push_back(e && e->kind == ExpressionKind::Assignment ? &e->as<AssignmentExpression>().right() : e);
        }
    }
    return out;
}

// Requires an instance called `bus` in the given scope; neither lookup is checked for null.
const Symbol* instance_body_valid(const Scope& top) {
    return top.find("bus")->as<InstanceSymbol>().body().find("valid");
}

// Binding may wrap a reference in conversions to fit its target, even several deep. The tests look
// at the reference itself, so all outer conversions are peeled off.
const Expression& strip(const Expression& e) {
    const Expression* p = &e;
    while (p->kind == ExpressionKind::Conversion) p = &p->as<ConversionExpression>().operand();
    return *p;
}

// `mid` has an unnamed generate block that is reached as `genblk2`. The number is the position of
// the generate construct in its scope, and the named block `g` counts as the first, so a construct
// inserted before it would change the name used in `b2`.
const char* const kDesign = R"(
interface bus_if; logic valid; endinterface
module leaf(bus_if b);
  logic [3:0] sig;
  wire up1 = top.marker;            // absolute, from the top instance
  wire up2 = mid.tag;               // upward, by definition name
  wire up3 = m.tag;                 // upward, by instance name
  wire down = b.valid;              // through an interface port
endmodule
module mid(bus_if b);
  logic tag;
  leaf l(.b(b));
  if (1) begin : g
    logic inner;
  end
  if (1) begin
    logic anon;
  end
endmodule
module top;
  logic marker;
  bus_if bus();
  mid m(.b(bus));
  wire [3:0] a = m.l.sig;
  wire b1 = m.g.inner;
  wire b2 = m.genblk2.anon;
  wire b3 = bus.valid;
  logic [3:0] p;
  wire t;
  assign t = m.tag;
  initial p = m.l.sig;
endmodule
)";

TEST(HierarchyReference, DownwardAndUpwardPaths) {
    CompilationOptions opts;
    opts.top_modules = {"top"};
    Compiled c(kDesign, opts);
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& top = c.top("top");
    const auto& m = instance(top, "m");
    // `l` lives in the body of `m`; the instance symbol gives access to its contents only through
    // body().
    const auto& l = instance(m.body(), "l");
    const Symbol* bus_valid = instance(top, "bus").body().find("valid");
    // Blocks inside `m` are addressed with the path lookup itself, so for `b1` and `b2` the test
    // compares the binder with that lookup rather than with a separate walk.
    const Symbol* g_inner = resolve_hierarchical_path(top, std::vector<std::string_view>{"m", "g", "inner"});
    ASSERT_NE(g_inner, nullptr);
    const Symbol* anon = resolve_hierarchical_path(top, std::vector<std::string_view>{"m", "genblk2", "anon"});
    ASSERT_NE(anon, nullptr);

    // Net declaration assignments of the top and of the leaf, and one continuous assignment.
    struct Case {
        const Scope* scope;
        const char* net;
        const Symbol* target;
    };
    // Each row gives the scope that holds the net, the net, and the symbol its initializer must
    // refer to. `up2` and `up3` expect the same `tag`, since the name of the enclosing module and
    // the name of its instance lead to the same place. `b3` and `down` also meet, once directly
    // and once through the port.
    const Case cases[] = {
        {&top, "a", l.body().find("sig")},    {&top, "b1", g_inner},
        {&top, "b2", anon},                   {&top, "b3", bus_valid},
        {&l.body(), "up1", top.find("marker")}, {&l.body(), "up2", m.body().find("tag")},
        {&l.body(), "up3", m.body().find("tag")}, {&l.body(), "down", bus_valid},
    };
    for (const Case& k : cases) {
        const Expression* init = k.scope->find(k.net)->as<ValueSymbol>().get_initializer();
        ASSERT_NE(init, nullptr) << k.net;
        const Expression& e = strip(*init);
        ASSERT_EQ(e.kind, ExpressionKind::HierarchicalValue) << k.net;
        // Compares addresses, not names, so the reference must end in this very instance.
        EXPECT_EQ(e.as<HierarchicalValueExpression>().symbol(), k.target) << k.net;
    }
    auto assigns = assign_rhs(top);
    // Only `assign t = m.tag` counts here. The `wire x = ...` declarations keep their expression
    // as the initializer of the net and add no continuous assignment symbol.
    ASSERT_EQ(assigns.size(), 1u);
    ASSERT_EQ(strip(*assigns[0]).kind, ExpressionKind::HierarchicalValue);
    EXPECT_EQ(strip(*assigns[0]).as<HierarchicalValueExpression>().symbol(), m.body().find("tag"));

    // Procedural code.
    const ProceduralBlockSymbol* proc = nullptr;
    // The loop keeps the last procedural block it meets, which is unambiguous because `top` has a
    // single `initial`.
    for (const Symbol* s : top.members())
        if (auto* p = s->as_if<ProceduralBlockSymbol>()) proc = p;
    ASSERT_NE(proc, nullptr);
    const Statement* body = proc->get_body();
    ASSERT_NE(body, nullptr);
    // The `initial` has no begin/end, so its body is the expression statement itself and not a
    // block around it.
    ASSERT_EQ(body->kind, StatementKind::ExpressionStatement);
    const auto& assign = body->as<ExpressionStatement>().expr().as<AssignmentExpression>();
    EXPECT_EQ(strip(assign.right()).as<HierarchicalValueExpression>().symbol(), l.body().find("sig"));
}

TEST(HierarchyReference, PathStepsAreTheSymbolsAsWritten) {
    CompilationOptions opts;
    opts.top_modules = {"top"};
    Compiled c(kDesign, opts);
    const auto& top = c.top("top");
    const auto& l = instance(instance(top, "m").body(), "l");
    std::vector<const Symbol*> steps;
    // The search starts inside `l`, where `b` is a port. The lookup then continues in the
    // connected interface instance, so the recorded steps name the port while the result belongs
    // to `bus`.
    const Symbol* s = resolve_hierarchical_path(l.body(), std::vector<std::string_view>{"b", "valid"}, &steps);
    // One step is recorded for each name written; passing from the port to the interface instance
    // adds none.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], l.body().find("b"));  // the interface port, not the instance behind it
    EXPECT_EQ(s, instance(top, "bus").body().find("valid"));
}

TEST(HierarchyReference, UnresolvedPathsAreErrors) {
    Compiled c(R"(
module leaf; logic x; endmodule
module top; leaf u(); wire a = u.nosuch; wire b = nosuch.x; endmodule
)");
    // The two paths break at different points, `u.nosuch` at the last name and `nosuch.x` at the
    // first, and both are expected to give the same code, once each.
    EXPECT_EQ(count_code(c, DiagCode::UndeclaredIdentifier), 2u) << ::testing::PrintToString(c.codes());
}

TEST(HierarchyReference, ConstantHierarchicalReferences) {
    const char* source = R"(
module leaf #(parameter P = 3); endmodule
module top; leaf #(7) u(); localparam Q = u.P + 1; localparam B = $bits(u.P); endmodule
)";
    {
        CompilationOptions opts;
        opts.flags = CompilationFlags::AllowHierarchicalConst;
        Compiled c(source, opts);
        // The override must be seen through the path: `u.P` is 7, so `Q` is 7 + 1 = 8. The default
        // of 3 would give 4.
        EXPECT_EQ(integer_text(c.top("top").find("Q")->as<ParameterSymbol>().get_value()), "8");
        // The system-function case is reported (excluded from counts by the driver) and still evaluated.
        EXPECT_EQ(count_code(c, DiagCode::SysFuncHierarchicalNotAllowed), 1u) << ::testing::PrintToString(c.codes());
        // `P` has no declared type and takes that of its value, the integer literal 7, so $bits
        // yields 32.
        EXPECT_EQ(integer_text(c.top("top").find("B")->as<ParameterSymbol>().get_value()), "32");
    }
    {
        Compiled c(source);
        // Without the flag the same text must be reported. The lower bound leaves open whether one
        // or both of the references produce this code.
        EXPECT_GE(count_code(c, DiagCode::HierarchicalNotAllowedInConstant), 1u) << ::testing::PrintToString(c.codes());
    }
}

// Paths with constant selects into instance arrays and generate-loop arrays, resolved from the
// syntax of the reference.
TEST(HierarchyReference, SelectsIntoArrays) {
    Compiled c(R"(
module leaf #(parameter K = 0); logic x; endmodule
module top;
  localparam I = 1;
  leaf u_arr[2:0]();
  leaf grid[2][3]();
  for (genvar i = 0; i < 3; i++) begin : gen
    leaf #(i) inner();
    logic y;
  end
  wire r1 = u_arr[I].x;
  wire r2 = gen[2].y;
  wire r3 = grid[1][2].x;
  wire r4 = gen[1].inner.x;
  wire r5 = u_arr[7].x;
endmodule
)");
    const auto& top = c.top("top");
    // Takes the initializer's syntax from the net's declarator and resolves it directly, so these
    // checks do not depend on the binder. `error` is optional and needed only where a failure is
    // expected.
    auto ref_of = [&](const char* net, bool* error = nullptr) {
        const auto& decl = top.find(net)->get_syntax()->as<DeclaratorSyntax>();
        const auto& init = decl.initializer()->as<EqualsValueClauseSyntax>();
        return resolve_hierarchical_reference(top, *init.value(), error);
    };
    const auto& u_arr = top.find("u_arr")->as<InstanceArraySymbol>();
    auto r1 = ref_of("r1");
    ASSERT_TRUE(r1.has_value());
    // A select is a step of its own: the array, the element picked by `[I]` and the member `x`
    // make three entries.
    ASSERT_EQ(r1->path.size(), 3u);
    EXPECT_EQ(r1->path[0].symbol, &u_arr);
    EXPECT_EQ(r1->path[1].symbol, u_arr.element_at_index(1));
    // Array elements carry no name, so the selector is what tells them apart. It holds the
    // evaluated constant 1, not the parameter `I`.
    EXPECT_EQ(r1->path[1].name, "");
    EXPECT_EQ(std::get<int32_t>(r1->path[1].selector), 1);
    EXPECT_EQ(r1->symbol, u_arr.element_at_index(1)->as<InstanceSymbol>().body().find("x"));

    auto r2 = ref_of("r2");
    ASSERT_TRUE(r2.has_value());
    ASSERT_EQ(r2->path.size(), 3u);
    EXPECT_EQ(r2->path[0].symbol->kind, SymbolKind::GenerateBlockArray);
    EXPECT_EQ(std::get<int32_t>(r2->path[1].selector), 2);
    EXPECT_EQ(r2->symbol->name, "y");
    // All three `gen` blocks have a `y`, so the name alone proves little. The parent scope shows
    // that it is the one in the selected block.
    EXPECT_EQ(r2->symbol->get_parent_scope(), r2->path[1].symbol->as_scope());

    auto r3 = ref_of("r3");
    ASSERT_TRUE(r3.has_value());
    // Two dimensions give two select steps: `grid`, `[1]`, `[2]`, `x`. The instance is therefore
    // at position 2, and its array path must list both indices, outermost first.
    ASSERT_EQ(r3->path.size(), 4u);
    const auto& elem = r3->path[2].symbol->as<InstanceSymbol>();
    EXPECT_EQ(std::vector<int32_t>(elem.get_array_path().begin(), elem.get_array_path().end()),
              (std::vector<int32_t>{1, 2}));

    auto r4 = ref_of("r4");
    ASSERT_TRUE(r4.has_value());
    ASSERT_EQ(r4->path.size(), 4u);
    const Symbol& inner = *r4->path[2].symbol;
    // `K` was set from the genvar, so the value 1 shows that `gen[1]` was entered and not a
    // neighbouring block.
    EXPECT_EQ(integer_text(inner.as<InstanceSymbol>().body().find("K")->as<ParameterSymbol>().get_value()), "1");

    // Starts as false so that a true value can only come from the call. Index 7 lies outside
    // `[2:0]`, and the result must be both empty and marked as an error.
    bool error = false;
    EXPECT_FALSE(ref_of("r5", &error).has_value());
    EXPECT_TRUE(error);
}

// The binding helper makes HierarchicalValueExpressions whose path holds every symbol as
// written, with the selectors of array elements.
TEST(HierarchyReference, BoundPathsCarryEverySymbol) {
    Compiled c(R"(
interface bus_if; logic valid; endinterface
module leaf(bus_if b); logic x; endmodule
module multi(bus_if ps[0:1]); wire r6 = ps[0].valid; endmodule
module top;
  bus_if bus();
  bus_if pair[3:2]();
  multi m(.ps(pair));
  leaf u_arr[1:0](.b(bus));
  for (genvar i = 0; i < 2; i++) begin : gen
    logic y;
  end
  wire r1 = u_arr[1].x;
  wire r2 = gen[0].y;
  wire r3 = u_arr[0].b.valid;
  wire r4 = u_arr[5].x;
  typedef struct packed { logic f; } st_t;
  st_t leaf_like;
  wire r7 = leaf_like.f;
endmodule
)");
    const auto& top = c.top("top");
    BindEnvironment& env = c.comp.bind_environment();
    ScopeNameResolver names(env, top);
    // The context is put together by hand from the compilation's environment and a resolver for
    // `top`, so that single references can be bound directly and with chosen flags.
    BindContext ctx(env, names);
    auto init_of = [&](const char* net) -> const SyntaxNode& {
        const auto& decl = top.find(net)->get_syntax()->as<DeclaratorSyntax>();
        return *decl.initializer()->as<EqualsValueClauseSyntax>().value();
    };
    // Turns a path into text such as "InstanceArray u_arr" or "Instance[1]": the kind, then the
    // name if there is one, then the selector if it is an index. One comparison of string lists
    // thus covers the number, order and content of the steps.
    auto path_of = [](const Expression* e) {
        std::vector<std::string> out;
        for (const HierarchicalPathElement& p : e->as<HierarchicalValueExpression>().path()) {
            std::string text = p.symbol ? std::string(to_string(p.symbol->kind)) : "null";
            if (!p.name.empty()) text += " " + std::string(p.name);
            if (auto* i = std::get_if<int32_t>(&p.selector)) text += "[" + std::to_string(*i) + "]";
            out.push_back(text);
        }
        return out;
    };
    const Expression* r1 = bind_hierarchical_reference(top, init_of("r1"), ctx);
    ASSERT_NE(r1, nullptr);
    ASSERT_EQ(r1->kind, ExpressionKind::HierarchicalValue);
    EXPECT_EQ(path_of(r1), (std::vector<std::string>{"InstanceArray u_arr", "Instance[1]", "Variable x"}));
    EXPECT_EQ(r1->type().get_bit_width(), 1u);
    const Expression* r2 = bind_hierarchical_reference(top, init_of("r2"), ctx);
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(path_of(r2), (std::vector<std::string>{"GenerateBlockArray gen", "GenerateBlock[0]", "Variable y"}));
    const Expression* r3 = bind_hierarchical_reference(top, init_of("r3"), ctx);
    ASSERT_NE(r3, nullptr);
    // The third step is the port `b` as written. The interface instance behind it gets no entry,
    // although the check below shows that the target is the `valid` of `bus`.
    EXPECT_EQ(path_of(r3),
              (std::vector<std::string>{"InstanceArray u_arr", "Instance[0]", "InterfacePort b", "Variable valid"}));
    EXPECT_EQ(r3->as<HierarchicalValueExpression>().symbol(), instance_body_valid(top));

    // Through an interface port array: the select indexes the port's range.
    const auto& m = top.find("m")->as<InstanceSymbol>();
    const auto& r6_decl = m.body().find("r6")->get_syntax()->as<DeclaratorSyntax>();
    // `ps` is declared in `multi`, so the start scope is the body of `m`, while `ctx` still
    // carries the resolver made for `top`.
    const Expression* r6 = bind_hierarchical_reference(
        m.body(), *r6_decl.initializer()->as<EqualsValueClauseSyntax>().value(), ctx);
    ASSERT_NE(r6, nullptr);
    // Arrays are joined left to left, whatever their index values: `ps[0:1]` on `pair[3:2]` makes
    // `ps[0]` stand for `pair[3]` and `ps[1]` for `pair[2]`.
    EXPECT_EQ(r6->as<HierarchicalValueExpression>().symbol(),
              top.find("pair")->as<InstanceArraySymbol>().element_at_index(3)->as<InstanceSymbol>().body().find("valid"));

    // A member of a value is not a hierarchical name.
    EXPECT_EQ(bind_hierarchical_reference(top, init_of("r7"), ctx), nullptr);

    // Taken right before the call, so that diagnostics from earlier bindings are not counted as
    // the one for `r4`.
    const size_t before = c.comp.semantic_diagnostics().size();
    const Expression* r4 = bind_hierarchical_reference(top, init_of("r4"), ctx);
    ASSERT_NE(r4, nullptr);
    // `u_arr[5]` is outside `[1:0]`. The path is still recognised as hierarchical, so the result
    // is an expression marked bad plus a diagnostic, not null.
    EXPECT_TRUE(r4->bad());
    EXPECT_GT(c.comp.semantic_diagnostics().size(), before);
    // Not allowed in constant expressions without the compilation flag.
    const Expression* r5 = bind_hierarchical_reference(top, init_of("r1"), ctx.with_flags(BindFlags::Constant));
    ASSERT_NE(r5, nullptr);
    EXPECT_TRUE(r5->bad());
}

}  // namespace
}  // namespace korvel::sv::test

namespace korvel::sv::test {
namespace {

// Paths with selects written in the design bind through the normal binder, in initializers
// and continuous assignments, while a struct member access stays a member access.
TEST(HierarchyReference, SelectPathsBindFromSource) {
    Compiled c(R"(
module leaf; logic x; endmodule
module top;
  leaf u_arr[1:0]();
  for (genvar i = 0; i < 2; i++) begin : gen
    logic y;
  end
  typedef struct packed { logic f; } st_t;
  st_t s;
  wire r1 = u_arr[1].x;
  wire r2 = gen[0].y;
  wire r3 = s.f;
  wire z;
  assign z = gen[1].y;
endmodule
)");
    std::vector<std::string> errors;
    // Keeps errors only, so a warning about the design does not fail the test. This check is also
    // the only one that covers `assign z = gen[1].y`, whose expression is not inspected below.
    for (const Diagnostic& d : c.comp.get_all_diagnostics())
        if (d.is_error()) errors.emplace_back(to_string(d.code));
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    const auto& top = c.top("top");
    auto init_kind = [&](const char* net) {
        const Expression* e = top.find(net)->as<NetSymbol>().get_initializer();
        while (e && e->kind == ExpressionKind::Conversion) e = &e->as<ConversionExpression>().operand();
        // A net without an initializer gives Invalid, which fails the comparison instead of
        // dereferencing null.
        return e ? e->kind : ExpressionKind::Invalid;
    };
    EXPECT_EQ(init_kind("r1"), ExpressionKind::HierarchicalValue);
    EXPECT_EQ(init_kind("r2"), ExpressionKind::HierarchicalValue);
    // `s.f` is written like a path, but `s` is a variable, so it must stay a member access.
    EXPECT_EQ(init_kind("r3"), ExpressionKind::MemberAccess);
}

}  // namespace
}  // namespace korvel::sv::test
