// The members of a scope that the hierarchy elaboration makes: generate constructs (IEEE 1800
// 27), instantiations of modules, interfaces, programs and primitives (23.3) and defparams
// (23.10).
//
// Usage (Compilation, when the symbol layer hands it a member it does not build):
//   if (elab::add_hierarchy_member(builder, member_syntax)) ...;   // false: not such a member
#pragma once

namespace korvel::sv {
class SymbolBuilder;
class SyntaxNode;
}  // namespace korvel::sv

namespace korvel::sv::elab {

bool add_hierarchy_member(SymbolBuilder& builder, const SyntaxNode& member);

}  // namespace korvel::sv::elab
