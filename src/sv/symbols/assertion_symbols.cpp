/*
 * Turns assertion syntax found in a scope into symbols. The dispatcher sorts a node by kind: named
 * declarations become symbols that just keep their body syntax, and assertion statements used as
 * items are wrapped in an unnamed procedural block. Its result tells the caller whether the node
 * was claimed, not whether a symbol was made.
 */
#include "sv/symbols/assertion_symbols.hpp"

#include "sv/lex/token.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

namespace {

// T is one of the three AssertionDeclarationSymbol aliases. A declaration whose name is absent or
// marked missing adds nothing to the scope, yet the dispatcher still reports it as handled.
template <class T>
void declare_named(Scope& scope, const NamedBlockDeclarationSyntax& decl) {
    if (!decl.name() || decl.name()->is_missing()) return;
    auto& sym = scope.compilation().create<T>(decl.name()->value_text(), decl.name()->location());
    sym.set_syntax(&decl);
    sym.set_body_syntax(decl.body());
    scope.add_member(sym);
}

// Lists the statement kinds that get wrapped in a block; a kind left out here makes
// declare_assertion_member return false.
bool is_assertion_item(SyntaxKind kind) {
    switch (kind) {
    case SyntaxKind::AssertPropertyStatement:
    case SyntaxKind::AssumePropertyStatement:
    case SyntaxKind::CoverPropertyStatement:
    case SyntaxKind::CoverSequenceStatement:
    case SyntaxKind::RestrictPropertyStatement:
    case SyntaxKind::ExpectPropertyStatement:
    case SyntaxKind::ImmediateAssertStatement:
    case SyntaxKind::ImmediateAssumeStatement:
    case SyntaxKind::ImmediateCoverStatement:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool declare_assertion_member(Scope& scope, const SyntaxNode& syntax) {
    switch (syntax.kind()) {
    case SyntaxKind::SequenceDeclaration:
        declare_named<SequenceSymbol>(scope, syntax.as<NamedBlockDeclarationSyntax>());
        return true;
    case SyntaxKind::PropertyDeclaration:
        declare_named<PropertySymbol>(scope, syntax.as<NamedBlockDeclarationSyntax>());
        return true;
    case SyntaxKind::LetDeclaration:
        declare_named<LetSymbol>(scope, syntax.as<NamedBlockDeclarationSyntax>());
        return true;
    // Claimed without making a symbol, so the caller does not treat it as some other kind of
    // member.
    case SyntaxKind::DefaultDisableDeclaration:
        return true;
    default:
        break;
    }
    if (!is_assertion_item(syntax.kind())) return false;
    // An assertion item runs like an always block holding the assertion statement.
    const Token* first = syntax.first_token();
    // The block has no name, so it takes the position of its first token, or a default location
    // when the node has no tokens.
    auto& block = scope.compilation().create<ProceduralBlockSymbol>(first ? first->location() : SourceLocation(),
                                                                    ProceduralBlockKind::Always);
    block.set_syntax(&syntax);
    // The item serves as both the block's syntax and its body, as there is no surrounding always
    // syntax.
    block.set_body_syntax(&syntax);
    scope.add_unnamed_member(block);
    return true;
}

}  // namespace korvel::sv
