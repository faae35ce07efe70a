/*
 * Pins down the exact text that diagnostics are printed as, with the location line, the echoed
 * source, the caret and the notes. Most tests put source text into a SourceManager, build a
 * Diagnostic at an offset in it, add the message arguments with `<<` and compare the whole output.
 * Offsets count from 0 across the buffer while printed lines and columns count from 1, so editing
 * a source string shifts the offsets behind the edit. Tests that hold their own client see its
 * text grow from report to report until `clear()`. The DiagCodes tests check the code table and
 * message filling and need no source.
 */
#include "sv/diag/diagnostic_engine.hpp"
#include "sv/diag/text_diagnostic_client.hpp"
#include "sv/source/source_manager.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace korvel::sv;

namespace {

// Wraps the one diagnostic in a span of length 1 without copying it, so single reports take the
// same path as whole lists.
std::string report(const SourceManager& sm, const Diagnostic& d) {
    return DiagnosticEngine::report_all(sm, std::span<const Diagnostic>(&d, 1));
}

}  // namespace

TEST(TextClient, ErrorWithRangeKeepsTabsInTheCaretLine) {
    SourceManager sm;
    BufferId id = sm.assign_text("rtl/core.sv", "module m;\n\tx = foo + 1;\nendmodule\n");
    // The first line takes offsets 0 to 9 and the tab is 10, so `foo` at 15 is column 6: a tab
    // counts as one column. The caret line repeats the tab itself, which keeps the caret under
    // `foo` at any tab width.
    Diagnostic d(DiagCode::UndeclaredIdentifier, SourceLocation(id, 15));
    d.add_range(SourceRange({id, 15}, {id, 18}));
    d << "foo";
    EXPECT_EQ(report(sm, d),
              "rtl/core.sv:2:6: error: use of undeclared identifier 'foo'\n"
              "\tx = foo + 1;\n"
              "\t    ^~~\n");
}

TEST(TextClient, RangesAroundTheCaretAndOnOtherLines) {
    SourceManager sm;
    BufferId id = sm.assign_text("a.sv", "assign y = a +\n  b;\n");
    // The caret is on `+` at offset 13, column 14. The range of `a` lies to its left and is drawn
    // as a separate `~` under column 12.
    Diagnostic d(DiagCode::InvalidBinaryOperands, SourceLocation(id, 13));
    d.add_range(SourceRange({id, 11}, {id, 12}));  // 'a'
    d.add_range(SourceRange({id, 17}, {id, 18}));  // 'b' on the next line: not drawn
    d << "string" << "int" << "+";
    EXPECT_EQ(report(sm, d),
              "a.sv:1:14: error: invalid operands of types string and int for operator '+'\n"
              "assign y = a +\n"
              "           ~ ^\n");
}

// Text that must stay private keeps its location line but shows no source line.
TEST(TextClient, HiddenSnippetKeepsTheLocationLineOnly) {
    SourceManager sm;
    BufferId open = sm.assign_text("open.sv", "x = foo;\n");
    BufferId hidden = sm.assign_text("ip.svp", "y = bar;\n");
    TextDiagnosticClient client;
    // The callback decides by the buffer of the location, so one client can show one buffer and
    // hide another. The id is captured by value, so the callback does not depend on the local
    // variable.
    client.set_snippet_hidden([hidden](SourceLocation loc) { return loc.buffer == hidden; });
    for (auto [id, name] : {std::pair{open, "foo"}, std::pair{hidden, "bar"}}) {
        Diagnostic d(DiagCode::UndeclaredIdentifier, SourceLocation(id, 4));
        d << name;
        // Both reports go to the same client and are read together afterwards; the two differ only
        // in name, text and the missing source lines.
        client.report(d, sm);
    }
    EXPECT_EQ(client.get_string(),
              "open.sv:1:5: error: use of undeclared identifier 'foo'\n"
              "x = foo;\n"
              "    ^\n"
              "ip.svp:1:5: error: use of undeclared identifier 'bar'\n");
}

TEST(TextClient, IncludeStackOutermostLast) {
    SourceManager sm;
    BufferId top = sm.assign_text("top.sv", "a\nb\n`include \"mid.svh\"\n");
    BufferId mid = sm.assign_text("mid.svh", "\n`include \"leaf.svh\"\n", SourceLocation(top, 4));
    BufferId leaf = sm.assign_text("leaf.svh", "bad\n", SourceLocation(mid, 1));
    Diagnostic d(DiagCode::UnexpectedToken, SourceLocation(leaf, 0));
    d << "bad";
    EXPECT_EQ(report(sm, d),
              "in file included from mid.svh:2:\n"
              "in file included from top.sv:3:\n"
              "leaf.svh:1:1: error: unexpected 'bad'\n"
              "bad\n"
              "^\n");
}

TEST(TextClient, MacroExpansionNotes) {
    SourceManager sm;
    BufferId id = sm.assign_text("t.sv", "`define ADD1(x) x + 1\nassign y = `ADD1(a);\n");
    // "`ADD1(a)" is at offset 33..41; the body token "+" is spelled at offset 18.
    BufferId exp = sm.add_expansion(id, SourceRange({id, 33}, {id, 41}), "ADD1", false);
    Diagnostic d(DiagCode::InvalidOperandType, SourceLocation(exp, 18));
    d << "string" << "+";
    EXPECT_EQ(report(sm, d),
              "t.sv:2:12: error: invalid operand type string for operator '+'\n"
              "assign y = `ADD1(a);\n"
              "           ^\n"
              "t.sv:1:19: note: expanded from macro 'ADD1'\n");
    // Argument text is written at the usage site: no note.
    BufferId arg = sm.add_expansion(id, SourceRange({id, 33}, {id, 41}), "ADD1", true);
    // Offset 39 is the `a` between the parentheses, yet the expected column is again 12, the start
    // of the whole usage.
    Diagnostic a(DiagCode::UndeclaredIdentifier, SourceLocation(arg, 39));
    a << "a";
    EXPECT_EQ(report(sm, a), "t.sv:2:12: error: use of undeclared identifier 'a'\nassign y = `ADD1(a);\n           ^\n");
}

TEST(TextClient, WarningsNotesInstancesAndNoLocation) {
    SourceManager sm;
    BufferId id = sm.assign_text("w.sv", "logic [3:0] x = 8'hFF;\n");
    Diagnostic w(DiagCode::LiteralTooWide, SourceLocation(id, 16));
    // The arguments fill the message in the order they are added: the bits needed, then the size
    // given.
    w << 8u << 4u;
    // The instance path is printed once, after the notes, although it is set before the note is
    // added.
    w.instance_path = "top.u_core";
    w.add_note(DiagCode::NoteDeclaredHere, SourceLocation(id, 12));
    EXPECT_EQ(report(sm, w),
              "w.sv:1:17: warning: literal needs 8 bits but is sized to 4: truncated [-Wwidth-trunc]\n"
              "logic [3:0] x = 8'hFF;\n"
              "                ^\n"
              "w.sv:1:13: note: declared here\n"
              "logic [3:0] x = 8'hFF;\n"
              "            ^\n"
              "  in instance: top.u_core\n");

    // Without a valid location the file prefix and the source lines are left out and the text
    // starts at the severity.
    Diagnostic none(DiagCode::TooManyErrors, SourceLocation());
    EXPECT_EQ(report(sm, none), "fatal error: too many errors emitted, stopping now\n");
    Diagnostic task(DiagCode::ErrorTask, SourceLocation());
    // The argument brings its own colon, because the message places it straight after
    // "encountered".
    task << ": boom";
    EXPECT_EQ(report(sm, task), "error: $error encountered: boom\n");
}

TEST(TextClient, ColoursOnlyWhenEnabled) {
    SourceManager sm;
    BufferId id = sm.assign_text("c.sv", "x\n");
    Diagnostic d(DiagCode::UnexpectedToken, SourceLocation(id, 0));
    d << "x";
    // The engine and the test share the client, so the test can read and reset its text while the
    // engine goes on issuing to it.
    DiagnosticEngine engine(sm);
    auto client = std::make_shared<TextDiagnosticClient>();
    engine.add_client(client);
    engine.issue(d);
    EXPECT_EQ(client->get_string().find('\x1b'), std::string::npos);
    // Without this the coloured report would be appended to the plain one and the exact comparison
    // below would fail.
    client->clear();
    client->set_color_enabled(true);
    engine.issue(d);
    EXPECT_EQ(client->get_string(),
              "\x1b[1mc.sv:1:1:\x1b[0m \x1b[1;31merror\x1b[0m: unexpected 'x'\nx\n\x1b[1;32m^\x1b[0m\n");
    Diagnostic w(DiagCode::MacroRedefined, SourceLocation(id, 0));
    client->clear();
    engine.issue(w);
    EXPECT_NE(client->get_string().find("\x1b[1;35mwarning\x1b[0m"), std::string::npos);
    // The same error was issued twice and counts twice. Clearing the client drops its text but
    // leaves the engine's counters alone.
    EXPECT_EQ(engine.error_count(), 2u);
    EXPECT_EQ(engine.warning_count(), 1u);
}

TEST(TextClient, ReportAllConcatenatesInOrder) {
    SourceManager sm;
    BufferId id = sm.assign_text("r.sv", "a\nb\n");
    Diagnostics diags;
    // Added in reverse source order on purpose: reporting must keep the order of the list, and
    // only `sort_by_location()` brings offset 0 to the front.
    diags.add(DiagCode::UnexpectedToken, SourceLocation(id, 2)) << "b";
    diags.add(DiagCode::UnexpectedToken, SourceLocation(id, 0)) << "a";
    EXPECT_EQ(DiagnosticEngine::report_all(sm, diags),
              "r.sv:2:1: error: unexpected 'b'\nb\n^\nr.sv:1:1: error: unexpected 'a'\na\n^\n");
    diags.sort_by_location();
    EXPECT_EQ(diags[0].args[0], "a");
    EXPECT_EQ(diags.error_count(), 2u);
    EXPECT_TRUE(diags.contains(DiagCode::UnexpectedToken));
    EXPECT_FALSE(diags.contains(DiagCode::ErrorTask));
}

TEST(DiagCodes, TableIsComplete) {
    std::set<std::string_view> names;
    // Codes are taken as the numbers from 0 up to the count, so the table must have an entry for
    // each of them without gaps.
    for (size_t i = 0; i < diag_code_count(); ++i) {
        auto code = DiagCode(i);
        const auto& info = get_info(code);
        EXPECT_FALSE(info.name.empty());
        EXPECT_FALSE(info.message.empty()) << info.name;
        // `insert` returns false in `second` for a name already seen, which catches two codes
        // sharing one name. The lookup below then has to lead from the name back to the same code.
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        EXPECT_EQ(diag_code_from_name(info.name), code);
        // A warning prints its option in brackets, as in `[-Wwidth-trunc]`, so it may not be
        // without one.
        if (info.severity == DiagnosticSeverity::Warning) EXPECT_FALSE(info.option.empty()) << info.name;
    }
    EXPECT_EQ(to_string(DiagCode::SysFuncHierarchicalNotAllowed), "SysFuncHierarchicalNotAllowed");
    EXPECT_TRUE(Diagnostic(DiagCode::SysFuncHierarchicalNotAllowed, {}).is_error());
    EXPECT_TRUE(Diagnostic(DiagCode::ErrorTask, {}).is_error());
    EXPECT_FALSE(Diagnostic(DiagCode::ProtectedEnvelopeSkipped, {}).is_error());
    EXPECT_EQ(get_message_template(DiagCode::ProtectedEnvelopeSkipped), "protected envelope skipped: no decryption key");
    EXPECT_FALSE(diag_code_from_name("NoSuchCode"));
}

TEST(DiagCodes, MessagesFillArgumentsSafely) {
    Diagnostic d(DiagCode::TooManyMacroArgs, {});
    // Braces inside an argument are plain text: the 2 goes into the next placeholder of the
    // message, not into `M{}`. The third placeholder has no argument and comes out empty.
    d << "M{}" << 2;
    EXPECT_EQ(d.format_message(), "too many arguments for macro 'M{}': expected 2, got ");
}

// A very long source line is echoed as a window of at most max_excerpt_width
// characters around the caret, with "..." where it was cut.
TEST(TextClient, LongLinesAreEchoedAsABoundedExcerpt) {
    const size_t limit = TextDiagnosticClient::max_excerpt_width;
    struct Case {
        std::string line;
        size_t caret;             // offset of "foo" in the line
        size_t first, last;       // the part of the line that is shown
    };
    const std::string pad(1000, 'a');
    // The first line has 4 + 1000 + 7 = 1011 characters with `foo` at 1007. Near either end the
    // window is moved inward to keep its full width; in the middle it reaches half the width to
    // each side of the caret.
    const std::vector<Case> cases = {
        {"x = " + pad + " + foo;", 1007, 1011 - limit, 1011},                                         // near the end
        {"x = foo + " + pad + ";", 4, 0, limit},                                                     // near the start
        {pad + " foo " + pad, 1001, 1001 - limit / 2, 1001 + limit / 2},                               // in the middle
    };
    for (const Case& c : cases) {
        SourceManager sm;
        BufferId id = sm.assign_text("long.sv", c.line + "\n");
        Diagnostic d(DiagCode::UndeclaredIdentifier, SourceLocation(id, uint32_t(c.caret)));
        d.add_range(SourceRange({id, uint32_t(c.caret)}, {id, uint32_t(c.caret + 3)}));
        d << "foo";
        const std::string lead = c.first > 0 ? "..." : "";
        const std::string tail = c.last < c.line.size() ? "..." : "";
        // The column in the location line is the one in the full line, such as 1008 for offset
        // 1007. The caret line counts from the start of the excerpt instead, plus three columns
        // where a leading "..." is printed.
        const std::string expected = "long.sv:1:" + std::to_string(c.caret + 1) +
                                     ": error: use of undeclared identifier 'foo'\n" + lead +
                                     c.line.substr(c.first, c.last - c.first) + tail + "\n" +
                                     std::string(lead.size() + c.caret - c.first, ' ') + "^~~\n";
        EXPECT_EQ(report(sm, d), expected) << c.caret;
    }
}

TEST(TextClient, LongLinesAndArgumentsAreCutToBoundedText) {
    SourceManager sm;
    const std::string name(1000, 'q');
    BufferId id = sm.assign_text("gen.sv", "assign y = " + std::string(5000, ' ') + name + " + 1;\n");
    // `assign y = ` takes 11 characters, so the name starts at offset 5011 and is reported as
    // column 5012.
    const uint32_t offset = 11 + 5000;
    Diagnostic d(DiagCode::UndeclaredIdentifier, SourceLocation(id, offset));
    d.add_range(SourceRange({id, offset}, {id, offset + 1000}));
    d << name;
    const std::string text = report(sm, d);
    // The message keeps the first 256 characters of the name; the snippet is a window of
    // max_excerpt_width columns around the caret, marked with "..." where the line goes on.
    const size_t half = TextDiagnosticClient::max_excerpt_width / 2;
    // The left half of the window is all spaces and the right half all `q`. The range covers 1000
    // characters, but its underline stops at the window's edge: one caret and `half - 1` tildes.
    EXPECT_EQ(text, "gen.sv:1:5012: error: use of undeclared identifier '" + std::string(256, 'q') + "...'\n" +
                        "..." + std::string(half, ' ') + std::string(half, 'q') + "...\n" +
                        std::string(3 + half, ' ') + "^" + std::string(half - 1, '~') + "\n");
    // Lines that fit are shown whole.
    BufferId short_id = sm.assign_text("s.sv", "x = yy;\n");
    // No range is added, so a lone caret is drawn although the name has two characters.
    Diagnostic s(DiagCode::UndeclaredIdentifier, SourceLocation(short_id, 4));
    s << "yy";
    EXPECT_EQ(report(sm, s), "s.sv:1:5: error: use of undeclared identifier 'yy'\nx = yy;\n    ^\n");
}
