/*
 * Resolves member symbols on demand. A query asks the compilation for a type, package, member or
 * bound tree, and mutable fields keep what was found for later queries. The compilation is reached
 * through the parent scope, so a symbol has to be placed in a scope before it is queried. Type
 * resolution can lead back to the same symbol and uses resolving_ to detect that. Imports, modport
 * ports and bound trees set a done flag before the work, so a nested query sees the still empty
 * result and a failure is not retried.
 */
#include "sv/symbols/member_symbols.hpp"

#include "sv/symbols/compilation_base.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv {

std::string_view to_string(ProceduralBlockKind kind) {
    switch (kind) {
        case ProceduralBlockKind::Initial: return "initial";
        case ProceduralBlockKind::Final: return "final";
        case ProceduralBlockKind::Always: return "always";
        case ProceduralBlockKind::AlwaysComb: return "always_comb";
        case ProceduralBlockKind::AlwaysLatch: return "always_latch";
        case ProceduralBlockKind::AlwaysFF: return "always_ff";
    }
    return "";
}

// ---- TypeAliasSymbol ----

const Type& TypeAliasSymbol::target_type() const {
    // Unwraps one level only: for a typedef of a typedef this gives the inner alias. An unresolved
    // typedef yields the error type, which is passed through.
    const Type& alias = get_type();
    if (auto* a = alias.as_if<TypeAliasType>()) return a->target_type();
    return alias;
}

const Type& TypeAliasSymbol::get_type() const {
    if (type_) return *type_;
    CompilationBase& comp = get_parent_scope()->compilation();
    // Still being set here means the get_type() call below came back to this typedef, as with
    // `typedef b a; typedef a b;`, where forward references let each find the other. The nested
    // call leaves type_ unset; the outer call stores the result.
    if (resolving_) {
        comp.add_diag(DiagCode::RecursiveDefinition, location) << name;
        return comp.types().error_type();
    }
    resolving_ = true;
    const Type& target = comp.get_type(target_syntax_, dims_, *get_parent_scope(), LookupLocation::before(*this));
    resolving_ = false;
    if (type_) return *type_;
    // An error target is stored unwrapped, so callers can test is_error() directly and the failed
    // resolution is not repeated.
    type_ = target.is_error() ? &target : static_cast<const Type*>(&comp.types().type_alias(name, target));
    return *type_;
}

// ---- TypeParameterSymbol ----

const Type& TypeParameterSymbol::target_type() const {
    // Checked before the cached default, so an override takes effect even after target_ was
    // filled. The alias in get_type() is not rebuilt, though, so set_override() has to precede the
    // first get_type().
    if (override_) return *override_;
    if (target_) return *target_;
    CompilationBase& comp = get_parent_scope()->compilation();
    if (!default_syntax_) {
        comp.add_diag(DiagCode::ParameterWithoutValue, location) << name;
        target_ = &comp.types().error_type();
        return *target_;
    }
    if (resolving_) {
        comp.add_diag(DiagCode::RecursiveDefinition, location) << name;
        return comp.types().error_type();
    }
    resolving_ = true;
    const Type& t = comp.get_type(default_syntax_, nullptr, *get_parent_scope(), LookupLocation::before(*this));
    resolving_ = false;
    if (!target_) target_ = &t;
    return *target_;
}

const Type& TypeParameterSymbol::get_type() const {
    if (alias_) return *alias_;
    const Type& target = target_type();
    // Not stored in alias_: during a recursive resolution this error may be temporary, and caching
    // it would hide the final target.
    if (target.is_error()) return target;
    alias_ = &get_parent_scope()->compilation().types().type_alias(name, target);
    return *alias_;
}

// ---- imports ----

const PackageSymbol* ExplicitImportSymbol::get_package() const {
    // Called for its side effect of filling package_.
    imported_symbol();
    return package_;
}

const Symbol* ExplicitImportSymbol::imported_symbol() const {
    if (resolved_) return imported_;
    resolved_ = true;
    const CompilationBase& comp = get_parent_scope()->compilation();
    package_ = comp.get_package(package_name_);
    // in_package() reports an unknown package itself, so a null package_ needs no diagnostic here,
    // unlike in WildcardImportSymbol.
    imported_ = Lookup::in_package(comp, package_name_, name, location);
    return imported_;
}

const PackageSymbol* WildcardImportSymbol::get_package() const {
    if (resolved_) return package_;
    resolved_ = true;
    CompilationBase& comp = get_parent_scope()->compilation();
    package_ = comp.get_package(package_name_);
    if (!package_) comp.add_diag(DiagCode::UnknownPackage, location) << package_name_;
    return package_;
}

// ---- ports ----

const Type& PortSymbol::get_type() const {
    if (internal_) return internal_->get_type();
    return get_parent_scope()->compilation().types().error_type();
}

const Symbol* ModportPortSymbol::internal_symbol() const {
    if (resolved_) return internal_;
    resolved_ = true;
    // The modport's parent is the interface body.
    const Scope* modport = get_parent_scope();
    const Scope* body = modport ? modport->get_parent_scope() : nullptr;
    if (body) internal_ = body->find(name);
    // Without a body there is no compilation to report to, and the result is silently null.
    if (!internal_ && body) body->compilation().add_diag(DiagCode::UndeclaredIdentifier, location) << name;
    return internal_;
}

// Symbol is initialized before Scope because Scope's constructor calls set_scope() on it.
ModportSymbol::ModportSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location)
    : Symbol(SymbolKind::Modport, name, location), Scope(compilation, *this) {}

StatementBlockSymbol::StatementBlockSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location,
                                           VariableLifetime default_lifetime)
    : Symbol(SymbolKind::StatementBlock, name, location), Scope(compilation, *this), lifetime_(default_lifetime) {}

// ---- processes and assignments ----

const Statement* ProceduralBlockSymbol::get_body() const {
    if (!bound_) {
        // Without a parent scope, null is cached for good, so the block must be added to its scope
        // before the first call.
        bound_ = true;
        if (const Scope* scope = get_parent_scope()) body_ = scope->compilation().bind_procedural_body(*this);
    }
    return body_;
}

const Expression* ContinuousAssignSymbol::get_assignment() const {
    if (!bound_) {
        bound_ = true;
        if (const Scope* scope = get_parent_scope()) assignment_ = scope->compilation().bind_continuous_assign(*this);
    }
    return assignment_;
}

std::span<const Expression* const> PrimitiveInstanceSymbol::get_port_connections() const {
    if (!bound_) {
        bound_ = true;
        if (const Scope* scope = get_parent_scope()) connections_ = scope->compilation().bind_primitive_connections(*this);
    }
    // The span views connections_, so a later set_port_connections() invalidates it.
    return connections_;
}

}  // namespace korvel::sv
