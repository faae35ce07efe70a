// Assertion declarations (IEEE 1800 16): named sequences, properties and `let` declarations,
// kept with their syntax (their bodies are not elaborated), and concurrent or deferred
// assertions written as module items.
//
// Usage:
//   scope.find("req_ack")->kind == SymbolKind::Sequence;     // SequenceSymbol
//   scope.find("p_handshake")->as<PropertySymbol>().body_syntax();
//   // `assert property (p);` as a module item: a ProceduralBlockSymbol of kind Always whose body
//   // is the ConcurrentAssertion statement (as if written inside an always block).
//   bool done = declare_assertion_member(scope, syntax);     // symbol builder hook
#pragma once

#include <string_view>

#include "sv/symbols/symbol.hpp"

namespace korvel::sv {

class SyntaxListSyntax;

// Common shape of the three declarations: a name and the body tokens.
template <SymbolKind K>
class AssertionDeclarationSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == K; }
    AssertionDeclarationSymbol(std::string_view name, SourceLocation location) : Symbol(K, name, location) {}
    // Everything after the name up to and including the end keyword (a token list).
    const SyntaxListSyntax* body_syntax() const { return body_; }
    void set_body_syntax(const SyntaxListSyntax* body) { body_ = body; }

private:
    const SyntaxListSyntax* body_ = nullptr;
};
using SequenceSymbol = AssertionDeclarationSymbol<SymbolKind::Sequence>;
using PropertySymbol = AssertionDeclarationSymbol<SymbolKind::Property>;
using LetSymbol = AssertionDeclarationSymbol<SymbolKind::Let>;

// Declares `syntax` in `scope` when it is a sequence, property or let declaration, or an
// assertion written as a module item; false for anything else.
bool declare_assertion_member(Scope& scope, const SyntaxNode& syntax);

}  // namespace korvel::sv
