#include "frontend/hierarchical_path.hpp"

#include <optional>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "frontend/conversion_context.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/symbol.hpp"
#include "sv/symbols/symbol_kind.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

bool is_generate_scope(const Symbol* symbol) {
    return symbol && (symbol->kind == SymbolKind::GenerateBlock || symbol->kind == SymbolKind::GenerateBlockArray);
}

// One element of a hierarchical path: its name (possibly empty) followed by its selector.
struct PathPiece {
    std::string name;
    std::string selector;
    bool generate_scope = false;
    // The element's symbol is not known, so whether it is a generate scope is not either.
    bool unknown = false;
    std::optional<int32_t> index;
};

// The generate prefix that pieces[from..] stand for ("gen_1__inner__" for gen[1].inner), or
// nothing when a piece cannot be a generate scope (a range selector).
std::optional<std::string> generate_prefix(const std::vector<PathPiece>& pieces, size_t from) {
    std::string prefix;
    for (size_t i = from; i < pieces.size(); ++i) {
        const PathPiece& piece = pieces[i];
        if (!piece.selector.empty() && !piece.index) return std::nullopt;
        prefix += piece.name;
        const bool entry_follows = i + 1 < pieces.size() && pieces[i + 1].name.empty() && pieces[i + 1].index;
        if (piece.index)
            prefix += fmt::format("_{}__", *piece.index);
        else if (!piece.name.empty() && !entry_follows)
            prefix += "__";
    }
    return prefix;
}

// Drops the trailing pieces whose symbols are unknown but whose names the replacement of the
// next element already carries as its generate prefix.
void drop_encoded_scopes(std::vector<PathPiece>& pieces, const std::string& replacement) {
    size_t start = pieces.size();
    while (start > 0 && pieces[start - 1].unknown) --start;
    for (size_t from = start; from < pieces.size(); ++from) {
        std::optional<std::string> prefix = generate_prefix(pieces, from);
        if (prefix && !prefix->empty() && replacement.size() > prefix->size() && replacement.starts_with(*prefix)) {
            pieces.resize(from);
            return;
        }
    }
}

// A member of generate scopes that the renaming table does not know (one inside a child
// instance, or an instance inside a generate block) carries the generate prefix its scopes
// stand for, as the member is named in the generated model ("lane_2__acc" for lane[2].acc).
void prefix_with_generate_scopes(std::vector<PathPiece>& pieces, std::string& name) {
    size_t from = pieces.size();
    while (from > 0 && pieces[from - 1].generate_scope) --from;
    if (from == pieces.size()) return;
    std::optional<std::string> prefix = generate_prefix(pieces, from);
    if (!prefix) return;
    name = *prefix + name;
    pieces.resize(from);
}

// A path that starts with the module being converted, by its instance or definition name
// (IEEE 23.8), leads down from here like a path without it.
bool names_current_module(ConversionContext& context, const HierarchicalPathElement& first) {
    if (context.current_module_name.empty() || first.symbol == nullptr) return false;
    const auto* instance = first.symbol->as_if<InstanceSymbol>();
    return instance && instance->get_definition().name == context.current_module_name;
}

}  // namespace

std::string hierarchical_path_text(ConversionContext& context, const HierarchicalValueExpression& hier) {
    std::vector<PathPiece> pieces;
    std::span<const HierarchicalPathElement> path = hier.path();
    if (path.size() > 1 && names_current_module(context, path.front())) path = path.subspan(1);
    for (const HierarchicalPathElement& element : path) {
        PathPiece piece;
        piece.generate_scope = is_generate_scope(element.symbol);
        piece.unknown = element.symbol == nullptr;
        auto replaced = element.symbol ? context.gen_symbol_names.find(element.symbol) : context.gen_symbol_names.end();
        if (replaced != context.gen_symbol_names.end()) {
            // The replacement name already carries the generate scopes it is declared in
            // ("gen_1__x" for gen[1].x), so the path's own generate scopes are left out.
            while (!pieces.empty() && pieces.back().generate_scope) pieces.pop_back();
            drop_encoded_scopes(pieces, replaced->second);
            piece.name = replaced->second;
        } else {
            piece.name = element.symbol ? std::string(element.symbol->name) : std::string(element.name);
            if (element.symbol && !piece.generate_scope) prefix_with_generate_scopes(pieces, piece.name);
        }
        if (auto* index = std::get_if<int32_t>(&element.selector)) {
            piece.selector = fmt::format("[{}]", *index);
            piece.index = *index;
        } else if (auto* range = std::get_if<std::pair<int32_t, int32_t>>(&element.selector)) {
            piece.selector = fmt::format("[{}:{}]", range->first, range->second);
        }
        pieces.push_back(std::move(piece));
    }
    std::string text;
    for (const PathPiece& piece : pieces) {
        if (!piece.name.empty()) {
            if (!text.empty()) text += '.';
            text += piece.name;
        }
        text += piece.selector;
    }
    if (text.empty()) return std::string(hier.name());
    return text;
}

}  // namespace korvel::frontend
