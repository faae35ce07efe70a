// Covergroups (IEEE 1800 19): the declaration, usable as a type (`cg_t cg = new;`).
//
// Usage:
//   const auto& cg = scope.find("cg_bus")->as<CovergroupSymbol>();
//   cg.get_type();          // the covergroup's handle type (a ClassType naming this symbol)
//   cg.body_syntax();       // coverpoints, crosses and options, kept as syntax
#pragma once

#include <string_view>

#include "sv/symbols/scope.hpp"

namespace korvel::sv {

class ClassType;
class SyntaxListSyntax;

class CovergroupSymbol final : public Symbol, public Scope {
public:
    using Symbol::get_parent_scope;
    static bool is_kind(SymbolKind k) { return k == SymbolKind::Covergroup; }
    CovergroupSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location);

    const ClassType& get_type() const { return *type_; }
    // The tokens after the name, up to `endgroup`.
    const SyntaxListSyntax* body_syntax() const { return body_; }
    void set_body_syntax(const SyntaxListSyntax* body) { body_ = body; }

private:
    const ClassType* type_;
    const SyntaxListSyntax* body_ = nullptr;
};

// Declares a covergroup (CovergroupDeclaration syntax) in `scope`.
void declare_covergroup(Scope& scope, const SyntaxNode& syntax);

}  // namespace korvel::sv
