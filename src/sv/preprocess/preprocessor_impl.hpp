// Internal state of the Preprocessor, shared by preprocessor.cpp (sources and output),
// preprocessor_directives.cpp (compiler directives) and preprocessor_macros.cpp (macro expansion).
#pragma once

#include "sv/preprocess/preprocessor.hpp"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvel::sv {

namespace preprocess_detail {

struct DirectiveName {
    std::string_view name;
    DirectiveKind kind;
};

inline constexpr DirectiveName directive_names[] = {
    {"define", DirectiveKind::Define},
    {"undef", DirectiveKind::Undef},
    {"undefineall", DirectiveKind::UndefineAll},
    {"include", DirectiveKind::Include},
    {"ifdef", DirectiveKind::IfDef},
    {"ifndef", DirectiveKind::IfNDef},
    {"elsif", DirectiveKind::ElsIf},
    {"else", DirectiveKind::Else},
    {"endif", DirectiveKind::EndIf},
    {"timescale", DirectiveKind::Timescale},
    {"default_nettype", DirectiveKind::DefaultNetType},
    {"resetall", DirectiveKind::ResetAll},
    {"celldefine", DirectiveKind::CellDefine},
    {"endcelldefine", DirectiveKind::EndCellDefine},
    {"unconnected_drive", DirectiveKind::UnconnectedDrive},
    {"nounconnected_drive", DirectiveKind::NoUnconnectedDrive},
    {"pragma", DirectiveKind::Pragma},
    {"line", DirectiveKind::Line},
    {"begin_keywords", DirectiveKind::BeginKeywords},
    {"end_keywords", DirectiveKind::EndKeywords},
    {"default_decay_time", DirectiveKind::DefaultDecayTime},
    {"default_trireg_strength", DirectiveKind::DefaultTriregStrength},
    {"delay_mode_distributed", DirectiveKind::DelayModeDistributed},
    {"delay_mode_path", DirectiveKind::DelayModePath},
    {"delay_mode_unit", DirectiveKind::DelayModeUnit},
    {"delay_mode_zero", DirectiveKind::DelayModeZero},
};

inline std::optional<DirectiveKind> directive_kind(std::string_view name) {
    for (const auto& d : directive_names)
        if (d.name == name) return d.kind;
    return std::nullopt;
}

inline bool is_word(const Token& t) {
    return t.kind() == TokenKind::Identifier || is_keyword(t.kind());
}

inline bool is_opener(TokenKind k) {
    return k == TokenKind::OpenParenthesis || k == TokenKind::OpenBracket || k == TokenKind::OpenBrace ||
           k == TokenKind::ApostropheOpenBrace || k == TokenKind::OpenParenthesisStar;
}

inline bool is_closer(TokenKind k) {
    return k == TokenKind::CloseParenthesis || k == TokenKind::CloseBracket || k == TokenKind::CloseBrace ||
           k == TokenKind::StarCloseParenthesis;
}

// The macro name of a word token: escaped identifiers by their name.
inline std::string_view word_name(const Token& t) { return t.value_text(); }

inline std::string quote_string(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace preprocess_detail

struct Preprocessor::Impl {
    Impl(Preprocessor& owner, const PreprocessorOptions& options)
        : sm(owner.sources_), diags(owner.diags_), arena(*owner.arena_), opts(options), keywords(options.keywords) {}

    struct Source {
        std::unique_ptr<Lexer> lexer;  // null for a token list
        BufferId buffer;
        std::vector<Token> tokens;
        size_t pos = 0;
        bool has_peek = false;
        Token peeked;
        size_t cond_depth = 0;
        bool is_include = false;
        uint32_t macro_depth = 0;
        SourceLocation end_location;
    };
    struct Conditional {
        bool taken = false;
        bool seen_else = false;
        SourceLocation location;
    };

    SourceManager& sm;
    Diagnostics& diags;
    Arena& arena;
    PreprocessorOptions opts;
    std::vector<std::unique_ptr<Source>> stack;
    std::deque<BufferId> queue;
    std::vector<Trivia> pending;
    std::vector<Conditional> conds;
    std::unordered_map<std::string_view, MacroDefinition> macros;
    std::vector<KeywordVersion> keyword_stack;
    KeywordVersion keywords;
    bool finished = false;
    Token final_eof{TokenKind::EndOfFile, {}, {}, SourceLocation()};
    TokenKind last_kind = TokenKind::Unknown;
    int64_t expansion_budget = 0;
    std::vector<Trivia> scratch_trivia;
    bool budget_reported = false;

    // ---------------------------------------------------------------- setup

    void setup();
    void add_builtins();
    void apply_predefine(const std::string& text);

    // ---------------------------------------------------------------- raw access

    void push_lexer(BufferId id, bool is_include);
    // How often the file at `path` is open on the include stack. A file may be re-entered
    // once while it is open (include guards make such cycles end at once); a third nesting
    // can only be unbounded recursion, which with two includes per file would also grow
    // exponentially before reaching the depth limit.
    static constexpr size_t max_open_per_file = 2;
    size_t open_count(const std::filesystem::path& path) const;
    void push_tokens(std::vector<Token> tokens, uint32_t macro_depth);
    Source& top() { return *stack.back(); }

    Token& peek_raw() {
        Source& s = top();
        if (!s.has_peek) {
            if (s.lexer)
                s.peeked = s.lexer->lex();
            else if (s.pos < s.tokens.size())
                s.peeked = s.tokens[s.pos++];
            else
                s.peeked = Token(TokenKind::EndOfFile, {}, {}, s.end_location);
            s.has_peek = true;
        }
        return s.peeked;
    }

    Token take_raw();

    // The next token of the current source when it is on the directive's line; null otherwise.
    const Token* peek_same_line();
    void close_conditionals(size_t depth);

    // Next raw token of the whole input, crossing source boundaries; EndOfFile only at the end.
    Token fetch();

    // ---------------------------------------------------------------- output

    Token finish(Token t);
    Token next();

    // Keeps a token the parser must not see as trivia (its problem was already reported).
    void skip_token(const Token& t);

    // ---------------------------------------------------------------- directives

    // The source text from `first` to the end of `last` when both lie in the current lexer's buffer.
    std::string_view slice(const Token& first, const Token& last);
    void emit_directive(const Token& directive, DirectiveKind kind, const Token& last,
                        const std::vector<Token>& tokens);

    // Collects the rest of the directive's line.
    void take_line(std::vector<Token>& out, Token& last);
    // Collects a macro's text: the rest of the line, continued past backslash-newlines and past
    // `//` comments that end with a backslash (IEEE 1800 22.5.1: the comment is not part of the text).
    void take_macro_body(std::vector<Token>& out, Token& last);
    // The token with each line end after a backslash-ended `//` comment made a line continuation.
    Token without_comment_line_ends(const Token& t);
    void handle_directive(const Token& directive);

    // ---- `define / `undef

    bool check_macro_name(const Token* t, const Token& directive);
    void handle_define(const Token& directive, std::vector<Token>& tokens, Token& last);
    static bool same_tokens(const std::vector<Token>& a, const std::vector<Token>& b);
    static bool same_definition(const MacroDefinition& a, const MacroDefinition& b);
    bool parse_formals(MacroDefinition& m, std::vector<Token>& tokens, Token& last);
    void handle_undef(const Token& directive, std::vector<Token>& tokens, Token& last);

    // ---- conditionals

    // Evaluates the condition after `ifdef/`ifndef/`elsif: a name, or a parenthesized
    // expression of names with !, &&, ||, -> and <->.
    std::optional<bool> read_condition(const Token& directive, std::vector<Token>& tokens, Token& last);
    std::optional<bool> parse_condition_primary(std::vector<Token>& tokens, Token& last, int depth = 0);
    void handle_conditional(const Token& directive, DirectiveKind kind);

    // Skips a disabled branch starting after `after`, then carries out the `elsif/`else/`endif
    // that ends it (which may enable the next branch or skip again).
    void skip_disabled(const Token& first_after);

    // Consumes disabled text up to the next `elsif/`else/`endif of the current conditional and
    // returns that directive token (without trivia), or the EndOfFile of the source (left unread).
    Token skip_to_branch_end(const Token& after);

    // ---- `include

    void handle_include(const Token& directive, std::vector<Token>& tokens, Token& last);

    // Reads the parenthesized actual arguments after a macro name from the current source into
    // `usage` (and `tokens`), without interpreting them.
    void read_actual_tokens(std::vector<Token>& usage, std::vector<Token>& tokens, Token& last);

    // ---- other directives

    void check_timescale(const Token& directive, const std::vector<Token>& tokens);
    void handle_default_nettype(const Token& directive, std::vector<Token>& tokens, Token& last);
    void handle_unconnected_drive(const Token& directive, std::vector<Token>& tokens, Token& last);
    void handle_line(const Token& directive, std::vector<Token>& tokens, Token& last);
    void set_keywords(KeywordVersion version);
    void handle_begin_keywords(const Token& directive, std::vector<Token>& tokens, Token& last);
    void handle_pragma(const Token& directive, std::vector<Token>& tokens, Token& last);

    // Skips an encrypted envelope without lexing it: everything up to the line holding
    // "`pragma protect end_protected" becomes disabled text (that line is then read normally).
    void skip_protected_envelope(const Token& directive, const Token& last);

    // ---------------------------------------------------------------- macros

    // Reads macro arguments from a token sequence. `peek` returns null at the end.
    template <typename Reader>
    bool read_actuals(Reader& reader, const MacroDefinition& m, const Token& name_tok,
                      std::vector<std::vector<Token>>& actuals, Token& last);

    struct SourceReader {
        Impl& impl;
        const Token* peek() {
            const Token& t = impl.peek_raw();
            return t.kind() == TokenKind::EndOfFile ? nullptr : &t;
        }
        Token take() { return impl.take_raw(); }
    };

    struct ListReader {
        const std::vector<Token>& tokens;
        size_t& index;
        const Token* peek() { return index < tokens.size() ? &tokens[index] : nullptr; }
        Token take() { return tokens[index++]; }
    };

    // Matches actuals to formals (defaults for missing or empty ones).
    bool bind_actuals(const MacroDefinition& m, const Token& name_tok, std::vector<std::vector<Token>>& actuals);

    // Gives a token a location in expansion `id`, keeping its offset, and converts its trivia.
    Token relocate(const Token& t, BufferId id, bool keep_trivia);

    // Expansion ids of one macro usage, one per buffer the text was spelled in.
    struct ExpansionIds {
        Impl& impl;
        SourceRange usage;
        std::string_view name;
        bool is_argument;
        std::vector<std::pair<BufferId, BufferId>> ids;
        BufferId get(BufferId spelling) {
            for (auto& p : ids)
                if (p.first == spelling) return p.second;
            BufferId id = impl.sm.add_expansion(spelling, usage, name, is_argument);
            ids.emplace_back(spelling, id);
            return id;
        }
    };
    bool spend(size_t count, const Token& usage, std::string_view name);
    std::vector<Token> expand_builtin(const MacroDefinition& m, const Token& usage);

    // Expands one macro usage completely (arguments first, then the substituted body).
    std::vector<Token> expand_macro(const MacroDefinition& m, const Token& usage, SourceRange range,
                                    std::vector<std::vector<Token>> actuals, uint32_t depth,
                                    const std::vector<std::string_view>& active);

    // Carries out `" (stringification), `\`" and `` (pasting) over a substituted body.
    std::vector<Token> apply_macro_operators(const std::vector<Token>& in);
    Token stringify(const std::vector<Token>& in, size_t open, size_t close);
    std::vector<Token> paste(const Token& left, const Token& right);
    // Skips a comment whose "/*" was formed by pasting: returns the index of the "/" that closes
    // it (reports an unterminated comment and returns the end otherwise).
    size_t skip_pasted_comment(const std::vector<Token>& in, size_t from, const Token& opener);

    // Expands every macro usage of a token list; other directives stay for the main loop.
    std::vector<Token> expand_list(const std::vector<Token>& tokens, uint32_t depth,
                                   const std::vector<std::string_view>& active);
    void handle_macro_usage(const Token& usage);
};

}  // namespace korvel::sv
