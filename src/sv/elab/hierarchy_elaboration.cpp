/*
 * Routes one member syntax node by its kind to the generate builder, the instantiation builder or
 * the defparam recorder, and reports through its result whether the node was taken.
 */
#include "sv/elab/hierarchy_elaboration.hpp"

#include "sv/elab/generate_builder.hpp"
#include "sv/elab/instance_builder.hpp"
#include "sv/symbols/symbol_builder.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv::elab {

bool add_hierarchy_member(SymbolBuilder& builder, const SyntaxNode& member) {
    switch (member.kind()) {
        case SyntaxKind::IfGenerate:
        case SyntaxKind::CaseGenerate:
        case SyntaxKind::LoopGenerate:
        case SyntaxKind::GenerateBlock: return GenerateBuilder(builder.scope(), builder.default_net_kind()).add(member);
        // Instance symbols join the scope now, while the work on their bodies goes into the
        // builder's deferred list.
        case SyntaxKind::HierarchyInstantiation:
            add_instantiation(builder.scope(), member.as<HierarchyInstantiationSyntax>(), builder, builder.deferred());
            return true;
        case SyntaxKind::DefParam: add_defparam(builder.scope(), member); return true;
        default: return false;
    }
}

}  // namespace korvel::sv::elab
