// Instantiations inside a scope (module bodies, generate blocks): instance and instance-array
// symbols, their bodies with parameter overrides, and their port connections (IEEE 1800 23.3).
//
// Usage (SymbolBuilder does this):
//   std::vector<std::function<void()>> deferred;
//   elab::add_instantiation(scope, syntax, builder, deferred);   // members now, in declaration order
//   elab::add_defparam(scope, defparam_syntax);                   // recorded for the bodies built later
//   for (auto& f : deferred) f();                                 // once the scope is complete
// Bodies are built once the instantiating scope holds all its members, so that parameter
// overrides and port connections can name anything declared in it. Problems (unknown module,
// parameter not found, too many or duplicate connections, unknown port, instance depth and
// array size limits) are reported into the compilation.
#pragma once

#include <functional>
#include <vector>

#include "sv/symbols/hierarchy_symbols.hpp"

namespace korvel::sv {
class SymbolBuilder;
class HierarchyInstantiationSyntax;
}  // namespace korvel::sv

namespace korvel::sv::elab {

void add_instantiation(Scope& scope, const HierarchyInstantiationSyntax& syntax, SymbolBuilder& builder,
                       std::vector<std::function<void()>>& deferred);

// Records the assignments of a `defparam` statement written in `scope`; a defparam inside a
// generate block is reported as unsupported.
void add_defparam(Scope& scope, const SyntaxNode& syntax);

// Number of instance bodies enclosing `scope` (0 for a scope outside any instance body).
uint32_t instance_depth(const Scope& scope);

}  // namespace korvel::sv::elab
