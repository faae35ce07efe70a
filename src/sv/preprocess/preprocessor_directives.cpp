/*
 * Carries out directives. handle_directive() looks up the name and either treats it as a macro
 * usage or runs a handler, which reads the rest of the directive while collecting its tokens and
 * the last one consumed. emit_directive() then records the whole as one Directive trivia in
 * pending. The handlers share the macro table, the stack of open conditionals, the source stack
 * and the keyword stack. False branches and protected envelopes leave the normal token flow: their
 * text is stepped over by moving the lexer and is kept as DisabledText. An include pushes a new
 * source, whose tokens come next.
 */
#include "sv/preprocess/preprocessor_impl.hpp"

#include <algorithm>

namespace korvel::sv {

using namespace preprocess_detail;

// Returns the text from the start of first to the end of last. With first at offset 10 and a
// 4-character last at offset 20, that is the 14 characters from 10 to 24. Tokens that don't both
// lie in the current lexer's buffer, in order, have no common text, so first alone is returned. It
// looks at top(), so it has to run before another source is pushed.
std::string_view Preprocessor::Impl::slice(const Token& first, const Token& last) {
    Source& s = top();
    if (s.lexer && first.location().buffer == s.buffer && last.location().buffer == s.buffer &&
        last.location().offset >= first.location().offset) {
        uint32_t begin = first.location().offset;
        uint32_t end = last.location().offset + uint32_t(last.raw_text().size());
        return s.lexer->text().substr(begin, end - begin);
    }
    return first.raw_text();
}

// The info and the token array live in the arena because the trivia refers to them long after the
// handler's vector is gone.
void Preprocessor::Impl::emit_directive(const Token& directive, DirectiveKind kind, const Token& last,
                    const std::vector<Token>& tokens) {
    auto* info = arena.make<DirectiveInfo>();
    info->kind = kind;
    info->name = directive.value_text();
    info->tokens = arena.copy_array(std::span<const Token>(tokens));
    info->raw = slice(directive, last);
    pending.emplace_back(TriviaKind::Directive, info->raw, directive.location(), info);
}

// last keeps its old value when the line has nothing more, so the recorded text then ends at the
// previous token.
void Preprocessor::Impl::take_line(std::vector<Token>& out, Token& last) {
    while (peek_same_line()) {
        out.push_back(take_raw());
        last = out.back();
    }
}

namespace {

bool is_continued_comment(const Trivia& t) {
    return t.kind() == TriviaKind::LineComment && t.raw_text().ends_with('\\');
}

// True when every line end before the token directly follows a `//` comment that ends with a
// backslash: such a comment stays on the macro's line and the text goes on after it.
bool continues_after_comments(const Token& t) {
    const auto trivia = t.trivia();
    // A line end at index 0 has no comment before it and ends the macro. So does a blank line
    // after a continued comment, since its line end follows another line end.
    for (size_t i = 0; i < trivia.size(); ++i)
        if (trivia[i].kind() == TriviaKind::EndOfLine && (i == 0 || !is_continued_comment(trivia[i - 1])))
            return false;
    return true;
}

}  // namespace

// Moves the closing backslash out of the comment and into a continuation, without changing the
// total text. For the comment "// a\" at offset 30, text_size is 4: the comment becomes "// a" at
// 30, and the continuation starts at 34 with the backslash and the line end.
Token Preprocessor::Impl::without_comment_line_ends(const Token& t) {
    std::vector<Trivia> trivia(t.trivia().begin(), t.trivia().end());
    for (size_t i = 1; i < trivia.size(); ++i) {
        if (trivia[i].kind() != TriviaKind::EndOfLine || !is_continued_comment(trivia[i - 1])) continue;
        // The comment's closing backslash and the line end read as one line continuation.
        const std::string_view comment = trivia[i - 1].raw_text();
        const size_t text_size = comment.size() - 1;
        // This view runs past the end of the comment's own text, which relies on the line end
        // following it directly in the same buffer.
        const std::string_view joined(comment.data() + text_size, 1 + trivia[i].raw_text().size());
        const SourceLocation start = trivia[i - 1].location();
        trivia[i - 1] = Trivia(TriviaKind::LineComment, comment.substr(0, text_size), start);
        trivia[i] = Trivia(TriviaKind::LineContinuation, joined, start.advanced(uint32_t(text_size)));
    }
    return t.with_trivia(arena.copy_array(std::span<const Trivia>(trivia)));
}

// Collects tokens up to one that really starts a new line. That token, or the EndOfFile, is left
// unread for the caller's source to deliver.
void Preprocessor::Impl::take_macro_body(std::vector<Token>& out, Token& last) {
    while (true) {
        const Token& t = peek_raw();
        if (t.kind() == TokenKind::EndOfFile) return;
        if (t.starts_line()) {
            if (!continues_after_comments(t)) return;
            out.push_back(without_comment_line_ends(take_raw()));
        } else {
            out.push_back(take_raw());
        }
        last = out.back();
    }
}

void Preprocessor::Impl::handle_directive(const Token& directive) {
    // The trivia in front of the directive goes to pending before the directive itself, so the
    // original order of the text is kept.
    pending.insert(pending.end(), directive.trivia().begin(), directive.trivia().end());
    std::string_view name = directive.value_text();
    auto kind = directive_kind(name);
    if (!kind) {
        handle_macro_usage(directive);
        return;
    }
    std::vector<Token> tokens;
    Token last = directive;
    switch (*kind) {
        case DirectiveKind::Define: handle_define(directive, tokens, last); break;
        case DirectiveKind::Undef: handle_undef(directive, tokens, last); break;
        case DirectiveKind::UndefineAll:
            // erase() returns the next entry, so the loop must not advance again after it.
            // Builtins survive.
            for (auto it = macros.begin(); it != macros.end();) {
                if (it->second.builtin)
                    ++it;
                else
                    it = macros.erase(it);
            }
            break;
        case DirectiveKind::Include: handle_include(directive, tokens, last); return;
        case DirectiveKind::IfDef:
        case DirectiveKind::IfNDef:
        case DirectiveKind::ElsIf:
        case DirectiveKind::Else:
        case DirectiveKind::EndIf: handle_conditional(directive, *kind); return;
        case DirectiveKind::Timescale:
            take_line(tokens, last);
            check_timescale(directive, tokens);
            break;
        case DirectiveKind::DefaultNetType: handle_default_nettype(directive, tokens, last); break;
        case DirectiveKind::UnconnectedDrive: handle_unconnected_drive(directive, tokens, last); break;
        case DirectiveKind::Pragma: handle_pragma(directive, tokens, last); return;
        case DirectiveKind::Line: handle_line(directive, tokens, last); break;
        case DirectiveKind::BeginKeywords: handle_begin_keywords(directive, tokens, last); break;
        case DirectiveKind::EndKeywords:
            if (keyword_stack.empty()) {
                diags.add(DiagCode::MismatchedEndKeywords, directive.location());
            } else {
                keyword_stack.pop_back();
                // Goes back to the enclosing `begin_keywords version, or to the one from the
                // options when none is left open.
                set_keywords(keyword_stack.empty() ? opts.keywords : keyword_stack.back());
            }
            break;
        case DirectiveKind::DefaultDecayTime:
        case DirectiveKind::DefaultTriregStrength:
            if (peek_same_line()) {
                tokens.push_back(take_raw());
                last = tokens.back();
            }
            break;
        default: break;
    }
    emit_directive(directive, *kind, last, tokens);
}

// t is null when the line ended before a name, and the directive's location is reported instead.
// The token is never consumed here.
bool Preprocessor::Impl::check_macro_name(const Token* t, const Token& directive) {
    if (!t || !is_word(*t)) {
        diags.add(DiagCode::ExpectedMacroName, t ? t->location() : directive.location());
        return false;
    }
    std::string_view name = word_name(*t);
    if (directive_kind(name) || name == "__FILE__" || name == "__LINE__") {
        diags.add(DiagCode::InvalidMacroName, t->location()) << name;
        return false;
    }
    return true;
}

void Preprocessor::Impl::handle_define(const Token& directive, std::vector<Token>& tokens, Token& last) {
    const Token* name_tok = peek_same_line();
    if (!check_macro_name(name_tok, directive)) {
        // The rest of a bad definition is consumed with the directive, so that it is not read as
        // source text.
        take_line(tokens, last);
        return;
    }
    tokens.push_back(take_raw());
    last = tokens.back();
    MacroDefinition m;
    m.name = word_name(last);
    m.location = last.location();
    bool ok = true;
    const Token* open = peek_same_line();
    // The parenthesis must touch the name. `define A(x) x has a formal x, while `define A (x) has
    // no formals and the body "(x)".
    if (open && open->kind() == TokenKind::OpenParenthesis && open->trivia().empty()) {
        m.function_like = true;
        tokens.push_back(take_raw());
        last = tokens.back();
        ok = parse_formals(m, tokens, last);
    }
    // tokens holds the whole directive for the trivia, so this index marks where the body begins
    // in it.
    size_t body_start = tokens.size();
    // The body is consumed even after bad formals, for the same reason as after a bad name. The
    // macro is then not stored, and an earlier definition stays in force.
    take_macro_body(tokens, last);
    if (!ok) return;
    m.body.assign(tokens.begin() + std::ptrdiff_t(body_start), tokens.end());
    if (!m.body.empty()) m.body[0] = m.body[0].with_trivia({});
    auto it = macros.find(m.name);
    // Repeating the same definition is silent. Only spelling counts, so different spacing or
    // comments between the tokens make no difference.
    if (it != macros.end() && !same_definition(it->second, m))
        diags.add(DiagCode::MacroRedefined, m.location)
            .add_note(DiagCode::NotePreviousDefinition, it->second.location)
            << m.name;
    // The old entry must go first, because emplace() does not replace an existing one.
    macros.erase(m.name);
    macros.emplace(m.name, std::move(m));
}

bool Preprocessor::Impl::same_tokens(const std::vector<Token>& a, const std::vector<Token>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].raw_text() != b[i].raw_text()) return false;
    return true;
}

// Formal names count too: A(x) with body x and A(y) with body y are different definitions.
bool Preprocessor::Impl::same_definition(const MacroDefinition& a, const MacroDefinition& b) {
    if (a.function_like != b.function_like || a.formals.size() != b.formals.size() || !same_tokens(a.body, b.body))
        return false;
    for (size_t i = 0; i < a.formals.size(); ++i)
        if (a.formals[i].name != b.formals[i].name || !same_tokens(a.formals[i].default_tokens, b.formals[i].default_tokens))
            return false;
    return true;
}

// Called with the opening parenthesis already consumed. On false the error has been reported and
// the tokens read so far are in tokens; the caller consumes the rest.
bool Preprocessor::Impl::parse_formals(MacroDefinition& m, std::vector<Token>& tokens, Token& last) {
    // "A()" is accepted as a function-like macro without formals.
    if (const Token* close = peek_same_line(); close && close->kind() == TokenKind::CloseParenthesis) {
        tokens.push_back(take_raw());
        last = tokens.back();
        return true;
    }
    while (true) {
        const Token* t = peek_same_line();
        if (!t || !is_word(*t)) {
            diags.add(DiagCode::ExpectedFormalArgument, t ? t->location() : last.location());
            return false;
        }
        tokens.push_back(take_raw());
        last = tokens.back();
        MacroDefinition::Formal formal;
        formal.name = word_name(last);
        for (const auto& f : m.formals)
            if (f.name == formal.name) {
                diags.add(DiagCode::DuplicateMacroFormal, last.location()) << formal.name << m.name;
                return false;
            }
        t = peek_same_line();
        if (t && t->kind() == TokenKind::Equals) {
            tokens.push_back(take_raw());
            last = tokens.back();
            formal.has_default = true;
            // Commas and parentheses inside brackets belong to the default. In "b=f(1,2), c", the
            // "(" raises depth to 1, the comma after 1 is taken, the ")" brings depth back to 0,
            // and the next comma ends the default. The end test comes before the depth changes, so
            // the list's own ")" is left unread.
            int depth = 0;
            while ((t = peek_same_line())) {
                if (depth == 0 && (t->kind() == TokenKind::Comma || t->kind() == TokenKind::CloseParenthesis)) break;
                if (is_opener(t->kind())) ++depth;
                if (is_closer(t->kind())) --depth;
                tokens.push_back(take_raw());
                last = tokens.back();
                formal.default_tokens.push_back(last);
            }
            // An empty default, as in "b=,", keeps has_default set with no tokens, which sets it
            // apart from a formal without a default.
            if (!formal.default_tokens.empty())
                formal.default_tokens[0] = formal.default_tokens[0].with_trivia({});
        }
        m.formals.push_back(std::move(formal));
        t = peek_same_line();
        if (t && t->kind() == TokenKind::Comma) {
            tokens.push_back(take_raw());
            last = tokens.back();
            continue;
        }
        if (t && t->kind() == TokenKind::CloseParenthesis) {
            tokens.push_back(take_raw());
            last = tokens.back();
            return true;
        }
        diags.add(DiagCode::ExpectedToken, t ? t->location() : last.location().advanced(uint32_t(last.raw_text().size())))
            << "')' to end the formal argument list";
        return false;
    }
}

void Preprocessor::Impl::handle_undef(const Token& directive, std::vector<Token>& tokens, Token& last) {
    const Token* t = peek_same_line();
    if (!t || !is_word(*t)) {
        diags.add(DiagCode::ExpectedMacroName, t ? t->location() : directive.location());
        return;
    }
    tokens.push_back(take_raw());
    last = tokens.back();
    std::string_view name = word_name(last);
    auto it = macros.find(name);
    // An unknown name and a builtin are reported and leave the table as it is.
    if (it == macros.end()) {
        diags.add(DiagCode::UndefineUnknown, last.location()) << name;
    } else if (it->second.builtin) {
        diags.add(DiagCode::UndefineBuiltin, last.location()) << name;
    } else {
        macros.erase(it);
    }
}

// Reads either a bare name or a parenthesised expression. No value means a malformed condition
// that has already been reported, and callers then leave the branch inactive.
std::optional<bool> Preprocessor::Impl::read_condition(const Token& directive, std::vector<Token>& tokens, Token& last) {
    const Token* t = peek_same_line();
    if (t && is_word(*t)) {
        tokens.push_back(take_raw());
        last = tokens.back();
        return macros.count(word_name(last)) != 0;
    }
    if (t && t->kind() == TokenKind::OpenParenthesis) {
        auto value = parse_condition_primary(tokens, last);
        if (value) return value;
        diags.add(DiagCode::InvalidConditionExpression, directive.location()) << directive.value_text();
        return std::nullopt;
    }
    diags.add(DiagCode::ExpectedConditionName, t ? t->location() : directive.location()) << directive.value_text();
    return std::nullopt;
}

// Reads a name, a "!" with its operand, or a parenthesised group, consuming tokens as it goes. In
// a group, each operator and right operand is folded into value until the ")". For (A && !B) with
// just A defined, A gives true, the nested call turns the undefined B into true, and the result is
// true.
std::optional<bool> Preprocessor::Impl::parse_condition_primary(std::vector<Token>& tokens, Token& last, int depth) {
    // Bounds the recursion on long runs of "(" or "!". The failure is reported by
    // read_condition().
    if (depth > 64) return std::nullopt;
    const Token* t = peek_same_line();
    if (!t) return std::nullopt;
    tokens.push_back(take_raw());
    last = tokens.back();
    if (last.kind() == TokenKind::Exclamation) {
        auto v = parse_condition_primary(tokens, last, depth + 1);
        if (!v) return std::nullopt;
        return !*v;
    }
    if (is_word(last)) return macros.count(word_name(last)) != 0;
    if (last.kind() != TokenKind::OpenParenthesis) return std::nullopt;
    auto value = parse_condition_primary(tokens, last, depth + 1);
    while (value) {
        t = peek_same_line();
        if (!t) return std::nullopt;
        TokenKind op = t->kind();
        tokens.push_back(take_raw());
        last = tokens.back();
        if (op == TokenKind::CloseParenthesis) return value;
        // Read before the operator is checked, so an unknown operator fails only after its right
        // operand was consumed.
        auto rhs = parse_condition_primary(tokens, last, depth + 1);
        if (!rhs) return std::nullopt;
        switch (op) {
            case TokenKind::DoubleAnd: value = *value && *rhs; break;
            case TokenKind::DoubleOr: value = *value || *rhs; break;
            // Implication: false only when the left side is true and the right side is false.
            case TokenKind::MinusArrow: value = !*value || *rhs; break;
            case TokenKind::LessThanMinusArrow: value = *value == *rhs; break;
            default: return std::nullopt;
        }
    }
    return std::nullopt;
}

// Handles conditionals met in active text. Those inside a false branch are dealt with by
// skip_disabled(), so an `elsif or `else that arrives here ends a branch that was being read.
void Preprocessor::Impl::handle_conditional(const Token& directive, DirectiveKind kind) {
    std::vector<Token> tokens;
    Token last = directive;
    switch (kind) {
        case DirectiveKind::IfDef:
        case DirectiveKind::IfNDef: {
            auto cond = read_condition(directive, tokens, last);
            // A malformed condition disables the branch for `ifndef as well as for `ifdef.
            bool active = cond && (kind == DirectiveKind::IfDef ? *cond : !*cond);
            // Pushed before skip_disabled(), which updates the innermost entry. The directive is
            // also emitted first, so its trivia precedes the disabled text.
            conds.push_back({active, false, directive.location()});
            emit_directive(directive, kind, last, tokens);
            if (!active) skip_disabled(last);
            return;
        }
        case DirectiveKind::ElsIf:
        case DirectiveKind::Else:
        case DirectiveKind::EndIf: {
            // Only conditionals opened within the current source may be continued or ended. A file
            // included inside one open conditional has cond_depth 1, so a stray `endif there finds
            // one entry, is reported and leaves the includer's conditional open.
            if (conds.size() <= top().cond_depth) {
                diags.add(DiagCode::UnexpectedConditional, directive.location()) << directive.value_text();
                if (kind == DirectiveKind::ElsIf) read_condition(directive, tokens, last);
                emit_directive(directive, kind, last, tokens);
                return;
            }
            if (kind == DirectiveKind::EndIf) {
                conds.pop_back();
                emit_directive(directive, kind, last, tokens);
                return;
            }
            // Reached from an active branch: everything up to `endif is disabled.
            if (conds.back().seen_else)
                diags.add(DiagCode::ElseAfterElse, directive.location()) << directive.value_text();
            if (kind == DirectiveKind::Else) conds.back().seen_else = true;
            // The condition is read so that its tokens join the directive. Its value is not used,
            // as a branch was already active.
            if (kind == DirectiveKind::ElsIf) read_condition(directive, tokens, last);
            conds.back().taken = true;
            emit_directive(directive, kind, last, tokens);
            skip_disabled(last);
            return;
        }
        default: return;
    }
}

// Walks from branch to branch until one becomes active or the `endif is consumed. With A undefined
// and B defined, `ifdef A followed by `elsif B stops at the `elsif and returns with that branch
// active; a later `else then goes through handle_conditional().
void Preprocessor::Impl::skip_disabled(const Token& first_after) {
    Token after = first_after;
    while (true) {
        Token stop = skip_to_branch_end(after);
        if (stop.kind() != TokenKind::Directive) return;  // end of source: reported when popped
        // The lookup can be dereferenced because skip_to_branch_end() returns just the known
        // directives `elsif, `else and `endif.
        DirectiveKind kind = *directive_kind(stop.value_text());
        std::vector<Token> tokens;
        Token last = stop;
        Conditional& c = conds.back();
        if (kind == DirectiveKind::EndIf) {
            conds.pop_back();
            emit_directive(stop, kind, last, tokens);
            return;
        }
        if (c.seen_else) diags.add(DiagCode::ElseAfterElse, stop.location()) << stop.value_text();
        bool active = false;
        if (kind == DirectiveKind::Else) {
            c.seen_else = true;
            active = !c.taken;
        } else {
            // Evaluated even when an earlier branch was taken, because its tokens must be consumed
            // and the next skip has to start behind them.
            auto cond = read_condition(stop, tokens, last);
            active = !c.taken && cond && *cond;
        }
        if (active) c.taken = true;
        emit_directive(stop, kind, last, tokens);
        if (active) return;
        after = last;
    }
}

// Finds the `elsif, `else or `endif that belongs to the current conditional, counting nested ones
// in depth. The returned token has no trivia, as the text before it is part of the skipped text.
// At the end of the source it returns the EndOfFile.
Token Preprocessor::Impl::skip_to_branch_end(const Token& after) {
    Source& s = top();
    int depth = 0;
    // A token list has no text to seek in, so its tokens are taken one by one.
    if (!s.lexer) {
        while (true) {
            Token t = peek_raw();
            if (t.kind() == TokenKind::EndOfFile) return t;
            take_raw();
            if (t.kind() != TokenKind::Directive) continue;
            auto k = directive_kind(t.value_text());
            if (!k) continue;
            if (*k == DirectiveKind::IfDef || *k == DirectiveKind::IfNDef) ++depth;
            // A nested `endif at depth 1 lowers it to 0 and goes on. The matching one at depth 0
            // fails the test but still lowers depth to -1, so the next check returns it.
            if (*k == DirectiveKind::EndIf && depth-- > 0) continue;
            if (depth < 0 || (depth == 0 && (*k == DirectiveKind::Else || *k == DirectiveKind::ElsIf)))
                return t.with_trivia({});
            if (depth < 0) depth = 0;
        }
    }
    Lexer& lexer = *s.lexer;
    // Starts right behind the last directive token: with a 3-character name at offset 40, skipping
    // begins at 43.
    uint32_t start = after.location().buffer == s.buffer
                         ? after.location().offset + uint32_t(after.raw_text().size())
                         : lexer.offset();
    lexer.seek(start);
    // A token may already have been read ahead from the false branch. It is dropped, and the seek
    // makes the lexer read that text again.
    s.has_peek = false;
    // Disabled text need not be valid, so lexing errors in it are not reported. The loop is left
    // by break alone, so the reports are always switched on again below.
    lexer.set_diagnostics_enabled(false);
    Token stop;
    while (true) {
        Token t = lexer.lex();
        if (t.kind() == TokenKind::EndOfFile) {
            stop = t.with_trivia({});
            // Puts the EndOfFile back, so that fetch() meets it, reports the open conditionals and
            // pops the source.
            s.peeked = stop;
            s.has_peek = true;
            break;
        }
        if (t.kind() != TokenKind::Directive) continue;
        auto k = directive_kind(t.value_text());
        if (!k) continue;
        if (*k == DirectiveKind::IfDef || *k == DirectiveKind::IfNDef) {
            ++depth;
            continue;
        }
        if (*k == DirectiveKind::EndIf) {
            if (depth > 0) {
                --depth;
                continue;
            }
            stop = t.with_trivia({});
            break;
        }
        // At a greater depth, `else and `elsif belong to a nested conditional and are skipped with
        // the rest.
        if (depth == 0 && (*k == DirectiveKind::Else || *k == DirectiveKind::ElsIf)) {
            stop = t.with_trivia({});
            break;
        }
    }
    lexer.set_diagnostics_enabled(true);
    uint32_t end = stop.location().offset;
    if (end > start)
        pending.emplace_back(TriviaKind::DisabledText, lexer.text().substr(start, end - start),
                             SourceLocation(s.buffer, start));
    return stop;
}

// Gets the file name from one of three forms, checks the limits, and pushes the file as a new
// source. When a step fails, the directive is still emitted and reading continues in the current
// file.
void Preprocessor::Impl::handle_include(const Token& directive, std::vector<Token>& tokens, Token& last) {
    const Token* t = peek_same_line();
    std::string name;
    bool system = false;
    SourceLocation name_loc = t ? t->location() : directive.location();
    if (t && t->kind() == TokenKind::StringLiteral) {
        tokens.push_back(take_raw());
        last = tokens.back();
        std::string_view raw = last.raw_text();
        // Drops the quotes: the 7 characters of "a.svh" with quotes become the 5 of the name.
        name = std::string(raw.size() >= 2 ? raw.substr(1, raw.size() - 2) : std::string_view());
    } else if (t && t->kind() == TokenKind::LessThan) {
        system = true;
        tokens.push_back(take_raw());
        Token open = tokens.back();
        last = open;
        bool closed = false;
        while (peek_same_line()) {
            tokens.push_back(take_raw());
            last = tokens.back();
            if (last.kind() == TokenKind::GreaterThan) {
                closed = true;
                break;
            }
        }
        if (closed) {
            // The name between the angle brackets is split into several tokens, so it is cut from
            // the source text to keep its exact spelling. Without a closing bracket the name stays
            // empty and is reported below.
            std::string_view text = slice(open, last);
            name = std::string(text.substr(1, text.size() - 2));
        }
    } else if (t && t->kind() == TokenKind::Directive) {
        // `include `FILE_NAME: expand the macro and use the string it gives.
        std::vector<Token> usage;
        usage.push_back(take_raw());
        last = usage.back();
        tokens.push_back(last);
        auto it = macros.find(last.value_text());
        if (it != macros.end() && it->second.function_like) read_actual_tokens(usage, tokens, last);
        // Each usage starts with a full expansion budget, so tokens spent by earlier macros don't
        // count against this one.
        expansion_budget = opts.max_expansion_tokens;
        budget_reported = false;
        auto expanded = expand_list(usage, 1, {});
        if (!expanded.empty() && expanded[0].kind() == TokenKind::StringLiteral) {
            std::string_view raw = expanded[0].raw_text();
            name = std::string(raw.substr(1, raw.size() >= 2 ? raw.size() - 2 : 0));
        }
    }
    if (name.empty()) {
        diags.add(DiagCode::ExpectedIncludeFileName, name_loc);
        emit_directive(directive, DirectiveKind::Include, last, tokens);
        return;
    }
    // Counts the included files now open; top-level buffers and macro expansions are left out.
    // With the default limit of 64, an include met while 64 are open is refused.
    size_t include_depth = size_t(std::count_if(stack.begin(), stack.end(), [](const auto& s) { return s->is_include; }));
    if (include_depth >= opts.max_include_depth) {
        diags.add(DiagCode::IncludeDepthExceeded, directive.location()) << opts.max_include_depth;
        emit_directive(directive, DirectiveKind::Include, last, tokens);
        return;
    }
    auto path = sm.find_include(name, directive.location().buffer, system);
    if (!path) {
        diags.add(DiagCode::IncludeNotFound, name_loc) << name;
        emit_directive(directive, DirectiveKind::Include, last, tokens);
        return;
    }
    if (open_count(*path) >= max_open_per_file) {
        diags.add(DiagCode::RecursiveInclude, name_loc) << name << uint64_t(max_open_per_file);
        emit_directive(directive, DirectiveKind::Include, last, tokens);
        return;
    }
    std::string error;
    auto id = sm.load_file(*path, &error, directive.location());
    // Emitted while the including file is still on top, since slice() reads the directive's text
    // from there. It also puts the directive's trivia ahead of the included file's first token.
    emit_directive(directive, DirectiveKind::Include, last, tokens);
    if (!id) {
        diags.add(DiagCode::CouldNotOpenFile, name_loc) << path->string() << error;
        return;
    }
    push_lexer(*id, true);
}

// Compares canonical paths, so "x/../a.svh" and "a.svh" count as the same file. Buffers that don't
// come from files are skipped. If the path can't be resolved the count is 0, and max_include_depth
// is what still bounds the recursion.
size_t Preprocessor::Impl::open_count(const std::filesystem::path& path) const {
    std::error_code ec;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, ec);
    if (ec) return 0;
    return size_t(std::count_if(stack.begin(), stack.end(), [&](const auto& s) {
        if (!s->lexer || !sm.is_file_buffer(s->buffer)) return false;
        std::error_code ec2;
        return std::filesystem::weakly_canonical(std::filesystem::path(sm.get_buffer_name(s->buffer)), ec2) == wanted &&
               !ec2;
    }));
}

// Takes the argument list of a function-like macro and stops at the parenthesis that closes it:
// for "(a, (b))" depth goes 1, 2, 1, 0. It peeks without regard to lines, so arguments may span
// several. If no "(" follows, nothing is consumed.
void Preprocessor::Impl::read_actual_tokens(std::vector<Token>& usage, std::vector<Token>& tokens, Token& last) {
    const Token& open = peek_raw();
    if (open.kind() != TokenKind::OpenParenthesis) return;
    int depth = 0;
    while (peek_raw().kind() != TokenKind::EndOfFile) {
        usage.push_back(take_raw());
        tokens.push_back(usage.back());
        last = usage.back();
        if (is_opener(last.kind())) ++depth;
        if (is_closer(last.kind()) && --depth <= 0) break;
    }
}

void Preprocessor::Impl::check_timescale(const Token& directive, const std::vector<Token>& tokens) {
    size_t i = 0;
    // Reads one time value at i and moves i past it. The result is a power of ten in seconds: 10ns
    // gives -9 + 1 = -8, and 100ps gives -12 + 2 = -10. Magnitudes other than 1, 10 and 100 are
    // refused.
    auto read = [&](int& exponent) {
        if (i >= tokens.size()) return false;
        std::string_view number, unit;
        const Token& t = tokens[i];
        if (t.kind() == TokenKind::TimeLiteral) {
            std::string_view raw = t.raw_text();
            // Splits "10ns" into "10" and "ns". For "1.5ns" the unit would be ".5ns", which is not
            // in the table, so it is refused.
            size_t split = raw.find_first_not_of("0123456789");
            number = raw.substr(0, split);
            unit = raw.substr(split);
            ++i;
        } else if (t.kind() == TokenKind::IntegerLiteral && i + 1 < tokens.size() && tokens[i + 1].kind() == TokenKind::Identifier) {
            // "1 ns" with a space arrives as a number and an identifier, so two tokens are
            // consumed.
            number = t.raw_text();
            unit = tokens[i + 1].raw_text();
            i += 2;
        } else {
            return false;
        }
        int magnitude = number == "1" ? 0 : number == "10" ? 1 : number == "100" ? 2 : -1;
        static constexpr std::pair<std::string_view, int> units[] = {{"s", 0},    {"ms", -3},  {"us", -6},
                                                                    {"ns", -9},  {"ps", -12}, {"fs", -15}};
        auto u = std::find_if(std::begin(units), std::end(units), [&](const auto& p) { return p.first == unit; });
        if (magnitude < 0 || u == std::end(units)) return false;
        exponent = u->second + magnitude;
        return true;
    };
    int unit = 0, precision = 0;
    // The order matters, as each part moves i on for the next. The last test refuses extra tokens
    // after the precision.
    bool ok = read(unit) && i < tokens.size() && tokens[i++].kind() == TokenKind::Slash && read(precision) &&
              i == tokens.size();
    if (!ok) {
        diags.add(DiagCode::ExpectedTimescale, tokens.empty() ? directive.location() : tokens[0].location());
        return;
    }
    // A larger exponent is a coarser step: 1ns / 1us compares -6 with -9 and is reported, while
    // 1ns / 1ps is accepted.
    if (precision > unit) diags.add(DiagCode::TimescalePrecision, directive.location());
}

void Preprocessor::Impl::handle_default_nettype(const Token& directive, std::vector<Token>& tokens, Token& last) {
    const Token* t = peek_same_line();
    static constexpr TokenKind nets[] = {TokenKind::WireKeyword,  TokenKind::TriKeyword,    TokenKind::Tri0Keyword,
                                         TokenKind::Tri1Keyword,  TokenKind::WandKeyword,   TokenKind::TriAndKeyword,
                                         TokenKind::WorKeyword,   TokenKind::TriOrKeyword,  TokenKind::TriRegKeyword,
                                         TokenKind::UWireKeyword};
    // "none" is not a keyword, so it is matched by its text. "uwire" is matched that way too, for
    // keyword versions that don't reserve it.
    bool ok = t && (std::find(std::begin(nets), std::end(nets), t->kind()) != std::end(nets) ||
                    (t->kind() == TokenKind::Identifier && t->raw_text() == "none") ||
                    (t->kind() == TokenKind::Identifier && t->raw_text() == "uwire"));
    if (!ok) {
        diags.add(DiagCode::ExpectedNetType, t ? t->location() : directive.location());
        if (t) take_line(tokens, last);
        return;
    }
    tokens.push_back(take_raw());
    last = tokens.back();
}

void Preprocessor::Impl::handle_unconnected_drive(const Token& directive, std::vector<Token>& tokens, Token& last) {
    const Token* t = peek_same_line();
    if (!t || (t->kind() != TokenKind::Pull0Keyword && t->kind() != TokenKind::Pull1Keyword)) {
        diags.add(DiagCode::ExpectedDriveStrength, t ? t->location() : directive.location());
        if (t) take_line(tokens, last);
        return;
    }
    tokens.push_back(take_raw());
    last = tokens.back();
}

// Needs exactly a line number, a file name and a level of 0, 1 or 2. Otherwise the error is
// reported and no mapping is added.
void Preprocessor::Impl::handle_line(const Token& directive, std::vector<Token>& tokens, Token& last) {
    take_line(tokens, last);
    if (tokens.size() != 3 || tokens[0].kind() != TokenKind::IntegerLiteral ||
        tokens[1].kind() != TokenKind::StringLiteral || tokens[2].kind() != TokenKind::IntegerLiteral) {
        diags.add(DiagCode::ExpectedLineDirective, tokens.empty() ? directive.location() : tokens[0].location());
        return;
    }
    std::string_view level = tokens[2].raw_text();
    if (level != "0" && level != "1" && level != "2") {
        diags.add(DiagCode::InvalidLineLevel, tokens[2].location());
        return;
    }
    uint64_t number = 0;
    // Skips underscores, so 1_000 reads as 1000. The value is capped at 0xffffffff after each
    // digit, so neither the 64-bit product nor the later cast to 32 bits can overflow.
    for (char c : tokens[0].raw_text())
        if (c != '_') number = std::min<uint64_t>(number * 10 + uint64_t(c - '0'), 0xffffffffu);
    if (number == 0) {
        diags.add(DiagCode::ExpectedLineDirective, tokens[0].location());
        return;
    }
    sm.add_line_directive(last.location(), uint32_t(number), std::string(tokens[1].value_text()), level[0] - '0');
}

// Changes the version for the whole source stack, because an including file goes on under it when
// the current one ends. Tokens already read ahead were classified by the old version, so their
// kinds are set again: a waiting "logic" becomes an Identifier under a version without that
// keyword.
void Preprocessor::Impl::set_keywords(KeywordVersion version) {
    keywords = version;
    for (auto& s : stack) {
        if (s->lexer) s->lexer->set_keyword_version(version);
        if (s->has_peek && (s->peeked.kind() == TokenKind::Identifier || is_keyword(s->peeked.kind())) &&
            !s->peeked.is_escaped_identifier()) {
            auto kw = keyword_kind(s->peeked.raw_text(), version);
            s->peeked = s->peeked.with_kind(kw ? *kw : TokenKind::Identifier);
        }
    }
}

void Preprocessor::Impl::handle_begin_keywords(const Token& directive, std::vector<Token>& tokens, Token& last) {
    const Token* t = peek_same_line();
    if (!t || t->kind() != TokenKind::StringLiteral) {
        diags.add(DiagCode::ExpectedKeywordVersion, t ? t->location() : directive.location());
        if (t) take_line(tokens, last);
        return;
    }
    tokens.push_back(take_raw());
    last = tokens.back();
    auto version = keyword_version_from_string(last.value_text());
    if (!version) {
        diags.add(DiagCode::UnknownKeywordVersion, last.location()) << last.value_text();
        return;
    }
    // The push is undone by `end_keywords. While the stack is not empty, finish() also classifies
    // unexpanded words again.
    keyword_stack.push_back(*version);
    set_keywords(*version);
}

void Preprocessor::Impl::handle_pragma(const Token& directive, std::vector<Token>& tokens, Token& last) {
    const Token* t = peek_same_line();
    if (!t || !is_word(*t)) {
        diags.add(DiagCode::ExpectedPragmaName, t ? t->location() : directive.location());
        take_line(tokens, last);
        emit_directive(directive, DirectiveKind::Pragma, last, tokens);
        return;
    }
    take_line(tokens, last);
    // tokens is not empty here, because the word peeked above was on the same line and take_line()
    // has consumed it.
    std::string_view name = tokens[0].raw_text();
    bool begin_envelope = name == "protect" && tokens.size() > 1 && tokens[1].raw_text() == "begin_protected";
    if (name != "protect" && name != "reset" && name != "resetall" && name != "once")
        diags.add(DiagCode::UnknownPragma, tokens[0].location()) << name;
    emit_directive(directive, begin_envelope ? DirectiveKind::ProtectedEnvelope : DirectiveKind::Pragma, last,
                   tokens);
    // Runs after the directive is emitted, so the envelope's text follows it in pending.
    if (begin_envelope) skip_protected_envelope(directive, last);
}

void Preprocessor::Impl::skip_protected_envelope(const Token& directive, const Token& last) {
    Source& s = top();
    if (!s.lexer) return;
    Lexer& lexer = *s.lexer;
    std::string_view text = lexer.text();
    uint32_t start = last.location().offset + uint32_t(last.raw_text().size());
    size_t end = std::string_view::npos;
    for (size_t p = text.find("`pragma", start); p != std::string_view::npos; p = text.find("`pragma", p + 1)) {
        size_t eol = text.find_first_of("\r\n", p);
        std::string_view line = text.substr(p, eol == std::string_view::npos ? text.size() - p : eol - p);
        size_t q = 7;
        while (q < line.size() && (line[q] == ' ' || line[q] == '\t')) ++q;
        if (line.substr(q, 7) != "protect") continue;
        if (line.find("end_protected", q + 7) != std::string_view::npos) {
            end = p;
            break;
        }
    }
    diags.add(DiagCode::ProtectedEnvelopeSkipped, directive.location());
    if (end == std::string_view::npos) {
        diags.add(DiagCode::UnterminatedProtectedEnvelope, directive.location());
        end = text.size();
    }
    if (end > start)
        pending.emplace_back(TriviaKind::DisabledText, text.substr(start, end - start),
                             SourceLocation(s.buffer, start));
    lexer.seek(uint32_t(end));
    // A token read ahead would come from inside the envelope, so it is dropped along with the
    // seek.
    s.has_peek = false;
}

}  // namespace korvel::sv
