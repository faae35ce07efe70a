// Value symbols: declarations that have a type and may have an initial value.
//
// Usage:
//   const auto& v = scope.find("count")->as<VariableSymbol>();
//   v.get_type();              // resolved from the declaration on first use (error type if it
//                              // cannot be); typedefs, parameters and functions may be declared later
//   v.get_initializer();       // bound initializer (binding layer's Expression), or null
//   v.lifetime();              // VariableLifetime::Static / Automatic
//   net.net_kind();            // NetKind::Wire, ...; net.net_type().get_net_kind() as well
//   p.get_value();             // ParameterSymbol: value after overrides (bad when it has none)
//   p.is_local_param(); p.is_port_param();
//   arg.direction();           // FormalArgumentSymbol: ArgumentDirection::In/Out/InOut/Ref
//   field.bit_offset();        // FieldSymbol: offset of a struct/union member (types/struct_types.hpp)
//   ev.get_value();            // EnumValueSymbol: the value, an integer of the enum's width
// Types and values are resolved lazily with cycle detection: a declaration whose type or value
// depends on itself is reported as RecursiveDefinition and gets the error type / a bad value.
#pragma once

#include <cstdint>
#include <optional>

#include "sv/numeric/constant_value.hpp"
#include "sv/symbols/symbol.hpp"

namespace korvel::sv {

class Type;
class Expression;  // bound expression, defined by the binding layer (sv/binding/expression.hpp)
class SyntaxListSyntax;
class StructUnionType;
class EnumType;
struct StructField;

enum class VariableLifetime : uint8_t { Automatic, Static };
enum class ArgumentDirection : uint8_t { In, Out, InOut, Ref };
enum class NetKind : uint8_t {
    Unknown, Wire, WAnd, WOr, Tri, TriAnd, TriOr, Tri0, Tri1, TriReg, Supply0, Supply1, UWire, Interconnect,
    UserDefined
};
std::string_view to_string(VariableLifetime lifetime);
std::string_view to_string(ArgumentDirection direction);
// The keyword spelling ("wire", "tri0", "supply1", ...; "" for Unknown/UserDefined).
std::string_view to_string(NetKind kind);

class ValueSymbol : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return is_value_kind(k); }

    // The declared type (aliases kept: get_type().kind() may be TypeAlias).
    const Type& get_type() const;
    // The bound initializer, converted to the declared type; null when there is none. Bound on
    // first use and cached.
    const Expression* get_initializer() const;
    // The data type syntax as written (null for implicit types and synthesized symbols).
    const SyntaxNode* get_declared_type_syntax() const { return type_syntax_; }
    // The unpacked dimensions written after the name (null when none).
    const SyntaxListSyntax* get_unpacked_dimensions_syntax() const { return unpacked_dims_; }
    // The initializer expression syntax (null when none).
    const SyntaxNode* get_initializer_syntax() const { return initializer_syntax_; }

    // ---- building ----
    // The type comes from `type_syntax` (a data type node; null or ImplicitType: implicit logic
    // type) plus `unpacked_dims` (a Declarator's dimensions), looked up from this symbol's place.
    void set_declared_type(const SyntaxNode* type_syntax, const SyntaxListSyntax* unpacked_dims = nullptr);
    // Shares the type of another symbol's declaration (`int a, b;` keeps one type syntax but
    // each declarator has its own dimensions: use set_declared_type for those).
    void set_type(const Type& type) { type_ = &type; }
    void set_initializer_syntax(const SyntaxNode* expr) { initializer_syntax_ = expr; }
    void set_initializer(const Expression* expr) {
        initializer_ = expr;
        initializer_bound_ = true;
    }

protected:
    ValueSymbol(SymbolKind kind, std::string_view name, SourceLocation location)
        : Symbol(kind, name, location) {}

private:
    const SyntaxNode* type_syntax_ = nullptr;
    const SyntaxListSyntax* unpacked_dims_ = nullptr;
    const SyntaxNode* initializer_syntax_ = nullptr;
    mutable const Type* type_ = nullptr;
    mutable bool resolving_type_ = false;
    mutable const Expression* initializer_ = nullptr;
    mutable bool initializer_bound_ = false;
};

class VariableSymbol : public ValueSymbol {
public:
    static bool is_kind(SymbolKind k) {
        return k == SymbolKind::Variable || k == SymbolKind::FormalArgument || k == SymbolKind::Field ||
               k == SymbolKind::ClassProperty || k == SymbolKind::Iterator || k == SymbolKind::PatternVar ||
               k == SymbolKind::ClockVar || k == SymbolKind::LocalAssertionVar;
    }
    VariableSymbol(std::string_view name, SourceLocation location,
                   VariableLifetime lifetime = VariableLifetime::Static)
        : VariableSymbol(SymbolKind::Variable, name, location, lifetime) {}

    VariableLifetime lifetime() const { return lifetime_; }
    bool is_const() const { return is_const_; }
    // Made by the compiler (a function's return-value variable), not written in the source.
    bool is_compiler_generated() const { return compiler_generated_; }

    void set_lifetime(VariableLifetime lifetime) { lifetime_ = lifetime; }
    void set_const(bool value) { is_const_ = value; }
    void set_compiler_generated(bool value) { compiler_generated_ = value; }

protected:
    VariableSymbol(SymbolKind kind, std::string_view name, SourceLocation location, VariableLifetime lifetime)
        : ValueSymbol(kind, name, location), lifetime_(lifetime) {}

private:
    VariableLifetime lifetime_;
    bool is_const_ = false;
    bool compiler_generated_ = false;
};

class FormalArgumentSymbol final : public VariableSymbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::FormalArgument; }
    FormalArgumentSymbol(std::string_view name, SourceLocation location, ArgumentDirection direction,
                         VariableLifetime lifetime = VariableLifetime::Automatic)
        : VariableSymbol(SymbolKind::FormalArgument, name, location, lifetime), direction_(direction) {}

    ArgumentDirection direction() const { return direction_; }
    // `const ref`.
    bool is_const_ref() const { return const_ref_; }
    // The default value expression syntax (`input int a = 5`); bound once in the subroutine's
    // scope and shared by get_initializer() and the calls that use it.
    const SyntaxNode* get_default_value_syntax() const { return get_initializer_syntax(); }

    void set_const_ref(bool value) { const_ref_ = value; }

private:
    ArgumentDirection direction_;
    bool const_ref_ = false;
};

// A member of a struct or union type, as a symbol (what member access expressions refer to).
// Made on demand by Compilation::get_field_symbols; its parent scope is null.
class FieldSymbol final : public VariableSymbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::Field; }
    FieldSymbol(const StructUnionType& owner, const StructField& field);

    // Offset from the least significant bit (packed) or of the bit-stream (unpacked).
    uint64_t bit_offset() const { return bit_offset_; }
    uint32_t field_index() const { return field_index_; }
    const StructUnionType& owner_type() const { return owner_; }

private:
    const StructUnionType& owner_;
    uint64_t bit_offset_;
    uint32_t field_index_;
};

// The net type a net was declared with.
struct NetType {
    NetKind kind = NetKind::Wire;
    NetKind get_net_kind() const { return kind; }
};

class NetSymbol final : public ValueSymbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::Net; }
    NetSymbol(std::string_view name, SourceLocation location, NetKind kind)
        : ValueSymbol(SymbolKind::Net, name, location), net_type_{kind} {}

    NetKind net_kind() const { return net_type_.kind; }
    const NetType& net_type() const { return net_type_; }
    // Declared without any data type or range (`wire a;`, implicit nets).
    bool is_implicit() const { return implicit_; }
    void set_implicit(bool value) { implicit_ = value; }

private:
    NetType net_type_;
    bool implicit_ = false;
};

class ParameterSymbol final : public ValueSymbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::Parameter; }
    ParameterSymbol(std::string_view name, SourceLocation location, bool is_local, bool is_port)
        : ValueSymbol(SymbolKind::Parameter, name, location), local_(is_local), port_(is_port) {}

    // The value after overrides, converted to the declared type (an untyped parameter takes the
    // type of its final value, IEEE 1800 6.20.2). Bad when the parameter has no value or it is
    // not constant (reported once). Evaluated on first use.
    const ConstantValue& get_value() const;
    // Type after the value: for an untyped parameter, the type of its final value.
    const Type& get_value_type() const;
    bool is_local_param() const { return local_; }
    bool is_port_param() const { return port_; }
    // Declared without a data type and without a range (`parameter P = 5`).
    bool is_untyped() const { return untyped_; }
    bool has_default() const { return get_initializer_syntax() != nullptr; }
    bool is_overridden() const { return override_syntax_ != nullptr || override_value_.has_value(); }

    // ---- building / elaboration ----
    void set_untyped(bool value) { untyped_ = value; }
    void set_local(bool value) { local_ = value; }
    // An override expression, bound and evaluated in `context` (the instantiating scope).
    void set_override(const SyntaxNode& expr, const Scope& context);
    // An override value (already evaluated, e.g. "NAME=VALUE" options, genvar entries).
    void set_override_value(ConstantValue value, const Type* type = nullptr);
    // The bound expression the value was evaluated from (its own initializer or the override
    // expression); null for override values and when there is no value.
    const Expression* get_value_expression() const {
        if (!value_) evaluate();
        return value_expression_;
    }

private:
    void evaluate() const;

    bool local_;
    bool port_;
    bool untyped_ = false;
    const SyntaxNode* override_syntax_ = nullptr;
    const Scope* override_scope_ = nullptr;
    std::optional<ConstantValue> override_value_;
    const Type* override_type_ = nullptr;
    mutable std::optional<ConstantValue> value_;
    mutable const Type* value_type_ = nullptr;
    mutable bool evaluating_ = false;
    mutable const Expression* value_expression_ = nullptr;
};

// A named value of an enumerated type (IEEE 1800 6.19). It is a member of the scope where the
// enum type is written, right after the declaration that writes it; its value is known once that
// declaration's type is resolved (which get_value() and get_type() trigger).
class EnumValueSymbol final : public ValueSymbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::EnumValue; }
    EnumValueSymbol(std::string_view name, SourceLocation location, uint32_t position)
        : ValueSymbol(SymbolKind::EnumValue, name, location), position_(position) {}

    // An integer of the enum's width and signedness (bad when the enum type could not be built).
    const ConstantValue& get_value() const;
    // The enum type (null when it could not be built).
    const EnumType* enum_type() const;
    // True once the enum type is built (values are known earlier, while it is being built).
    bool has_enum_type() const { return enum_ != nullptr; }
    // Position among the values of its enum type.
    uint32_t position() const { return position_; }

    // ---- building ----
    // The declaration (value symbol or typedef) whose type syntax writes the enum.
    void set_declaration(const Symbol& declaration) { declaration_ = &declaration; }
    const Symbol* declaration() const { return declaration_; }
    // Called while the enum type is being built, once the value is known (later values of the
    // same enum may refer to it), and when the type has been built.
    void set_value(ConstantValue value) {
        value_ = std::move(value);
        value_known_ = true;
    }
    void resolve(const EnumType& type, ConstantValue value);

private:
    void ensure_resolved() const;

    uint32_t position_;
    const Symbol* declaration_ = nullptr;
    const EnumType* enum_ = nullptr;
    ConstantValue value_;
    bool value_known_ = false;
};

}  // namespace korvel::sv
