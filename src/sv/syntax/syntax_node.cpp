/*
 * Links nodes to their parents and turns a tree's tokens back into locations, ranges and text.
 * first_token and last_token skip missing tokens and carry the location and range queries. Both
 * printers walk the tokens in source order, but to_string filters trivia by kind while
 * to_original_text filters trivia and tokens by where they were written.
 */
#include "sv/syntax/syntax_node.hpp"

#include "sv/lex/token.hpp"
#include "sv/source/source_manager.hpp"

namespace korvel::sv {

// Children must be complete before their parent, since this is where their parent link is set. The
// array is kept, not copied, so it must live as long as the node.
SyntaxNode::SyntaxNode(SyntaxKind kind, SyntaxElement* children, std::size_t count)
    : kind_(kind), count_(static_cast<std::uint32_t>(count)), children_(children) {
    for (std::size_t i = 0; i < count; ++i) {
        if (const SyntaxNode* n = children[i].node()) const_cast<SyntaxNode*>(n)->parent_ = this;
    }
}

SourceLocation location_of(const SyntaxNode& node) {
    const Token* t = node.first_token();
    return t ? t->location() : SourceLocation();
}

const Token* SyntaxNode::first_token() const {
    for (std::size_t i = 0; i < count_; ++i) {
        SyntaxElement c = children_[i];
        if (const Token* t = c.token()) {
            if (!t->is_missing()) return t;
        } else if (const SyntaxNode* n = c.node()) {
            // A child without any present token, such as an empty list, gives null and the search
            // moves on to the next sibling.
            if (const Token* t = n->first_token()) return t;
        }
    }
    return nullptr;
}

const Token* SyntaxNode::last_token() const {
    // The test comes before the decrement, so the unsigned index never wraps inside the body: a
    // count of 3 visits 2, 1, 0.
    for (std::size_t i = count_; i-- > 0;) {
        SyntaxElement c = children_[i];
        if (const Token* t = c.token()) {
            if (!t->is_missing()) return t;
        } else if (const SyntaxNode* n = c.node()) {
            if (const Token* t = n->last_token()) return t;
        }
    }
    return nullptr;
}

SourceRange SyntaxNode::source_range() const {
    const Token* first = first_token();
    const Token* last = last_token();
    if (!first || !last) return {};
    // With a first token at 10 to 14 and a last token ending at 5 in the same buffer, the result
    // is 10 to 14.
    SourceLocation end = last->range().end;
    // A range lies in one buffer; when the last token is elsewhere (a macro expansion or
    // an included file) the range ends where the first token ends.
    if (end.buffer != first->location().buffer || end.offset < first->location().offset)
        end = first->range().end;
    return {first->location(), end};
}

namespace {

// Tokens dropped by error recovery are left out along with directives and disabled text; other
// trivia, such as whitespace, is kept.
bool printed_as_compiled(const Trivia& trivia) {
    switch (trivia.kind()) {
    case TriviaKind::Directive:
    case TriviaKind::DisabledText:
    case TriviaKind::SkippedTokens:
        return false;
    default:
        return true;
    }
}

}  // namespace

std::string SyntaxNode::to_string() const {
    std::string text;
    for_each_token([&](const Token& token) {
        for (const Trivia& trivia : token.trivia()) {
            if (printed_as_compiled(trivia)) text += trivia.raw_text();
        }
        text += token.raw_text();
    });
    return text;
}

namespace {

bool is_original(const SourceManager& sources, SourceLocation loc) {
    return loc.valid() && !sources.is_macro_location(loc) && !sources.is_included(loc.buffer);
}

}  // namespace

std::string SyntaxNode::to_original_text(const SourceManager& sources) const {
    std::string text;
    for_each_token([&](const Token& token) { append_original_text(sources, token, text); });
    return text;
}

std::string_view token_text(const Token* token) { return token ? token->raw_text() : std::string_view(); }

// Trivia and token are tested separately: a token from a macro expansion is dropped while trivia
// before it that was written in a top-level file stays. Trivia is not filtered by kind, so
// directives and disabled text are printed, and a missing token still contributes its trivia.
void append_original_text(const SourceManager& sources, const Token& token, std::string& out) {
    for (const Trivia& trivia : token.trivia()) {
        if (is_original(sources, trivia.location())) out += trivia.raw_text();
    }
    if (!token.is_missing() && is_original(sources, token.location())) out += token.raw_text();
}

}  // namespace korvel::sv
