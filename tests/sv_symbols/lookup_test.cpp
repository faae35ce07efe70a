// Name lookup (IEEE 1800 23.9, 26.3): local, upward, $unit, imports, package-qualified names,
// forward references.
#include <gtest/gtest.h>

#include "sv/syntax/syntax_nodes.hpp"
#include "symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// Where a symbol found by lookup was declared: "<kind> in <scope kind>[:<scope name>]".
std::string describe(const Symbol* s) {
    // A failed lookup becomes ordinary text, so tables can list "none" as an expected result next
    // to real symbols.
    if (!s) return "none";
    const Scope* p = s->get_parent_scope();
    std::string out = std::string(to_string(s->kind)) + " in " + (p ? std::string(to_string(p->as_symbol().kind)) : "?");
    // An unnamed scope gets no suffix. A $unit variable reads "Variable in CompilationUnit", while
    // a package parameter reads "Parameter in Package:p".
    if (p && !p->as_symbol().name.empty()) out += ":" + std::string(p->as_symbol().name);
    return out;
}

// Several tests share this source and depend on its order. In `m` the wildcard import must be the
// first member, and `a`, `f` and `b` must follow in that order. SHARED exists in p, q and r; `m`
// hides it with a local of its own, but `w` does not, so there the name is ambiguous once somebody
// looks it up. The package q declares QV but merely imports PV.
constexpr const char* kDesign = R"(
int unit_var;
localparam int UNIT_P = 7;
package p;
  localparam int PV = 1;
  localparam int SHARED = 10;
  typedef logic [2:0] p_t;
  function int pf(); return 1; endfunction
endpackage
package q;
  localparam int SHARED = 20;
  localparam int QV = 2;
  import p::PV;
endpackage
package r;
  localparam int SHARED = 30;
endpackage
module m;
  import p::*;
  import q::QV;
  int a;
  localparam int SHARED = 5;
  function int f(int arg);
    int inner;
    return arg;
  endfunction
  int b;
endmodule
module w;
  import p::*;
  import q::*;
  import r::*;
  int own;
endmodule
)";

TEST(Lookup, SimpleNamesFromTheBodyAndFromASubroutine) {
    Compiled c(kDesign);
    // The design must start out without errors, even though `w` imports three packages that all
    // have SHARED: nothing in the source uses the name there.
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& m = c.top("m");
    const auto& f = c.member(m, "f").as<SubroutineSymbol>();
    struct Case {
        const Scope* scope;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {&m, "a", "Variable in InstanceBody:m"},
        {&m, "SHARED", "Parameter in InstanceBody:m"},       // local beats the wildcard import
        {&m, "PV", "Parameter in Package:p"},                // wildcard import
        {&m, "QV", "Parameter in Package:q"},                // explicit import
        {&m, "p_t", "TypeAlias in Package:p"},
        {&m, "pf", "Subroutine in Package:p"},
        {&m, "unit_var", "Variable in CompilationUnit"},     // $unit
        {&m, "UNIT_P", "Parameter in CompilationUnit"},
        {&m, "nothing", "none"},
        {&f, "arg", "FormalArgument in Subroutine:f"},
        {&f, "f", "Variable in Subroutine:f"},               // the return-value variable
        {&f, "a", "Variable in InstanceBody:m"},             // upward
        {&f, "PV", "Parameter in Package:p"},
        {&f, "unit_var", "Variable in CompilationUnit"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(describe(k.scope->lookup_name(k.name)), k.expected) << k.name;
    // Repeated after the lookups to show that none of them reported an error, including the failed
    // one for "nothing".
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
}

TEST(Lookup, LocationRulesAndForwardReferences) {
    Compiled c(kDesign);
    const auto& m = c.top("m");
    const Symbol& a = c.member(m, "a");
    const Symbol& b = c.member(m, "b");
    const Symbol& f = c.member(m, "f");
    // Variables are visible only after their declaration; subroutines and parameters before it.
    bool later = false;
    // The null result alone would not tell an unknown name from one declared further down. The
    // `later` flag separates the two, and here it must be set because `b` follows `a`.
    EXPECT_EQ(m.lookup_name("b", LookupLocation::before(a), LookupFlags::None, &later), nullptr);
    EXPECT_TRUE(later);
    // The location just after a declaration already includes it.
    EXPECT_EQ(m.lookup_name("b", LookupLocation::after(b)), &b);
    EXPECT_EQ(m.lookup_name("f", LookupLocation::before(a)), &f);
    // SHARED is declared after `a`, while the wildcard import of p stands before it. The result
    // must still be the local parameter, not the imported one.
    EXPECT_EQ(m.lookup_name("SHARED", LookupLocation::before(a)), m.find("SHARED"));
    // A wildcard import is visible only after the import.
    const Symbol& first = *m.members().front();
    // The next two checks place themselves around this member, so they depend on the import
    // staying at the front of `m`.
    EXPECT_EQ(first.kind, SymbolKind::WildcardImport);
    EXPECT_EQ(m.lookup_name("PV", LookupLocation::before(first)), nullptr);
    EXPECT_NE(m.lookup_name("PV", LookupLocation::after(first)), nullptr);
    // From inside a subroutine the enclosing scope is seen from the subroutine's place.
    later = false;
    // The location max() applies to the inside of `f`. Going up to `m`, the search continues from
    // where `f` is declared, and `b` comes after that.
    EXPECT_EQ(f.as_scope()->lookup_name("b", LookupLocation::max(), LookupFlags::None, &later), nullptr);
    EXPECT_TRUE(later);
    // `a` is declared before `f`, so the same upward step finds it.
    EXPECT_EQ(f.as_scope()->lookup_name("a"), &a);
    // NoLocation sees everything; NoUpward stays in the scope.
    EXPECT_EQ(m.lookup_name("b", LookupLocation::before(a), LookupFlags::NoLocation), &b);
    // The variable lives in the compilation unit, which is reached from `m` by going upward, so
    // blocking that step gives null.
    EXPECT_EQ(m.lookup_name("unit_var", LookupLocation::max(), LookupFlags::NoUpward), nullptr);
}

TEST(Lookup, LocationFromSourcePosition) {
    Compiled c("module m;\n  int a;\n  initial a = b;\n  int b;\nendmodule");
    const auto& m = c.top("m");
    // The members are `a` at 0, the initial block at 1 and `b` at 2; the kind check below guards
    // this indexing.
    const Symbol& proc = *m.members()[1];
    ASSERT_EQ(proc.kind, SymbolKind::ProceduralBlock);
    // A position inside the initial block sees `a` but not the later `b`.
    LookupLocation inside = m.location_at(proc.location.advanced(10));
    // The index counts the members that start before the position: `a` and the block itself give
    // 2. `b` has index 2 and is therefore not yet visible.
    EXPECT_EQ(inside.index, 2u);
    EXPECT_NE(m.lookup_name("a", inside), nullptr);
    bool later = false;
    EXPECT_EQ(m.lookup_name("b", inside, LookupFlags::None, &later), nullptr);
    EXPECT_TRUE(later);
    // An offset far past the end of the text is accepted and yields 3, the number of members, so
    // everything in the module is visible.
    EXPECT_EQ(m.location_at(SourceLocation(proc.location.buffer, 100000)).index, 3u);
}

TEST(Lookup, PackagesSeeOnlyTheirOwnItemsAndImports) {
    Compiled c(kDesign);
    const PackageSymbol* q = c.comp.get_package("q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(describe(q->lookup_name("PV")), "Parameter in Package:p");  // through its explicit import
    EXPECT_EQ(q->lookup_name("unit_var"), nullptr);                       // no $unit from a package
    // Package-qualified names do not reach items a package imported.
    EXPECT_EQ(Lookup::in_package(c.comp, "q", "PV", SourceLocation(), LookupFlags::NoDiagnostics), nullptr);
    // Counterpart to the check above: q itself is found and its own QV resolves, so the null for
    // PV comes from PV being an import.
    EXPECT_NE(Lookup::in_package(c.comp, "q", "QV", SourceLocation(), LookupFlags::NoDiagnostics), nullptr);
}

TEST(Lookup, AmbiguousWildcardImportIsReported) {
    Compiled c(kDesign);
    const auto& w = c.top("w");
    // The lookup itself triggers the report. It still returns a symbol, and the test leaves open
    // which of the candidates that is.
    const Symbol* found = w.lookup_name("SHARED");
    EXPECT_NE(found, nullptr);
    // Exactly one entry means that neither compiling the design nor fetching `w` had recorded
    // anything before the lookup.
    EXPECT_EQ(c.comp.semantic_diagnostics().size(), 1u);
    EXPECT_TRUE(c.comp.semantic_diagnostics().contains(DiagCode::AmbiguousWildcardImport));
    // A name only one package has is not ambiguous.
    EXPECT_EQ(describe(w.lookup_name("QV")), "Parameter in Package:q");
    // The count is unchanged, so the lookup of QV added no report.
    EXPECT_EQ(c.comp.semantic_diagnostics().size(), 1u);
}

// Names written in declarations resolve through Lookup::name: parameter values and types.
TEST(Lookup, QualifiedNamesAndForwardReferencesInDeclarations) {
    Compiled c(R"(
localparam int U = 3;
typedef logic [U-1:0] unit_t;
package p; localparam int A = 4; typedef enum {E0, E1, E2} e_t; endpackage
module m;
  localparam int X = $unit::U + p::A + p::E2;   // 3 + 4 + 2
  localparam int FWD = LATER * 2;                // parameters may be used before they are declared
  fwd_t early;                                   // so may types
  typedef byte fwd_t;
  localparam int LATER = 21;
  p::e_t e;
  unit_t u;
  logic [p::A-1:0] v;
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& m = c.top("m");
    // The enum members count up from 0, so E2 is 2 and the sum is 3 + 4 + 2 = 9.
    EXPECT_EQ(integer_text(c.member(m, "X").as<ParameterSymbol>().get_value()), "9");
    // LATER is declared after FWD, yet its value is available: 21 * 2 = 42.
    EXPECT_EQ(integer_text(c.member(m, "FWD").as<ParameterSymbol>().get_value()), "42");
    // The type keeps the name of the typedef rather than that of `byte`, while the width below is
    // taken from the type behind it, 8 bits.
    EXPECT_EQ(c.member(m, "early").as<VariableSymbol>().get_type().name(), "fwd_t");
    EXPECT_EQ(c.member(m, "early").as<VariableSymbol>().get_type().get_bit_width(), 8u);
    EXPECT_EQ(c.member(m, "e").as<VariableSymbol>().get_type().name(), "e_t");
    // U is 3, so the range is [2:0], or 3 bits. For `v` below, p::A is 4, which gives [3:0] and 4
    // bits.
    EXPECT_EQ(c.member(m, "u").as<VariableSymbol>().get_type().get_bit_width(), 3u);
    EXPECT_EQ(c.member(m, "v").as<VariableSymbol>().get_type().get_bit_width(), 4u);
}

TEST(Lookup, ExplicitImportOfTheSameItemTwiceIsAllowed) {
    Compiled c(R"(
package p; localparam int A = 1; endpackage
module m; import p::A; import p::A; localparam int B = A; endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    // Besides causing no error, the repeated import must leave `A` usable, so its value has to
    // reach B.
    EXPECT_EQ(integer_text(c.member(c.top("m"), "B").as<ParameterSymbol>().get_value()), "1");
}

}  // namespace
}  // namespace korvel::sv::test
