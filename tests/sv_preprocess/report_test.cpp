/*
 * Checks what is visible of the preprocessor beyond its plain tokens: rendered diagnostics, the
 * macro table, and file and line values across includes. Two tests run files through PpRun, while
 * the table test holds its own Preprocessor, since the one inside PpRun is gone when a run ends.
 */
#include "pp_fixture.hpp"

#include "sv/diag/diagnostic_engine.hpp"

using namespace korvel::sv;
using korvel::sv::testing::PpRun;
using korvel::sv::testing::TempDir;

// Preprocessor diagnostics printed through the text client: include chain and macro notes.
TEST(Reporting, DiagnosticsInIncludedMacroExpansions) {
    TempDir dir;
    dir.write("defs.svh", "`define USE_BAD(x) x + `BAD\n");
    dir.write("body.svh", "\n  assign y = `USE_BAD(a);\n");
    auto top = dir.write("top.sv", "`include \"defs.svh\"\nmodule m;\n`include \"body.svh\"\nendmodule\n");
    PpRun r;
    r.run_files({top});
    ASSERT_EQ(r.codes(), std::vector<DiagCode>{DiagCode::UndefinedMacro});
    std::string d = (dir.path / "defs.svh").string();
    std::string b = (dir.path / "body.svh").string();
    std::string t = top.string();
    // The error is placed at the usage in body.svh and underlines all of `USE_BAD(a). The note
    // leads to the macro body, where `BAD starts at column 24 of the define line.
    EXPECT_EQ(DiagnosticEngine::report_all(r.sm, r.diags),
              "in file included from " + t + ":3:\n" +
              b + ":2:14: error: unknown macro or compiler directive '`BAD'\n"
              "  assign y = `USE_BAD(a);\n"
              "             ^~~~~~~~~~~\n" +
              d + ":1:24: note: expanded from macro 'USE_BAD'\n");
}

TEST(Reporting, MacroTableQueries) {
    SourceManager sm;
    Diagnostics diags;
    PreprocessorOptions options;
    options.predefines = {"FROM_CLI=3"};
    options.undefines = {"__FILE__"};
    Preprocessor pp(sm, options, diags);
    pp.push_source(sm.assign_text("q.sv", "`define F(a, b = 2) a*b\n`begin_keywords \"1364-2005\"\nx"));
    // Drawing x takes the preprocessor past both directives ahead of it, so F and the keyword
    // version are in effect for the queries below.
    Token x = pp.next();
    EXPECT_EQ(x.raw_text(), "x");
    EXPECT_TRUE(pp.is_defined("FROM_CLI"));
    EXPECT_TRUE(pp.is_defined("__FILE__"));  // built-ins cannot be removed
    const MacroDefinition* f = pp.find_macro("F");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->function_like);
    ASSERT_EQ(f->formals.size(), 2u);
    EXPECT_FALSE(f->formals[0].has_default);
    EXPECT_TRUE(f->formals[1].has_default);
    ASSERT_EQ(f->formals[1].default_tokens.size(), 1u);
    EXPECT_EQ(f->formals[1].default_tokens[0].raw_text(), "2");
    // The three tokens are a, * and b.
    EXPECT_EQ(f->body.size(), 3u);
    EXPECT_EQ(sm.get_line_number(f->location), 1u);
    // Predefines and built-ins are listed too, in byte order: the underscore sorts after the
    // capitals.
    EXPECT_EQ(pp.macro_names(), (std::vector<std::string_view>{"F", "FROM_CLI", "__FILE__", "__LINE__"}));
    EXPECT_EQ(pp.keyword_version(), KeywordVersion::V1364_2005);
    EXPECT_TRUE(diags.empty());
}

TEST(Reporting, FileAndLineInsideIncludes) {
    TempDir dir;
    // The `line directive numbers the line after it 40. It holds for inc.svh alone, so `__LINE__
    // in top.sv still gives 3.
    dir.write("inc.svh", "`__FILE__ `__LINE__\n`line 40 \"virtual.v\" 2\n`__FILE__ `__LINE__\n");
    auto top = dir.write("top.sv", "\n`include \"inc.svh\"\n`__LINE__\n");
    PpRun r;
    r.run_files({top});
    EXPECT_TRUE(r.diags.empty());
    EXPECT_EQ(r.text(), "\"" + (dir.path / "inc.svh").string() + "\" 1 \"virtual.v\" 40 3");
}
