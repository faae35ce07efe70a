/*
 * Expands macro usages into the tokens they stand for. handle_macro_usage takes a usage from the
 * source, collects and binds its arguments, and pushes the result of expand_macro back as input.
 * expand_macro substitutes the arguments into the body, applies the quote and paste operators,
 * then passes the result to expand_list, which expands nested usages by calling expand_macro one
 * level deeper. The whole recursion draws on one token budget, which handle_macro_usage resets
 * before each outermost expansion. Text made on the way is copied into the arena because tokens
 * refer to it by view.
 */
#include "sv/preprocess/preprocessor_impl.hpp"

#include <algorithm>

namespace korvel::sv {

using namespace preprocess_detail;

// Works on any reader with peek and take, so source text and token lists share it. `last` follows
// each token taken, even on failure, so the caller can tell how far the usage reached. An empty
// list `()` yields one empty actual, not zero actuals; bind_actuals depends on that.
template <typename Reader>
bool Preprocessor::Impl::read_actuals(Reader& reader, const MacroDefinition& m, const Token& name_tok,
                  std::vector<std::vector<Token>>& actuals, Token& last) {
    // Only peeked at: if it is no parenthesis, the token stays unread for whoever reads next.
    const Token* open = reader.peek();
    if (!open || open->kind() != TokenKind::OpenParenthesis) {
        diags.add(DiagCode::ExpectedMacroArgs, name_tok.location()) << m.name;
        return false;
    }
    last = reader.take();
    std::vector<Token> current;
    int depth = 0;
    while (true) {
        const Token* t = reader.peek();
        if (!t) {
            diags.add(DiagCode::UnterminatedMacroArgs, name_tok.location()) << m.name;
            return false;
        }
        last = reader.take();
        TokenKind k = last.kind();
        // Commas and the closing parenthesis count only at depth 0. In `(a, (b, c))` the second
        // comma is at depth 1, so the actuals are `a` and `(b, c)`.
        if (depth == 0 && k == TokenKind::CloseParenthesis) {
            actuals.push_back(std::move(current));
            return true;
        }
        if (depth == 0 && k == TokenKind::Comma) {
            actuals.push_back(std::move(current));
            // A moved-from vector has unspecified content, so it is cleared before it collects the
            // next actual.
            current.clear();
            continue;
        }
        if (is_opener(k)) ++depth;
        // A stray closer at depth 0, other than the parenthesis handled above, is kept as an
        // ordinary token and must not take the depth below zero.
        if (is_closer(k) && depth > 0) --depth;
        current.push_back(last);
    }
}

// On success there is exactly one actual per formal, which lets expand_macro index actuals by
// formal. With formals `a, b=2, c=3` and the usage `(1,)`, b is present but empty and takes 2, and
// c is absent and gets 3 appended. An empty actual whose formal has no default stays empty and is
// accepted.
bool Preprocessor::Impl::bind_actuals(const MacroDefinition& m, const Token& name_tok, std::vector<std::vector<Token>>& actuals) {
    size_t n = m.formals.size();
    if (n == 0) {
        if (actuals.size() == 1 && actuals[0].empty()) {
            actuals.clear();
            return true;
        }
        if (actuals.empty()) return true;
        diags.add(DiagCode::TooManyMacroArgs, name_tok.location()) << m.name << uint64_t(n) << uint64_t(actuals.size());
        return false;
    }
    if (actuals.size() > n) {
        diags.add(DiagCode::TooManyMacroArgs, name_tok.location()) << m.name << uint64_t(n) << uint64_t(actuals.size());
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const auto& formal = m.formals[i];
        if (i < actuals.size()) {
            if (actuals[i].empty() && formal.has_default) actuals[i] = formal.default_tokens;
            continue;
        }
        if (!formal.has_default) {
            diags.add(DiagCode::TooFewMacroArgs, name_tok.location()) << m.name << uint64_t(n) << uint64_t(actuals.size());
            return false;
        }
        // Earlier rounds have filled every slot below i, so the appended default lands at index i.
        actuals.push_back(formal.default_tokens);
    }
    return true;
}

// Copies a token into the expansion buffer `id` with its byte offset unchanged and marks it
// Expanded. Without keep_trivia the copy has no trivia.
Token Preprocessor::Impl::relocate(const Token& t, BufferId id, bool keep_trivia) {
    std::span<const Trivia> trivia;
    if (keep_trivia && !t.trivia().empty()) {
        std::vector<Trivia>& converted = scratch_trivia;
        converted.clear();
        for (const Trivia& tr : t.trivia()) {
            SourceLocation loc(id, tr.location().offset);
            // Comments of macro text stay with the `define (they are not repeated at every
            // usage); a blank keeps the tokens apart.
            switch (tr.kind()) {
                case TriviaKind::Whitespace:
                case TriviaKind::EndOfLine: converted.emplace_back(tr.kind(), tr.raw_text(), loc); break;
                case TriviaKind::LineComment:
                case TriviaKind::BlockComment:
                case TriviaKind::LineContinuation: converted.emplace_back(TriviaKind::Whitespace, " ", loc); break;
                default: break;
            }
        }
        // The scratch vector is reused by the next call, so the token needs its own copy in the
        // arena.
        trivia = arena.copy_array(std::span<const Trivia>(converted));
    }
    return Token(t.kind(), t.raw_text(), t.value_text(), SourceLocation(id, t.location().offset), trivia,
                 uint8_t(t.flags() | Token::Expanded));
}

// Spending exactly the whole budget is allowed: with 10 left, 6 and then 4 pass, and one more
// fails. Once negative, the budget stays so until the next outermost usage, so all callers unwind,
// while the flag limits the diagnostic to one.
bool Preprocessor::Impl::spend(size_t count, const Token& usage, std::string_view name) {
    expansion_budget -= int64_t(count);
    if (expansion_budget >= 0) return true;
    if (!budget_reported) {
        diags.add(DiagCode::MacroExpansionTooLarge, usage.location()) << name << uint64_t(opts.max_expansion_tokens);
        budget_reported = true;
    }
    return false;
}

// Any builtin not named `__FILE__` yields the line number of the usage.
std::vector<Token> Preprocessor::Impl::expand_builtin(const MacroDefinition& m, const Token& usage) {
    BufferId id = sm.add_expansion(usage.location().buffer, usage.range(), m.name, false);
    SourceLocation loc(id, usage.location().offset);
    if (m.name == "__FILE__") {
        std::string_view text = arena.copy_string(quote_string(sm.get_file_name(usage.location())));
        std::string_view value = arena.copy_string(sm.get_file_name(usage.location()));
        // copy_string returns a view with a null pointer for empty input; the literal gives an
        // empty value with a non-null pointer.
        return {Token(TokenKind::StringLiteral, text, value.empty() ? std::string_view("") : value, loc, {},
                      Token::Expanded)};
    }
    std::string_view text = arena.copy_string(std::to_string(sm.get_line_number(usage.location())));
    return {Token(TokenKind::IntegerLiteral, text, text, loc, {}, Token::Expanded)};
}

// Needs actuals already bound, one per formal. They are taken by value because they are replaced
// by their expansions. `active` holds the names of the macros whose bodies are being expanded
// around this one.
std::vector<Token> Preprocessor::Impl::expand_macro(const MacroDefinition& m, const Token& usage, SourceRange range,
                                std::vector<std::vector<Token>> actuals, uint32_t depth,
                                const std::vector<std::string_view>& active) {
    if (depth > opts.max_macro_depth) {
        diags.add(DiagCode::MacroDepthExceeded, usage.location()) << opts.max_macro_depth;
        return {};
    }
    if (m.builtin) return expand_builtin(m, usage);
    // Arguments are expanded with the caller's `active`, without this macro's name, so a macro may
    // be used inside its own argument, as in `MAX(`MAX(1, 2), 3). The name is added only for the
    // rescan of the body below.
    for (auto& actual : actuals) actual = expand_list(actual, depth, active);

    ExpansionIds body_ids{*this, range, m.name, false, {}};
    ExpansionIds arg_ids{*this, range, m.name, true, {}};
    std::vector<Token> out;
    for (const Token& t : m.body) {
        std::optional<size_t> formal;
        // An escaped identifier is never taken for a formal, even if its text looks like one.
        if (is_word(t) && !t.is_escaped_identifier())
            for (size_t i = 0; i < m.formals.size(); ++i)
                if (m.formals[i].name == t.raw_text()) formal = i;
        if (!formal) {
            out.push_back(relocate(t, body_ids.get(t.location().buffer), true));
            continue;
        }
        const auto& actual = actuals[*formal];
        if (actual.empty()) {
            // Placeholder so that pasting next to an empty argument pastes nothing.
            out.emplace_back(TokenKind::Unknown, std::string_view(), std::string_view(),
                             SourceLocation(body_ids.get(t.location().buffer), t.location().offset),
                             std::span<const Trivia>(), Token::Expanded);
            continue;
        }
        for (size_t i = 0; i < actual.size(); ++i) {
            Token a = relocate(actual[i], arg_ids.get(actual[i].location().buffer), i != 0);
            // The first token of an argument takes the spacing of the formal it replaces, and
            // later tokens keep their own. With the body `[a]`, the usage `F( x ) gives `[x]`,
            // without the blank from the usage.
            if (i == 0) a = a.with_trivia(relocate(t, body_ids.get(t.location().buffer), true).trivia());
            out.push_back(a);
        }
    }
    // Operators run before the rescan, so expand_list sees whole pasted tokens rather than their
    // pieces.
    out = apply_macro_operators(out);
    // The spacing before the first token belongs to the usage: expand_list puts the usage's trivia
    // there, and handle_macro_usage leaves it empty.
    if (!out.empty()) out[0] = out[0].with_trivia({});
    std::vector<std::string_view> inner = active;
    inner.push_back(m.name);
    return expand_list(out, depth, inner);
}

// One pass from left to right, with the end of `out` as the left operand of a paste. Pastes
// therefore chain: in a``b``c, `ab` is formed first and then joined with c.
std::vector<Token> Preprocessor::Impl::apply_macro_operators(const std::vector<Token>& in) {
    std::vector<Token> out;
    for (size_t i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        if (t.kind() == TokenKind::MacroQuote) {
            // Finds the closing quote mark, or the end of the list if there is none. Setting i to
            // j makes the loop step past the closing mark.
            size_t j = i + 1;
            while (j < in.size() && in[j].kind() != TokenKind::MacroQuote) ++j;
            out.push_back(stringify(in, i, j));
            i = j;
            continue;
        }
        if (t.kind() == TokenKind::MacroPaste) {
            size_t j = i + 1;
            if (!out.empty() && j < in.size() && out.back().raw_text() == "/" && in[j].raw_text() == "*") {
                // Pasting formed "/*": the text up to the "*/" is a comment.
                Token opener = out.back();
                out.pop_back();
                i = skip_pasted_comment(in, j + 1, opener);
                continue;
            }
            // A paste mark without a left or right operand, or directly before a quote mark, is
            // dropped, and its neighbours stay separate tokens.
            if (!out.empty() && j < in.size() && in[j].kind() != TokenKind::MacroQuote) {
                Token left = out.back();
                out.pop_back();
                for (const Token& p : paste(left, in[j])) out.push_back(p);
                i = j;
            }
            continue;
        }
        // Reached only outside a quoted section, since stringify consumes the escaped quotes
        // inside one.
        if (t.kind() == TokenKind::MacroEscapedQuote) {
            out.emplace_back(TokenKind::StringLiteral, std::string_view("\\\""), std::string_view("\""),
                             t.location(), t.trivia(), t.flags());
            continue;
        }
        out.push_back(t);
    }
    // Placeholders for empty arguments are needed only while pasting and must not reach the
    // rescan.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const Token& t) { return t.kind() == TokenKind::Unknown && t.raw_text().empty(); }),
              out.end());
    return out;
}

// Returns the index of the comment's last token, so the caller's loop goes on right after it. For
// / `` * x * `` / y, `from` is 3, the closing `*` is at 4, and the result is 6, which leaves y as
// the next token. If nothing closes the comment, the rest of the list is dropped.
size_t Preprocessor::Impl::skip_pasted_comment(const std::vector<Token>& in, size_t from, const Token& opener) {
    for (size_t k = from; k + 1 < in.size(); ++k) {
        if (in[k].raw_text() != "*") continue;
        // "*``/", or "*/" written as it is (two tokens without anything between them).
        if (in[k + 1].kind() == TokenKind::MacroPaste && k + 2 < in.size() && in[k + 2].raw_text() == "/")
            return k + 2;
        if (in[k + 1].raw_text() == "/" && in[k + 1].trivia().empty()) return k + 1;
    }
    diags.add(DiagCode::UnterminatedBlockComment, opener.location());
    return in.size();
}

// Builds a string literal from the tokens strictly between the two marks. Spacing before the first
// token is left out, and so is spacing after a paste mark: a b `` c becomes "a bc". Line ends turn
// into single blanks.
Token Preprocessor::Impl::stringify(const std::vector<Token>& in, size_t open, size_t close) {
    std::string text = "\"";
    bool glue = false;
    for (size_t k = open + 1; k < close && k < in.size(); ++k) {
        const Token& t = in[k];
        if (t.kind() == TokenKind::MacroPaste) {
            glue = true;
            continue;
        }
        if (!glue && k != open + 1)
            for (const Trivia& tr : t.trivia())
                if (tr.kind() == TriviaKind::Whitespace || tr.kind() == TriviaKind::EndOfLine)
                    text += tr.kind() == TriviaKind::Whitespace ? tr.raw_text() : std::string_view(" ");
        glue = false;
        if (t.kind() == TokenKind::MacroEscapedQuote)
            text += "\\\"";
        else
            text += t.raw_text();
    }
    text += '"';
    std::string_view stored = arena.copy_string(text);
    const Token& q = in[open];
    // The text is lexed again only to get the string's value with escapes resolved; whatever the
    // lexer reports goes to this scratch object and is discarded.
    Diagnostics scratch;
    Lexer lexer(stored, q.location(), arena, scratch);
    Token lexed = lexer.lex();
    // A plain quote inside the text ends the lexed token early. For "a"b" the lexer covers 3 of 5
    // characters, so the value falls back to everything between the outer quotes, a"b.
    std::string_view value = lexed.raw_text().size() == stored.size() ? lexed.value_text()
                                                                      : stored.substr(1, stored.size() - 2);
    return Token(TokenKind::StringLiteral, stored, value.empty() ? std::string_view("") : value, q.location(),
                 q.trivia(), q.flags());
}

// Joins two texts and lexes the result again. An empty placeholder on either side returns the
// other token unchanged, so with x empty, a``x``b first gives a and then ab. All resulting tokens
// are located at `left`, and the first one takes its spacing.
std::vector<Token> Preprocessor::Impl::paste(const Token& left, const Token& right) {
    if (left.kind() == TokenKind::Unknown && left.raw_text().empty()) return {right};
    if (right.kind() == TokenKind::Unknown && right.raw_text().empty()) return {left};
    std::string_view text = arena.copy_string(std::string(left.raw_text()) + std::string(right.raw_text()));
    Diagnostics scratch;
    auto tokens = lex_all(text, left.location(), arena, scratch, LexerOptions{keywords});
    tokens.pop_back();
    std::vector<Token> out;
    for (size_t i = 0; i < tokens.size(); ++i)
        out.push_back(Token(tokens[i].kind(), tokens[i].raw_text(), tokens[i].value_text(), left.location(),
                            i == 0 ? left.trivia() : tokens[i].trivia(),
                            uint8_t(tokens[i].flags() | Token::Expanded)));
    // Text that does not lex as exactly one token is reported, but its pieces are still returned
    // and expansion goes on.
    if (tokens.size() != 1 || !scratch.empty()) diags.add(DiagCode::InvalidPaste, left.location()) << text;
    return out;
}

// Copies plain tokens and replaces usages of defined macros; a directive that names no macro
// passes through unchanged. When the budget runs out, the part built so far is returned.
std::vector<Token> Preprocessor::Impl::expand_list(const std::vector<Token>& tokens, uint32_t depth,
                               const std::vector<std::string_view>& active) {
    std::vector<Token> out;
    for (size_t i = 0; i < tokens.size();) {
        const Token& t = tokens[i];
        auto it = t.kind() == TokenKind::Directive ? macros.find(t.value_text()) : macros.end();
        if (it == macros.end()) {
            if (!spend(1, t, "")) return out;
            out.push_back(t);
            ++i;
            continue;
        }
        const MacroDefinition& m = it->second;
        // The macro's own body is being expanded here, so going on would never end. Only the name
        // token is dropped; tokens after it are scanned as usual.
        if (std::find(active.begin(), active.end(), m.name) != active.end()) {
            diags.add(DiagCode::RecursiveMacro, t.location()) << m.name;
            ++i;
            continue;
        }
        ++i;
        std::vector<std::vector<Token>> actuals;
        Token last = t;
        if (m.function_like) {
            ListReader reader{tokens, i};
            if (!read_actuals(reader, m, t, actuals, last) || !bind_actuals(m, t, actuals)) continue;
            // Every level of a nested usage holds a copy of its arguments until it is expanded:
            // they count against the expansion's budget, or `F(`F(... nested thousands deep
            // would hold the depth limit times the whole usage (gigabytes for 400 KB).
            size_t copied = 0;
            for (const auto& actual : actuals) copied += actual.size();
            if (!spend(copied, t, m.name)) return out;
        }
        SourceRange range(t.location(), last.location().advanced(uint32_t(last.raw_text().size())));
        auto expanded = expand_macro(m, t, range, std::move(actuals), depth + 1, active);
        if (!expanded.empty()) expanded[0] = expanded[0].with_trivia(t.trivia());
        // Tokens are charged again at each level they pass through. If `A has the body `B and `B
        // has three plain tokens, those cost 3 in the rescan of `B and 3 more here, 6 in all.
        if (!spend(expanded.size(), t, m.name)) return out;
        out.insert(out.end(), expanded.begin(), expanded.end());
    }
    return out;
}

// The pushed tokens carry a depth one above that of the current input, so usages found in them
// later keep counting toward the depth limit instead of starting again at zero.
void Preprocessor::Impl::handle_macro_usage(const Token& usage) {
    auto it = macros.find(usage.value_text());
    if (it == macros.end()) {
        diags.add(DiagCode::UndefinedMacro, usage.range()) << usage.value_text();
        emit_directive(usage, DirectiveKind::MacroUsage, usage, {});
        return;
    }
    const MacroDefinition& m = it->second;
    uint32_t depth = top().macro_depth;
    std::vector<std::vector<Token>> actuals;
    Token last = usage;
    bool ok = true;
    if (m.function_like) {
        SourceReader reader{*this};
        ok = read_actuals(reader, m, usage, actuals, last) && bind_actuals(m, usage, actuals);
    }
    // Emitted before the result of argument reading is checked, so a malformed usage still gets
    // its directive, ending at the last token taken.
    emit_directive(usage, DirectiveKind::MacroUsage, last, {});
    if (!ok) return;
    if (depth >= opts.max_macro_depth) {
        diags.add(DiagCode::MacroDepthExceeded, usage.location()) << opts.max_macro_depth;
        return;
    }
    expansion_budget = opts.max_expansion_tokens;
    budget_reported = false;
    // The range is half-open: a closing parenthesis at offset 20 puts the end at 21.
    SourceRange range(usage.location(), last.location().advanced(uint32_t(last.raw_text().size())));
    auto expanded = expand_macro(m, usage, range, std::move(actuals), depth + 1, {});
    if (!expanded.empty()) expanded[0] = expanded[0].with_trivia({});
    push_tokens(std::move(expanded), depth + 1);
}

}  // namespace korvel::sv
