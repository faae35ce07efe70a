/*
 * Checks which text conditional directives let through, and how the other compiler directives are
 * diagnosed and recorded. Source text goes into a PpRun, mostly through pp(), and the tests then
 * read its tokens, diagnostics and source manager. text() shows the surviving tokens joined by
 * single blanks, while original_text() has to give back the input, skipped parts included.
 * Directives and skipped text are found in the trivia of the token after them, which is why many
 * inputs end in a marker such as x.
 */
#include "pp_fixture.hpp"

using namespace korvel::sv;
using korvel::sv::testing::PpRun;

namespace {

// Runs one file named t.sv. The tests use token pointers from find() and source locations together
// with the returned object, so keep it alive for as long as those are in use.
std::unique_ptr<PpRun> pp(const std::string& text, PreprocessorOptions options = {}) {
    auto r = std::make_unique<PpRun>();
    r->run({{"t.sv", text}}, std::move(options));
    return r;
}

}  // namespace

TEST(Conditionals, NestingTable) {
    struct Case {
        std::vector<std::string> defines;
        std::string text;
        std::string expected;
    };
    // The inner `ifdef B sits in a branch reached only when B is undefined, so "never" must not
    // appear, and its `endif must not close the outer level. With A, B and C defined, the first
    // true branch wins and `elsif C is passed over, giving "a ab tail". With C alone, the test for
    // C lies inside the skipped A branch, so the result is "none tail".
    const std::string nested =
        "`ifdef A\n"
        "  a\n"
        "  `ifdef B\n"
        "    ab\n"
        "  `elsif C\n"
        "    ac\n"
        "  `else\n"
        "    a_only\n"
        "    `ifdef B never `endif\n"
        "  `endif\n"
        "`elsif B\n"
        "  b\n"
        "`else\n"
        "  none\n"
        "`endif\n"
        "tail";
    // In the row with only B defined, B -> A is false and so is A, hence "f"; with nothing
    // defined, A <-> B compares two false values and holds. A `define in a skipped branch has no
    // effect, so Y stays undefined. In the last row the directives inside the string and the
    // comments do not count, and the `else on its own line is the one that ends the skipping.
    const Case cases[] = {
        {{}, nested, "none tail"},
        {{"A"}, nested, "a a_only tail"},
        {{"A", "B"}, nested, "a ab tail"},
        {{"A", "C"}, nested, "a ac tail"},
        {{"A", "B", "C"}, nested, "a ab tail"},
        {{"B"}, nested, "b tail"},
        {{"C"}, nested, "none tail"},
        {{}, "`ifndef X x `else y `endif", "x"},
        {{"X"}, "`ifndef X x `else y `endif", "y"},
        {{"X"}, "`ifdef X `ifdef Y p `else q `endif r `endif", "q r"},
        {{"A"}, "`ifdef (A && !B) t `else f `endif", "t"},
        {{"A", "B"}, "`ifdef (A && !B) t `else f `endif", "f"},
        {{"B"}, "`ifdef (A || (B -> A)) t `else f `endif", "f"},
        {{}, "`ifdef (A <-> B) t `else f `endif", "t"},
        {{}, "`ifdef X\n`define Y\n`endif\n`ifdef Y bad `else good `endif", "good"},
        {{}, "`ifdef X\n  \"`endif\" /* `else */ // `endif\n`else ok `endif", "ok"},
    };
    for (const auto& c : cases) {
        PreprocessorOptions options;
        options.predefines = c.defines;
        auto r = pp(c.text, options);
        EXPECT_TRUE(r->diags.empty()) << c.text << ": " << (r->diags.empty() ? "" : to_string(r->diags[0].code));
        EXPECT_EQ(r->text(), c.expected) << c.text;
        EXPECT_EQ(r->original_text(), c.text) << c.text;
    }
}

TEST(Conditionals, DisabledTextIsTrivia) {
    auto r = pp("`ifdef X\nhidden stuff\n`else\nshown\n`endif\n");
    const Token* shown = r->find("shown");
    ASSERT_NE(shown, nullptr);
    std::vector<TriviaKind> kinds;
    for (const auto& t : shown->trivia()) kinds.push_back(t.kind());
    using T = TriviaKind;
    // Only what precedes the token is listed: the `ifdef, the skipped text, the `else and its line
    // break. The `endif comes after "shown" and belongs to a later token.
    EXPECT_EQ(kinds, (std::vector<T>{T::Directive, T::DisabledText, T::Directive, T::EndOfLine}));
    // Skipped text begins right after the condition name, so it includes the line break that ends
    // the `ifdef line.
    EXPECT_EQ(shown->trivia()[1].raw_text(), "\nhidden stuff\n");
    EXPECT_EQ(r->sm.get_line_number(shown->trivia()[2].location()), 3u);
}

TEST(Conditionals, UnbalancedDirectivesAreReported) {
    struct Case {
        std::string text;
        std::vector<DiagCode> codes;
        uint32_t line;
    };
    const Case cases[] = {
        {"x\n`endif", {DiagCode::UnexpectedConditional}, 2},
        {"`else", {DiagCode::UnexpectedConditional}, 1},
        {"`ifdef A\nx", {DiagCode::UnterminatedConditional}, 1},
        {"y\n`ifndef A\nx", {DiagCode::UnterminatedConditional}, 2},
        {"`ifdef A `else `else `endif", {DiagCode::ElseAfterElse}, 1},
        {"`ifndef A `else `elsif B `endif", {DiagCode::ElseAfterElse}, 1},
        {"`ifdef\nx `endif", {DiagCode::ExpectedConditionName}, 1},
        {"`ifdef (A && ) x `endif", {DiagCode::InvalidConditionExpression}, 1},
    };
    for (const auto& c : cases) {
        auto r = pp(c.text);
        EXPECT_EQ(r->codes(), c.codes) << c.text;
        // Only the first diagnostic's line is compared; the guard keeps a row that wrongly
        // produced none from indexing an empty list.
        if (!r->diags.empty()) {
            EXPECT_EQ(r->sm.get_line_number(r->diags[0].location), c.line) << c.text;
        }
        EXPECT_EQ(r->original_text(), c.text) << c.text;
    }
}

// Nesting does not carry over between the files of a run: the `endif in b.sv cannot close the
// `ifdef of a.sv, so each file gets its own diagnostic.
TEST(Conditionals, ConditionalsMustCloseInTheirFile) {
    PpRun r;
    r.run({{"a.sv", "`ifdef A\n"}, {"b.sv", "x\n`endif\n"}});
    EXPECT_EQ(r.codes(), (std::vector<DiagCode>{DiagCode::UnterminatedConditional, DiagCode::UnexpectedConditional}));
}

TEST(Directives, LineDirectiveChangesReportedPositions) {
    // The number applies to the line after the directive: b, on the third physical line, is
    // reported as 100 and c as 101. Positions before the directive keep their own line and file
    // name.
    auto r = pp("a\n`line 100 \"orig.v\" 0\nb\nc\n");
    const Token* b = r->find("b");
    const Token* c = r->find("c");
    const Token* a = r->find("a");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(r->sm.get_line_number(a->location()), 1u);
    EXPECT_EQ(r->sm.get_file_name(a->location()), "t.sv");
    EXPECT_EQ(r->sm.get_line_number(b->location()), 100u);
    EXPECT_EQ(r->sm.get_line_number(c->location()), 101u);
    EXPECT_EQ(r->sm.get_file_name(c->location()), "orig.v");
    // The raw line number ignores `line and stays physical.
    EXPECT_EQ(r->sm.get_raw_line_number(c->location()), 4u);

    auto l = pp("`line 5 \"x.v\" 0\n`__LINE__ `__FILE__");
    EXPECT_EQ(l->text(), "5 \"x.v\"");
}

TEST(Directives, OtherDirectivesAreCheckedAndKept) {
    struct Case {
        std::string text;
        std::vector<DiagCode> codes;
        DirectiveKind kind;
    };
    // A precision coarser than the unit (1ps/1ns) has its own code, while a magnitude of 3 or a
    // missing precision counts as a malformed timescale. Rows with x on the directive's own line
    // check that only the operands are consumed and x stays an ordinary token.
    const Case cases[] = {
        {"`timescale 1ns/1ps\nx", {}, DirectiveKind::Timescale},
        {"`timescale 10 us / 100 ns\nx", {}, DirectiveKind::Timescale},
        {"`timescale 1ps/1ns\nx", {DiagCode::TimescalePrecision}, DirectiveKind::Timescale},
        {"`timescale 3ns/1ps\nx", {DiagCode::ExpectedTimescale}, DirectiveKind::Timescale},
        {"`timescale 1ns\nx", {DiagCode::ExpectedTimescale}, DirectiveKind::Timescale},
        {"`default_nettype none\nx", {}, DirectiveKind::DefaultNetType},
        {"`default_nettype wire x", {}, DirectiveKind::DefaultNetType},
        {"`default_nettype logic\nx", {DiagCode::ExpectedNetType}, DirectiveKind::DefaultNetType},
        {"`unconnected_drive pull1 x", {}, DirectiveKind::UnconnectedDrive},
        {"`unconnected_drive weak1\nx", {DiagCode::ExpectedDriveStrength}, DirectiveKind::UnconnectedDrive},
        {"`nounconnected_drive x", {}, DirectiveKind::NoUnconnectedDrive},
        {"`celldefine x", {}, DirectiveKind::CellDefine},
        {"`endcelldefine x", {}, DirectiveKind::EndCellDefine},
        {"`resetall x", {}, DirectiveKind::ResetAll},
        {"`pragma foo bar\nx", {DiagCode::UnknownPragma}, DirectiveKind::Pragma},
        {"`pragma protect author=\"me\"\nx", {}, DirectiveKind::Pragma},
        {"`pragma\nx", {DiagCode::ExpectedPragmaName}, DirectiveKind::Pragma},
        {"`line 1 \"a\" 3\nx", {DiagCode::InvalidLineLevel}, DirectiveKind::Line},
        {"`line x\nx", {DiagCode::ExpectedLineDirective}, DirectiveKind::Line},
        {"`line 0 \"a\" 0\nx", {DiagCode::ExpectedLineDirective}, DirectiveKind::Line},
        {"`delay_mode_zero x", {}, DirectiveKind::DelayModeZero},
        {"`default_decay_time 10 x", {}, DirectiveKind::DefaultDecayTime},
    };
    for (const auto& c : cases) {
        auto r = pp(c.text);
        EXPECT_EQ(r->codes(), c.codes) << c.text;
        // The marker must survive a rejected directive too, and the directive must still be
        // recorded in its trivia with the right kind.
        const Token* x = r->find("x");
        ASSERT_NE(x, nullptr) << c.text;
        const DirectiveInfo* info = nullptr;
        for (const auto& tr : x->trivia())
            if (tr.directive()) info = tr.directive();
        ASSERT_NE(info, nullptr) << c.text;
        EXPECT_EQ(info->kind, c.kind) << c.text;
        EXPECT_EQ(r->original_text(), c.text) << c.text;
    }
    auto t = pp("`timescale 1ns / 10ps\nx");
    const DirectiveInfo* info = t->find("x")->trivia()[0].directive();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "timescale");
    // The three tokens are 1ns, the slash and 10ps; the directive's name is held apart from them,
    // without its backtick.
    ASSERT_EQ(info->tokens.size(), 3u);
    EXPECT_EQ(info->tokens[2].raw_text(), "10ps");
}

TEST(Directives, ProtectedEnvelopeIsSkippedWithAWarning) {
    // The body includes an undefined macro, a lone quote and control bytes, which would raise
    // further diagnostics if it were read as source. Expecting only the envelope warning shows
    // that it is skipped unread.
    std::string text =
        "module before; endmodule\n"
        "`pragma protect begin_protected\n"
        "`pragma protect encrypt_agent=\"x\"\n"
        "`pragma protect data_method=\"aes128-cbc\"\n"
        "`pragma protect data_block\n"
        "Qm9ndXMgZGF0YSBgZW5kaWYgIiB1bnRlcm1pbmF0ZWQgLyo=\n"
        "\x01\x02 `undefined \" '''\n"
        "`pragma protect end_protected\n"
        "module after; endmodule\n";
    auto r = pp(text);
    EXPECT_EQ(r->codes(), std::vector<DiagCode>{DiagCode::ProtectedEnvelopeSkipped});
    EXPECT_EQ(r->sm.get_line_number(r->diags[0].location), 2u);
    EXPECT_EQ(r->text(), "module before ; endmodule module after ; endmodule");
    EXPECT_EQ(r->original_text(), text);
    std::vector<std::pair<TriviaKind, std::string>> trivia;
    for (const auto& tr : r->tokens[4].trivia()) {
        trivia.emplace_back(tr.kind(), tr.directive() ? std::string(to_string(tr.directive()->kind)) : "");
    }
    using T = TriviaKind;
    EXPECT_EQ(trivia, (std::vector<std::pair<TriviaKind, std::string>>{{T::EndOfLine, ""},
                                                                       {T::Directive, "ProtectedEnvelope"},
                                                                       {T::DisabledText, ""},
                                                                       {T::Directive, "Pragma"},
                                                                       {T::EndOfLine, ""}}));

    auto u = pp("`pragma protect begin_protected\nabc\n");
    EXPECT_EQ(u->codes(), (std::vector<DiagCode>{DiagCode::ProtectedEnvelopeSkipped,
                                                 DiagCode::UnterminatedProtectedEnvelope}));
    EXPECT_EQ(u->text(), "");
}

TEST(Directives, UnknownDirectiveIsAnUndefinedMacro) {
    auto r = pp("module m;\n  `foo_bar(1)\nendmodule");
    ASSERT_EQ(r->codes(), std::vector<DiagCode>{DiagCode::UndefinedMacro});
    EXPECT_EQ(r->diags[0].format_message(), "unknown macro or compiler directive '`foo_bar'");
    EXPECT_EQ(r->sm.get_column_number(r->diags[0].location), 3u);
    // Only the unknown name is dropped; the parentheses after it are not taken as macro arguments
    // and stay as tokens.
    EXPECT_EQ(r->text(), "module m ; ( 1 ) endmodule");
}
