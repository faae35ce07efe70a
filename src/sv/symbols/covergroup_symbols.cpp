/*
 * Makes covergroup symbols, each a member of its enclosing scope, a scope itself and the owner of
 * a handle type, with the body kept as unprocessed syntax.
 */
#include "sv/symbols/covergroup_symbols.hpp"

#include "sv/lex/token.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv {

CovergroupSymbol::CovergroupSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location)
    : Symbol(SymbolKind::Covergroup, name, location), Scope(compilation, *this),
      type_(&compilation.types().class_type(name, this)) {}

void declare_covergroup(Scope& scope, const SyntaxNode& syntax) {
    const auto& decl = syntax.as<NamedBlockDeclarationSyntax>();
    // Without a name there is nothing to look up, so no symbol is made.
    if (!decl.name() || decl.name()->is_missing()) return;
    CompilationBase& comp = scope.compilation();
    auto& cg = comp.create<CovergroupSymbol>(comp, decl.name()->value_text(), decl.name()->location());
    cg.set_syntax(&syntax);
    cg.set_body_syntax(decl.body());
    scope.add_member(cg);
}

}  // namespace korvel::sv
