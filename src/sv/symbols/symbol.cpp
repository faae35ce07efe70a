/*
 * Derives lookup positions from a symbol's parent and index, and climbs the parent chain to find
 * an ancestor or build a dotted path.
 */
#include "sv/symbols/symbol.hpp"

#include <vector>

#include "sv/symbols/scope.hpp"

namespace korvel::sv {

LookupLocation LookupLocation::before(const Symbol& symbol) {
    return {symbol.get_parent_scope(), symbol.get_index()};
}

LookupLocation LookupLocation::after(const Symbol& symbol) {
    // For a symbol at index 3 this gives 4, so the symbol itself is visible, whereas before()
    // gives 3 and hides it.
    return {symbol.get_parent_scope(), symbol.get_index() + 1};
}

const Symbol* Symbol::find_ancestor(SymbolKind ancestor_kind) const {
    for (const Scope* s = parent_; s; s = s->get_parent_scope()) {
        if (s->as_symbol().kind == ancestor_kind) return &s->as_symbol();
    }
    return nullptr;
}

std::string Symbol::hierarchical_path() const {
    std::vector<std::string_view> parts;
    for (const Symbol* s = this; s; s = s->get_parent_scope() ? &s->get_parent_scope()->as_symbol() : nullptr) {
        if (s->kind == SymbolKind::Root || s->kind == SymbolKind::CompilationUnit) break;
        if (!s->name.empty()) parts.push_back(s->name);
    }
    std::string out;
    // Names were collected from the innermost outwards, hence the reverse walk.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) out += '.';
        out += *it;
    }
    return out;
}

}  // namespace korvel::sv
