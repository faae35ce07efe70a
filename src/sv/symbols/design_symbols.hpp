// Design-level symbols: the root, compilation units, packages, definitions (modules,
// interfaces, programs), instances and instance bodies.
//
// Usage:
//   const RootSymbol& root = compilation.get_root();
//   for (const CompilationUnitSymbol* unit : root.compilation_units()) walk(unit->members());
//   for (const InstanceSymbol* top : root.top_instances()) walk(top->body().members());
//   const DefinitionSymbol* d = compilation.get_definition("top");
//   d->definition_kind() == DefinitionKind::Module; d->get_syntax();   // ModuleDeclarationSyntax
//   const PackageSymbol* p = compilation.get_package("pkg"); p->find("T");
//   // Instances inside bodies are members (InstanceSymbol, or InstanceArraySymbol for arrays);
//   // each has its own body, whose parent scope is the scope holding the instance:
//   inst.body(); inst.get_port_connections();            // hierarchy_symbols.hpp
//   inst.body().get_time_scale();                         // `timescale / timeunit in force
// Name lookup from a module body goes to the compilation unit ($unit) its definition was
// declared in; a package does not see $unit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sv/symbols/scope.hpp"
#include "sv/symbols/value_symbol.hpp"

namespace korvel::sv {

class SyntaxTree;
class InstanceSymbol;
class PortConnection;

// A time unit or precision: magnitude 1, 10 or 100 of a base unit.
enum class TimeUnit : uint8_t { Seconds, Milliseconds, Microseconds, Nanoseconds, Picoseconds, Femtoseconds };
struct TimeValue {
    TimeUnit unit = TimeUnit::Nanoseconds;
    uint32_t magnitude = 1;
    friend bool operator==(const TimeValue&, const TimeValue&) = default;
};
// The `timescale` of a body (`timescale directive in force at the definition, or its
// timeunit/timeprecision declarations).
struct TimeScale {
    TimeValue base;
    TimeValue precision;
    friend bool operator==(const TimeScale&, const TimeScale&) = default;
};
std::string_view to_string(TimeUnit unit);

enum class DefinitionKind : uint8_t { Module, Interface, Program };
std::string_view to_string(DefinitionKind kind);

class CompilationUnitSymbol final : public Symbol, public Scope {
public:
    using Symbol::get_parent_scope;
    static bool is_kind(SymbolKind k) { return k == SymbolKind::CompilationUnit; }
    CompilationUnitSymbol(CompilationBase& compilation, const SyntaxTree* tree);
    // The tree it was built from (null for the built-in unit).
    const SyntaxTree* syntax_tree() const { return tree_; }

private:
    const SyntaxTree* tree_;
};

class PackageSymbol final : public Symbol, public Scope {
public:
    using Symbol::get_parent_scope;
    static bool is_kind(SymbolKind k) { return k == SymbolKind::Package; }
    PackageSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location);
    VariableLifetime default_lifetime() const { return lifetime_; }
    void set_default_lifetime(VariableLifetime lifetime) { lifetime_ = lifetime; }
    // The unit the package was declared in (its parent scope for navigation; lookups from
    // inside a package do not reach it).
    const CompilationUnitSymbol* compilation_unit_symbol() const;

private:
    VariableLifetime lifetime_ = VariableLifetime::Static;
};

// A module, interface or program declaration (not yet instantiated).
class DefinitionSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::Definition; }
    DefinitionSymbol(std::string_view name, SourceLocation location, DefinitionKind kind, const CompilationUnitSymbol& unit);

    DefinitionKind definition_kind() const { return kind_; }
    // The unit it was declared in (the scope its bodies look names up in after their own).
    const CompilationUnitSymbol& compilation_unit() const { return unit_; }
    // `module automatic m;`: default lifetime of its subroutines and block variables.
    VariableLifetime default_lifetime() const { return lifetime_; }
    void set_default_lifetime(VariableLifetime lifetime) { lifetime_ = lifetime; }
    // Net kind of implicit nets (`default_nettype in force at the declaration); Unknown for `none`.
    NetKind default_net_kind() const { return default_net_kind_; }
    void set_default_net_kind(NetKind kind) { default_net_kind_ = kind; }
    bool has_parameter_port_list() const;

private:
    DefinitionKind kind_;
    const CompilationUnitSymbol& unit_;
    VariableLifetime lifetime_ = VariableLifetime::Static;
    NetKind default_net_kind_ = NetKind::Wire;
};

// The elaborated contents of one instance of a definition: parameters, ports and every
// declaration of the module body, in declaration order (parameter ports first,
// then each port followed by its internal net or variable, then the body items).
class InstanceBodySymbol final : public Symbol, public Scope {
public:
    using Symbol::get_parent_scope;
    static bool is_kind(SymbolKind k) { return k == SymbolKind::InstanceBody; }
    InstanceBodySymbol(CompilationBase& compilation, const DefinitionSymbol& definition);

    const DefinitionSymbol& get_definition() const { return definition_; }
    // Port symbols in port order.
    std::span<const Symbol* const> get_port_list() const { return ports_; }
    // Parameters (ParameterSymbol and TypeParameterSymbol) in declaration order.
    std::span<const Symbol* const> get_parameters() const { return parameters_; }
    bool is_uninstantiated() const { return uninstantiated_; }
    const InstanceSymbol* parent_instance() const { return instance_; }
    // The time unit and precision of the body; nullopt when neither a `timescale directive
    // nor a timeunit/timeprecision declaration applies.
    std::optional<TimeScale> get_time_scale() const { return time_scale_; }
    void set_time_scale(std::optional<TimeScale> scale) { time_scale_ = scale; }

    void add_port(const Symbol& port) { ports_.push_back(&port); }
    void add_parameter(const Symbol& param) {
        parameters_.push_back(&param);
        if (parameter_hook_) parameter_hook_(const_cast<Symbol&>(param));
    }
    // Called for every parameter as it is declared (overrides are attached before anything
    // that depends on the value, such as a generate condition, is elaborated).
    void set_parameter_hook(std::function<void(Symbol&)> hook) { parameter_hook_ = std::move(hook); }
    void set_uninstantiated(bool value) { uninstantiated_ = value; }
    void set_parent_instance(const InstanceSymbol* instance) { instance_ = instance; }

private:
    const DefinitionSymbol& definition_;
    std::vector<const Symbol*> ports_;
    std::vector<const Symbol*> parameters_;
    bool uninstantiated_ = false;
    const InstanceSymbol* instance_ = nullptr;
    std::optional<TimeScale> time_scale_;
    std::function<void(Symbol&)> parameter_hook_;
};

// An instance of a module, interface or program. Its body's parent scope is the scope holding
// the instance (for an element of an instance array, the array).
class InstanceSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::Instance; }
    InstanceSymbol(std::string_view name, SourceLocation location, InstanceBodySymbol& body);

    const InstanceBodySymbol& body() const { return *body_; }
    const DefinitionSymbol& get_definition() const { return body_->get_definition(); }
    bool is_module() const { return get_definition().definition_kind() == DefinitionKind::Module; }
    bool is_interface() const { return get_definition().definition_kind() == DefinitionKind::Interface; }
    // One connection per port of the body, in port order (hierarchy_symbols.hpp).
    std::span<const PortConnection* const> get_port_connections() const { return connections_; }
    // The connection of `port` (a member of the body's port list), or null.
    const PortConnection* get_port_connection(const Symbol& port) const;
    // Elements of instance arrays: the position among the parent array's elements (else 0),
    // and the index values from the outermost array inwards (empty outside arrays).
    uint32_t array_position() const { return array_position_; }
    std::span<const int32_t> get_array_path() const { return array_path_; }
    bool is_array_element() const { return !array_path_.empty(); }

    // ---- building ----
    void set_body(InstanceBodySymbol& body) { body_ = &body; }
    void add_port_connection(const PortConnection& connection) { connections_.push_back(&connection); }
    void set_array_position(uint32_t position, std::vector<int32_t> path) {
        array_position_ = position;
        array_path_ = std::move(path);
    }

private:
    InstanceBodySymbol* body_;
    std::vector<const PortConnection*> connections_;
    uint32_t array_position_ = 0;
    std::vector<int32_t> array_path_;
};

class RootSymbol final : public Symbol, public Scope {
public:
    using Symbol::get_parent_scope;
    static bool is_kind(SymbolKind k) { return k == SymbolKind::Root; }
    explicit RootSymbol(CompilationBase& compilation);

    std::span<const CompilationUnitSymbol* const> compilation_units() const { return units_; }
    std::span<const InstanceSymbol* const> top_instances() const { return tops_; }

    void add_compilation_unit(CompilationUnitSymbol& unit);
    void add_top_instance(InstanceSymbol& instance);

private:
    std::vector<const CompilationUnitSymbol*> units_;
    std::vector<const InstanceSymbol*> tops_;
};

}  // namespace korvel::sv
