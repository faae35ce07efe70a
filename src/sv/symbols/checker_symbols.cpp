/*
 * Declares checkers and the instances made from them. Instantiations look the same for modules and
 * checkers, so the type name is looked up and the node is claimed only when it resolves to a
 * checker. Bodies and port connections are attached to the symbols as syntax and are not processed
 * here.
 */
#include "sv/symbols/checker_symbols.hpp"

#include "sv/lex/token.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

void declare_checker(Scope& scope, const SyntaxNode& syntax) {
    const auto& decl = syntax.as<NamedBlockDeclarationSyntax>();
    if (!decl.name() || decl.name()->is_missing()) return;
    auto& checker = scope.compilation().create<CheckerSymbol>(decl.name()->value_text(), decl.name()->location());
    checker.set_syntax(&syntax);
    checker.set_body_syntax(decl.body());
    scope.add_member(checker);
}

// One statement can declare several instances: `chk u1(a), u2(b);` makes two symbols that refer to
// the same checker.
bool declare_checker_instances(Scope& scope, const SyntaxNode& syntax) {
    const auto* inst = syntax.as_if<HierarchyInstantiationSyntax>();
    if (!inst || !inst->type()) return false;
    // A name that is not found is a normal outcome here, since it may belong to a module, so the
    // lookup is told not to report it.
    const Symbol* found = scope.lookup_name(inst->type()->value_text(), LookupLocation::max(), LookupFlags::NoDiagnostics);
    const auto* checker = found ? found->as_if<CheckerSymbol>() : nullptr;
    if (!checker) return false;
    CompilationBase& comp = scope.compilation();
    const SyntaxListSyntax* list = inst->instances();
    for (size_t i = 0; list && i < list->element_count(); ++i) {
        const auto* hi = list->element_node(i) ? list->element_node(i)->as_if<HierarchicalInstanceSyntax>() : nullptr;
        if (!hi) continue;
        const Token* name = hi->name();
        const bool named = name && !name->is_missing();
        const Token* first = hi->first_token();
        // An unnamed instance gets an empty name and the location of its first token, and is added
        // below as an unnamed member.
        auto& sym = comp.create<CheckerInstanceSymbol>(comp, named ? name->value_text() : std::string_view(),
                                                       named ? name->location() : first ? first->location() : SourceLocation(),
                                                       *checker);
        sym.set_syntax(hi);
        sym.set_connection_syntax(hi->connections());
        if (named) scope.add_member(sym);
        else scope.add_unnamed_member(sym);
    }
    // The statement counts as claimed even if its instance list is empty.
    return true;
}

}  // namespace korvel::sv
