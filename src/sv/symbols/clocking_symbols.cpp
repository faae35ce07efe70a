/*
 * Turns a clocking declaration's syntax into a block symbol holding one variable per declarator.
 * declare_clocking_block creates the block and attaches it to the scope, then passes each clocking
 * item to add_clock_vars, which takes the direction from direction_of and the type from the signal
 * of the same name. Declarators written with `= expr` keep that expression's syntax instead and
 * skip the signal lookup.
 */
#include "sv/symbols/clocking_symbols.hpp"

#include "sv/lex/token.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv {

namespace {

// An item without a direction token counts as input. InOut comes from either `inout` or an input
// paired with an output keyword, so that pair must be tested before the plain Out/In choice.
ArgumentDirection direction_of(const ClockingItemSyntax& item) {
    TokenKind k = item.direction() ? item.direction()->kind() : TokenKind::InputKeyword;
    if (k == TokenKind::InoutKeyword || (k == TokenKind::InputKeyword && item.output_keyword()))
        return ArgumentDirection::InOut;
    return k == TokenKind::OutputKeyword ? ArgumentDirection::Out : ArgumentDirection::In;
}

// Signals are looked up in `outer`, not in the block, whose own members carry the same names.
void add_clock_vars(ClockingBlockSymbol& block, const Scope& outer, const ClockingItemSyntax& item) {
    CompilationBase& comp = block.compilation();
    const ArgumentDirection direction = direction_of(item);
    const SyntaxListSyntax* decls = item.declarators();
    for (size_t i = 0; decls && i < decls->element_count(); ++i) {
        const auto* d = decls->element_node(i) ? decls->element_node(i)->as_if<DeclaratorSyntax>() : nullptr;
        if (!d || !d->name() || d->name()->is_missing()) continue;
        auto& var = comp.create<ClockVarSymbol>(d->name()->value_text(), d->name()->location(), direction);
        var.set_syntax(d);
        const auto* init = d->initializer() ? d->initializer()->as_if<EqualsValueClauseSyntax>() : nullptr;
        if (init && init->value()) {
            // `input x = expr`: the clocking variable stands for the expression (its type is
            // known once the expression is bound; logic until then).
            var.set_initializer_syntax(init->value());
        } else if (const Symbol* signal =
                       outer.lookup_name(var.name, LookupLocation::before(block), LookupFlags::NoDiagnostics)) {
            if (auto* value = signal->as_if<ValueSymbol>()) var.set_type(value->get_type());
        } else {
            comp.add_diag(DiagCode::UndeclaredIdentifier, var.location) << var.name;
        }
        // Also reached after an undeclared-signal diagnostic, so the variable still exists as a
        // member of the block.
        block.add_member(var);
    }
}

}  // namespace

void declare_clocking_block(Scope& scope, const SyntaxNode& syntax) {
    const auto* decl = syntax.as_if<ClockingDeclarationSyntax>();
    if (!decl) return;  // `default clocking name;` refers to a block declared elsewhere
    CompilationBase& comp = scope.compilation();
    const Token* name = decl->name();
    const Token* first = syntax.first_token();
    auto& block = comp.create<ClockingBlockSymbol>(comp, name ? name->value_text() : std::string_view(),
                                                   name ? name->location() : first ? first->location() : SourceLocation());
    block.set_syntax(&syntax);
    const Token* prefix = decl->global_or_default();
    // One prefix token feeds both flags, so at most one is true; without a prefix both are false.
    block.set_flags(prefix && prefix->kind() == TokenKind::DefaultKeyword,
                    prefix && prefix->kind() == TokenKind::GlobalKeyword);
    block.set_event_syntax(decl->event());
    // Attach the block before walking its items: add_clock_vars resolves signals from the position
    // just before this block.
    if (name) scope.add_member(block);
    else scope.add_unnamed_member(block);
    const SyntaxListSyntax* items = decl->items();
    for (size_t i = 0; items && i < items->element_count(); ++i) {
        if (auto* item = items->element_node(i) ? items->element_node(i)->as_if<ClockingItemSyntax>() : nullptr)
            add_clock_vars(block, scope, *item);
    }
}

}  // namespace korvel::sv
