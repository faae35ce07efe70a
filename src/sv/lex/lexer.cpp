/*
 * Splits SystemVerilog text into tokens, each carrying the blanks, line ends and comments that
 * precede it. A call to lex() gathers this trivia, then lex_token picks a scanner by the next
 * character; the scanner advances pos_ and make() builds the token from the text between its start
 * and pos_. Scanners share pos_ and the pair after_base_ and base_char_, by which a number base
 * such as 'h tells the next call to read digits. Lexical errors go through report() and still
 * produce a token, so scanning continues to the end of the text.
 */
#include "sv/lex/lexer.hpp"

#include "sv/source/source_manager.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <vector>

namespace korvel::sv {

namespace {

bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
// Digits and '$' may continue an identifier but not start one.
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9') || c == '$'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool is_newline(char c) { return c == '\n' || c == '\r'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The caller must have checked is_hex(c), since the last return assumes 'A' to 'F'. For example,
// 'f' gives 15.
int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

struct PunctEntry {
    std::string_view text;
    TokenKind kind;
};

// Punctuation by first character, longest spelling first.
const std::array<std::vector<PunctEntry>, 128>& punct_table() {
    // Built once, on the first call, and shared by all lexers afterwards.
    static const std::array<std::vector<PunctEntry>, 128> table = [] {
        std::array<std::vector<PunctEntry>, 128> t;
        const PunctEntry all[] = {
#define PUNCT(name, text) {text, TokenKind::name},
#include "sv/lex/punctuation.def"
#undef PUNCT
        };
        for (const auto& e : all) {
            // lex_apostrophe and lex_system_identifier produce these kinds, because the characters
            // that follow decide between them and other tokens.
            if (e.kind == TokenKind::Apostrophe || e.kind == TokenKind::ApostropheOpenBrace ||
                e.kind == TokenKind::Dollar)
                continue;
            // The first character is the index, so a spelling must be non-empty and start with an
            // ASCII character.
            t[size_t(e.text[0])].push_back(e);
        }
        // lex_punctuation takes the first entry that matches, so a longer spelling has to come
        // before its own prefixes.
        for (auto& v : t)
            std::stable_sort(v.begin(), v.end(),
                             [](const PunctEntry& a, const PunctEntry& b) { return a.text.size() > b.text.size(); });
        return t;
    }();
    return table;
}

}  // namespace

Lexer::Lexer(BufferId buffer, const SourceManager& sources, Arena& arena, Diagnostics& diags,
             const LexerOptions& options)
    : text_(sources.get_buffer_text(buffer)), start_(buffer, 0), arena_(arena), diags_(diags), options_(options) {}

// Lexes a piece of text whose first character lies at `start`; reported and token locations are
// offsets from there.
Lexer::Lexer(std::string_view text, SourceLocation start, Arena& arena, Diagnostics& diags,
             const LexerOptions& options)
    : text_(text), start_(start), arena_(arena), diags_(diags), options_(options) {}

void Lexer::report(DiagCode code, size_t offset, std::string_view arg, std::string_view arg2) {
    if (!report_) return;
    auto& d = diags_.add(code, start_.advanced(uint32_t(offset)));
    // An empty first argument is still streamed when there is a second one, so that the second
    // keeps its position in the message.
    if (!arg.empty() || !arg2.empty()) d << arg;
    if (!arg2.empty()) d << arg2;
}

// Trivia belongs to the token after it, so a comment at the end of the text is attached to
// EndOfFile.
Token Lexer::lex() {
    trivia_.clear();
    lex_trivia();
    return lex_token();
}

// The scanner must have moved pos_ past the token before calling this. A value whose data pointer
// is null means "same as the raw text", while an empty view with a non-null pointer is kept as a
// truly empty value.
Token Lexer::make(TokenKind kind, size_t start, std::string_view value, uint8_t flags) {
    std::string_view raw = text_.substr(start, pos_ - start);
    // trivia_ is cleared by the next lex(), so the token needs its own copy in the arena.
    std::span<const Trivia> trivia = arena_.copy_array(std::span<const Trivia>(trivia_));
    return Token(kind, raw, value.data() ? value : raw, start_.advanced(uint32_t(start)), trivia, flags);
}

void Lexer::lex_trivia() {
    while (pos_ < text_.size()) {
        size_t start = pos_;
        char c = text_[pos_];
        TriviaKind kind;
        if (is_blank(c)) {
            while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
            kind = TriviaKind::Whitespace;
        } else if (c == '\n') {
            ++pos_;
            kind = TriviaKind::EndOfLine;
        } else if (c == '\r') {
            ++pos_;
            // "\r\n" counts as a single line end.
            if (peek() == '\n') ++pos_;
            kind = TriviaKind::EndOfLine;
        } else if (c == '/' && peek(1) == '/') {
            while (pos_ < text_.size() && !is_newline(text_[pos_])) ++pos_;
            // The line end is not consumed here; the next pass records it as separate EndOfLine
            // trivia.
            kind = TriviaKind::LineComment;
        } else if (c == '/' && peek(1) == '*') {
            lex_block_comment(start);
            kind = TriviaKind::BlockComment;
        } else if (c == '\\' && (peek(1) == '\n' || peek(1) == '\r')) {
            // Only a backslash directly before a line end is trivia. Any other backslash leaves
            // the loop and starts an escaped identifier.
            pos_ += 2;
            if (text_[pos_ - 1] == '\r' && peek() == '\n') ++pos_;
            kind = TriviaKind::LineContinuation;
        } else {
            break;
        }
        trivia_.emplace_back(kind, text_.substr(start, pos_ - start), start_.advanced(uint32_t(start)));
    }
}

void Lexer::lex_block_comment(size_t start) {
    pos_ += 2;
    size_t end = text_.find("*/", pos_);
    if (end == std::string_view::npos) {
        report(DiagCode::UnterminatedBlockComment, start);
        // The rest of the text becomes the comment, so the next token is EndOfFile.
        pos_ = text_.size();
        return;
    }
    size_t nested = text_.substr(pos_, end - pos_).find("/*");
    if (nested != std::string_view::npos) report(DiagCode::NestedBlockComment, pos_ + nested);
    pos_ = end + 2;
}

Token Lexer::lex_token() {
    // The flag is read and cleared together, so it affects only the token right after the base.
    // Trivia is already skipped by then, which lets "'h FF" work like "'hFF".
    bool after_base = after_base_;
    after_base_ = false;
    size_t start = pos_;
    if (pos_ >= text_.size()) return make(TokenKind::EndOfFile, start);

    char c = text_[pos_];
    // This test must precede the identifier and number tests, or the "FF" of "'hFF" would become
    // an identifier.
    if (after_base && (is_ident_char(c) || c == '?') && c != '$') return lex_based_value(start);
    // A backtick is not reported, since a macro may supply the digits. In the other cases the
    // character is still lexed as an ordinary token below.
    if (after_base && c != '`') report(DiagCode::ExpectedDigits, start);

    if (is_ident_start(c)) return lex_identifier(start);
    if (is_digit(c)) return lex_number(start);
    switch (c) {
        case '\\': return lex_escaped_identifier(start);
        case '$': return lex_system_identifier(start);
        case '\'': return lex_apostrophe(start);
        case '"':
            // With older keyword versions, three quotes lex as an empty string followed by the
            // start of another string.
            if (options_.keywords >= KeywordVersion::V1800_2023 && peek(1) == '"' && peek(2) == '"')
                return lex_triple_quoted_string(start);
            return lex_string(start);
        case '`': return lex_backtick(start);
        default: break;
    }
    // The unsigned comparison comes first because the table has 128 entries, and bytes from 0x80
    // up must not index it.
    if (static_cast<unsigned char>(c) < 128 && !punct_table()[size_t(c)].empty()) return lex_punctuation(start);
    return lex_invalid(start);
}

Token Lexer::lex_identifier(size_t start) {
    while (pos_ < text_.size() && is_ident_char(text_[pos_])) ++pos_;
    std::string_view word = text_.substr(start, pos_ - start);
    // The chosen keyword version decides, so the same word can be a keyword in one version and an
    // identifier in another.
    if (auto kw = keyword_kind(word, options_.keywords)) return make(*kw, start);
    return make(TokenKind::Identifier, start);
}

Token Lexer::lex_escaped_identifier(size_t start) {
    ++pos_;
    while (pos_ < text_.size()) {
        unsigned char ch = static_cast<unsigned char>(text_[pos_]);
        // The name ends before a blank, a control character or DEL. Bytes from 0x80 up are
        // accepted, which is why ch is unsigned.
        if (ch <= ' ' || ch == 0x7f) break;
        ++pos_;
    }
    if (pos_ == start + 1) {
        report(DiagCode::EscapedWhitespace, start);
        return make(TokenKind::Unknown, start);
    }
    // The value leaves out the backslash, so "\a+b " has the value "a+b"; the Escaped flag keeps
    // it distinguishable from a plain word.
    return make(TokenKind::Identifier, start, text_.substr(start + 1, pos_ - start - 1), Token::Escaped);
}

Token Lexer::lex_system_identifier(size_t start) {
    ++pos_;
    if (!is_ident_char(peek())) return make(TokenKind::Dollar, start);
    while (pos_ < text_.size() && is_ident_char(text_[pos_])) ++pos_;
    return make(TokenKind::SystemIdentifier, start);
}

// Moves p past the unit only on a match. The character after the unit must not continue a word:
// "10ns" matches, but "10nsec" does not.
bool Lexer::scan_time_unit(size_t& p) const {
    static constexpr std::string_view units[] = {"ms", "us", "ns", "ps", "fs", "s"};
    for (std::string_view u : units) {
        if (text_.substr(p, u.size()) == u && (p + u.size() >= text_.size() || !is_ident_char(text_[p + u.size()]))) {
            p += u.size();
            return true;
        }
    }
    return false;
}

Token Lexer::lex_number(size_t start) {
    while (pos_ < text_.size() && (is_digit(text_[pos_]) || text_[pos_] == '_')) ++pos_;
    bool real = false;
    // The point needs a digit after it, so "1.5" is one real literal while in "1.x" the point is
    // left for the next token.
    if (peek() == '.' && is_digit(peek(1))) {
        real = true;
        ++pos_;
        while (pos_ < text_.size() && (is_digit(text_[pos_]) || text_[pos_] == '_')) ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
        // The exponent is probed with a separate position, and pos_ moves only once a digit is
        // found. "1e+x" therefore yields the integer 1 and leaves "e" to the next call.
        size_t p = pos_ + 1;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
        if (p < text_.size() && is_digit(text_[p])) {
            real = true;
            pos_ = p;
            while (pos_ < text_.size() && (is_digit(text_[pos_]) || text_[pos_] == '_')) ++pos_;
        }
    }
    size_t p = pos_;
    if (scan_time_unit(p)) {
        pos_ = p;
        return make(TokenKind::TimeLiteral, start);
    }
    // scan_time_unit has rejected "1step", because a 't' follows the 's'. The number must be
    // exactly "1", so "10step" does not qualify.
    if (!real && text_.substr(start, pos_ - start) == "1" && text_.substr(pos_, 4) == "step" &&
        (pos_ + 4 >= text_.size() || !is_ident_char(text_[pos_ + 4]))) {
        pos_ += 4;
        return make(TokenKind::TimeLiteral, start);
    }
    return make(real ? TokenKind::RealLiteral : TokenKind::IntegerLiteral, start);
}

// Takes every letter, digit, '_' and '?' whether or not it fits the base, so that a wrong digit
// stays inside one token instead of splitting it.
Token Lexer::lex_based_value(size_t start) {
    while (pos_ < text_.size() && ((is_ident_char(text_[pos_]) && text_[pos_] != '$') || text_[pos_] == '?')) ++pos_;
    Token tok = make(TokenKind::BasedValue, start);
    char base = base_char_;
    // Index 0 exists because lex_token calls this only when the first character is one the loop
    // accepts.
    if (tok.raw_text()[0] == '_') {
        report(DiagCode::DigitsLeadingUnderscore, start);
        return tok;
    }
    std::string_view digits = tok.raw_text();
    for (size_t i = 0; i < digits.size(); ++i) {
        char d = digits[i];
        // Setting bit 0x20 lowers a letter, so 'X' and 'x' are treated alike.
        char l = char(d | 0x20);
        bool ok;
        if (d == '_' || d == '?' || l == 'x' || l == 'z')
            ok = true;
        else if (base == 'b')
            ok = d == '0' || d == '1';
        else if (base == 'o')
            ok = d >= '0' && d <= '7';
        else if (base == 'h')
            ok = is_hex(d);
        else
            ok = is_digit(d);
        if (!ok) {
            static constexpr std::string_view names[] = {"binary", "octal", "decimal", "hexadecimal"};
            std::string_view name = base == 'b' ? names[0] : base == 'o' ? names[1] : base == 'h' ? names[3] : names[2];
            report(DiagCode::InvalidDigitForBase, start + i, digits.substr(i, 1), name);
            // Only the first wrong digit is reported. For "1021" in base 'b' that is the '2', at
            // start + 2.
            break;
        }
    }
    return tok;
}

Token Lexer::lex_apostrophe(size_t start) {
    char c1 = peek(1);
    if (c1 == '{') {
        pos_ += 2;
        return make(TokenKind::ApostropheOpenBrace, start);
    }
    // p is the expected place of the base letter, one further along when a sign letter comes
    // first: in "'sh" it points at 'h'.
    size_t p = pos_ + 1;
    if (c1 == 's' || c1 == 'S') ++p;
    if (p < text_.size()) {
        char b = char(text_[p] | 0x20);
        if (b == 'b' || b == 'o' || b == 'd' || b == 'h') {
            pos_ = p + 1;
            // Hands the base to the next lex_token call, which reads the digits and checks them
            // against base_char_.
            after_base_ = true;
            base_char_ = b;
            return make(TokenKind::IntegerBase, start);
        }
    }
    char l1 = char(c1 | 0x20);
    // A following word character rules this form out: "'1" is a literal, but "'10" becomes an
    // apostrophe and the number 10.
    if ((c1 == '0' || c1 == '1' || l1 == 'x' || l1 == 'z') && !is_ident_char(peek(2))) {
        pos_ += 2;
        return make(TokenKind::UnbasedUnsizedLiteral, start);
    }
    ++pos_;
    return make(TokenKind::Apostrophe, start);
}

// Builds the decoded value while the token's raw text keeps the quotes and escapes as written.
Token Lexer::lex_string(size_t start) {
    ++pos_;
    std::string value;
    bool terminated = false;
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c == '"') {
            ++pos_;
            terminated = true;
            break;
        }
        // The line end is left unread, so an unterminated string stops at its line and the next
        // token starts cleanly with that line end as trivia.
        if (is_newline(c)) break;
        if (c != '\\') {
            value += c;
            ++pos_;
            continue;
        }
        size_t esc = pos_;
        ++pos_;
        if (pos_ >= text_.size()) break;
        char e = text_[pos_++];
        switch (e) {
            case 'n': value += '\n'; break;
            case 't': value += '\t'; break;
            case '\\': value += '\\'; break;
            case '"': value += '"'; break;
            case 'v': value += '\v'; break;
            case 'f': value += '\f'; break;
            case 'a': value += '\a'; break;
            // An escaped line end joins the two lines and adds nothing to the value; "\r\n" is
            // consumed as one.
            case '\r':
                if (peek() == '\n') ++pos_;
                break;
            case '\n': break;
            case 'x': {
                // At most two hex digits are read, so "\x41B" gives 'A' (4 * 16 + 1 = 65) followed
                // by a plain 'B'.
                int v = 0, n = 0;
                while (n < 2 && pos_ < text_.size() && is_hex(text_[pos_])) v = v * 16 + hex_value(text_[pos_++]), ++n;
                if (n == 0)
                    report(DiagCode::InvalidHexEscape, esc);
                else
                    value += char(v);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    // The first digit is already consumed, so n starts at 1 and at most two more
                    // follow. "\101" gives 65; "\777" gives 511, which is reported and cut to its
                    // low eight bits, 255.
                    int v = e - '0', n = 1;
                    while (n < 3 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7')
                        v = v * 8 + (text_[pos_++] - '0'), ++n;
                    if (v > 255) report(DiagCode::OctalEscapeTooLarge, esc);
                    value += char(v & 0xff);
                } else {
                    report(DiagCode::UnknownEscapeSequence, esc, std::string_view(&text_[pos_ - 1], 1));
                    value += e;
                }
                break;
        }
    }
    if (!terminated) report(DiagCode::UnterminatedString, start);
    // An empty value is passed as "", whose pointer is not null; otherwise make() would substitute
    // the raw text, quotes included.
    return make(TokenKind::StringLiteral, start, value.empty() ? std::string_view("") : arena_.copy_string(value));
}

Token Lexer::lex_triple_quoted_string(size_t start) {
    pos_ += 3;
    std::string value;
    bool terminated = false;
    while (pos_ < text_.size()) {
        // Only three quotes in a row close the string, so single quotes and line ends inside it
        // become part of the value.
        if (text_.substr(pos_, 3) == "\"\"\"") {
            pos_ += 3;
            terminated = true;
            break;
        }
        char c = text_[pos_++];
        if (c == '\\' && pos_ < text_.size()) {
            // The character after a backslash is consumed with it, so an escaped quote cannot
            // count towards the closing three.
            char e = text_[pos_++];
            switch (e) {
                case 'n': value += '\n'; break;
                case 't': value += '\t'; break;
                case '\n': break;
                default: value += e; break;
            }
            continue;
        }
        value += c;
    }
    if (!terminated) report(DiagCode::UnterminatedTripleQuoted, start);
    return make(TokenKind::StringLiteral, start, value.empty() ? std::string_view("") : arena_.copy_string(value));
}

Token Lexer::lex_backtick(size_t start) {
    char c1 = peek(1);
    if (c1 == '"') {
        pos_ += 2;
        return make(TokenKind::MacroQuote, start);
    }
    if (c1 == '`') {
        pos_ += 2;
        return make(TokenKind::MacroPaste, start);
    }
    if (c1 == '\\' && peek(2) == '`' && peek(3) == '"') {
        pos_ += 4;
        return make(TokenKind::MacroEscapedQuote, start);
    }
    if (is_ident_start(c1)) {
        ++pos_;
        while (pos_ < text_.size() && is_ident_char(text_[pos_])) ++pos_;
        // The value is the name without the backtick, while the raw text keeps it.
        return make(TokenKind::Directive, start, text_.substr(start + 1, pos_ - start - 1));
    }
    ++pos_;
    report(DiagCode::UnknownDirective, start, "");
    return make(TokenKind::Unknown, start);
}

Token Lexer::lex_punctuation(size_t start) {
    std::string_view rest = text_.substr(start);
    for (const PunctEntry& e : punct_table()[size_t(rest[0])]) {
        if (rest.substr(0, e.text.size()) != e.text) continue;
        // "(*)" is '(' '*' ')' (as in "@(*)"), not an attribute start.
        if (e.kind == TokenKind::OpenParenthesisStar && rest.size() > 2 && rest[2] == ')') continue;
        // Counterpart of the check above: once "(" has been split off from "(*)", the next call
        // sees "*)" and has to split it as well.
        if (e.kind == TokenKind::StarCloseParenthesis && start > 0 && text_[start - 1] == '(') continue;
        // ":/*" and "://" start comments.
        if (e.kind == TokenKind::ColonSlash && rest.size() > 2 && (rest[2] == '*' || rest[2] == '/')) continue;
        pos_ += e.text.size();
        return make(e.kind, start);
    }
    // Reached when no listed spelling matches or each match was ruled out above.
    return lex_invalid(start);
}

Token Lexer::lex_invalid(size_t start) {
    unsigned char c = static_cast<unsigned char>(text_[pos_]);
    if (c >= 0x80) {
        // The lead byte gives the sequence length, for example 2 for 0xc3. The clamp keeps pos_
        // inside a truncated text, and the loop then swallows further continuation bytes so that
        // they cause no reports of their own.
        size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        pos_ = std::min(text_.size(), pos_ + len);
        while (pos_ < text_.size() && (static_cast<unsigned char>(text_[pos_]) & 0xc0) == 0x80) ++pos_;
        report(DiagCode::Utf8InSource, start);
    } else {
        ++pos_;
        if (c == 0)
            report(DiagCode::EmbeddedNull, start);
        else if (c < 0x20 || c == 0x7f)
            report(DiagCode::NonPrintableCharacter, start, fmt::format("{:02x}", c));
        else
            report(DiagCode::InvalidCharacter, start, std::string_view(&text_[start], 1));
    }
    return make(TokenKind::Unknown, start);
}

std::vector<Token> lex_all(std::string_view text, SourceLocation start, Arena& arena, Diagnostics& diags,
                           const LexerOptions& options) {
    Lexer lexer(text, start, arena, diags, options);
    std::vector<Token> tokens;
    // Ends because every token other than EndOfFile consumes at least one character. The result is
    // never empty, and its last token is EndOfFile.
    while (true) {
        tokens.push_back(lexer.lex());
        if (tokens.back().kind() == TokenKind::EndOfFile) break;
    }
    return tokens;
}

}  // namespace korvel::sv
