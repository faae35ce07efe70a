// Binding against the symbol layer's scopes: a module compiled by the Compilation.

#include <gtest/gtest.h>

#include "bind_fixture.hpp"
#include "sv/binding/scope_name_resolver.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/symbols/design_symbols.hpp"

namespace korvel::sv::test {
namespace {

// The module draws names from its own scope, from a wildcard import and through `pkg::`, and the
// probe expression uses all three ways at once. Only the probe's argument is bound by hand here,
// and only the diagnostics of that binding are checked.
TEST(ScopeNameResolver, BindsAgainstACompiledModule) {
    auto tree = SyntaxTree::from_text(R"(
package pkg;
  parameter int K = 3;
  function automatic int triple(int x); return K * x; endfunction
endpackage
module m;
  import pkg::*;
  parameter int W = 8;
  typedef enum logic [1:0] {IDLE, RUN, DONE} st_t;
  logic [W-1:0] a;
  st_t st;
  function automatic int f(int x); return x * 2; endfunction
  initial __probe(f(W) + $bits(a) + triple(K) + pkg::K + RUN);
endmodule
)", "top.sv");
    Compilation comp;
    comp.add_syntax_tree(tree);
    const RootSymbol& root = comp.get_root();
    ASSERT_EQ(root.top_instances().size(), 1u);
    const InstanceBodySymbol& body = root.top_instances()[0]->body();

    // The probe's argument.
    const SyntaxNode* probe = nullptr;
    // Element 0 is the package and element 1 the module, so the order of the two in the source
    // text matters.
    auto& module = tree->root().members()->element_node(1)->as<ModuleDeclarationSyntax>();
    const SyntaxListSyntax* members = module.members();
    // The probe is found as the last member of the module; anything added after the `initial` line
    // would be taken in its place.
    auto& block = members->element_node(members->element_count() - 1)->as<ProceduralBlockSyntax>();
    auto& call = block.statement()->as<ExpressionStatementSyntax>().expr()->as<InvocationExpressionSyntax>();
    probe = call.arguments()->as<ArgumentListSyntax>().parameters()->element_node(0)->as<OrderedArgumentSyntax>().expr();

    Diagnostics diags;
    BindEnvironment env(comp.types(), diags, constant_evaluation());
    ScopeNameResolver names(env, body);
    // `f(W)` gives 8 * 2, `triple(K)` gives 3 * 3, and `RUN` is 1 as the second enum member.
    const Expression& e = bind_expression(*probe, BindContext(env, names, BindFlags::Constant));
    std::string messages;
    for (auto& d : diags) messages += d.format_message() + "\n";
    EXPECT_FALSE(diags.has_errors()) << messages;
    // 16 + 8 + 9 + 3 + 1
    EXPECT_EQ(constant(e), "37");
    // The call of the module's function references its symbol; its body bound in its own scope.
    const Expression* left = &e;
    while (left->kind == ExpressionKind::BinaryOp) left = &left->as<BinaryExpression>().left();
    while (left->kind == ExpressionKind::Conversion) left = &left->as<ConversionExpression>().operand();
    // Addition groups to the left, so following `left()` down from the root ends at the first
    // operand, `f(W)`, once any conversions around it are stripped.
    ASSERT_EQ(left->kind, ExpressionKind::Call);
    const SubroutineInfo* f = left->as<CallExpression>().subroutine();
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->symbol, nullptr);
    EXPECT_NE(env.get_body(*f), nullptr);

}

}  // namespace
}  // namespace korvel::sv::test
