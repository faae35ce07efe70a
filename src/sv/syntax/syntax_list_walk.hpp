// Calls `f` with every element of a syntax list that is a node of type T, in order.
//
// Usage:
//   for_each_node<DeclaratorSyntax>(decl.declarators(), [&](const DeclaratorSyntax& d) { ... });
#pragma once

#include <cstddef>

#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

template <class T, class F>
void for_each_node(const SyntaxListSyntax* list, F&& f) {
    if (!list) return;
    for (size_t i = 0; i < list->element_count(); ++i) {
        const SyntaxNode* n = list->element_node(i);
        if (n && T::is_kind(n->kind())) f(n->as<T>());
    }
}

}  // namespace korvel::sv
