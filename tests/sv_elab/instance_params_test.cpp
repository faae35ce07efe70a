// Instances of modules inside bodies: their bodies, parameter values from ordered, named and
// default assignments, -G overrides of tops, defparam, and the errors of instantiation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv_symbols/symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// Looks a module instance up by name in one scope. A miss records a test failure and then throws,
// because the helper returns a reference and has nothing valid to give back. The ASSERT macros
// can't be used here, since they return void from the enclosing function.
const InstanceSymbol& instance(const Scope& scope, std::string_view name) {
    const Symbol* s = scope.find(name);
    if (!s || s->kind != SymbolKind::Instance) {
        ADD_FAILURE() << "no instance " << name;
        throw std::runtime_error("missing instance");
    }
    return s->as<InstanceSymbol>();
}

std::string param(const Scope& body, std::string_view name) {
    const Symbol* s = body.find(name);
    if (!s || s->kind != SymbolKind::Parameter) return "<none>";
    return integer_text(s->as<ParameterSymbol>().get_value());
}

// Counts diagnostics with exactly this code and ignores all others. Callers compare the count with
// 1 rather than testing for presence, so an error reported twice fails as surely as one that is
// missing.
size_t count_code(Compiled& c, DiagCode code) {
    auto diags = c.comp.get_all_diagnostics();
    return static_cast<size_t>(std::count_if(diags.begin(), diags.end(), [&](const Diagnostic& d) { return d.code == code; }));
}

// L is a localparam computed from W, so it shows whether an override of W reaches the values that
// depend on it: W = 8 must give L = 80. The widths of `a` and `q` follow W in the same way.
const char* const kSub = R"(
module sub #(parameter int W = 4, parameter D = 2, localparam L = W * 10) (input logic [W-1:0] a);
  logic [W-1:0] q;
endmodule
)";

TEST(InstanceParams, OrderedNamedAndDefaultValues) {
    // The expected values are strings because param() returns text.
    struct Case {
        const char* inst;
        const char* w;
        const char* d;
        const char* l;
    };
    // Ordered values fill W first and then D; L takes no part because it is a localparam. In the
    // last case `P + 1` is evaluated in the instantiating module, where P is 12, giving W = 13 and
    // L = 130, while the empty `.D()` keeps the default 2.
    const Case cases[] = {
        {"sub u_def(.a());", "4", "2", "40"},
        {"sub #(8) u_ord(.a());", "8", "2", "80"},
        {"sub #(8, 5) u_ord2(.a());", "8", "5", "80"},
        {"sub #(.D(7)) u_named(.a());", "4", "7", "40"},
        {"sub #(.W(P + 1), .D()) u_expr(.a());", "13", "2", "130"},
    };
    for (const Case& k : cases) {
        std::string top = std::string("module top; localparam P = 12;\n") + k.inst + "\nendmodule\n";
        Compiled c({kSub, top});
        EXPECT_TRUE(c.errors().empty()) << k.inst << ::testing::PrintToString(c.errors());
        const auto& body = c.top("top");
        const InstanceSymbol* inst = nullptr;
        // The instance has a different name in each case, so it is found by its kind. Each source
        // holds a single instance, which makes it unambiguous.
        for (const Symbol* m : body.members())
            if (m->kind == SymbolKind::Instance) inst = &m->as<InstanceSymbol>();
        ASSERT_NE(inst, nullptr) << k.inst;
        EXPECT_EQ(&inst->get_definition(), c.comp.get_definition("sub"));
        EXPECT_TRUE(inst->is_module());
        EXPECT_EQ(param(inst->body(), "W"), k.w) << k.inst;
        EXPECT_EQ(param(inst->body(), "D"), k.d) << k.inst;
        EXPECT_EQ(param(inst->body(), "L"), k.l) << k.inst;
        // The body has two upward links that must not be confused: parent_instance() leads to the
        // instance symbol, while the parent scope is the body of `top` that contains the instance.
        EXPECT_EQ(inst->body().parent_instance(), inst);
        EXPECT_EQ(inst->body().get_parent_scope(), &body);
        // The port width follows the parameter value.
        const auto& a = inst->body().find("a")->as<ValueSymbol>();
        EXPECT_EQ(std::to_string(a.get_type().get_bit_width()), k.w) << k.inst;
    }
}

TEST(InstanceParams, UntypedParameterTakesTheOverrideType) {
    Compiled c(R"(
module sub #(parameter P = 1, parameter int T = 1); endmodule
module top; sub #(.P(8'd5), .T(8'd5)) u(); endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& u = instance(c.top("top"), "u");
    // P has no declared type, so it takes the type of the value that overrides it, and `8'd5`
    // makes it 8 bits wide. T is declared `int`, so the same override is converted and the width
    // stays 32.
    EXPECT_EQ(u.body().find("P")->as<ParameterSymbol>().get_value_type().get_bit_width(), 8u);
    EXPECT_EQ(u.body().find("T")->as<ParameterSymbol>().get_value_type().get_bit_width(), 32u);
}

TEST(InstanceParams, TwoInstancesKeepTheirOwnBodies) {
    Compiled c(std::vector<std::string>{kSub, R"(
module top;
  sub #(.W(4)) u_a(.a());
  sub #(.W(8)) u_b(.a());
  wire w;
endmodule
)"});
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("top");
    // Member order is declaration order; each instance has a body of its own.
    std::vector<std::string> names;
    for (const Symbol* m : body.members()) names.emplace_back(m->name);
    EXPECT_EQ(names, (std::vector<std::string>{"u_a", "u_b", "w"}));
    const auto& a = instance(body, "u_a");
    const auto& b = instance(body, "u_b");
    EXPECT_NE(&a.body(), &b.body());
    EXPECT_EQ(param(a.body(), "W"), "4");
    EXPECT_EQ(param(b.body(), "W"), "8");
    // A variable declared in the body is checked as well as the parameter, since a body shared
    // between the two instances would give `q` one width for both.
    EXPECT_EQ(a.body().find("q")->as<ValueSymbol>().get_type().get_bit_width(), 4u);
    EXPECT_EQ(b.body().find("q")->as<ValueSymbol>().get_type().get_bit_width(), 8u);
    // Only `top` is a top: `sub` is instantiated.
    ASSERT_EQ(c.comp.get_root().top_instances().size(), 1u);
}

TEST(InstanceParams, BodyParametersWithoutPortListAreOverridable) {
    // Without a parameter port list, body `parameter`s are the overridable ones, in order; the
    // override is in place before the generate condition that depends on it is evaluated.
    Compiled c(R"(
module sub;
  parameter A = 1;
  parameter B = 2;
  if (A > 5) begin : big
    logic x;
  end
endmodule
module top; sub #(9, 3) u(); endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& u = instance(c.top("top"), "u");
    EXPECT_EQ(param(u.body(), "A"), "9");
    EXPECT_EQ(param(u.body(), "B"), "3");
    // With the default A = 1 the condition `A > 5` is false, so the block can only exist if the
    // condition saw the overriding 9.
    EXPECT_NE(u.body().find("big"), nullptr);
}

TEST(InstanceParams, TopOverridesApplyBeforeGenerateConditions) {
    CompilationOptions opts;
    // Overrides of a top are given as `name=value` text. The value 16 matters: the default 8 fails
    // `W > 8`, so the block `wide` appears only when the override arrives before the condition is
    // evaluated.
    opts.param_overrides = {"W=16"};
    Compiled c(R"(
module top #(parameter W = 8);
  if (W > 8) begin : wide
    logic [W-1:0] x;
  end
endmodule
)", opts);
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    EXPECT_EQ(param(c.top("top"), "W"), "16");
    EXPECT_NE(c.top("top").find("wide"), nullptr);
}

TEST(InstanceParams, TypeParameterOverride) {
    Compiled c(R"(
typedef logic [11:0] word_t;
module sub #(parameter type T = logic [3:0]); T v; endmodule
module top; sub #(.T(word_t)) u1(); sub #(byte) u2(); sub u3(); endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& top = c.top("top");
    // The variable `v` is declared with type T, so its width reveals the type chosen: 12 bits from
    // the named override `word_t`, 8 from the ordered override `byte`, and 4 from the default.
    EXPECT_EQ(instance(top, "u1").body().find("v")->as<ValueSymbol>().get_type().get_bit_width(), 12u);
    EXPECT_EQ(instance(top, "u2").body().find("v")->as<ValueSymbol>().get_type().get_bit_width(), 8u);
    EXPECT_EQ(instance(top, "u3").body().find("v")->as<ValueSymbol>().get_type().get_bit_width(), 4u);
}

TEST(InstanceParams, Defparam) {
    // Both defparams stand before the instances they name, so their targets can't be looked up at
    // the point where the statement is read. The second path also passes through `mid` to reach a
    // parameter one level further down.
    Compiled c(R"(
module leaf #(parameter P = 1); endmodule
module mid; leaf l(); endmodule
module top;
  defparam u1.P = 5;
  defparam u2.l.P = 7;
  leaf #(.P(3)) u1();
  mid u2();
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& top = c.top("top");
    // defparam takes precedence over the instance's own override (IEEE 1800 23.10.3).
    EXPECT_EQ(param(instance(top, "u1").body(), "P"), "5");
    EXPECT_EQ(param(instance(instance(top, "u2").body(), "l").body(), "P"), "7");
}

TEST(InstanceParams, InstantiationErrors) {
    struct Case {
        const char* name;
        const char* source;
        DiagCode code;
    };
    // The localparam `L` does exist in `s`, yet naming it in an override gives the same error as a
    // name that isn't there. A defparam is rejected both when its path enters a generate block and
    // when the statement itself stands in one. Only the listed code is counted, so a case may
    // produce other diagnostics too.
    const Case cases[] = {
        {"unknown module", "module top; nosuch u(); endmodule", DiagCode::UnknownModule},
        {"named parameter not found", "module s #(parameter P = 1); endmodule module top; s #(.Q(2)) u(); endmodule",
         DiagCode::UnknownParameter},
        {"localparam override", "module s #(parameter P = 1); localparam L = 2; endmodule module top; s #(.L(2)) u(); endmodule",
         DiagCode::UnknownParameter},
        {"too many ordered", "module s #(parameter P = 1); endmodule module top; s #(1, 2) u(); endmodule",
         DiagCode::WrongArgumentCount},
        {"parameter without value", "module s #(parameter P); endmodule module top; s u(); endmodule",
         DiagCode::ParameterWithoutValue},
        {"defparam target missing", "module s #(parameter P = 1); endmodule module top; defparam u.Q = 1; s u(); endmodule",
         DiagCode::DefparamTargetMissing},
        {"defparam into a generate block",
         "module s #(parameter P = 1); endmodule module top; defparam g.u.P = 2; if (1) begin : g s u(); end endmodule",
         DiagCode::UnsupportedDefparam},
        {"defparam in generate", "module s #(parameter P = 1); endmodule module top; s u(); if (1) begin : g defparam u.P = 2; end endmodule",
         DiagCode::UnsupportedDefparam},
    };
    for (const Case& k : cases) {
        Compiled c(k.source);
        EXPECT_EQ(count_code(c, k.code), 1u) << k.name << ::testing::PrintToString(c.codes());
    }
}

TEST(InstanceParams, ProblemsOfADefinitionAreReportedOncePerLocation) {
    // `nosuch_net` is the target of a continuous assignment, which implies a net, so `missing` is
    // the only undeclared name. The module is instantiated five times, twice alone and three times
    // through the array, but the error must appear once.
    Compiled c("module leaf; assign nosuch_net = 1'b0; wire w = missing; endmodule\n"
               "module top; leaf a(); leaf b(); leaf arr[3](); endmodule\n");
    EXPECT_EQ(count_code(c, DiagCode::UndeclaredIdentifier), 1u) << ::testing::PrintToString(c.codes());
}

// Malformed or absurd instantiations give errors and a clean return.
TEST(InstanceParams, BadInstantiationsAreReportedWithoutCrashing) {
    // The first two entries are syntax errors. The array sizes cover zero, a negative number, an
    // unknown bit, and a range of 2147483647 + 2147483647 + 1 = 4294967295 elements, which doesn't
    // fit a signed 32-bit integer. The rest are bad parameter values, bad port lists and names
    // declared twice.
    const char* const bodies[] = {
        "sub #( u();",
        "sub u(.a(;",
        "sub u[0]();",
        "sub u[-3]();",
        "sub u[2147483647:-2147483647]();",
        "sub u[1'bx]();",
        "sub #(.W(nosuch)) u();",
        "sub #(.W(\"text\")) u();",
        "sub u(.a(1), .a(2), .b(3));",
        "sub u(1, 2, 3, 4, 5, 6, 7);",
        "sub #(.T(int)) u();",
        "sub u(.*, .*);",
        "sub u(), u();",
        "sub u(); wire u;",
    };
    for (const char* body : bodies) {
        std::string text = std::string("module sub #(parameter int W = 1) (input logic [W-1:0] a); endmodule\n") +
                           "module top; logic x; " + body + " endmodule\n";
        CompilationOptions opts;
        // Naming the top fixes the module to elaborate even when the broken text leaves it unclear
        // whether `sub` is instantiated.
        opts.top_modules = {"top"};
        Compiled c(text, opts);
        // Only the presence of an error is required, not its code, since several codes could fit a
        // malformed text. A crash or an endless loop fails the test by itself.
        EXPECT_FALSE(c.errors().empty()) << body;
    }
}

TEST(InstanceParams, RecursiveInstantiationStopsAtTheDepthLimit) {
    CompilationOptions opts;
    opts.limits.max_instance_depth = 16;
    // Passing `N + 1` gives every level a different parameter value, so the recursion can't be
    // recognised by finding the same module with the same parameters again. The depth limit has to
    // stop it.
    Compiled c(R"(
module r #(parameter N = 0); r #(N + 1) next(); endmodule
module top; r u(); endmodule
)", opts);
    EXPECT_EQ(count_code(c, DiagCode::RecursiveInstantiation), 1u) << ::testing::PrintToString(c.codes());
    // The chain goes as deep as the limit allows and no further.
    const InstanceSymbol* inst = &instance(c.top("top"), "u");
    // `u` itself is level 1, so the count includes the outermost instance.
    int depth = 1;
    // The walk ends at the first body in which `next` can't be found. That is the body at the
    // limit, which is marked as uninstantiated: of the 16 levels, 15 are elaborated and the last
    // is only a placeholder.
    while (const Symbol* next = inst->body().find("next")) {
        inst = &next->as<InstanceSymbol>();
        ++depth;
    }
    EXPECT_EQ(depth, 16);
    EXPECT_TRUE(inst->body().is_uninstantiated());
}

// Instance bodies elaborated below `scope` (uninstantiated ones left out).
size_t elaborated_bodies(const Scope& scope) {
    size_t count = 0;
    // An explicit stack replaces recursion, so the depth of the design under test doesn't become
    // call depth here. The order of the visit doesn't affect the count.
    std::vector<const Symbol*> pending(scope.members().begin(), scope.members().end());
    while (!pending.empty()) {
        const Symbol* s = pending.back();
        pending.pop_back();
        if (s->kind == SymbolKind::InstanceArray) {
            // An array isn't counted itself. Its elements go back on the stack and are judged one
            // by one, which also handles arrays whose elements are arrays.
            for (const Symbol* e : s->as<InstanceArraySymbol>().elements()) pending.push_back(e);
        } else if (s->kind == SymbolKind::Instance && !s->as<InstanceSymbol>().body().is_uninstantiated()) {
            ++count;
            for (const Symbol* m : s->as<InstanceSymbol>().body().members()) pending.push_back(m);
        } else if (s->is_scope()) {
            // Other scopes, such as generate blocks, add nothing to the count but may contain
            // instances, so their members are visited too.
            for (const Symbol* m : s->as_scope()->members()) pending.push_back(m);
        }
    }
    return count;
}

TEST(InstanceParams, RecursionWithSeveralInstancesPerLevelEndsAtTheFirstTooDeepOne) {
    // Two recursive instances per level would double the design at every level up to the
    // depth limit: once one instantiation is too deep, no further body is elaborated, so
    // the error comes at once, without the instance count limit's worth of bodies behind it.
    const char* const cases[] = {
        "module r; logic a; r left(), right(); endmodule module top; r u(); endmodule",
        "interface bus_if (input logic clk); logic [7:0] data; bus_if bus_array [2] (clk); endinterface\n"
        "module top; logic clk; bus_if u(clk); endmodule",
        "module r #(parameter N = 0); if (N >= 0) begin : g r #(N + 1) a(), b(); end endmodule\n"
        "module top; r u(); endmodule",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        CompilationOptions opts;
        opts.limits.max_instance_depth = 24;
        Compiled c(text, opts);
        EXPECT_EQ(count_code(c, DiagCode::RecursiveInstantiation), 1u) << ::testing::PrintToString(c.codes());
        EXPECT_EQ(count_code(c, DiagCode::LimitExceeded), 0u) << ::testing::PrintToString(c.codes());
        // With a limit of 24 a single chain of 23 bodies is elaborated, one per level; the
        // siblings along the way stay uninstantiated. A full tree of two instances per level would
        // hold 2^23 - 1 = 8388607 bodies over the same levels. The third source gives the same
        // count, so its generate block doesn't use up a level.
        EXPECT_EQ(elaborated_bodies(c.top("top")), 23u);
    }
}

TEST(InstanceParams, DefaultDepthLimitTerminates) {
    // No limit is set here, so this covers the default options: they too must end the recursion
    // with a single error.
    Compiled c("module r; r again(); endmodule module top; r u(); endmodule");
    EXPECT_EQ(count_code(c, DiagCode::RecursiveInstantiation), 1u);
}

TEST(InstanceParams, InstancesInsideGenerateLoops) {
    // Instances in loop entries take the genvar as a parameter value; connections to interface
    // array elements are selected by the genvar.
    Compiled c(R"(
interface ch_if; logic v; endinterface
module worker #(parameter ID = 0) (ch_if ch, input logic [7:0] d);
endmodule
module top;
  ch_if chans[4]();
  logic [7:0] data [4];
  for (genvar i = 0; i < 4; i++) begin : lane
    worker #(.ID(i * 10)) w(.ch(chans[i]), .d(data[i]));
  end
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& top = c.top("top");
    const auto& chans = top.find("chans")->as<InstanceArraySymbol>();
    const auto* lane = top.find("lane");
    ASSERT_NE(lane, nullptr);
    ASSERT_TRUE(lane->is_scope());
    size_t entry_index = 0;
    // The members of `lane` are the blocks of the single iterations, in genvar order. That is why
    // entry_index can stand for `i`: the third block must hold ID = 20 and be connected to the
    // third element of `chans`.
    for (const Symbol* entry : lane->as_scope()->members()) {
        const auto& w = instance(*entry->as_scope(), "w");
        EXPECT_EQ(param(w.body(), "ID"), std::to_string(entry_index * 10));
        EXPECT_EQ(w.get_port_connections()[0]->get_iface_conn().first, chans.elements()[entry_index]);
        // The same connection is read from both ends, first from the instance's connection list
        // and here from the port symbol inside the body. Both must lead to the same interface
        // element.
        EXPECT_EQ(w.body().find("ch")->as<InterfacePortSymbol>().get_connection().first, chans.elements()[entry_index]);
        ++entry_index;
    }
    // Without this check a loop over too few blocks would pass unnoticed, because the expectations
    // above run only for blocks that exist.
    EXPECT_EQ(entry_index, 4u);
}

}  // namespace
}  // namespace korvel::sv::test
