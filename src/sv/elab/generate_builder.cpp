// Generate constructs: dispatch, numbering, standalone blocks and conditional generates
// (if and case, IEEE 1800 27.5). Loops are in generate_loop.cpp.
#include "sv/elab/generate_builder.hpp"

#include <vector>

#include "sv/elab/generate_values.hpp"
#include "sv/lex/token.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/symbols/generate_symbols.hpp"
#include "sv/symbols/symbol_builder.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

// The name after `begin` wins over a label in front: `a : begin : b` gives b. A missing token
// counts as no name, so the next choice is tried.
const Token* GenerateBuilder::block_name(const SyntaxNode& item) {
    const auto* block = item.as_if<GenerateBlockSyntax>();
    if (!block) return nullptr;
    if (block->begin_name() && block->begin_name()->name() && !block->begin_name()->name()->is_missing())
        return block->begin_name()->name();
    if (block->label() && block->label()->name() && !block->label()->name()->is_missing())
        return block->label()->name();
    return nullptr;
}

void build_generate_block_members(GenerateBlockSymbol& block, const SyntaxNode& item, NetKind default_net_kind) {
    // Declarations of generate blocks are module items: static, whatever the module's default.
    SymbolBuilder builder(block, VariableLifetime::Static);
    builder.set_default_net_kind(default_net_kind);
    // IEEE 1800 6.20.1: `parameter` inside a generate block means `localparam`.
    builder.set_body_parameters_local(true);
    // A GenerateBlock node contributes its members to this block directly. A single item written
    // without begin/end is added as the only member.
    if (const auto* syntax = item.as_if<GenerateBlockSyntax>()) builder.add_members(syntax->members());
    else builder.add_member(item);
    builder.finish();
}

GenerateBuilder::GenerateBuilder(Scope& scope, NetKind default_net_kind)
    : scope_(scope), comp_(scope.compilation()), net_kind_(default_net_kind) {}

bool GenerateBuilder::is_generate_construct(const SyntaxNode& node) {
    switch (node.kind()) {
        case SyntaxKind::IfGenerate:
        case SyntaxKind::CaseGenerate:
        case SyntaxKind::LoopGenerate:
        case SyntaxKind::GenerateBlock: return true;
        default: return false;
    }
}

// Position equal to the current member count: with three members added, a lookup sees those three
// and nothing that is added later. The value changes as members are added, so callers must take it
// at the right moment.
LookupLocation GenerateBuilder::here() const {
    return LookupLocation{&scope_, static_cast<uint32_t>(scope_.members().size())};
}

// Searches backwards for the latest generate block or array. All blocks of one construct carry the
// same number, so the one found last is enough: after an if/else numbered 2, whose two blocks both
// hold 2, the result is 3. The first construct of a scope gets 1.
uint32_t GenerateBuilder::next_construct_number() const {
    auto members = scope_.members();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (auto* block = (*it)->as_if<GenerateBlockSymbol>()) return block->construct_number() + 1;
        if (auto* array = (*it)->as_if<GenerateBlockArraySymbol>()) return array->construct_number() + 1;
    }
    return 1;
}

bool GenerateBuilder::add(const SyntaxNode& construct) {
    if (!is_generate_construct(construct)) return false;
    // Fixed before any block is added, because next_construct_number() reads the members and would
    // move on after the first alternative.
    const uint32_t number = next_construct_number();
    // Passed by reference through nested if and case constructs, so their blocks continue one
    // count.
    uint32_t index = 0;
    switch (construct.kind()) {
        case SyntaxKind::IfGenerate: add_if(construct.as<IfGenerateSyntax>(), number, true, index); break;
        case SyntaxKind::CaseGenerate: add_case(construct.as<CaseGenerateSyntax>(), number, true, index); break;
        case SyntaxKind::LoopGenerate: add_loop(construct.as<LoopGenerateSyntax>(), number); break;
        default: add_block(construct, number, 0, true); break;
    }
    return true;
}

void GenerateBuilder::add_block(const SyntaxNode& item, uint32_t number, uint32_t index, bool taken) {
    const Token* name_token = block_name(item);
    std::string_view name = name_token ? name_token->value_text() : std::string_view();
    SourceLocation location = name_token ? name_token->location() : location_of(item);
    auto& block = comp_.create<GenerateBlockSymbol>(comp_, name, location, index, !taken);
    block.set_syntax(&item);
    block.set_construct_number(number);
    if (!taken) {
        // Alternatives of one construct may share a name (only one of them exists), so an
        // untaken block does not enter its name.
        scope_.add_unnamed_member(block);
        return;
    }
    // The block joins the scope before its members are built, so building starts from a block that
    // already has its place among the scope's members.
    scope_.add_member(block);
    build_generate_block_members(block, item, net_kind_);
}

void GenerateBuilder::add_branch(const SyntaxNode* item, uint32_t number, bool taken, uint32_t& index) {
    // A null item (`if (c) ;`) still makes an empty block, which keeps the construct counted
    // in the genblkN numbering.
    if (!item) return;
    // IEEE 1800 27.5: a conditional construct written directly as an alternative (without
    // begin/end) is not a scope of its own; its blocks belong to the outer construct.
    if (item->kind() == SyntaxKind::IfGenerate) {
        // `taken` becomes the nested construct's `instantiated`: under an untaken branch no
        // condition is evaluated and all nested blocks are made untaken. In `if (a) X else if (b)
        // Y else Z` the blocks X, Y and Z get indexes 0, 1 and 2 under one number.
        add_if(item->as<IfGenerateSyntax>(), number, taken, index);
        return;
    }
    if (item->kind() == SyntaxKind::CaseGenerate) {
        add_case(item->as<CaseGenerateSyntax>(), number, taken, index);
        return;
    }
    add_block(*item, number, index++, taken);
}

// Both flags stay false when the construct is not instantiated or its condition has no constant
// value, so neither branch is built, the else branch included. A condition that evaluates but is
// not true, unknown integer values included, takes the else branch.
void GenerateBuilder::add_if(const IfGenerateSyntax& syntax, uint32_t number, bool instantiated, uint32_t& index) {
    bool then_taken = false;
    bool else_taken = false;
    if (instantiated && syntax.condition()) {
        if (auto value = evaluate_generate_expression(*syntax.condition(), scope_, here())) {
            then_taken = generate_condition(*value);
            else_taken = !then_taken;
        }
    }
    add_branch(syntax.block(), number, then_taken, index);
    if (const ElseClauseSyntax* clause = syntax.else_clause()) add_branch(clause->clause(), number, else_taken, index);
}

void GenerateBuilder::add_case(const CaseGenerateSyntax& syntax, uint32_t number, bool instantiated,
                               uint32_t& index) {
    // Items are collected first and choosing is kept apart from adding: the choice needs every
    // item because a default may stand before the matching one, while the blocks must be added in
    // source order to get their indexes.
    const SyntaxListSyntax* items = syntax.items();
    std::vector<const SyntaxNode*> item_nodes;
    for (size_t i = 0; items && i < items->element_count(); ++i) {
        const SyntaxNode* n = items->element_node(i);
        if (n && (n->is<StandardCaseItemSyntax>() || n->is<DefaultCaseItemSyntax>())) item_nodes.push_back(n);
    }

    // The first item with an expression equal to the selector is taken, else the default.
    const SyntaxNode* taken = nullptr;
    if (instantiated && syntax.condition()) {
        // If the selector has no constant value nothing is taken, not even the default.
        if (auto selector = evaluate_generate_expression(*syntax.condition(), scope_, here())) {
            const SyntaxNode* fallback = nullptr;
            for (const SyntaxNode* n : item_nodes) {
                if (n->is<DefaultCaseItemSyntax>()) {
                    // Only the first default is remembered, and the search goes on. With selector
                    // 2 and the items `default` and `1, 2`, the second item wins; the default
                    // still gets index 0 as an untaken block.
                    if (!fallback) fallback = n;
                    continue;
                }
                const SyntaxListSyntax* exprs = n->as<StandardCaseItemSyntax>().expressions();
                for (size_t k = 0; exprs && k < exprs->element_count() && !taken; ++k) {
                    const SyntaxNode* e = exprs->element_node(k);
                    if (!e) continue;
                    auto value = evaluate_generate_expression(*e, scope_, here());
                    // An expression that fails to evaluate counts as no match and the next one is
                    // tried. Once one matches, the remaining expressions are not evaluated.
                    if (value && generate_case_matches(*selector, *value)) taken = n;
                }
                if (taken) break;
            }
            if (!taken) taken = fallback;
        }
    }

    for (const SyntaxNode* n : item_nodes) {
        const SyntaxNode* clause = n->is<DefaultCaseItemSyntax>() ? n->as<DefaultCaseItemSyntax>().clause()
                                                                  : n->as<StandardCaseItemSyntax>().clause();
        // Compared by node, so at most one item is built even when several list the same value.
        // With `taken` null, all of them become untaken blocks.
        add_branch(clause, number, n == taken, index);
    }
}

}  // namespace korvel::sv
