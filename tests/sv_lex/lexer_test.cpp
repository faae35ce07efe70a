/*
 * Feeds small SystemVerilog snippets to the lexer and checks what comes back: token kinds, raw and
 * decoded texts, trivia, byte offsets and diagnostics. Most tests go through lex(), which runs
 * lex_all over a string and splits the closing end-of-file token from the rest; one test drives a
 * Lexer over a SourceManager buffer instead. Larger sets of inputs sit in tables or are generated
 * from the TokenKind enumeration. Several tests rely on the tokens, their trivia and the
 * end-of-file token together reproducing the input byte for byte.
 */
#include "sv/lex/lexer.hpp"
#include "sv/source/source_manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korvel::sv;

namespace {

// Keeps the arena and diagnostics given to the lexer together with the tokens, so a test can
// inspect tokens for as long as it holds this object. Members are destroyed in reverse order, so
// the tokens go before the arena.
struct Lexed {
    Arena arena;
    Diagnostics diags;
    std::vector<Token> tokens;  // without EndOfFile
    Token eof;
};

// Allocates the result on the heap before lexing, so the arena and diagnostics keep their
// addresses when the result is returned. Callers keep the text alive themselves, since only a view
// is passed in.
std::unique_ptr<Lexed> lex(std::string_view text, KeywordVersion version = default_keyword_version) {
    auto out = std::make_unique<Lexed>();
    // The buffer starts at offset 0, so a token's or diagnostic's offset is directly an index into
    // the input string. The trivia and diagnostic tests depend on that.
    auto all = lex_all(text, SourceLocation(BufferId{1}, 0), out->arena, out->diags, LexerOptions{version});
    // Relies on lex_all ending with an end-of-file token even for empty text; back() on an empty
    // vector would be undefined.
    out->eof = all.back();
    all.pop_back();
    out->tokens = std::move(all);
    return out;
}

// Collects the kinds in one vector so a whole sequence is compared at once and a mismatch prints
// both sequences.
std::vector<TokenKind> kinds(const Lexed& l) {
    std::vector<TokenKind> k;
    for (const auto& t : l.tokens) k.push_back(t.kind());
    return k;
}

}  // namespace

// Walks the enumeration by number rather than from a list, so a newly added punctuation kind is
// tested without an edit here. The token's fixed spelling is lexed and must come back as one token
// of the same kind.
TEST(Lexer, EveryPunctuationTokenLexesAlone) {
    size_t count = 0;
    for (uint16_t i = 0; i < 2000; ++i) {
        auto kind = TokenKind(i);
        // An empty name marks the end of the enumeration; 2000 is just an upper bound for the
        // loop.
        if (to_string(kind).empty()) break;
        if (!is_punctuation(kind)) continue;
        ++count;
        auto l = lex(token_text(kind));
        ASSERT_EQ(l->tokens.size(), 1u) << token_text(kind);
        EXPECT_EQ(l->tokens[0].kind(), kind) << token_text(kind);
        EXPECT_EQ(l->tokens[0].raw_text(), token_text(kind));
        EXPECT_TRUE(l->diags.empty()) << token_text(kind);
    }
    // Guards against the loop stopping early or the filter matching nothing, in which case the
    // test would pass without checking much.
    EXPECT_GT(count, 80u);
}

TEST(Lexer, EveryKeywordLexesAsItsKind) {
    size_t count = 0;
    for (uint16_t i = 0; i < 2000; ++i) {
        auto kind = TokenKind(i);
        if (to_string(kind).empty()) break;
        if (!is_keyword(kind)) continue;
        ++count;
        // No version is passed, so each keyword in the enumeration must be reserved in the default
        // keyword version.
        auto l = lex(token_text(kind));
        ASSERT_EQ(l->tokens.size(), 1u);
        EXPECT_EQ(l->tokens[0].kind(), kind) << token_text(kind);
    }
    EXPECT_EQ(count, 248u);  // IEEE 1800-2017 Annex B
}

TEST(Lexer, KeywordSetsFollowVersions) {
    struct Case {
        const char* word;
        KeywordVersion version;
        bool reserved;
    };
    // Most words appear twice: in a version where they are still plain identifiers and in one
    // where they are reserved. For example, config is free in 1364-2001-noconfig but reserved in
    // 1364-2001.
    const Case cases[] = {
        {"logic", KeywordVersion::V1364_2005, false},     {"logic", KeywordVersion::V1800_2005, true},
        {"generate", KeywordVersion::V1364_1995, false},  {"generate", KeywordVersion::V1364_2001_noconfig, true},
        {"config", KeywordVersion::V1364_2001_noconfig, false}, {"config", KeywordVersion::V1364_2001, true},
        {"uwire", KeywordVersion::V1364_2001, false},     {"uwire", KeywordVersion::V1364_2005, true},
        {"checker", KeywordVersion::V1800_2005, false},   {"checker", KeywordVersion::V1800_2009, true},
        {"nettype", KeywordVersion::V1800_2009, false},   {"nettype", KeywordVersion::V1800_2012, true},
        {"module", KeywordVersion::V1364_1995, true},     {"soft", KeywordVersion::V1800_2023, true},
    };
    for (const auto& c : cases) {
        auto l = lex(c.word, c.version);
        ASSERT_EQ(l->tokens.size(), 1u);
        EXPECT_EQ(l->tokens[0].kind() != TokenKind::Identifier, c.reserved) << c.word << " " << to_string(c.version);
    }
    EXPECT_EQ(keyword_count(KeywordVersion::V1364_1995), 102u);
    EXPECT_EQ(keyword_count(KeywordVersion::V1800_2017), 248u);
    EXPECT_EQ(keyword_version_from_string("1364-2001-noconfig"), KeywordVersion::V1364_2001_noconfig);
    EXPECT_FALSE(keyword_version_from_string("1800-2099"));
}

TEST(Lexer, TokenTable) {
    struct Case {
        std::string text;
        std::vector<TokenKind> kinds;
        std::vector<std::string> raws;
    };
    using K = TokenKind;
    // Rows pin down places where context or longest match decides. In 8'hFF the base makes FF
    // digits instead of an identifier, and blanks may separate size, base and digits. 10ns is one
    // time literal while "3 s" is two tokens, and x!==?y takes !== before the question mark. The
    // star in @(*) stays a plain star because (* directly followed by ) does not open an
    // attribute.
    const Case cases[] = {
        {"abc_1$x", {K::Identifier}, {"abc_1$x"}},
        {"\\a+b c", {K::Identifier, K::Identifier}, {"\\a+b", "c"}},
        {"$display $ $unit", {K::SystemIdentifier, K::Dollar, K::SystemIdentifier}, {"$display", "$", "$unit"}},
        {"8'hFF", {K::IntegerLiteral, K::IntegerBase, K::BasedValue}, {"8", "'h", "FF"}},
        {"4 'sb 1x0z", {K::IntegerLiteral, K::IntegerBase, K::BasedValue}, {"4", "'sb", "1x0z"}},
        {"'hdead_beef", {K::IntegerBase, K::BasedValue}, {"'h", "dead_beef"}},
        {"12'o7?_z", {K::IntegerLiteral, K::IntegerBase, K::BasedValue}, {"12", "'o", "7?_z"}},
        {"'D 10", {K::IntegerBase, K::BasedValue}, {"'D", "10"}},
        {"'0 '1 'x 'Z", {K::UnbasedUnsizedLiteral, K::UnbasedUnsizedLiteral, K::UnbasedUnsizedLiteral,
                          K::UnbasedUnsizedLiteral}, {"'0", "'1", "'x", "'Z"}},
        {"1_000 1.5 2e-3 1.0E4", {K::IntegerLiteral, K::RealLiteral, K::RealLiteral, K::RealLiteral},
         {"1_000", "1.5", "2e-3", "1.0E4"}},
        {"10ns 1.5us 1step 3 s", {K::TimeLiteral, K::TimeLiteral, K::TimeLiteral, K::IntegerLiteral, K::Identifier},
         {"10ns", "1.5us", "1step", "3", "s"}},
        {"int'(x)", {K::IntKeyword, K::Apostrophe, K::OpenParenthesis, K::Identifier, K::CloseParenthesis},
         {"int", "'", "(", "x", ")"}},
        {"'{1}", {K::ApostropheOpenBrace, K::IntegerLiteral, K::CloseBrace}, {"'{", "1", "}"}},
        {"@(*)", {K::At, K::OpenParenthesis, K::Star, K::CloseParenthesis}, {"@", "(", "*", ")"}},
        {"(* full *)", {K::OpenParenthesisStar, K::Identifier, K::StarCloseParenthesis}, {"(*", "full", "*)"}},
        {"a<<<=b", {K::Identifier, K::TripleLeftShiftEqual, K::Identifier}, {"a", "<<<=", "b"}},
        {"x!==?y", {K::Identifier, K::ExclamationDoubleEquals, K::Question, K::Identifier}, {"x", "!==", "?", "y"}},
        {"a|->b", {K::Identifier, K::OrMinusArrow, K::Identifier}, {"a", "|->", "b"}},
        {"x:/*c*/y", {K::Identifier, K::Colon, K::Identifier}, {"x", ":", "y"}},
        {"[1:5]:/2", {K::OpenBracket, K::IntegerLiteral, K::Colon, K::IntegerLiteral, K::CloseBracket, K::ColonSlash,
                      K::IntegerLiteral}, {"[", "1", ":", "5", "]", ":/", "2"}},
        {"`define `\" `` `\\`\"", {K::Directive, K::MacroQuote, K::MacroPaste, K::MacroEscapedQuote},
         {"`define", "`\"", "``", "`\\`\""}},
        {"pkg::x.*", {K::Identifier, K::DoubleColon, K::Identifier, K::DotStar}, {"pkg", "::", "x", ".*"}},
    };
    for (const auto& c : cases) {
        auto l = lex(c.text);
        EXPECT_TRUE(l->diags.empty()) << c.text;
        // Stops on a mismatch because the next loop indexes tokens by position. Each row therefore
        // needs as many raw texts as kinds.
        ASSERT_EQ(kinds(*l), c.kinds) << c.text;
        for (size_t i = 0; i < c.raws.size(); ++i) EXPECT_EQ(l->tokens[i].raw_text(), c.raws[i]) << c.text;
    }
}

TEST(Lexer, ValueTexts) {
    // After C++ unescaping, the string literal holds \n, \t, \\, \", \x41, \101 and a backslash
    // before a real newline. Hex 41 and octal 101 are both 65, hence the two letters A, and the
    // escaped line break vanishes from the value.
    auto l = lex("\\a+b \"x\\n\\t\\\\\\\"\\x41\\101\\\nz\" `name \"\"");
    ASSERT_EQ(l->tokens.size(), 4u);
    EXPECT_EQ(l->tokens[0].value_text(), "a+b");
    EXPECT_TRUE(l->tokens[0].is_escaped_identifier());
    EXPECT_EQ(l->tokens[1].kind(), TokenKind::StringLiteral);
    EXPECT_EQ(l->tokens[1].value_text(), "x\n\t\\\"AAz");
    EXPECT_EQ(l->tokens[2].value_text(), "name");
    EXPECT_EQ(l->tokens[3].raw_text(), "\"\"");
    EXPECT_EQ(l->tokens[3].value_text(), "");
    EXPECT_TRUE(l->diags.empty());
}

TEST(Lexer, TriviaKeepTextAndLocations) {
    // Offsets: two blanks at 0, the line comment at 2 to 8, \r\n at 9 and 10, the block comment at
    // 11 to 22, a tab at 23 and x at 24. The \r\n pair counts as one EndOfLine, and the newline
    // inside the block comment stays part of that comment.
    std::string text = "  // line\r\n/* block\n */\tx \\\n y";
    auto l = lex(text);
    ASSERT_EQ(l->tokens.size(), 2u);
    const auto trivia = l->tokens[0].trivia();
    std::vector<TriviaKind> k;
    std::string joined;
    for (const auto& t : trivia) {
        k.push_back(t.kind());
        EXPECT_EQ(text.substr(t.location().offset, t.raw_text().size()), t.raw_text());
        joined += t.raw_text();
    }
    using T = TriviaKind;
    EXPECT_EQ(k, (std::vector<T>{T::Whitespace, T::LineComment, T::EndOfLine, T::BlockComment, T::Whitespace}));
    EXPECT_EQ(trivia[1].raw_text(), "// line");
    EXPECT_EQ(trivia[3].location().offset, 11u);
    EXPECT_EQ(l->tokens[0].location().offset, 24u);
    EXPECT_EQ(l->tokens[1].trivia()[1].kind(), TriviaKind::LineContinuation);
    // Everything round-trips.
    std::string all;
    for (const auto& t : l->tokens) all += t.to_string();
    all += l->eof.to_string();
    EXPECT_EQ(all, text);
}

// Trivia belongs to the token that follows it, so a comment after the last token can only hang on
// the end-of-file token. That token sits at offset 8, the length of the text.
TEST(Lexer, EndOfFileCarriesTrailingTrivia) {
    auto l = lex("x // end");
    ASSERT_EQ(l->eof.trivia().size(), 2u);
    EXPECT_EQ(l->eof.trivia()[1].kind(), TriviaKind::LineComment);
    EXPECT_EQ(l->eof.location().offset, 8u);
}

TEST(Lexer, MalformedInputGivesOneLocatedDiagnostic) {
    struct Case {
        std::string text;
        DiagCode code;
        uint32_t offset;
    };
    // Each row allows exactly one diagnostic, so recovery must not report follow-up errors.
    // Unterminated constructs are located at their opening, bad digits at the digit itself: in
    // 'hxyz the x is a valid digit and y at offset 3 is not. The two-byte é gives one report, not
    // two.
    const Case cases[] = {
        {"a /* never closed", DiagCode::UnterminatedBlockComment, 2},
        {"a /* x /* y */ b", DiagCode::NestedBlockComment, 7},
        {"x = \"abc\ny", DiagCode::UnterminatedString, 4},
        {"x # y \x01", DiagCode::NonPrintableCharacter, 6},
        {"caf\xc3\xa9 x", DiagCode::Utf8InSource, 3},
        {"8'b102", DiagCode::InvalidDigitForBase, 5},
        {"8'o78", DiagCode::InvalidDigitForBase, 4},
        {"'hxyz", DiagCode::InvalidDigitForBase, 3},
        {"8'h ;", DiagCode::ExpectedDigits, 4},
        {"\"a\\q\"", DiagCode::UnknownEscapeSequence, 2},
        {"\"\\x\"", DiagCode::InvalidHexEscape, 1},
        {"\\ x", DiagCode::EscapedWhitespace, 0},
        {"a ` b", DiagCode::UnknownDirective, 2},
        {"x\\", DiagCode::EscapedWhitespace, 1},
        {std::string("a\0b", 3), DiagCode::EmbeddedNull, 1},
    };
    for (const auto& c : cases) {
        auto l = lex(c.text);
        ASSERT_EQ(l->diags.size(), 1u) << c.text;
        EXPECT_EQ(l->diags[0].code, c.code) << c.text;
        EXPECT_EQ(l->diags[0].location.offset, c.offset) << c.text;
    }
}

TEST(Lexer, ArbitraryBytesNeverHang) {
    std::string text;
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        // A fixed seed and wrapping unsigned arithmetic give the same bytes on every run, so a
        // failure can be reproduced.
        seed = seed * 1103515245 + 12345;
        text += char((seed >> 16) & 0xff);
    }
    auto l = lex(text);
    size_t covered = 0;
    for (const auto& t : l->tokens) covered += t.to_string().size();
    covered += l->eof.to_string().size();
    // Equal totals show that no input byte was dropped or counted twice, even among invalid bytes.
    EXPECT_EQ(covered, text.size());
}

TEST(Lexer, LexesABufferOfTheSourceManager) {
    SourceManager sm;
    BufferId id = sm.assign_text("t.sv", "module m;\n  wire w;\nendmodule\n");
    Arena arena;
    Diagnostics diags;
    Lexer lexer(id, sm, arena, diags);
    std::vector<Token> tokens;
    // The end-of-file token ends the loop without being stored, so the count of seven covers just
    // the real tokens. Index 3 is wire, after module, m and the semicolon.
    for (Token t = lexer.lex(); t.kind() != TokenKind::EndOfFile; t = lexer.lex()) tokens.push_back(t);
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_EQ(tokens[3].kind(), TokenKind::WireKeyword);
    EXPECT_EQ(sm.get_line_number(tokens[3].location()), 2u);
    EXPECT_EQ(sm.get_column_number(tokens[3].location()), 3u);
    EXPECT_EQ(sm.get_file_name(tokens[3].location()), "t.sv");
}

TEST(Lexer, TripleQuotedStringsIn2023) {
    // Raw newlines and single quotes are content here. The blank before the closing delimiter
    // keeps the quote after b from running into it, and it stays in the value.
    auto l = lex("\"\"\"a\n\"b\" \"\"\"", KeywordVersion::V1800_2023);
    ASSERT_EQ(l->tokens.size(), 1u);
    EXPECT_EQ(l->tokens[0].value_text(), "a\n\"b\" ");
    EXPECT_TRUE(l->diags.empty());
}
