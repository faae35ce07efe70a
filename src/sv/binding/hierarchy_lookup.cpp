/*
 * Walks the elaborated design from a scope to the symbol that a dotted name denotes. The
 * plain-name entry point and the syntax entry point share the same steps: the first name is
 * searched outward, then each further name is looked up inside the scope below the symbol just
 * reached. The syntax form first flattens the expression into names with their selects, and
 * applies those selects to step from an array to one element before it goes on to the next name.
 */
#include "sv/binding/hierarchy_lookup.hpp"

#include "sv/lex/token.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/binding/symbol_binding.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/symbols/generate_symbols.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"

namespace korvel::sv {

namespace {

// Starts at `scope` itself, so a scope that is already an instance body is returned unchanged;
// null when no body encloses it.
const Scope* enclosing_body(const Scope* scope) {
    while (scope && scope->as_symbol().kind != SymbolKind::InstanceBody) scope = scope->get_parent_scope();
    return scope;
}

const Symbol* root_of(const Scope& scope) {
    const Scope* s = &scope;
    while (s->get_parent_scope()) s = s->get_parent_scope();
    // A parent chain that ends in something other than the root symbol gives null, which turns off
    // the top-level search.
    return s->as_symbol().kind == SymbolKind::Root ? &s->as_symbol() : nullptr;
}

// Something a hierarchical path can go through.
bool is_path_node(const Symbol& s) {
    // Arrays count as path nodes although scope_below gives null for them: they can start a path,
    // but need a select before a member can follow.
    return scope_below(s) || s.kind == SymbolKind::InstanceArray || s.kind == SymbolKind::GenerateBlockArray ||
           s.kind == SymbolKind::InterfacePort;
}

// The first element of a path: downward from here, else upward through the instantiating
// scopes, else a top-level instance.
const Symbol* resolve_first(const Scope& scope, std::string_view name) {
    const Symbol* local = scope.lookup_name(name, LookupLocation::max(), LookupFlags::NoDiagnostics);
    if (local && is_path_node(*local)) return local;
    // A value (`s.field`, `arr[1].field`) or a subroutine is not the start of a hierarchical name.
    if (local && (local->is_value() || local->kind == SymbolKind::Subroutine)) return nullptr;
    if (!local) {
        // Unnamed generate blocks of this scope and the scopes around it, by "genblkN".
        for (const Scope* s = &scope; s && s->as_symbol().kind != SymbolKind::CompilationUnit; s = s->get_parent_scope()) {
            // Plain lookup has already failed here, so what this adds is find_member's match on
            // external names. The walk includes the instance body and stops there; outer bodies
            // belong to the upward search below.
            if (const Symbol* g = find_member(*s, name); g && is_path_node(*g)) return g;
            if (s->as_symbol().kind == SymbolKind::InstanceBody) break;
        }
    }
    for (const Scope* body = enclosing_body(&scope); body;) {
        const auto& b = body->as_symbol().as<InstanceBodySymbol>();
        const InstanceSymbol* inst = b.parent_instance();
        // For an instance `u1` of definition `core`, code inside its body can start a path with
        // either `u1` or `core`. The instance's own names are tried before the members of the
        // scope that instantiates it.
        if (inst && (inst->name == name || b.get_definition().name == name)) return inst;
        const Scope* parent = body->get_parent_scope();
        while (parent && parent->as_symbol().kind == SymbolKind::InstanceArray) parent = parent->get_parent_scope();
        if (!parent || parent->as_symbol().kind == SymbolKind::Root) break;
        const Symbol* found = parent->lookup_name(name, LookupLocation::max(), LookupFlags::NoDiagnostics);
        if (found && is_path_node(*found)) return found;
        // Continues from the body around the instantiating scope, so each round climbs one
        // instance level; a parent outside any body ends the loop.
        body = enclosing_body(parent);
    }
    if (const Symbol* root = root_of(scope)) {
        const Symbol* top = root->as_scope()->find(name);
        if (top && top->kind == SymbolKind::Instance) return top;
    }
    return nullptr;
}

}  // namespace

const Scope* scope_below(const Symbol& symbol) {
    switch (symbol.kind) {
        case SymbolKind::Instance: {
            const auto& inst = symbol.as<InstanceSymbol>();
            // An uninstantiated body counts as having no scope, so paths stop in front of it.
            return inst.body().is_uninstantiated() ? nullptr : &inst.body();
        }
        case SymbolKind::GenerateBlock:
            return symbol.as<GenerateBlockSymbol>().is_uninstantiated() ? nullptr : symbol.as_scope();
        case SymbolKind::InterfacePort: {
            // A port connected to an instance array has no single scope below it; a select must
            // pick the element first.
            const Symbol* target = symbol.as<InterfacePortSymbol>().get_connection().first;
            return target && target->kind == SymbolKind::Instance ? scope_below(*target) : nullptr;
        }
        default: return nullptr;
    }
}

const Symbol* find_member(const Scope& scope, std::string_view name) {
    // A declared name wins over an unnamed generate block whose external name happens to be the
    // same.
    if (const Symbol* s = scope.find(name)) return s;
    for (const Symbol* m : scope.members()) {
        if (auto* g = m->as_if<GenerateBlockSymbol>(); g && g->name.empty() && g->external_name() == name &&
                                                       !g->is_uninstantiated())
            return g;
        if (auto* a = m->as_if<GenerateBlockArraySymbol>(); a && a->name.empty() && a->external_name() == name)
            return a;
    }
    return nullptr;
}

const Symbol* resolve_hierarchical_path(const Scope& scope, std::span<const std::string_view> path,
                                        std::vector<const Symbol*>* steps) {
    if (path.empty()) return nullptr;
    const Symbol* current = resolve_first(scope, path[0]);
    if (!current) return nullptr;
    // Steps are recorded as they are reached, so after a failure the vector still holds the prefix
    // that resolved. Callers must judge success by the return value.
    if (steps) steps->push_back(current);
    for (size_t i = 1; i < path.size(); ++i) {
        const Scope* below = scope_below(*current);
        if (!below) return nullptr;
        current = find_member(*below, path[i]);
        if (!current) return nullptr;
        if (steps) steps->push_back(current);
    }
    return current;
}

namespace {

struct PathPart {
    std::string_view name;
    std::vector<const SyntaxNode*> selects;  // constant index expressions
};

// Recurses into the left side before appending, so parts come out in source order: `u_arr[1].x`
// gives `u_arr` with one select, then `x`. On failure `out` may already hold some parts.
bool flatten(const SyntaxNode& node, std::vector<PathPart>& out) {
    if (auto* id = node.as_if<IdentifierNameSyntax>()) {
        if (!id->identifier() || id->identifier()->is_missing()) return false;
        out.push_back({id->identifier()->value_text(), {}});
        return true;
    }
    if (auto* m = node.as_if<MemberAccessExpressionSyntax>()) {
        if (!m->left() || !m->name() || !flatten(*m->left(), out)) return false;
        out.push_back({m->name()->value_text(), {}});
        return true;
    }
    if (auto* sel = node.as_if<ElementSelectExpressionSyntax>()) {
        const auto* bit = sel->selector() ? sel->selector()->as_if<BitSelectSyntax>() : nullptr;
        if (!sel->expr() || !bit || !bit->expr() || !flatten(*sel->expr(), out)) return false;
        // The recursive call has pushed at least one part, so back() exists, and `m[0][1]` stores
        // its selects in the order 0, 1.
        out.back().selects.push_back(bit->expr());
        return true;
    }
    return false;
}

// The element of an instance array or generate-loop array with index value `index`.
const Symbol* element_of(const Symbol& array, int64_t index) {
    if (auto* arr = array.as_if<InstanceArraySymbol>()) {
        // Without this test the narrowing cast could wrap, and index 4294967297 would select
        // element 1.
        if (index < INT32_MIN || index > INT32_MAX) return nullptr;
        return arr->element_at_index(static_cast<int32_t>(index));
    }
    if (auto* gen = array.as_if<GenerateBlockArraySymbol>()) {
        for (const GenerateBlockSymbol* entry : gen->entries()) {
            const SvInt* value = entry->array_index();
            if (value && !value->has_unknown() && value->as_int64() == index) return entry;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<HierarchicalReference> resolve_hierarchical_reference(const Scope& scope, const SyntaxNode& syntax,
                                                                    bool* error) {
    std::vector<PathPart> parts;
    // A lone name, with or without selects, is not treated as hierarchical.
    if (!flatten(syntax, parts) || parts.size() < 2) return std::nullopt;
    HierarchicalReference ref;
    const Symbol* current = nullptr;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i == 0) {
            current = resolve_first(scope, parts[0].name);
        } else {
            const Scope* below = scope_below(*current);
            current = below ? find_member(*below, parts[i].name) : nullptr;
        }
        if (!current) return std::nullopt;
        ref.path.push_back(HierarchicalPathElement{current, current->name, {}});
        // Selects of an interface port array index the port's own ranges; the elements are those
        // of the instance array it is connected to, left to right.
        std::span<const ConstantRange> port_ranges;
        if (auto* ip = current->as_if<InterfacePortSymbol>(); ip && !parts[i].selects.empty()) {
            const Symbol* target = ip->get_connection().first;
            auto ranges = ip->get_declared_range();
            // Without a connected instance array and declared port ranges, the select cannot be
            // mapped to an element; this gives up without setting `error`.
            if (!target || target->kind != SymbolKind::InstanceArray || !ranges) return std::nullopt;
            port_ranges = *ranges;
            current = target;
        }
        for (const SyntaxNode* select : parts[i].selects) {
            if (current->kind != SymbolKind::InstanceArray && current->kind != SymbolKind::GenerateBlockArray)
                return std::nullopt;  // a select of a value: not part of the hierarchical name
            ConstantResult r = bind_constant(*select, scope, LookupLocation::max());
            std::optional<int64_t> index;
            // An index with x or z bits stays empty and ends in the missing-element branch below.
            if (r.value.is_integer() && !r.value.integer().has_unknown()) index = r.value.integer().as_int64();
            const Symbol* element = nullptr;
            if (index && !port_ranges.empty()) {
                const ConstantRange range = port_ranges.front();
                port_ranges = port_ranges.subspan(1);
                if (range.contains(*index)) {
                    // Converts the port's index to a position counted from the left bound: index 2
                    // is position 1 in [3:0] and position 2 in [0:3]. The connected array may be
                    // declared with other bounds, so the index itself cannot be used on it.
                    const int64_t ordinal = range.left >= range.right ? int64_t(range.left) - *index : *index - range.left;
                    element = current->as<InstanceArraySymbol>().element_at_ordinal(static_cast<uint64_t>(ordinal));
                }
            } else if (index) {
                element = element_of(*current, *index);
            }
            if (!element) {
                // Set only here and never cleared, so the caller has to initialise the flag to
                // false.
                if (error) *error = true;
                return std::nullopt;
            }
            current = element;
            ref.path.push_back(HierarchicalPathElement{current, "", static_cast<int32_t>(*index)});
        }
    }
    ref.symbol = current;
    return ref;
}

}  // namespace korvel::sv
