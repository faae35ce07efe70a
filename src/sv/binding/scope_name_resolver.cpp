/*
 * Turns a name, seen from a scope and a position in it, into a LookupResult that says whether it
 * is a value, a type, a subroutine or something else. Plain, `P::name` and hierarchical lookups
 * differ in how they find the symbol, but each hands it to describe(), which fills in the type,
 * constant value and kind. A failed lookup yields a default LookupResult, and the caller can then
 * ask not_found_code() which error fits. Subroutine records are built once and kept in env_, so
 * repeated lookups of one subroutine share a record.
 */
#include "sv/binding/scope_name_resolver.hpp"

#include "sv/binding/binder_internal.hpp"
#include "sv/binding/hierarchy_lookup.hpp"
#include "sv/symbols/class_symbols.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/symbols/value_symbol.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv {

namespace {

// In is also the fallback for a direction not listed here.
FormalDirection direction_of(ArgumentDirection d) {
    switch (d) {
    case ArgumentDirection::Out: return FormalDirection::Out;
    case ArgumentDirection::InOut: return FormalDirection::InOut;
    case ArgumentDirection::Ref: return FormalDirection::Ref;
    default: return FormalDirection::In;
    }
}

}  // namespace

namespace {

// The walk starts at the parent scope, so a symbol does not count as being within itself. Nesting
// depth does not matter: a local of a method's inner block is within the class.
bool is_within(const Symbol& symbol, const Symbol& ancestor) {
    for (const Scope* s = symbol.get_parent_scope(); s; s = s->get_parent_scope())
        if (&s->as_symbol() == &ancestor) return true;
    return false;
}

// The class a `C::name` prefix names, as seen from `scope` (defaults for a parameterized class).
const ClassTypeSymbol* class_named(const Scope& scope, std::string_view name, LookupLocation location) {
    // The nearest symbol of that name decides: if it is not a class, the result is null and no
    // outer class of the same name is tried.
    const Symbol* s = scope.lookup_name(name, location, LookupFlags::NoDiagnostics);
    if (!s || (s->kind != SymbolKind::ClassType && s->kind != SymbolKind::GenericClassDef)) return nullptr;
    const Type* t = class_type_for(*s, nullptr, scope, location);
    return t ? detail::class_of_type(*t) : nullptr;
}

}  // namespace

LookupResult ScopeNameResolver::lookup(std::string_view name, SourceLocation) const {
    const Symbol* s = scope_.lookup_name(name, location_, LookupFlags::NoDiagnostics);
    // Inside a class, members inherited from the base classes come before names outside the
    // class (IEEE 1800 8.13).
    if (const ClassTypeSymbol* cls = detail::enclosing_class(&scope_); cls && (!s || !is_within(*s, *cls))) {
        // Reached only if the name was not found or was found outside the class. If a method has a
        // local `x` and the base class a property `x`, the local wins; if the other `x` is in an
        // enclosing package, the inherited property replaces it. Without a base class or a
        // matching member, the first result stands.
        if (const ClassTypeSymbol* base = cls->base_class())
            if (const Symbol* inherited = detail::find_class_member(*base, name)) s = inherited;
    }
    return s ? describe(*s) : LookupResult{};
}

LookupResult ScopeNameResolver::lookup_scoped(std::string_view package, std::string_view name,
                                              SourceLocation location) const {
    if (package == "$unit") {
        // The unit is searched directly by name with no location, unlike the package search below.
        const Scope* unit = scope_.compilation_unit();
        const Symbol* s = unit ? unit->find(name) : nullptr;
        return s ? describe(*s) : LookupResult{};
    }
    const Symbol* s = Lookup::in_package(scope_.compilation(), package, name, location, LookupFlags::NoDiagnostics);
    // The class reading is tried only when no package has this name. An existing package that
    // lacks the member gives an empty result, even if a class of the same name is visible.
    if (!s && !scope_.compilation().get_package(package)) {
        // `C::name`: a member of a class (static properties and methods, typedefs, parameters).
        if (const ClassTypeSymbol* cls = class_named(scope_, package, location_))
            s = detail::find_class_member(*cls, name);
    }
    return s ? describe(*s) : LookupResult{};
}

LookupResult ScopeNameResolver::lookup_hierarchical(std::span<const std::string_view> path, SourceLocation) const {
    const Symbol* s = resolve_hierarchical_path(scope_, path);
    if (!s) return {};
    LookupResult r = describe(*s);
    // Set after describe(), which builds a fresh result and does not know how the symbol was
    // reached.
    r.hierarchical = true;
    return r;
}

// True for any prefix that lookup_scoped() can search, class names included, so true does not mean
// that a package exists. `$unit` is accepted without checking that the scope has a compilation
// unit.
bool ScopeNameResolver::has_package(std::string_view package) const {
    return package == "$unit" || scope_.compilation().get_package(package) != nullptr ||
           class_named(scope_, package, location_) != nullptr;
}

DiagCode ScopeNameResolver::not_found_code(std::string_view name) const {
    bool later = false;
    // The symbol returned is ignored; the lookup is repeated just for `later`, which tells a name
    // declared further on from one not declared at all.
    scope_.lookup_name(name, location_, LookupFlags::NoDiagnostics, &later);
    return later ? DiagCode::UsedBeforeDeclared : DiagCode::UndeclaredIdentifier;
}

// Kinds with special handling return from the switch; whatever breaks out of it is tested as a
// general value and otherwise becomes Other. The result points at the symbol's own value and type
// instead of copying them.
LookupResult ScopeNameResolver::describe(const Symbol& symbol) const {
    LookupResult r;
    r.symbol = &symbol;
    r.name = symbol.name;
    r.key = &symbol;
    switch (symbol.kind) {
    case SymbolKind::Parameter: {
        auto& p = symbol.as<ParameterSymbol>();
        r.what = LookupResult::What::Value;
        r.value_kind = ValueSymbolKind::Parameter;
        r.value = &p.get_value();
        r.type = &p.get_value_type();
        r.is_const = true;
        return r;
    }
    case SymbolKind::EnumValue: {
        auto& ev = symbol.as<EnumValueSymbol>();
        r.what = LookupResult::What::Value;
        r.value_kind = ValueSymbolKind::EnumValue;
        r.value = &ev.get_value();
        // A later value of the enum being built refers to an earlier one: its value is known,
        // its enum type is not yet; it has the width and signedness of the base type.
        if (!ev.has_enum_type() && r.value->is_integer()) {
            // The type is derived from the value itself: an unsigned 4-bit value without unknown
            // bits gives integral(4, false, false).
            const SvInt& v = r.value->integer();
            r.type = &env_.integral(v.get_bit_width(), v.is_signed(), v.has_unknown());
        } else {
            r.type = &ev.get_type();
        }
        r.is_const = true;
        return r;
    }
    case SymbolKind::TypeAlias:
        r.what = LookupResult::What::Type;
        r.type = &symbol.as<TypeAliasSymbol>().get_type();
        return r;
    case SymbolKind::TypeParameter:
        r.what = LookupResult::What::Type;
        r.type = &symbol.as<TypeParameterSymbol>().get_type();
        return r;
    case SymbolKind::ClassType:
    case SymbolKind::GenericClassDef:
    case SymbolKind::Covergroup:
        // A class name without parameters stands for the class (a parameterized one for its
        // default specialization); `C#(8)` is resolved by the type binder.
        if (const Type* t = class_type_for(symbol, nullptr, scope_, location_)) {
            r.what = LookupResult::What::Type;
            r.type = t;
            return r;
        }
        // No type could be formed for the class, so the symbol drops to the checks after the
        // switch.
        break;
    case SymbolKind::Subroutine:
        r.what = LookupResult::What::Subroutine;
        r.subroutine = &subroutine_info(symbol.as<SubroutineSymbol>());
        return r;
    case SymbolKind::Genvar:
        r.what = LookupResult::What::Value;
        r.value_kind = ValueSymbolKind::Genvar;
        // A genvar gets a type but no value here, and is_const keeps its default.
        r.type = &env_.types().integer_type();
        return r;
    default:
        break;
    }
    // Parameters and enum values have already returned, so they do not reach this test and lose
    // their constant value.
    if (auto* v = symbol.as_if<ValueSymbol>()) {
        r.what = LookupResult::What::Value;
        r.type = &v->get_type();
        switch (symbol.kind) {
        case SymbolKind::Net: r.value_kind = ValueSymbolKind::Net; break;
        case SymbolKind::FormalArgument: r.value_kind = ValueSymbolKind::FormalArgument; break;
        case SymbolKind::Iterator: r.value_kind = ValueSymbolKind::Iterator; break;
        default: r.value_kind = ValueSymbolKind::Variable; break;
        }
        if (auto* var = symbol.as_if<VariableSymbol>()) r.is_const = var->is_const();
        return r;
    }
    // The symbol was found but is neither value, type nor subroutine. r.symbol is set, which
    // distinguishes this from a failed lookup.
    r.what = LookupResult::What::Other;
    return r;
}

const SubroutineInfo& ScopeNameResolver::subroutine_info(const SubroutineSymbol& symbol) const {
    if (const SubroutineInfo* known = env_.find_subroutine(&symbol)) return *known;
    SubroutineInfo& info = env_.make<SubroutineInfo>();
    // Registered before it is filled, so a request for the same subroutine made while its types
    // are being resolved finds this record instead of starting another. Such a caller may see
    // fields that are not set yet.
    env_.remember_subroutine(&symbol, info);
    info.name = symbol.name;
    info.symbol = &symbol;
    info.kind = symbol.subroutine_kind();
    info.return_type = &symbol.get_return_type();
    info.is_dpi_import = symbol.is_dpi_import();
    info.is_automatic = symbol.default_lifetime() == VariableLifetime::Automatic;
    if (const PackageSymbol* pkg = symbol.declared_in_package()) info.package_name = pkg->name;
    for (const FormalArgumentSymbol* a : symbol.arguments()) {
        SubroutineArgument arg;
        arg.name = a->name;
        arg.direction = direction_of(a->direction());
        arg.type = &a->get_type();
        // Kept as syntax; the default expression is not bound at this point.
        arg.default_value = a->get_default_value_syntax();
        arg.key = a;
        arg.symbol = a;
        info.arguments.push_back(arg);
    }
    // For a DPI import, or a symbol without syntax, declaration and body_scope keep their initial
    // values, so users of the record must allow for a missing body.
    if (!info.is_dpi_import && symbol.get_syntax()) {
        info.declaration = symbol.get_syntax();
        // The subroutine is itself the scope, so names in its body are looked up from inside it,
        // not from the scope of the call.
        info.body_scope = &env_.make<ScopeNameResolver>(env_, static_cast<const Scope&>(symbol));
    }
    return info;
}

}  // namespace korvel::sv
