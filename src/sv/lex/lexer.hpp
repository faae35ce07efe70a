// Lexer: turns one buffer (or a piece of text) into tokens with leading trivia.
//
// Usage:
//   Arena arena; Diagnostics diags;
//   Lexer lexer(buffer_id, source_manager, arena, diags);     // or Lexer(text, start_loc, ...)
//   for (Token t = lexer.lex(); t.kind() != TokenKind::EndOfFile; t = lexer.lex()) ...
// Compiler directives are NOT interpreted here: "`define" comes out as a Directive token. Use the
// Preprocessor to get the token stream the parser needs. The lexer never stops on bad input: each
// problem gives one located diagnostic and lexing goes on (EndOfFile is returned forever at the end).
#pragma once

#include "sv/diag/diagnostic.hpp"
#include "sv/lex/token.hpp"
#include "sv/source/arena.hpp"

#include <string_view>
#include <vector>

namespace korvel::sv {

class SourceManager;

struct LexerOptions {
    KeywordVersion keywords = default_keyword_version;
};

class Lexer {
public:
    Lexer(BufferId buffer, const SourceManager& sources, Arena& arena, Diagnostics& diags,
          const LexerOptions& options = {});
    // Lexes `text` (kept alive by the caller) with locations start, start+1, ...
    Lexer(std::string_view text, SourceLocation start, Arena& arena, Diagnostics& diags,
          const LexerOptions& options = {});

    Token lex();

    void set_keyword_version(KeywordVersion version) { options_.keywords = version; }
    KeywordVersion keyword_version() const { return options_.keywords; }
    // While off, problems are not reported (used for disabled text).
    void set_diagnostics_enabled(bool enabled) { report_ = enabled; }

    // Byte offset of the next unread character, and repositioning (used to skip raw text).
    uint32_t offset() const { return uint32_t(pos_); }
    void seek(uint32_t offset) {
        pos_ = offset < text_.size() ? offset : text_.size();
        after_base_ = false;
    }
    std::string_view text() const { return text_; }
    SourceLocation location_at(uint32_t offset) const { return start_.advanced(offset); }

private:
    void lex_trivia();
    Token lex_token();
    Token make(TokenKind kind, size_t start, std::string_view value = {}, uint8_t flags = 0);
    Token lex_identifier(size_t start);
    Token lex_escaped_identifier(size_t start);
    Token lex_system_identifier(size_t start);
    Token lex_number(size_t start);
    Token lex_based_value(size_t start);
    Token lex_apostrophe(size_t start);
    Token lex_string(size_t start);
    Token lex_triple_quoted_string(size_t start);
    Token lex_backtick(size_t start);
    Token lex_punctuation(size_t start);
    Token lex_invalid(size_t start);
    void lex_block_comment(size_t start);
    bool scan_time_unit(size_t& p) const;
    void report(DiagCode code, size_t offset, std::string_view arg = {}, std::string_view arg2 = {});
    char peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

    std::string_view text_;
    SourceLocation start_;
    Arena& arena_;
    Diagnostics& diags_;
    LexerOptions options_;
    size_t pos_ = 0;
    bool report_ = true;
    bool after_base_ = false;  // the previous token was an IntegerBase
    char base_char_ = 'd';     // its base letter, lower case
    std::vector<Trivia> trivia_;
};

// Lexes a whole text into tokens (EndOfFile included); a convenience for tests and tools.
std::vector<Token> lex_all(std::string_view text, SourceLocation start, Arena& arena, Diagnostics& diags,
                           const LexerOptions& options = {});

}  // namespace korvel::sv
