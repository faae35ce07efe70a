// SymbolBuilder: makes the member symbols of one scope from its syntax, in declaration order.
//
// Usage (compilation and elaboration):
//   SymbolBuilder b(scope, default_lifetime);
//   b.add_parameter_ports(*header->parameters());   // module bodies: parameter ports first
//   b.add_ports(*header->ports());                  // ANSI ports and their internal symbols
//   b.add_members(decl->members());                 // body items
//   b.finish();                                     // DPI export targets, forward typedefs,
//                                                   // then the bodies of the scope's instances
// Generate constructs, instantiations and defparams are handed to the hierarchy elaboration
// (CompilationBase::add_hierarchy_member). Instantiations become instance / instance-array members at once;
// their bodies and port connections are built by finish(), when every member of the scope exists.
// add_member returns false for items this layer does not build.
#pragma once

#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sv/symbols/scope.hpp"
#include "sv/symbols/value_symbol.hpp"

namespace korvel::sv {

class SyntaxListSyntax;
class SubroutineSymbol;
class PortSymbol;
class InstanceBodySymbol;
class Token;
class DeclaratorSyntax;

class SymbolBuilder {
public:
    SymbolBuilder(Scope& scope, VariableLifetime default_lifetime);

    // In a body whose definition has a parameter port list, `parameter` items are local.
    void set_body_parameters_local(bool value) { body_params_local_ = value; }
    // Net kind of implicit port nets (`default_nettype).
    void set_default_net_kind(NetKind kind) { default_net_kind_ = kind; }

    void add_parameter_ports(const SyntaxNode& parameter_port_list);
    void add_ports(const SyntaxNode& port_list);
    void add_members(const SyntaxListSyntax* members);
    // False when the item is not one this layer builds.
    bool add_member(const SyntaxNode& member);
    void finish();
    // IEEE 1800 6.10: simple identifiers (alone or in concatenations) in `expr` that name
    // nothing declared so far become implicit nets of the default net kind, added now (before
    // the member that implies them); with `default_nettype none` each is an error.
    void declare_implicit_nets(const SyntaxNode& expr);

    // ---- for the hierarchy elaboration (generate constructs, instantiations, defparams) ----
    Scope& scope() const { return scope_; }
    NetKind default_net_kind() const { return default_net_kind_; }
    // Work run by finish() once every member of the scope exists.
    std::vector<std::function<void()>>& deferred() { return deferred_; }

private:
    void add_parameter_declaration(const SyntaxNode& decl, bool is_port, bool& inherited_local);
    void add_data_declaration(const SyntaxNode& decl);
    void add_net_declaration(const SyntaxNode& decl);
    void add_typedef(const SyntaxNode& decl);
    void add_import(const SyntaxNode& decl);
    SubroutineSymbol* add_subroutine(const SyntaxNode& decl, const SyntaxNode& prototype, bool is_dpi);
    void add_modport(const SyntaxNode& decl);
    void add_port_declaration(const SyntaxNode& decl);
    // `bus_if.mp p`, `interface p`, `bus_if p[4]` in an ANSI port list.
    void add_interface_port(const SyntaxNode& port, const DeclaratorSyntax& declarator, const Token* interface_name,
                            const Token* modport, bool generic);
    void declare_enum_values(const SyntaxNode* type_syntax, const Symbol& declaration);
    void add_value(ValueSymbol& symbol);
    InstanceBodySymbol* body() const;

    Scope& scope_;
    CompilationBase& comp_;
    VariableLifetime lifetime_;
    bool body_params_local_ = false;
    NetKind default_net_kind_ = NetKind::Wire;
    struct Export {
        std::string_view name;
        SourceLocation location;
    };
    std::vector<Export> exports_;
    std::vector<Export> forward_typedefs_;
    std::unordered_map<std::string_view, SubroutineSymbol*> subroutines_;
    // Non-ANSI ports by name, and the names a net or variable declaration of the body declares.
    std::unordered_map<std::string_view, PortSymbol*> non_ansi_ports_;
    std::vector<PortSymbol*> non_ansi_order_;
    std::unordered_set<std::string_view> declared_names_;
    // Work run by finish() once every member exists (bodies and connections of instances).
    std::vector<std::function<void()>> deferred_;
};

}  // namespace korvel::sv
