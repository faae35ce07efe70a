/*
 * Checks macro definition, argument binding, expansion, predefines and keyword versions, along
 * with the limits that stop runaway expansion. The local pp helper runs one text, named t.sv, and
 * the tests then read the tokens, diagnostic codes or source locations of that run. The
 * table-driven tests also rebuild the input through original_text, so an expansion or an error
 * that loses source characters shows up even when the tokens are right.
 */
#include "pp_fixture.hpp"

#include <chrono>

using namespace korvel::sv;
using korvel::sv::testing::PpRun;

namespace {

// The caller has to keep the returned run while it uses tokens, locations or pointers from find,
// since the token list and the source manager live inside it.
std::unique_ptr<PpRun> pp(const std::string& text, PreprocessorOptions options = {}) {
    auto r = std::make_unique<PpRun>();
    r->run({{"t.sv", text}}, std::move(options));
    return r;
}

}  // namespace

TEST(Macros, ExpansionTable) {
    struct Case {
        std::string text;
        // Raw token texts joined by single blanks, so blanks here mark token boundaries and not
        // source spacing. Pasting therefore shows as one word: with a``b, `P(foo,_bar) gives
        // foo_bar, and `P(x,) pastes x with nothing and gives x.
        std::string expected;
    };
    // Commas within parentheses, braces, brackets or a string do not split arguments: `M(f(1,2))
    // passes the single actual f(1,2), and b and c take their defaults 2 and (1,2). When an actual
    // is turned into a string, the blanks around it go but those of the body stay, so `S( 1 + 2 )
    // gives "1 + 2  y" with both blanks before y.
    const Case cases[] = {
        {"`define W 8\nlogic [`W-1:0] x;", "logic [ 8 - 1 : 0 ] x ;"},
        {"`define EMPTY\na `EMPTY b", "a b"},
        {"`define M(a, b=2, c=(1,2)) a+b+c\n`M(x, , (p,q))", "x + 2 + ( p , q )"},
        {"`define M(a, b=2, c=(1,2)) a+b+c\n`M(f(1,2))", "f ( 1 , 2 ) + 2 + ( 1 , 2 )"},
        {"`define M(a, b) {a, b}\n`M({1,2}, [3,4])", "{ { 1 , 2 } , [ 3 , 4 ] }"},
        {"`define M(a) a\n`M(\"x,y\")", "\"x,y\""},
        {"`define M(a, b) a b\n`M(,y)", "y"},
        {"`define F() f\n`F()", "f"},
        {"`define MULTI a \\\n  b \\\n  c\n`MULTI d", "a b c d"},
        {"`define S(x) `\"x is `\\`\"x`\\`\"`\"\n`S(abc)", "\"abc is \\\"abc\\\"\""},
        {"`define S(x) `\"x  y`\"\n`S( 1 + 2 )", "\"1 + 2  y\""},
        {"`define P(a,b) a``b\n`P(foo,_bar) `P(x,) `P(,y)", "foo_bar x y"},
        {"`define P(a) a``_q\n`P(w)", "w_q"},
        {"`define MAX(a,b) ((a)>(b)?(a):(b))\n`MAX(`MAX(1,2),3)",
         "( ( ( ( 1 ) > ( 2 ) ? ( 1 ) : ( 2 ) ) ) > ( 3 ) ? ( ( ( 1 ) > ( 2 ) ? ( 1 ) : ( 2 ) ) ) : ( 3 ) )"},
        {"`define A 1\n`define B `A+`A\n`B", "1 + 1"},
        {"`define N(x) x\n`define A `N(5)\n`A", "5"},
        {"`define A a\n`undef A\n`define A b\n`A", "b"},
        {"`define A a\n`define B b\n`undefineall\n`ifdef A x `else y `endif", "y"},
        {"`define T(w) logic [w-1:0]\n`T(8) v;", "logic [ 8 - 1 : 0 ] v ;"},
        {"`define X 8'h\n`X FF", "8 'h FF"},
        {"`define V FF\n8'h`V", "8 'h FF"},
        // A `//` comment ending in a backslash continues the macro text; the comment is dropped.
        {"`define M(x) \\\n  x = 1; // note \\\n  y = 2;\n`M(a) z", "a = 1 ; y = 2 ; z"},
        {"`define M \\\n  // only a comment \\\n  // and another \\\n  b\nc `M", "c b"},
        {"`define M a // ends the macro\\ x\nb `M", "b a"},
        {"`define M a // ends the macro\nb `M", "b a"},
        // Pasting that forms "/*" starts a comment, closed by "*``/" or by "*/".
        {"`define C /``* hidden *``/\nx `C y", "x y"},
        {"`define C(v) v /``* + 1 */ + 2\n`C(5)", "5 + 2"},
    };
    for (const auto& c : cases) {
        auto r = pp(c.text);
        EXPECT_TRUE(r->diags.empty()) << c.text << " -> " << (r->diags.empty() ? "" : to_string(r->diags[0].code));
        EXPECT_EQ(r->text(), c.expected) << c.text;
        // Expansion replaces the usages in the token stream, but the source as written must still
        // be recoverable from the trivia.
        EXPECT_EQ(r->original_text(), c.text) << c.text;
    }
}

TEST(Macros, ExpandedTokensReportTheUsageSite) {
    auto r = pp("`define ADD1(x) x + 1\nmodule m;\n  assign y = `ADD1(a);\nendmodule\n");
    const Token* one = r->find("1");
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->is_expanded());
    EXPECT_TRUE(r->sm.is_macro_location(one->location()));
    EXPECT_EQ(r->sm.get_line_number(one->location()), 3u);
    // Thirteen characters precede the usage on its line. Line and column queries on a macro
    // location thus resolve to `ADD1 and not to the macro body.
    EXPECT_EQ(r->sm.get_column_number(one->location()), 14u);
    EXPECT_EQ(r->sm.get_macro_name(one->location()), "ADD1");
    // The spelling location leads to the macro body instead, where 1 is the 21st character of the
    // define line.
    SourceLocation spelled = r->sm.get_spelling_location(one->location());
    EXPECT_EQ(r->sm.get_line_number(spelled), 1u);
    EXPECT_EQ(r->sm.get_column_number(spelled), 21u);
    const Token* a = r->find("a");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(r->sm.is_macro_argument(a->location()));
    // An argument token is spelled at the usage: the backtick stands at column 14, ADD1( fills 15
    // to 19, so a is at 20.
    EXPECT_EQ(r->sm.get_column_number(r->sm.get_spelling_location(a->location())), 20u);
    // The first expanded token carries the usage as directive trivia.
    const Token* first = r->find("a");
    // The usage text has to hang on an output token, or original_text could not rebuild the line.
    bool has_usage = false;
    for (const auto& tr : first->trivia())
        if (tr.kind() == TriviaKind::Directive && tr.raw_text() == "`ADD1(a)") {
            has_usage = true;
            ASSERT_NE(tr.directive(), nullptr);
            EXPECT_EQ(tr.directive()->kind, DirectiveKind::MacroUsage);
        }
    EXPECT_TRUE(has_usage);
}

TEST(Macros, ErrorsAreLocated) {
    struct Case {
        std::string text;
        DiagCode code;
        uint32_t line;
        uint32_t column;
    };
    const Case cases[] = {
        {"a\n  `FOO b", DiagCode::UndefinedMacro, 2, 3},
        {"`define M(a,b) a\n`M(1,2,3)", DiagCode::TooManyMacroArgs, 2, 1},
        {"`define M(a,b) a\nx `M(1)", DiagCode::TooFewMacroArgs, 2, 3},
        {"`define M(a) a\n`M x", DiagCode::ExpectedMacroArgs, 2, 1},
        {"`define M(a) a\n`M(x", DiagCode::UnterminatedMacroArgs, 2, 1},
        {"`define M(a,a) a", DiagCode::DuplicateMacroFormal, 1, 13},
        {"`define M(a b) a", DiagCode::ExpectedToken, 1, 13},
        {"`define\nx", DiagCode::ExpectedMacroName, 1, 1},
        {"`define ifdef 1", DiagCode::InvalidMacroName, 1, 9},
        {"`define A `B\n`define B `A\n`A", DiagCode::RecursiveMacro, 3, 1},
        {"`define A `A\nx `A", DiagCode::RecursiveMacro, 2, 3},
        {"`undef __LINE__", DiagCode::UndefineBuiltin, 1, 8},
        {"a `\" b", DiagCode::MisplacedMacroOperator, 1, 3},
        {"`define C a /``* b\nx `C", DiagCode::UnterminatedBlockComment, 2, 3},
    };
    for (const auto& c : cases) {
        auto r = pp(c.text);
        // Ends the test unless there is one diagnostic, because the checks below index diags[0].
        // It also catches recovery that reports the same mistake twice.
        ASSERT_EQ(r->diags.size(), 1u) << c.text << " first: " << (r->diags.empty() ? "" : to_string(r->diags[0].code));
        EXPECT_EQ(r->diags[0].code, c.code) << c.text;
        EXPECT_EQ(r->sm.get_line_number(r->diags[0].location), c.line) << c.text;
        EXPECT_EQ(r->sm.get_column_number(r->diags[0].location), c.column) << c.text;
        EXPECT_EQ(r->original_text(), c.text) << c.text;
    }
}

TEST(Macros, ExponentialExpansionIsCutOff) {
    std::string text = "`define A0 x\n";
    // Each macro uses the one below it twice, so `A40 would yield 2^40 copies of x, about 1.1
    // million million. Forty levels do not trip the depth limit, as the single expected code
    // shows.
    for (int i = 1; i <= 40; ++i)
        text += "`define A" + std::to_string(i) + " `A" + std::to_string(i - 1) + " `A" + std::to_string(i - 1) + "\n";
    text += "`A40\n";
    auto start = std::chrono::steady_clock::now();
    auto r = pp(text);
    // The diagnostic code alone would not reveal an expansion that is cut off only after minutes
    // of work.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(r->codes(), std::vector<DiagCode>{DiagCode::MacroExpansionTooLarge});
}

// A function-like usage nested in its own argument thousands of times: every level copies
// the arguments of the levels inside it, so the copies count against the expansion budget,
// which cuts the expansion off long before the depth limit (reached only after holding the
// depth limit times the whole usage in memory: 3.6 GB for 100,000 levels).
TEST(Macros, ArgumentsNestedDeepInOneUsageAreCutOffByTheBudget) {
    const int levels = 20000;
    std::string text = "`define F(a) a\n";
    for (int i = 0; i < levels; ++i) text += "`F(";
    text += "1";
    // Balances the openings, so the text cannot fail as an unterminated argument list instead.
    text += std::string(levels, ')') + "\n";
    auto r = pp(text);
    EXPECT_EQ(r->codes(), std::vector<DiagCode>{DiagCode::MacroExpansionTooLarge});
    // A usage nested a few levels deep is unaffected.
    auto ok = pp("`define F(a) a\n`F(`F(`F(x)))\n");
    EXPECT_TRUE(ok->diags.empty());
    EXPECT_EQ(ok->text(), "x");
}

TEST(Macros, DeepNestingHitsTheDepthLimit) {
    std::string text = "`define A0 x\n";
    // Each macro uses the one below it once, so the result stays a single x at any depth. Size
    // cannot stop this expansion, only depth can.
    for (int i = 1; i <= 300; ++i)
        text += "`define A" + std::to_string(i) + " `A" + std::to_string(i - 1) + "\n";
    text += "`A300\n";
    auto r = pp(text);
    ASSERT_FALSE(r->diags.empty());
    EXPECT_EQ(r->diags[0].code, DiagCode::MacroDepthExceeded);
    EXPECT_EQ(r->diags.size(), 1u);
    PreprocessorOptions small;
    // The same text passes once the limit exceeds its 300 levels, which shows that the input
    // itself is well formed.
    small.max_macro_depth = 1000;
    auto ok = pp(text, small);
    EXPECT_TRUE(ok->diags.empty());
    EXPECT_EQ(ok->text(), "x");
}

TEST(Macros, PredefinesAndBuiltins) {
    PreprocessorOptions options;
    // A name alone is defined as 1, the text after = may hold several tokens, and C= defines an
    // empty macro. That is why `C leaves no trace between 5 and a + b in the expected text.
    options.predefines = {"A", "B=5", "C=", "D=a + b"};
    auto r = pp("`A `B `C `D\n`__LINE__ `__FILE__", options);
    EXPECT_TRUE(r->diags.empty());
    EXPECT_EQ(r->text(), "1 5 a + b 2 \"t.sv\"");
    const Token* file = r->find("\"t.sv\"");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->kind(), TokenKind::StringLiteral);
    // The raw text keeps the quotes, while the value drops them.
    EXPECT_EQ(file->value_text(), "t.sv");

    PreprocessorOptions bad;
    // A macro name cannot start with a digit. The bad option surfaces among the diagnostics of the
    // run, although the source text x has no fault.
    bad.predefines = {"1X=2"};
    auto b = pp("x", bad);
    EXPECT_EQ(b->codes(), std::vector<DiagCode>{DiagCode::InvalidMacroName});
}

TEST(Macros, MacrosPersistAcrossBuffersOfOneUnit) {
    PpRun r;
    r.run({{"a.sv", "`define W 4\nmodule a; endmodule\n"}, {"b.sv", "logic [`W:0] q;\n"}});
    EXPECT_TRUE(r.diags.empty());
    // The buffers are read in the order they were pushed, so W is known by the time b.sv uses it.
    // As text() stops at the first EndOfFile, this also shows that the end of a.sv produces no
    // such token.
    EXPECT_EQ(r.text(), "module a ; endmodule logic [ 4 : 0 ] q ;");
    EXPECT_EQ(r.original_text(), "`define W 4\nmodule a; endmodule\nlogic [`W:0] q;\n");
    const Token* q = r.find("q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(r.sm.get_file_name(q->location()), "b.sv");
}

TEST(Macros, KeywordVersionApplies) {
    auto r = pp("`begin_keywords \"1364-1995\"\nlogic `define L logic\n`L\n`end_keywords\nlogic `L");
    EXPECT_TRUE(r->diags.empty());
    std::vector<TokenKind> kinds;
    for (const auto& t : r->tokens) kinds.push_back(t.kind());
    // logic is not a keyword in 1364-1995, so the plain word and the first `L are identifiers. The
    // second `L comes after `end_keywords and gives the keyword, though L was defined under the
    // older version: the version in force at the usage decides.
    EXPECT_EQ(kinds, (std::vector<TokenKind>{TokenKind::Identifier, TokenKind::Identifier, TokenKind::LogicKeyword,
                                              TokenKind::LogicKeyword, TokenKind::EndOfFile}));
    // An unknown version opens no keyword region, so both `end_keywords that follow are unmatched.
    auto bad = pp("`begin_keywords \"1900\"\n`end_keywords\n`end_keywords");
    EXPECT_EQ(bad->codes(), (std::vector<DiagCode>{DiagCode::UnknownKeywordVersion, DiagCode::MismatchedEndKeywords,
                                                   DiagCode::MismatchedEndKeywords}));
}

// The argument-binding rules of IEEE 1800-2017 22.5.1: defaults fill omitted or empty actuals,
// an empty actual without default is empty text, and a missing one without default is an error.
TEST(Macros, ActualArgumentBindingRules) {
    struct Case {
        std::string usage;
        // Empty when the number of actuals is wrong, since such a usage expands to nothing.
        std::string expected;
        std::vector<DiagCode> codes;
    };
    // The doubled commas in M1 and M2 make an empty actual visible: `M1( , 2, ) gives ( 5 , , 2 ,
    // , ), where a took its default and c, having none, became empty text.
    const std::string defs =
        "`define D(x,y) $display(\"start\", x , y, \"end\");\n"
        "`define M1(a=5,b=\"B\",c) $display(a,,b,,c);\n"
        "`define M2(a=5, b, c=\"C\") $display(a,,b,,c);\n";
    // Empty parentheses count as one empty actual, so `D() is one short for two formals, while the
    // comma in `D(,) supplies two empty ones and is accepted.
    const Case cases[] = {
        {"`D( \"msg1\" , \"msg2\" )", "$display ( \"start\" , \"msg1\" , \"msg2\" , \"end\" ) ;", {}},
        {"`D( \" msg1\", )", "$display ( \"start\" , \" msg1\" , , \"end\" ) ;", {}},
        {"`D(, \"msg2 \")", "$display ( \"start\" , , \"msg2 \" , \"end\" ) ;", {}},
        {"`D(,)", "$display ( \"start\" , , , \"end\" ) ;", {}},
        {"`D()", "", {DiagCode::TooFewMacroArgs}},
        {"`D(,,)", "", {DiagCode::TooManyMacroArgs}},
        {"`M1( , 2, 3 )", "$display ( 5 , , 2 , , 3 ) ;", {}},
        {"`M1( 1 , , 3 )", "$display ( 1 , , \"B\" , , 3 ) ;", {}},
        {"`M1( , 2, )", "$display ( 5 , , 2 , , ) ;", {}},
        {"`M1( 1 )", "", {DiagCode::TooFewMacroArgs}},
        {"`M2( 1, , 3 )", "$display ( 1 , , , , 3 ) ;", {}},
        {"`M2( , 2, )", "$display ( 5 , , 2 , , \"C\" ) ;", {}},
        {"`M2( , 2 )", "$display ( 5 , , 2 , , \"C\" ) ;", {}},
        {"`M2( 4 )", "", {DiagCode::TooFewMacroArgs}},
    };
    for (const auto& c : cases) {
        auto r = pp(defs + c.usage);
        EXPECT_EQ(r->codes(), c.codes) << c.usage;
        EXPECT_EQ(r->text(), c.expected) << c.usage;
        EXPECT_EQ(r->original_text(), defs + c.usage) << c.usage;
    }
}

TEST(Macros, ExpandedTextKeepsSpacingButNotComments) {
    auto r = pp("`define J(x) a/*c*/b x \\\n  y\nq = `J( p  /* arg */ r );");
    EXPECT_TRUE(r->diags.empty());
    std::string expanded;
    size_t comments = 0;
    for (const auto& t : r->tokens) {
        for (const auto& tr : t.trivia()) {
            if (tr.is_comment()) ++comments;
            if (tr.kind() == TriviaKind::Whitespace || tr.kind() == TriviaKind::EndOfLine) expanded += tr.raw_text();
        }
        expanded += t.raw_text();
    }
    // Each comment, and the line continuation, leaves one blank. Between p and r stand two blanks,
    // one for the comment and one more, four in all; before y stand one blank, one for the
    // continuation and the two of the next line. Blanks at the ends of the actual are dropped, and
    // the leading newline is the end of the define line.
    EXPECT_EQ(expanded, "\nq = a b p    r    y;");
    EXPECT_EQ(comments, 0u);
}
