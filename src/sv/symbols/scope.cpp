/*
 * Stores the members of a scope and resolves names through nested scopes. Adding a member gives it
 * an index equal to its position, and a lookup location pairs a scope with such an index, so
 * declaration order becomes an integer comparison. A lookup tries the name table of a scope, then
 * its wildcard imports, then moves outward with a location recomputed for the next scope. Lookup
 * builds on this to handle name syntax and report failures. Name tables hold string views, so the
 * text of the names must outlive the scope.
 */
#include "sv/symbols/scope.hpp"

#include "sv/lex/token.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

namespace {

// Kinds that may be referenced before their declaration in the same scope.
bool allows_forward_reference(SymbolKind kind) {
    switch (kind) {
        case SymbolKind::Subroutine:
        case SymbolKind::Parameter:
        case SymbolKind::TypeParameter:
        case SymbolKind::TypeAlias:
        case SymbolKind::NetType:
        case SymbolKind::Modport:
        case SymbolKind::Instance:
        case SymbolKind::InstanceArray:
        case SymbolKind::GenerateBlock:
        case SymbolKind::GenerateBlockArray:
        case SymbolKind::ClassType:
        case SymbolKind::GenericClassDef:
        case SymbolKind::Covergroup:
            return true;
        default:
            return false;
    }
}

bool visible_at(const Symbol& sym, const Scope& scope, LookupLocation location, LookupFlags flags) {
    // An index is meaningful only within its own scope, so a location from another scope sets no
    // limit here.
    if (has_flag(flags, LookupFlags::NoLocation) || location.scope != &scope) return true;
    // The comparison is strict: at index 3, members 0 to 2 are visible, while member 3 and later
    // ones need a kind that allows forward references.
    return sym.get_index() < location.index || allows_forward_reference(sym.kind);
}

}  // namespace

Scope::Scope(CompilationBase& compilation, Symbol& symbol) : compilation_(compilation), symbol_(symbol) {
    symbol.set_scope(this);
}

const Symbol* Scope::find(std::string_view name) const {
    if (name.empty()) return nullptr;
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : it->second;
}

void Scope::add_unnamed_member(Symbol& member) {
    member.parent_ = this;
    // Taken before the push, so the index equals the position in members_. Visibility checks and
    // location_at() rely on this.
    member.index_ = static_cast<uint32_t>(members_.size());
    members_.push_back(&member);
    // Wildcard imports have an empty name and never enter the name table, so this list is how
    // lookup reaches them.
    if (auto* wild = member.as_if<WildcardImportSymbol>()) wildcard_imports_.push_back(wild);
}

void Scope::add_member(Symbol& member) {
    add_unnamed_member(member);
    if (member.name.empty()) return;
    // emplace() leaves an existing entry alone, and `it` then points at the first declaration,
    // which supplies the location for the note.
    auto [it, inserted] = names_.emplace(member.name, &member);
    if (!inserted) {
        compilation_.add_diag(DiagCode::Redefinition, member.location)
            .add_note(DiagCode::NotePreviousDefinition, it->second->location)
            << member.name;
    }
}

LookupLocation Scope::location_at(SourceLocation location) const {
    // Relies on members being in source order within a buffer. With members at offsets 10, 40 and
    // 90, offset 50 gives index 2, so the first two count as declared. Offset 40 also gives 2,
    // since a member starting exactly there is not after it, and offset 95 gives 3, the end.
    for (const Symbol* m : members_) {
        if (m->location.buffer == location.buffer && m->location.offset > location.offset) return {this, m->get_index()};
    }
    return {this, static_cast<uint32_t>(members_.size())};
}

// Can be const because only the child changes; members_ and the name table stay as they are.
void Scope::adopt(Symbol& child, uint32_t index) const {
    child.parent_ = this;
    child.index_ = index;
}

// Visibility is judged by the new symbol's index from here on. For an existing name the map keeps
// its old key view, so the earlier text must stay alive too.
void Scope::rebind_name(std::string_view name, const Symbol& symbol) { names_[name] = &symbol; }

const Scope* Scope::compilation_unit() const {
    for (const Scope* s = this; s;) {
        const Symbol& sym = s->as_symbol();
        if (sym.kind == SymbolKind::CompilationUnit) return s;
        // Jumps to the unit of the definition, since the parents of a body follow the instance
        // hierarchy rather than the place where the source was written.
        if (sym.kind == SymbolKind::InstanceBody) return &sym.as<InstanceBodySymbol>().get_definition().compilation_unit();
        s = s->get_parent_scope();
    }
    return nullptr;
}

const Symbol* Scope::lookup_wildcards(std::string_view name, LookupLocation location, LookupFlags flags) const {
    const Symbol* found = nullptr;
    const WildcardImportSymbol* found_via = nullptr;
    for (const WildcardImportSymbol* imp : wildcard_imports_) {
        // An import takes effect only after its own position: one with index 2 is skipped at
        // location index 2 and used at 3.
        if (!has_flag(flags, LookupFlags::NoLocation) && location.scope == this && imp->get_index() >= location.index)
            continue;
        const PackageSymbol* pkg = imp->get_package();
        if (!pkg) continue;
        // find() looks at direct members only, so the package's own wildcard imports are not
        // searched.
        const Symbol* sym = pkg->find(name);
        // Names a package imported itself are not visible through it.
        if (!sym || sym->kind == SymbolKind::ExplicitImport || sym->kind == SymbolKind::WildcardImport) continue;
        if (!found) {
            found = sym;
            found_via = imp;
        } else if (found != sym) {
            // Reaching the same symbol through two imports is no conflict. For different symbols
            // the first is still returned, so callers can go on after the diagnostic, and the
            // search stops so that one lookup reports at most one ambiguity.
            if (!has_flag(flags, LookupFlags::NoDiagnostics)) {
                compilation_.add_diag(DiagCode::AmbiguousWildcardImport, imp->location)
                    .add_note(DiagCode::NoteDeclaredHere, found_via->location)
                    << name;
            }
            return found;
        }
    }
    return found;
}

const Scope* Scope::upward(LookupLocation& location) const {
    const Symbol& owner = as_symbol();
    switch (owner.kind) {
        case SymbolKind::Root:
        case SymbolKind::CompilationUnit:
        case SymbolKind::Package:  // a package sees only its own items and imports
            return nullptr;
        case SymbolKind::InstanceBody: {
            const auto& def = owner.as<InstanceBodySymbol>().get_definition();
            // The position of an instance says nothing about order in the unit of its definition,
            // so the search goes on there without a limit.
            location = LookupLocation::max();
            return &def.compilation_unit();
        }
        default:
            break;
    }
    const Scope* parent = owner.get_parent_scope();
    // Continues from just before the owner, so a variable declared after a nested block stays
    // hidden from names inside it.
    location = parent ? LookupLocation::before(owner) : LookupLocation::max();
    return parent;
}

const Symbol* Scope::lookup_name(std::string_view name, LookupLocation location, LookupFlags flags,
                                 bool* declared_later) const {
    if (name.empty()) return nullptr;
    const Scope* scope = this;
    while (scope) {
        if (const Symbol* sym = scope->find(name)) {
            if (visible_at(*sym, *scope, location, flags)) {
                // The import's result is final even when null: a failed explicit import does not
                // fall back to wildcard imports or outer scopes.
                if (auto* imp = sym->as_if<ExplicitImportSymbol>()) return imp->imported_symbol();
                return sym;
            }
            // The search goes on, since an import or outer scope may still supply the name. The
            // flag can therefore be true alongside a non-null result and matters only when the
            // lookup fails.
            if (declared_later) *declared_later = true;
        }
        if (const Symbol* sym = scope->lookup_wildcards(name, location, flags)) return sym;
        if (has_flag(flags, LookupFlags::NoUpward)) break;
        scope = scope->upward(location);
    }
    return nullptr;
}

// ---- Lookup ----

namespace {

std::string_view token_name(const Token* token) { return token ? token->value_text() : std::string_view(); }

SourceLocation node_location(const SyntaxNode& node) {
    const Token* t = node.first_token();
    return t ? t->location() : SourceLocation();
}

}  // namespace

std::string_view Lookup::last_name(const SyntaxNode& syntax) {
    if (auto* id = syntax.as_if<IdentifierNameSyntax>()) return token_name(id->identifier());
    if (auto* sys = syntax.as_if<SystemNameSyntax>()) return token_name(sys->identifier());
    if (auto* cls = syntax.as_if<ClassNameSyntax>()) return token_name(cls->identifier());
    // Recurses to the right, so nested scopes reduce to their final identifier.
    if (auto* scoped = syntax.as_if<ScopedNameSyntax>()) return scoped->right() ? last_name(*scoped->right()) : "";
    return {};
}

const Symbol* Lookup::in_package(const CompilationBase& compilation, std::string_view package_name, std::string_view name,
                                 SourceLocation location, LookupFlags flags) {
    auto& comp = const_cast<CompilationBase&>(compilation);
    const PackageSymbol* pkg = compilation.get_package(package_name);
    if (!pkg) {
        if (!has_flag(flags, LookupFlags::NoDiagnostics)) comp.add_diag(DiagCode::UnknownPackage, location) << package_name;
        return nullptr;
    }
    const Symbol* sym = pkg->find(name);
    // A name the package merely imported is not its own item and is treated as missing.
    if (sym && (sym->kind == SymbolKind::ExplicitImport || sym->kind == SymbolKind::WildcardImport)) sym = nullptr;
    if (!sym && !has_flag(flags, LookupFlags::NoDiagnostics)) {
        comp.add_diag(DiagCode::UnknownImportItem, location) << package_name << name;
    }
    return sym;
}

const Symbol* Lookup::name(const SyntaxNode& syntax, const Scope& scope, LookupLocation location, LookupFlags flags) {
    CompilationBase& comp = scope.compilation();
    const bool report = !has_flag(flags, LookupFlags::NoDiagnostics);
    if (auto* scoped = syntax.as_if<ScopedNameSyntax>()) {
        const SyntaxNode* left = scoped->left();
        const SyntaxNode* right = scoped->right();
        if (!left || !right) return nullptr;
        std::string_view item = last_name(*right);
        SourceLocation item_loc = node_location(*right);
        if (!right->is<IdentifierNameSyntax>() && !right->is<ClassNameSyntax>()) {
            if (report) comp.add_diag(DiagCode::Unsupported, node_location(syntax)) << "nested scoped name";
            return nullptr;
        }
        if (auto* sys = left->as_if<SystemNameSyntax>(); sys && token_name(sys->identifier()) == "$unit") {
            const Scope* unit = scope.compilation_unit();
            // Uses find() directly, so declaration order is ignored and the unit's wildcard
            // imports are not consulted.
            const Symbol* sym = unit ? unit->find(item) : nullptr;
            if (sym) {
                if (auto* imp = sym->as_if<ExplicitImportSymbol>()) sym = imp->imported_symbol();
            }
            if (!sym && report) {
                comp.add_diag(has_flag(flags, LookupFlags::Type) ? DiagCode::UndeclaredType
                                                                 : DiagCode::UndeclaredIdentifier,
                              item_loc)
                    << item;
            }
            return sym;
        }
        if (left->is<IdentifierNameSyntax>() || (left->is<ClassNameSyntax>() && !left->as<ClassNameSyntax>().parameters())) {
            std::string_view pkg = last_name(*left);
            // A class scope (`cls::x`) would be found by the lookup of `pkg`; classes are elaborated later.
            if (!comp.get_package(pkg)) {
                // A package takes precedence over a local symbol of the same name. This probe runs
                // only when no such package exists, to tell an unsupported class scope from an
                // unknown package, and is silent so that one name does not yield two diagnostics.
                if (const Symbol* local = scope.lookup_name(pkg, location, flags | LookupFlags::NoDiagnostics)) {
                    if (report) comp.add_diag(DiagCode::Unsupported, node_location(syntax)) << "class scope names";
                    (void)local;
                    return nullptr;
                }
            }
            return in_package(comp, pkg, item, report ? node_location(*left) : SourceLocation(), flags);
        }
        if (report) comp.add_diag(DiagCode::Unsupported, node_location(syntax)) << "this form of scoped name";
        return nullptr;
    }

    std::string_view name = last_name(syntax);
    // A missing identifier or a syntax kind last_name() does not handle ends here without a
    // diagnostic.
    if (name.empty()) return nullptr;
    bool later = false;
    const Symbol* sym = scope.lookup_name(name, location, flags, &later);
    if (!sym && report) {
        // The Type flag wins over `later`, so a name expected to be a type is reported as
        // undeclared even if a later declaration was seen.
        DiagCode code = has_flag(flags, LookupFlags::Type) ? DiagCode::UndeclaredType
                        : later                             ? DiagCode::UsedBeforeDeclared
                                                            : DiagCode::UndeclaredIdentifier;
        comp.add_diag(code, node_location(syntax)) << name;
    }
    return sym;
}

}  // namespace korvel::sv
