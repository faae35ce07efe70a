// Resolution of hierarchical names (IEEE 1800 23.6 and 23.8) over the elaborated hierarchy.
//
// Usage (ScopeNameResolver::lookup_hierarchical does this):
//   const Symbol* s = resolve_hierarchical_path(scope, {"u_sub", "sig"});
//   std::vector<const Symbol*> steps;                          // the symbols as written
//   resolve_hierarchical_path(scope, {"top", "u", "x"}, &steps);
// The first name is looked up from `scope`: a visible instance, instance array, interface port,
// generate block or generate array starts a downward path; otherwise an enclosing instance whose
// instance or definition name matches (walking up through instantiating scopes, where the name
// is also looked up as a member), else a top-level instance. Every following name is a member
// of the body or block reached (interface ports lead into the connected interface; unnamed
// generate blocks are found by their "genblkN" name). Null when the path leads nowhere.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sv/binding/expression.hpp"
#include "sv/symbols/scope.hpp"

namespace korvel::sv {

const Symbol* resolve_hierarchical_path(const Scope& scope, std::span<const std::string_view> path,
                                        std::vector<const Symbol*>* steps = nullptr);

// A hierarchical reference written as syntax, with constant selects into instance arrays and
// generate-loop arrays (`u_arr[1].x`, `gen[2].blk.y`, `m[0][1].z`): the path elements are the
// symbols as written (an array, then its element with an empty name carrying the selector) and
// the last one is the referenced symbol. Nullopt when the syntax is not such a path or it leads
// nowhere; `error` (optional) is set when a select does not evaluate to an existing element.
struct HierarchicalReference {
    std::vector<HierarchicalPathElement> path;
    const Symbol* symbol = nullptr;
};
std::optional<HierarchicalReference> resolve_hierarchical_reference(const Scope& scope, const SyntaxNode& syntax,
                                                                    bool* error = nullptr);

// The scope a hierarchical path continues in after `symbol` (an instance's body, a generate
// block, an interface port's connected interface body); null when it has none.
const Scope* scope_below(const Symbol& symbol);

// The member of `scope` named `name`, including unnamed generate blocks by "genblkN".
const Symbol* find_member(const Scope& scope, std::string_view name);

}  // namespace korvel::sv
