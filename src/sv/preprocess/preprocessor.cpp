/*
 * Produces the preprocessed token stream. Impl::next() pulls raw tokens through fetch(), hands
 * directives to handle_directive() and passes ordinary tokens to finish(). fetch() reads from the
 * top of a stack of sources, where included files and token lists lie above the buffer that led to
 * them, and opens the next queued buffer once the stack is empty. Text that yields no token is
 * collected as trivia in pending, and finish() attaches it to the next token returned, so the
 * order of additions to pending must follow the order of the text.
 */
#include "sv/preprocess/preprocessor_impl.hpp"

#include <algorithm>

namespace korvel::sv {

using namespace preprocess_detail;

// Predefines run before undefines, so a name in both lists ends up undefined. A builtin stays
// defined even when it is listed in undefines.
void Preprocessor::Impl::setup() {
    add_builtins();
    for (const auto& p : opts.predefines) apply_predefine(p);
    for (const auto& u : opts.undefines) {
        auto it = macros.find(std::string_view(u));
        if (it != macros.end() && !it->second.builtin) macros.erase(it);
    }
}

void Preprocessor::Impl::add_builtins() {
    for (std::string_view name : {std::string_view("__FILE__"), std::string_view("__LINE__")}) {
        MacroDefinition m;
        m.name = name;
        m.builtin = true;
        macros[name] = std::move(m);
    }
}

// The text is copied into a buffer of its own, so the macro's name and body tokens refer to
// managed text and not to the options string. For "WIDTH=8", eq is 5, the name is "WIDTH",
// value_start is 6 and the body is lexed from "8". "SIM" is first turned into "SIM=1", while
// "SIM=" gives an empty body.
void Preprocessor::Impl::apply_predefine(const std::string& text) {
    size_t eq = text.find('=');
    std::string_view name_part = std::string_view(text).substr(0, eq);
    bool valid = !name_part.empty() && (std::isalpha(static_cast<unsigned char>(name_part[0])) || name_part[0] == '_');
    for (char c : name_part)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) valid = false;
    if (!valid || directive_kind(name_part) || name_part == "__FILE__" || name_part == "__LINE__") {
        diags.add(DiagCode::InvalidMacroName, SourceLocation()) << name_part;
        return;
    }
    std::string full = eq == std::string::npos ? text + "=1" : text;
    BufferId id = sm.assign_text("<command line>", full);
    std::string_view stored = sm.get_buffer_text(id);
    size_t value_start = name_part.size() + 1;
    MacroDefinition m;
    m.name = stored.substr(0, name_part.size());
    m.location = SourceLocation(id, 0);
    auto tokens = lex_all(stored.substr(value_start), SourceLocation(id, uint32_t(value_start)), arena, diags,
                          LexerOptions{keywords});
    tokens.pop_back();
    if (!tokens.empty()) tokens[0] = tokens[0].with_trivia({});
    m.body = std::move(tokens);
    macros[m.name] = std::move(m);
}

// cond_depth remembers how many conditionals were open when the source started. fetch() closes the
// list back to that depth when the source ends, and handle_conditional() uses it to keep a file
// from ending its includer's conditionals.
void Preprocessor::Impl::push_lexer(BufferId id, bool is_include) {
    auto src = std::make_unique<Source>();
    src->lexer = std::make_unique<Lexer>(id, sm, arena, diags, LexerOptions{keywords});
    src->buffer = id;
    src->cond_depth = conds.size();
    src->is_include = is_include;
    src->end_location = SourceLocation(id, uint32_t(sm.get_buffer_text(id).size()));
    stack.push_back(std::move(src));
}

void Preprocessor::Impl::push_tokens(std::vector<Token> tokens, uint32_t macro_depth) {
    if (tokens.empty()) return;
    auto src = std::make_unique<Source>();
    // Read before the move below empties the vector; the early return guarantees that there is a
    // last token.
    src->end_location = tokens.back().location();
    src->tokens = std::move(tokens);
    src->cond_depth = conds.size();
    src->macro_depth = macro_depth;
    stack.push_back(std::move(src));
}

Token Preprocessor::Impl::take_raw() {
    Token t = peek_raw();
    top().has_peek = false;
    return t;
}

// Gives null at the end of the source or when the next token starts a new line, which is how
// directive handlers stop at the end of their line without consuming what follows.
const Token* Preprocessor::Impl::peek_same_line() {
    const Token& t = peek_raw();
    if (t.kind() == TokenKind::EndOfFile || t.starts_line()) return nullptr;
    return &t;
}

void Preprocessor::Impl::close_conditionals(size_t depth) {
    while (conds.size() > depth) {
        diags.add(DiagCode::UnterminatedConditional, conds.back().location);
        conds.pop_back();
    }
}

Token Preprocessor::Impl::fetch() {
    while (true) {
        if (stack.empty()) {
            if (!queue.empty()) {
                BufferId id = queue.front();
                queue.pop_front();
                push_lexer(id, false);
                continue;
            }
            finished = true;
            return final_eof;
        }
        Token& t = peek_raw();
        if (t.kind() != TokenKind::EndOfFile) return take_raw();
        Token eof = take_raw();
        Source& s = top();
        close_conditionals(s.cond_depth);
        // Computed before the pop, while the source that ended is still on the stack.
        bool last = stack.size() == 1 && queue.empty();
        bool is_lexer = s.lexer != nullptr;
        stack.pop_back();
        if (is_lexer && last) {
            finished = true;
            // Repeated calls of next() return this copy. It has no trivia, so the trailing text is
            // delivered once, with the first EndOfFile.
            final_eof = Token(TokenKind::EndOfFile, {}, {}, eof.location());
            return eof;
        }
        // Trivia before the end of an included or earlier buffer, such as a closing comment, moves
        // in front of the next token instead of vanishing with the dropped EndOfFile.
        if (is_lexer) pending.insert(pending.end(), eof.trivia().begin(), eof.trivia().end());
    }
}

Token Preprocessor::Impl::finish(Token t) {
    if (t.kind() == TokenKind::Identifier || is_keyword(t.kind())) {
        // An expanded token got its kind when the macro was lexed, perhaps under another keyword
        // version, so it is classified again by the version in force here. An escaped identifier
        // is never a keyword.
        if ((t.is_expanded() || !keyword_stack.empty()) && !t.is_escaped_identifier()) {
            auto kw = keyword_kind(t.raw_text(), keywords);
            t = t.with_kind(kw ? *kw : TokenKind::Identifier);
        }
    }
    // Digits after a base can look like a word or a number: in 'h FF the FF arrives as an
    // Identifier and becomes a BasedValue.
    if (last_kind == TokenKind::IntegerBase &&
        (t.kind() == TokenKind::Identifier || t.kind() == TokenKind::IntegerLiteral) && !t.is_escaped_identifier())
        t = t.with_kind(TokenKind::BasedValue);
    if (!pending.empty()) {
        // Pending text was read before this token's own trivia, so it goes first. The result is
        // copied to the arena because pending is cleared and reused.
        pending.insert(pending.end(), t.trivia().begin(), t.trivia().end());
        t = t.with_trivia(arena.copy_array(std::span<const Trivia>(pending)));
        pending.clear();
    }
    last_kind = t.kind();
    return t;
}

Token Preprocessor::Impl::next() {
    if (finished) return final_eof;
    while (true) {
        Token t = fetch();
        switch (t.kind()) {
            case TokenKind::EndOfFile: return finish(t);
            case TokenKind::Directive: handle_directive(t); break;
            // These operators have a meaning inside macro bodies. Met in plain text they are
            // reported and kept as skipped text.
            case TokenKind::MacroQuote:
            case TokenKind::MacroPaste:
            case TokenKind::MacroEscapedQuote:
                diags.add(DiagCode::MisplacedMacroOperator, t.location()) << t.raw_text();
                skip_token(t);
                break;
            case TokenKind::Unknown: skip_token(t); break;
            default: return finish(t);
        }
    }
}

void Preprocessor::Impl::skip_token(const Token& t) {
    pending.insert(pending.end(), t.trivia().begin(), t.trivia().end());
    if (!t.raw_text().empty()) pending.emplace_back(TriviaKind::SkippedTokens, t.raw_text(), t.location());
}

Preprocessor::Preprocessor(SourceManager& sources, const PreprocessorOptions& options, Diagnostics& diags)
    : sources_(sources), diags_(diags), own_arena_(std::make_unique<Arena>()), arena_(own_arena_.get()) {
    impl_ = std::make_unique<Impl>(*this, options);
    impl_->setup();
}

// arena must outlive the preprocessor and the tokens it returns, as their trivia arrays are
// allocated there.
Preprocessor::Preprocessor(SourceManager& sources, const PreprocessorOptions& options, Diagnostics& diags,
                           Arena& arena)
    : sources_(sources), diags_(diags), arena_(&arena) {
    impl_ = std::make_unique<Impl>(*this, options);
    impl_->setup();
}

Preprocessor::~Preprocessor() = default;

void Preprocessor::push_source(BufferId buffer) {
    // Pushing a buffer after the end reopens the stream; otherwise next() would go on returning
    // final_eof. The macro table is kept.
    if (impl_->finished) {
        impl_->finished = false;
    }
    impl_->queue.push_back(buffer);
}

bool Preprocessor::push_file(const std::filesystem::path& path, std::string* error) {
    auto id = sources_.load_file(path, error);
    if (!id) return false;
    push_source(*id);
    return true;
}

Token Preprocessor::next() { return impl_->next(); }

bool Preprocessor::is_defined(std::string_view name) const { return impl_->macros.count(name) != 0; }

// The pointer leads into the macro table, so don't hold it across next(), which may undefine or
// redefine the macro.
const MacroDefinition* Preprocessor::find_macro(std::string_view name) const {
    auto it = impl_->macros.find(name);
    return it == impl_->macros.end() ? nullptr : &it->second;
}

std::vector<std::string_view> Preprocessor::macro_names() const {
    std::vector<std::string_view> names;
    for (const auto& [name, m] : impl_->macros) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

KeywordVersion Preprocessor::keyword_version() const { return impl_->keywords; }



}  // namespace korvel::sv
