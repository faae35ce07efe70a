// Token and Trivia: the units the lexer and preprocessor produce.
//
// Usage:
//   Token t = preprocessor.next();
//   t.kind(); t.raw_text();        // exact source spelling ("'h", "\"a\\n\"", "\\esc ")
//   t.value_text();                // identifiers: the name (escaped ones without "\"), strings:
//                                  // the decoded value, others: same as raw_text
//   t.location();                  // start of the token (a macro-expansion location when expanded)
//   for (const Trivia& tr : t.trivia()) { tr.kind(); tr.raw_text(); tr.location(); }
//   t.is_missing();                // made by the parser for an absent token: empty text
// Only leading trivia exists: whitespace, line ends, comments, line continuations, compiler
// directives (with their tokens in directive()), disabled text of false `ifdef branches, skipped
// text. The EndOfFile token carries the trivia at the end of the input. Every trivia item has its
// own location. Texts live in the buffers of the SourceManager or in the Arena of the tree owner;
// Token and Trivia are small trivially copyable values.
//
// Original-text rule (for printers): an item (token or trivia) belongs to the text of a top-level
// file iff its location is not a macro location and its buffer was not included; printing exactly
// those items in order gives the files back byte for byte.
#pragma once

#include "sv/lex/token_kind.hpp"
#include "sv/source/source_location.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvel::sv {

enum class TriviaKind : uint8_t {
    Whitespace,
    EndOfLine,
    LineComment,
    BlockComment,
    LineContinuation,
    Directive,
    DisabledText,
    SkippedTokens,
};

// Compiler directives of IEEE 1800-2017 clause 22 (plus the optional ones of Annex E), and
// MacroUsage for "`NAME(args)".
enum class DirectiveKind : uint8_t {
    MacroUsage,
    Define,
    Undef,
    UndefineAll,
    Include,
    IfDef,
    IfNDef,
    ElsIf,
    Else,
    EndIf,
    Timescale,
    DefaultNetType,
    ResetAll,
    CellDefine,
    EndCellDefine,
    UnconnectedDrive,
    NoUnconnectedDrive,
    Pragma,
    Line,
    File,        // `__FILE__
    LineNumber,  // `__LINE__
    BeginKeywords,
    EndKeywords,
    DefaultDecayTime,
    DefaultTriregStrength,
    DelayModeDistributed,
    DelayModePath,
    DelayModeUnit,
    DelayModeZero,
    ProtectedEnvelope,  // `pragma protect begin_protected: the envelope after it is disabled text
};

std::string_view to_string(TriviaKind kind);
std::string_view to_string(DirectiveKind kind);

class Token;
class Trivia;

// What a Directive trivia item holds: its kind, its name without "`", its whole text and the
// tokens after the name (for `define: name, formals and body; empty for macro usages). The parser reads `timescale / `default_nettype / `resetall etc. from here.
struct DirectiveInfo {
    DirectiveKind kind = DirectiveKind::MacroUsage;
    std::string_view name;
    std::span<const Token> tokens;
    std::string_view raw;  // same as the trivia's raw_text()
};

class Trivia {
public:
    Trivia() = default;
    // For Directive trivia with `directive` set, the text is directive->raw.
    Trivia(TriviaKind kind, std::string_view raw, SourceLocation loc, const DirectiveInfo* directive = nullptr)
        : ptr_(directive ? static_cast<const void*>(directive) : raw.data()),
          location_(loc),
          length_(directive ? 0 : uint32_t(raw.size())),
          kind_(kind),
          has_directive_(directive != nullptr) {}

    TriviaKind kind() const { return kind_; }
    std::string_view raw_text() const {
        if (has_directive_) return directive()->raw;
        return {static_cast<const char*>(ptr_), length_};
    }
    SourceLocation location() const { return location_; }
    // Set for Directive trivia made by the preprocessor; null otherwise.
    const DirectiveInfo* directive() const {
        return has_directive_ ? static_cast<const DirectiveInfo*>(ptr_) : nullptr;
    }
    bool is_comment() const { return kind_ == TriviaKind::LineComment || kind_ == TriviaKind::BlockComment; }

private:
    const void* ptr_ = nullptr;
    SourceLocation location_;
    uint32_t length_ = 0;
    TriviaKind kind_ = TriviaKind::Whitespace;
    bool has_directive_ = false;
};

class Token {
public:
    enum Flags : uint8_t {
        None = 0,
        Missing = 1,      // inserted by the parser; empty text
        Expanded = 2,     // produced by a macro expansion
        Escaped = 4,      // escaped identifier
    };

    Token() = default;
    Token(TokenKind kind, std::string_view raw, std::string_view value, SourceLocation loc,
          std::span<const Trivia> trivia = {}, uint8_t flags = None)
        : raw_(raw.data()),
          value_(value.data() == raw.data() && value.size() == raw.size() ? nullptr : value.data()),
          trivia_(trivia.data()),
          location_(loc),
          raw_length_(uint32_t(raw.size())),
          value_length_(uint32_t(value.size())),
          trivia_count_(uint32_t(trivia.size())),
          kind_(kind),
          flags_(flags) {
        if (!value_ && value.data() != raw.data()) value_ = "";  // empty value of a non-empty raw text
    }

    // An absent token the parser expected at `loc`.
    static Token missing(TokenKind kind, SourceLocation loc) { return Token(kind, {}, {}, loc, {}, Missing); }

    TokenKind kind() const { return kind_; }
    std::string_view raw_text() const { return {raw_, raw_length_}; }
    std::string_view value_text() const { return value_ ? std::string_view(value_, value_length_) : raw_text(); }
    SourceLocation location() const { return location_; }
    // The range the raw text covers (for expanded tokens: within the expansion id).
    SourceRange range() const { return {location_, location_.advanced(raw_length_)}; }
    std::span<const Trivia> trivia() const { return {trivia_, trivia_count_}; }
    bool is_missing() const { return flags_ & Missing; }
    bool is_expanded() const { return flags_ & Expanded; }
    bool is_escaped_identifier() const { return flags_ & Escaped; }
    uint8_t flags() const { return flags_; }
    explicit operator bool() const { return kind_ != TokenKind::Unknown || raw_length_ != 0; }

    // Whether the leading trivia hold a line end (the token starts a new line).
    bool starts_line() const;
    // Trivia text followed by raw text.
    std::string to_string() const;

    Token with_trivia(std::span<const Trivia> trivia) const {
        Token t = *this;
        t.trivia_ = trivia.data();
        t.trivia_count_ = uint32_t(trivia.size());
        return t;
    }
    Token with_kind(TokenKind kind) const {
        Token t = *this;
        t.kind_ = kind;
        return t;
    }
    Token with_location(SourceLocation loc, uint8_t extra_flags = None) const {
        Token t = *this;
        t.location_ = loc;
        t.flags_ |= extra_flags;
        return t;
    }

private:
    const char* raw_ = nullptr;
    const char* value_ = nullptr;  // null: same as raw
    const Trivia* trivia_ = nullptr;
    SourceLocation location_;
    uint32_t raw_length_ = 0;
    uint32_t value_length_ = 0;
    uint32_t trivia_count_ = 0;
    TokenKind kind_ = TokenKind::Unknown;
    uint8_t flags_ = None;
};

static_assert(sizeof(Trivia) == 24);
static_assert(sizeof(Token) == 48);

}  // namespace korvel::sv
