/*
 * Resolves the types, initializers and constant values of declarations on first use: a getter does
 * the work through the parent scope's compilation and caches the result in mutable members. Flags
 * raised during type and parameter evaluation catch a declaration that reaches itself again; the
 * inner call reports it and yields an error type or a bad value. set_declared_type and the
 * parameter overrides drop cached results, so the next getter starts over. Enum values go another
 * way: asking for one resolves the type of the declaration that writes the enum, and that fills in
 * the value.
 */
#include "sv/symbols/value_symbol.hpp"

#include "sv/symbols/compilation_base.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/types/enum_type.hpp"
#include "sv/types/struct_types.hpp"

namespace korvel::sv {

std::string_view to_string(VariableLifetime lifetime) {
    return lifetime == VariableLifetime::Automatic ? "automatic" : "static";
}

std::string_view to_string(ArgumentDirection direction) {
    switch (direction) {
        case ArgumentDirection::In: return "input";
        case ArgumentDirection::Out: return "output";
        case ArgumentDirection::InOut: return "inout";
        case ArgumentDirection::Ref: return "ref";
    }
    return "";
}

std::string_view to_string(NetKind kind) {
    switch (kind) {
        case NetKind::Wire: return "wire";
        case NetKind::WAnd: return "wand";
        case NetKind::WOr: return "wor";
        case NetKind::Tri: return "tri";
        case NetKind::TriAnd: return "triand";
        case NetKind::TriOr: return "trior";
        case NetKind::Tri0: return "tri0";
        case NetKind::Tri1: return "tri1";
        case NetKind::TriReg: return "trireg";
        case NetKind::Supply0: return "supply0";
        case NetKind::Supply1: return "supply1";
        case NetKind::UWire: return "uwire";
        case NetKind::Interconnect: return "interconnect";
        case NetKind::Unknown:
        case NetKind::UserDefined: return "";
    }
    return "";
}

// ---- ValueSymbol ----

void ValueSymbol::set_declared_type(const SyntaxNode* type_syntax, const SyntaxListSyntax* unpacked_dims) {
    type_syntax_ = type_syntax;
    unpacked_dims_ = unpacked_dims;
    type_ = nullptr;
}

const Type& ValueSymbol::get_type() const {
    if (type_) return *type_;
    const Scope* scope = get_parent_scope();
    if (!scope) {
        // A symbol outside any scope with no type set: nothing to resolve from.
        static const TypeFactory fallback;
        return fallback.error_type();
    }
    CompilationBase& comp = scope->compilation();
    // An enum value's type is the enum its declaration builds, so the type syntax path below does
    // not apply to it.
    if (kind == SymbolKind::EnumValue) {
        const auto& ev = static_cast<const EnumValueSymbol&>(*this);
        if (const EnumType* t = ev.enum_type()) return *t;
        return comp.types().error_type();
    }
    // Reached when resolving the type asks for it again. The error type is not cached here; the
    // outer call still finishes and stores its own result.
    if (resolving_type_) {
        comp.add_diag(DiagCode::RecursiveDefinition, location) << name;
        return comp.types().error_type();
    }
    resolving_type_ = true;
    const bool dpi = kind == SymbolKind::FormalArgument && scope->as_symbol().kind == SymbolKind::Subroutine &&
                     scope->as_symbol().as<SubroutineSymbol>().is_dpi_import();
    const Type& t = comp.get_type(type_syntax_, unpacked_dims_, *scope, LookupLocation::before(*this), dpi);
    resolving_type_ = false;
    if (!type_) type_ = &t;
    return *type_;
}

const Expression* ValueSymbol::get_initializer() const {
    if (!initializer_bound_) {
        // Set before binding, so an initializer that leads back here gets null instead of
        // recursing. A symbol without syntax or scope also settles on null.
        initializer_bound_ = true;
        const Scope* scope = get_parent_scope();
        if (initializer_syntax_ && scope) initializer_ = scope->compilation().bind_initializer(*this);
    }
    return initializer_;
}

// ---- FieldSymbol ----

FieldSymbol::FieldSymbol(const StructUnionType& owner, const StructField& field)
    : VariableSymbol(SymbolKind::Field, field.name, SourceLocation(), VariableLifetime::Automatic),
      owner_(owner),
      bit_offset_(field.bit_offset),
      field_index_(field.field_index) {
    // Set at once because a field has no parent scope, and get_type could otherwise only give the
    // fallback error type.
    set_type(*field.type);
}

// ---- ParameterSymbol ----

void ParameterSymbol::set_override(const SyntaxNode& expr, const Scope& context) {
    override_syntax_ = &expr;
    override_scope_ = &context;
    value_.reset();
    value_expression_ = nullptr;
    value_type_ = nullptr;
}

void ParameterSymbol::set_override_value(ConstantValue value, const Type* type) {
    override_value_ = std::move(value);
    override_type_ = type;
    // Whatever was evaluated came from the earlier inputs; clearing value_ is what makes the
    // getters evaluate again.
    value_.reset();
    value_expression_ = nullptr;
    value_type_ = nullptr;
}

void ParameterSymbol::evaluate() const {
    const Scope* scope = get_parent_scope();
    if (!scope) {
        value_ = ConstantValue();
        return;
    }
    CompilationBase& comp = scope->compilation();
    // The bad value stored here stays: the outer evaluate finds value_ filled and leaves it alone.
    if (evaluating_) {
        comp.add_diag(DiagCode::RecursiveDefinition, location) << name;
        value_ = ConstantValue();
        value_type_ = &comp.types().error_type();
        return;
    }
    evaluating_ = true;
    // Runs with evaluating_ already set, so a declared type that depends on this parameter's own
    // value ends in the check above.
    const Type* target = untyped_ ? nullptr : &get_type();
    ConstantResult result;
    // An override value wins over an override expression, and both win over the declared default.
    if (override_value_) {
        result.value = *override_value_;
        result.type = override_type_;
        if (target && override_type_ == nullptr) result.type = target;
    } else if (override_syntax_) {
        // The override is written in another scope, where this symbol's own place means nothing,
        // so max() is the lookup position.
        result = comp.bind_constant(*override_syntax_, *override_scope_, LookupLocation::max(), target);
    } else if (const SyntaxNode* init = get_initializer_syntax()) {
        result = comp.bind_constant(*init, *scope, LookupLocation::before(*this), target);
    } else {
        // The empty result is still cached below, so the report comes once and not at each
        // get_value.
        comp.add_diag(DiagCode::ParameterWithoutValue, location) << name;
    }
    evaluating_ = false;
    if (!value_) {
        value_expression_ = result.expression;
        value_ = std::move(result.value);
        value_type_ = target ? target : result.type;
        // For example, an untyped parameter given an override value without a type keeps that
        // value but has the error type.
        if (!value_type_) value_type_ = &comp.types().error_type();
    }
}

const ConstantValue& ParameterSymbol::get_value() const {
    if (!value_) evaluate();
    return *value_;
}

const Type& ParameterSymbol::get_value_type() const {
    if (!untyped_) return get_type();
    if (!value_) evaluate();
    return *value_type_;
}

// ---- EnumValueSymbol ----

void EnumValueSymbol::resolve(const EnumType& type, ConstantValue value) {
    // Filling both enum_ and the base class's type_ lets later get_type calls return from the
    // cache without going through the declaration.
    enum_ = &type;
    value_ = std::move(value);
    value_known_ = true;
    set_type(type);
}

// The type returned by the declaration is ignored; what matters is that building it calls resolve
// on this symbol. If enum_ stays null, the next call asks again.
void EnumValueSymbol::ensure_resolved() const {
    if (enum_ || !declaration_) return;
    if (auto* value = declaration_->as_if<ValueSymbol>()) {
        value->get_type();
    } else if (auto* alias = declaration_->as_if<TypeAliasSymbol>()) {
        alias->get_type();
    }
}

const ConstantValue& EnumValueSymbol::get_value() const {
    // A value set while its enum is still being built is returned directly. Going through the
    // declaration then would re-enter its unfinished get_type and be reported as recursive.
    if (!value_known_) ensure_resolved();
    return value_;
}

const EnumType* EnumValueSymbol::enum_type() const {
    ensure_resolved();
    return enum_;
}

}  // namespace korvel::sv
