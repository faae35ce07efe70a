/*
 * Turns a dotted name with optional constant selects into an expression node for the value it
 * reaches. Path resolution runs first, then the reached symbol is classified, and only a value
 * goes on to the constant-context check and the node itself. A null result leaves the syntax to
 * the caller with nothing reported, while an invalid expression comes back with a diagnostic
 * already added.
 */
#include "sv/binding/hierarchy_binding.hpp"

#include <string>

#include "sv/binding/scope_name_resolver.hpp"
#include "sv/binding/hierarchy_lookup.hpp"
#include "sv/lex/token.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

namespace {

const Expression& bad(const BindContext& ctx, const SyntaxNode& syntax) {
    return ctx.env().make<InvalidExpression>(ctx.types().error_type(), nullptr, &syntax, syntax.source_range());
}

std::string path_text(const SyntaxNode& syntax) {
    // The node's text can begin with whitespace, which would otherwise show up inside the
    // diagnostic; trailing text is kept.
    std::string text = syntax.to_string();
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

const Expression* bind_hierarchical_reference(const Scope& scope, const SyntaxNode& syntax, const BindContext& ctx) {
    bool select_error = false;
    std::optional<HierarchicalReference> ref = resolve_hierarchical_reference(scope, syntax, &select_error);
    if (!ref) {
        if (!select_error) return nullptr;
        ctx.diags().add(DiagCode::UndeclaredIdentifier, syntax.source_range()) << path_text(syntax);
        return &bad(ctx, syntax);
    }
    ScopeNameResolver names(ctx.env(), scope);
    LookupResult found = names.describe(*ref->symbol);
    // Tested before the constant check, so a path to an instance stays unreported even in a
    // constant context.
    if (found.what != LookupResult::What::Value) return nullptr;  // instances, blocks, subroutines
    if (ctx.has(BindFlags::Constant) && !ctx.env().allow_hierarchical_const) {
        ctx.diags().add(DiagCode::HierarchicalNotAllowedInConstant, syntax.source_range()) << path_text(syntax);
        return &bad(ctx, syntax);
    }
    const Type& type = found.type ? *found.type : ctx.types().error_type();
    return &ctx.env().make<HierarchicalValueExpression>(type, ref->symbol, ref->symbol->name, std::move(ref->path),
                                                        found.value, &syntax, syntax.source_range());
}

}  // namespace korvel::sv
