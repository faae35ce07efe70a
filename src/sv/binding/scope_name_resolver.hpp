// ScopeNameResolver: the binder's view of a symbol-layer Scope.
//
// Usage:
//   BindEnvironment env(compilation.types(), diags, constant_evaluation());  // lives as long as the bound trees
//   ScopeNameResolver names(env, body, LookupLocation::max());
//   const Expression& e = bind_expression(syntax, BindContext(env, names, BindFlags::Constant));
// Names are looked up with Scope::lookup_name (IEEE 23.9 order, imports followed) and
// `pkg::name` with Lookup::in_package. Parameters and enum values expose their values, typedefs
// and type parameters their types, and subroutines a SubroutineInfo made once per symbol (its
// body binds in the subroutine's own scope).
#pragma once

#include "sv/binding/bind_context.hpp"
#include "sv/symbols/scope.hpp"

namespace korvel::sv {

class SubroutineSymbol;

class ScopeNameResolver final : public NameResolver {
public:
    ScopeNameResolver(BindEnvironment& env, const Scope& scope, LookupLocation location = LookupLocation::max())
        : env_(env), scope_(scope), location_(location) {}

    LookupResult lookup(std::string_view name, SourceLocation location) const override;
    LookupResult lookup_scoped(std::string_view package, std::string_view name,
                               SourceLocation location) const override;
    // Dotted names through the hierarchy (IEEE 1800 23.6, 23.8): downward from an instance,
    // interface port, generate block or top instance visible from here (`u_sub.sig`,
    // `gen_blk.x`, `bus.valid`), or upward to an enclosing instance named by its instance or
    // definition name (`top.u.x`, `parent.sig`).
    LookupResult lookup_hierarchical(std::span<const std::string_view> path, SourceLocation location) const override;
    const Scope* symbol_scope() const override { return &scope_; }
    bool has_package(std::string_view package) const override;
    DiagCode not_found_code(std::string_view name) const override;
    // What the binder needs to know of `symbol`.
    LookupResult describe(const Symbol& symbol) const;
    // The scope names are looked up in (hierarchical references with selects are resolved from
    // it with resolve_hierarchical_reference).
    const Scope& scope() const { return scope_; }
    // The binder's description of a subroutine symbol (one per symbol and environment).
    const SubroutineInfo& subroutine_info(const SubroutineSymbol& symbol) const;

private:
    BindEnvironment& env_;
    const Scope& scope_;
    LookupLocation location_;
};

}  // namespace korvel::sv
