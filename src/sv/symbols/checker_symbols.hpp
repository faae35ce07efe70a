// Checkers (IEEE 1800 17): checker declarations and their instances.
//
// Usage:
//   const auto& chk = scope.find("handshake_chk")->as<CheckerSymbol>();   // the declaration
//   const auto& inst = body.find("u_chk")->as<CheckerInstanceSymbol>();
//   inst.checker();           // the CheckerSymbol instantiated
//   inst.members();           // the elaborated checker body (a scope; checker bodies are kept as
//                             // syntax, so it holds no members yet)
//   inst.get_connection_syntax();   // the instance's port connections as written
// A checker instance is written like a module instance; the symbol builder asks
// declare_checker_instances first, which claims instantiations whose name is a checker.
#pragma once

#include <string_view>

#include "sv/symbols/scope.hpp"

namespace korvel::sv {

class SyntaxListSyntax;

class CheckerSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::Checker; }
    CheckerSymbol(std::string_view name, SourceLocation location) : Symbol(SymbolKind::Checker, name, location) {}
    // The tokens after the name, up to `endchecker`.
    const SyntaxListSyntax* body_syntax() const { return body_; }
    void set_body_syntax(const SyntaxListSyntax* body) { body_ = body; }

private:
    const SyntaxListSyntax* body_ = nullptr;
};

class CheckerInstanceSymbol final : public Symbol, public Scope {
public:
    using Symbol::get_parent_scope;
    static bool is_kind(SymbolKind k) { return k == SymbolKind::CheckerInstance; }
    CheckerInstanceSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location,
                          const CheckerSymbol& checker)
        : Symbol(SymbolKind::CheckerInstance, name, location), Scope(compilation, *this), checker_(checker) {}

    const CheckerSymbol& checker() const { return checker_; }
    // The body of the instance: the instance itself is the scope of the checker's items.
    const Scope& body() const { return *this; }
    // The port connection list of the HierarchicalInstance syntax (null when none).
    const SyntaxListSyntax* get_connection_syntax() const { return connections_; }
    void set_connection_syntax(const SyntaxListSyntax* connections) { connections_ = connections; }

private:
    const CheckerSymbol& checker_;
    const SyntaxListSyntax* connections_ = nullptr;
};

// Declares a checker (CheckerDeclaration syntax) in `scope`.
void declare_checker(Scope& scope, const SyntaxNode& syntax);
// When `syntax` (a HierarchyInstantiation) names a checker visible from `scope`, declares its
// instances and returns true; false otherwise (a module, interface or program instantiation).
bool declare_checker_instances(Scope& scope, const SyntaxNode& syntax);

}  // namespace korvel::sv
