// Hierarchy symbols: instance arrays, interface ports and the port connections of instances.
//
// Usage:
//   for (const PortConnection* c : inst.get_port_connections()) {
//       c->port();                       // PortSymbol or InterfacePortSymbol of the instantiated body
//       c->get_expression();             // null when unconnected; output/inout: Assignment{actual, EmptyArgument}
//       auto [iface, modport] = c->get_iface_conn();   // interface ports: the real interface instance
//   }
//   const auto& arr = sym.as<InstanceArraySymbol>();
//   arr.elements();                      // InstanceSymbol, or nested InstanceArraySymbol, lowest index first
//   arr.range();                         // [left:right] as declared ([N] is [0:N-1])
//   arr.get_array_name();                // the name of the outermost array (nested arrays are unnamed)
//   inst.array_position();               // position of an element among its array's elements
//   const auto& ip = body.find("bus")->as<InterfacePortSymbol>();
//   ip.interface_definition(); ip.modport_name(); ip.get_declared_range(); ip.get_connection();
// Interface connections are resolved on first use (the connected instance may be declared after
// the instantiation): through chains of interface ports and into instance arrays, to the real
// interface instance (an InstanceSymbol, or an InstanceArraySymbol for a whole array).
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "sv/symbols/design_symbols.hpp"
#include "sv/types/constant_range.hpp"

namespace korvel::sv {

class Expression;
class Type;
class ModportSymbol;
class PortSymbol;
class InterfacePortSymbol;
class PortConnection;

// (connected interface instance or instance array, modport or null); (null, null) when none.
using InterfaceConnection = std::pair<const Symbol*, const ModportSymbol*>;

// An array of instances `m u[3:0](...)`: a scope whose members are its elements.
class InstanceArraySymbol final : public Symbol, public Scope {
public:
    using Symbol::get_parent_scope;
    static bool is_kind(SymbolKind k) { return k == SymbolKind::InstanceArray; }
    InstanceArraySymbol(CompilationBase& compilation, std::string_view name, SourceLocation location,
                        ConstantRange range);

    // InstanceSymbol elements (or nested InstanceArraySymbol for further dimensions), from the
    // lowest index to the highest whatever the direction of the range: the element at position p
    // has index range().lower() + p.
    std::span<const Symbol* const> elements() const { return elements_; }
    ConstantRange range() const { return range_; }
    // The name of the outermost array this one belongs to (nested arrays have empty names).
    std::string_view get_array_name() const;
    // The index value of the element at `position`.
    int32_t index_of(uint32_t position) const;
    // The element with index value `index`, or null when out of range.
    const Symbol* element_at_index(int32_t index) const;
    // The element `ordinal` places from the left bound (the order of IEEE 1800 23.3.3.5).
    const Symbol* element_at_ordinal(uint64_t ordinal) const;

    void add_element(Symbol& element);

private:
    ConstantRange range_;
    std::vector<const Symbol*> elements_;
};

// An interface port of a module, interface or program (`bus_if.mp p`, `interface p`, `bus_if p[4]`).
class InterfacePortSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::InterfacePort; }
    InterfacePortSymbol(std::string_view name, SourceLocation location);

    // The declared interface definition; null for generic `interface` ports and unknown names.
    const DefinitionSymbol* interface_definition() const { return definition_; }
    // The declared modport name ("" when none).
    std::string_view modport_name() const { return modport_name_; }
    // A generic `interface p` port.
    bool is_generic() const { return generic_; }
    // The unpacked dimensions declared after the name; nullopt when none.
    std::optional<std::span<const ConstantRange>> get_declared_range() const;
    // The interface instance the port is connected to, followed through chains of interface
    // ports and array selects, and the modport (the connection's, else the declared one);
    // (null, null) when unconnected or for top-level and default instances.
    InterfaceConnection get_connection() const;
    // True while the body is still being built and its instance's connections do not exist yet
    // (a connection asked for then is not known, rather than absent).
    bool is_connection_pending() const;

    // ---- building ----
    void set_interface(const DefinitionSymbol* definition, std::string_view modport, bool generic) {
        definition_ = definition;
        modport_name_ = modport;
        generic_ = generic;
    }
    void set_declared_range(std::vector<ConstantRange> ranges) { ranges_ = std::move(ranges); }
    void set_connection_resolver(const PortConnection* connection) { connection_ = connection; }

private:
    const DefinitionSymbol* definition_ = nullptr;
    std::string_view modport_name_;
    bool generic_ = false;
    std::optional<std::vector<ConstantRange>> ranges_;
    const PortConnection* connection_ = nullptr;
};

// One port of an instance and what it is connected to.
class PortConnection {
public:
    PortConnection(const InstanceSymbol& instance, const Symbol& port);

    // The PortSymbol or InterfacePortSymbol of the instance's body.
    const Symbol& port() const { return port_; }
    const InstanceSymbol& instance() const { return instance_; }
    // The bound connection: an input is converted to the port type; an output or
    // inout is Assignment{actual, Conversion*(EmptyArgument of the port type)}; a ref is the
    // plain lvalue. Null when unconnected (and for interface ports). Bound on first use.
    const Expression* get_expression() const;
    // For interface ports: the real interface instance and modport (see InterfacePortSymbol).
    InterfaceConnection get_iface_conn() const;
    // The connection syntax (the actual's expression; null when unconnected or implicit).
    const SyntaxNode* get_expression_syntax() const { return expr_syntax_; }
    // Made by `.name` or `.*`: the actual is the same-named symbol of the instantiating scope.
    bool is_implicit() const { return implicit_name_.has_value(); }
    // The name of an implicit actual and where it was written ("" / invalid when not implicit).
    std::string_view implicit_name() const { return implicit_name_.value_or(std::string_view()); }
    SourceLocation implicit_location() const { return implicit_location_; }
    // The scope the actual is looked up in (null until set).
    const Scope* scope() const { return scope_; }
    // Written as a connection with an empty actual (`.p()` or an empty ordered slot).
    bool is_explicitly_unconnected() const { return explicit_empty_; }

    // ---- building ----
    void set_expression_syntax(const SyntaxNode* syntax) { expr_syntax_ = syntax; }
    void set_implicit_name(std::string_view name, SourceLocation location, bool wildcard = false) {
        implicit_name_ = name;
        implicit_location_ = location;
        wildcard_ = wildcard;
    }
    // Made by `.*` (a port with a default value then needs no same-named actual).
    bool is_wildcard() const { return wildcard_; }
    void set_explicitly_unconnected(bool value) { explicit_empty_ = value; }
    // The scope the actual is looked up in (the scope holding the instance).
    void set_scope(const Scope& scope) { scope_ = &scope; }

private:
    const InstanceSymbol& instance_;
    const Symbol& port_;
    const Scope* scope_ = nullptr;
    const SyntaxNode* expr_syntax_ = nullptr;
    std::optional<std::string_view> implicit_name_;
    SourceLocation implicit_location_;
    bool explicit_empty_ = false;
    bool wildcard_ = false;
    mutable bool bound_ = false;
    mutable const Expression* expr_ = nullptr;
    mutable bool iface_resolved_ = false;
    mutable bool iface_resolving_ = false;
    mutable InterfaceConnection iface_{nullptr, nullptr};
};

}  // namespace korvel::sv
