// TokenKind: every token of IEEE 1800-2017 (clause 5, clause 22, Annex B keywords).
//
// Usage:
//   Enumerators: Unknown, EndOfFile, Identifier (also escaped identifiers: raw "\a+b", value "a+b"),
//   SystemIdentifier ("$display", "$unit", "$root"), literals (below), compiler-directive tokens
//   (Directive "`name", MacroQuote "`\"", MacroEscapedQuote "`\\`\"", MacroPaste "``"), every
//   operator of punctuation.def (e.g. TokenKind::DoubleColon "::") and every keyword of keywords.def
//   (e.g. TokenKind::AlwaysCombKeyword "always_comb").
//   Numbers come in pieces so that "8 'h FF" and "8'hFF" lex alike:
//     IntegerLiteral  "8", "1_000"        unsigned decimal number (also the size of a sized literal)
//     IntegerBase     "'h", "'sb", "'D"   base specifier, optionally signed
//     BasedValue      "FF", "1x0z_?"      digits following an IntegerBase (also when they come from
//                                         a macro: the preprocessor retypes the token after a base)
//     UnbasedUnsizedLiteral "'0" "'1" "'x" "'z"
//     RealLiteral     "1.5", "2e-3", "1.0E4"
//     TimeLiteral     "10ns", "1.5us", "1step"
//     StringLiteral   raw "\"a\\n\"", value "a" + newline (escapes decoded)
//   "(*" and "*)" are attribute delimiters except in "(*)" (as in "@(*)"), which is '(' '*' ')'.
//   "'{" is one token; "'" alone (casts "T'(x)") is Apostrophe.
//   to_string(kind) gives the enumerator name, token_text(kind) the fixed spelling of keywords and
//   punctuation ("" for others). keyword_kind(text, version) looks a word up in the keyword set of a
//   `begin_keywords version.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvel::sv {

enum class TokenKind : uint16_t {
    Unknown,
    EndOfFile,
    Identifier,
    SystemIdentifier,
    IntegerLiteral,
    IntegerBase,
    BasedValue,
    UnbasedUnsizedLiteral,
    RealLiteral,
    TimeLiteral,
    StringLiteral,
    Directive,
    MacroQuote,
    MacroEscapedQuote,
    MacroPaste,
#define PUNCT(name, text) name,
#include "sv/lex/punctuation.def"
#undef PUNCT
#define KEYWORD(name, text, version) name,
#include "sv/lex/keywords.def"
#undef KEYWORD
};

// Keyword sets selectable with `begin_keywords, oldest first.
enum class KeywordVersion : uint8_t {
    V1364_1995,
    V1364_2001_noconfig,
    V1364_2001,
    V1364_2005,
    V1800_2005,
    V1800_2009,
    V1800_2012,
    V1800_2017,
    V1800_2023,
};
inline constexpr KeywordVersion default_keyword_version = KeywordVersion::V1800_2017;

std::string_view to_string(TokenKind kind);
std::string_view token_text(TokenKind kind);
bool is_keyword(TokenKind kind);
bool is_punctuation(TokenKind kind);
bool is_literal(TokenKind kind);
// The keyword kind of `text` in the set of `version`, or nullopt when it is not reserved there.
std::optional<TokenKind> keyword_kind(std::string_view text, KeywordVersion version = default_keyword_version);
// "1800-2017" -> V1800_2017 (the version strings of IEEE 1800-2017 22.14 plus "1800-2023").
std::optional<KeywordVersion> keyword_version_from_string(std::string_view text);
std::string_view to_string(KeywordVersion version);
// Number of keywords reserved in a version (for tests and tables).
size_t keyword_count(KeywordVersion version);

}  // namespace korvel::sv
