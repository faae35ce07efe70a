// Members of bodies and packages other than values and subroutines: typedefs, type
// parameters, imports, ports, modports, processes, continuous assignments, gate instances,
// genvars, elaboration system tasks, statement blocks.
//
// Usage:
//   alias.get_type();                 // TypeAliasSymbol: the TypeAliasType (name = typedef name)
//   alias.target_type();              // the type as written after `typedef`
//   imp.package_name(); imp.import_name(); imp.imported_symbol();   // ExplicitImportSymbol
//   wild.package_name(); wild.get_package();                         // WildcardImportSymbol
//   port.direction(); port.internal_symbol(); port.get_type();       // PortSymbol
//   proc.procedure_kind(); proc.get_body();                          // ProceduralBlockSymbol
//   assign.get_assignment();                                         // ContinuousAssignSymbol
//   gate.primitive_name(); gate.get_port_connections();              // PrimitiveInstanceSymbol
//   modport.members() -> ModportPortSymbol{direction(), internal_symbol()}
// Bodies, assignments and connections are bound through the binder on first use and cached.
#pragma once

#include <utility>

#include <span>
#include <string_view>
#include <vector>

#include "sv/symbols/scope.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/symbols/value_symbol.hpp"

namespace korvel::sv {

class TypeAliasType;
class PackageSymbol;

class TypeAliasSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::TypeAlias; }
    TypeAliasSymbol(std::string_view name, SourceLocation location) : Symbol(SymbolKind::TypeAlias, name, location) {}

    // The alias type (kind TypeAlias, name() = this typedef's name); resolved on first use.
    const Type& get_type() const;
    // The type as written after `typedef` (with the typedef's unpacked dimensions).
    const Type& target_type() const;

    void set_target_syntax(const SyntaxNode* type_syntax, const SyntaxListSyntax* dims) {
        target_syntax_ = type_syntax;
        dims_ = dims;
    }
    const SyntaxNode* get_target_syntax() const { return target_syntax_; }

private:
    const SyntaxNode* target_syntax_ = nullptr;
    const SyntaxListSyntax* dims_ = nullptr;
    mutable const Type* type_ = nullptr;
    mutable bool resolving_ = false;
};

// `parameter type T = logic`.
class TypeParameterSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::TypeParameter; }
    TypeParameterSymbol(std::string_view name, SourceLocation location, bool is_local, bool is_port)
        : Symbol(SymbolKind::TypeParameter, name, location), local_(is_local), port_(is_port) {}

    // The type (override or default); the error type when there is none.
    const Type& target_type() const;
    // The alias type named after the parameter, whose target is target_type().
    const Type& get_type() const;
    bool is_local_param() const { return local_; }
    bool is_port_param() const { return port_; }

    void set_default_syntax(const SyntaxNode* type_syntax) { default_syntax_ = type_syntax; }
    const SyntaxNode* get_default_syntax() const { return default_syntax_; }
    void set_override(const Type& type) { override_ = &type; }

private:
    bool local_;
    bool port_;
    const SyntaxNode* default_syntax_ = nullptr;
    const Type* override_ = nullptr;
    mutable const Type* target_ = nullptr;
    mutable const Type* alias_ = nullptr;
    mutable bool resolving_ = false;
};

class ExplicitImportSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::ExplicitImport; }
    ExplicitImportSymbol(std::string_view package_name, std::string_view import_name, SourceLocation location)
        : Symbol(SymbolKind::ExplicitImport, import_name, location), package_name_(package_name) {}

    std::string_view package_name() const { return package_name_; }
    std::string_view import_name() const { return name; }
    // The package (null when unknown; reported once).
    const PackageSymbol* get_package() const;
    // The package member imported (null when missing; reported once).
    const Symbol* imported_symbol() const;

private:
    std::string_view package_name_;
    mutable bool resolved_ = false;
    mutable const PackageSymbol* package_ = nullptr;
    mutable const Symbol* imported_ = nullptr;
};

class WildcardImportSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::WildcardImport; }
    WildcardImportSymbol(std::string_view package_name, SourceLocation location)
        : Symbol(SymbolKind::WildcardImport, "", location), package_name_(package_name) {}

    std::string_view package_name() const { return package_name_; }
    std::string_view import_name() const { return "*"; }
    const PackageSymbol* get_package() const;

private:
    std::string_view package_name_;
    mutable bool resolved_ = false;
    mutable const PackageSymbol* package_ = nullptr;
};

// Ports and modport ports use the argument directions (In, Out, InOut, Ref).
using PortDirection = ArgumentDirection;

// A port of a module, interface or program. Its internal symbol (a net or variable of the same
// name) is the member that names in the body refer to.
class PortSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::Port; }
    PortSymbol(std::string_view name, SourceLocation location, PortDirection direction)
        : Symbol(SymbolKind::Port, name, location), direction_(direction) {}

    PortDirection direction() const { return direction_; }
    const ValueSymbol* internal_symbol() const { return internal_; }
    // The internal symbol's type (error type when there is none).
    const Type& get_type() const;
    // ANSI header port.
    bool is_ansi() const { return ansi_; }

    void set_internal_symbol(const ValueSymbol* symbol) { internal_ = symbol; }
    void set_direction(PortDirection direction) { direction_ = direction; }
    void set_ansi(bool value) { ansi_ = value; }

private:
    PortDirection direction_;
    const ValueSymbol* internal_ = nullptr;
    bool ansi_ = false;
};

class ModportPortSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::ModportPort; }
    ModportPortSymbol(std::string_view name, SourceLocation location, PortDirection direction)
        : Symbol(SymbolKind::ModportPort, name, location), direction_(direction) {}

    PortDirection direction() const { return direction_; }
    // The interface member of the same name (null when missing; reported).
    const Symbol* internal_symbol() const;

private:
    PortDirection direction_;
    mutable bool resolved_ = false;
    mutable const Symbol* internal_ = nullptr;
};

class ModportSymbol final : public Symbol, public Scope {
public:
    using Symbol::get_parent_scope;
    static bool is_kind(SymbolKind k) { return k == SymbolKind::Modport; }
    ModportSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location);
};

enum class ProceduralBlockKind : uint8_t { Initial, Final, Always, AlwaysComb, AlwaysLatch, AlwaysFF };
std::string_view to_string(ProceduralBlockKind kind);

class ProceduralBlockSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::ProceduralBlock; }
    ProceduralBlockSymbol(SourceLocation location, ProceduralBlockKind kind)
        : Symbol(SymbolKind::ProceduralBlock, "", location), kind_(kind) {}

    ProceduralBlockKind procedure_kind() const { return kind_; }
    // The statement syntax after the keyword.
    const SyntaxNode* get_body_syntax() const { return body_syntax_; }
    // Bound on first use (null without a body).
    const Statement* get_body() const;

    void set_body_syntax(const SyntaxNode* statement) { body_syntax_ = statement; }
    void set_body(const Statement* body) {
        body_ = body;
        bound_ = true;
    }

private:
    ProceduralBlockKind kind_;
    const SyntaxNode* body_syntax_ = nullptr;
    mutable const Statement* body_ = nullptr;
    mutable bool bound_ = false;
};

// One assignment of an `assign` item (`assign a = b, c = d;` makes two).
class ContinuousAssignSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::ContinuousAssign; }
    explicit ContinuousAssignSymbol(SourceLocation location) : Symbol(SymbolKind::ContinuousAssign, "", location) {}

    // The AssignmentExpression syntax.
    const SyntaxNode* get_assignment_syntax() const { return assignment_syntax_; }
    // Bound on first use. An Assignment unless erroneous.
    const Expression* get_assignment() const;
    // The `#delay` syntax of the item (null when none).
    const SyntaxNode* get_delay_syntax() const { return delay_syntax_; }

    void set_assignment_syntax(const SyntaxNode* syntax) { assignment_syntax_ = syntax; }
    void set_delay_syntax(const SyntaxNode* syntax) { delay_syntax_ = syntax; }
    void set_assignment(const Expression* expr) {
        assignment_ = expr;
        bound_ = true;
    }

private:
    const SyntaxNode* assignment_syntax_ = nullptr;
    const SyntaxNode* delay_syntax_ = nullptr;
    mutable const Expression* assignment_ = nullptr;
    mutable bool bound_ = false;
};

// A gate or UDP instance (`and g1(y, a, b);`); unnamed gates have an empty name.
class PrimitiveInstanceSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::PrimitiveInstance; }
    PrimitiveInstanceSymbol(std::string_view name, SourceLocation location, std::string_view primitive_name)
        : Symbol(SymbolKind::PrimitiveInstance, name, location), primitive_name_(primitive_name) {}

    // "and", "nand", "bufif0", ..., or the UDP's name.
    std::string_view primitive_name() const { return primitive_name_; }
    // The HierarchicalInstance syntax (terminals in its connections).
    const SyntaxNode* get_instance_syntax() const { return instance_syntax_; }
    // Terminal expressions in order, bound on first use; output
    // terminals are Assignment expressions.
    std::span<const Expression* const> get_port_connections() const;

    void set_instance_syntax(const SyntaxNode* syntax) { instance_syntax_ = syntax; }
    void set_port_connections(std::vector<const Expression*> connections) {
        connections_ = std::move(connections);
        bound_ = true;
    }

private:
    std::string_view primitive_name_;
    const SyntaxNode* instance_syntax_ = nullptr;
    mutable std::vector<const Expression*> connections_;
    mutable bool bound_ = false;
};

class GenvarSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::Genvar; }
    GenvarSymbol(std::string_view name, SourceLocation location) : Symbol(SymbolKind::Genvar, name, location) {}
};

// `$error(...)` and friends written as a module item (IEEE 1800 20.11); run by the binder.
class ElabSystemTaskSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::ElabSystemTask; }
    ElabSystemTaskSymbol(std::string_view task_name, SourceLocation location)
        : Symbol(SymbolKind::ElabSystemTask, "", location), task_name_(task_name) {}
    // "$error", "$fatal", "$warning", "$info".
    std::string_view task_name() const { return task_name_; }
    // Marks the task as run; true the first time (its diagnostic is reported once).
    bool mark_run() const { return !std::exchange(ran_, true); }

private:
    std::string_view task_name_;
    mutable bool ran_ = false;
};

// A begin/end or fork/join block that declares something or is named (made by the binder).
class StatementBlockSymbol final : public Symbol, public Scope {
public:
    using Symbol::get_parent_scope;
    static bool is_kind(SymbolKind k) { return k == SymbolKind::StatementBlock; }
    StatementBlockSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location,
                         VariableLifetime default_lifetime);
    VariableLifetime default_lifetime() const { return lifetime_; }

private:
    VariableLifetime lifetime_;
};

// A user `nettype` declaration (kind only).
class NetTypeSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::NetType; }
    NetTypeSymbol(std::string_view name, SourceLocation location) : Symbol(SymbolKind::NetType, name, location) {}
};

}  // namespace korvel::sv
