/*
 * Runs the preprocessor over small source trees written to a scratch directory and checks which
 * file an include picks, how the nesting is recorded and where failures are reported. The tests
 * based on PpRun write or register their input, run it, and then compare tokens, diagnostics and
 * source manager queries. User directories have to be registered before the run, since it pushes
 * and drains the input in one call. PushFileReportsUnreadableFiles drives a Preprocessor directly,
 * because run_files asserts that each push succeeds.
 */
#include "pp_fixture.hpp"

using namespace korvel::sv;
using korvel::sv::testing::PpRun;
using korvel::sv::testing::TempDir;

TEST(Includes, NestedIncludesSearchIncluderDirThenUserDirs) {
    TempDir dir;
    auto top = dir.write("rtl/top.sv", "`include \"a.svh\"\nmodule top; `A_MACRO `C `D endmodule\n");
    dir.write("rtl/a.svh", "`define A_MACRO wire a;\n`include \"sub/b.svh\"\n");
    dir.write("rtl/sub/b.svh", "// b\n`include \"c.svh\"\n`include <d.svh>\n");
    // Competes with inc/c.svh: the copy beside b.svh must win, so `C expands to from_sub. Picking
    // the other would give from_inc and lose c_token.
    dir.write("rtl/sub/c.svh", "`define C from_sub\nc_token\n");
    dir.write("inc/c.svh", "`define C from_inc\n");
    dir.write("inc/d.svh", "`define D d_ok\n");

    PpRun r;
    ASSERT_TRUE(r.sm.add_user_directory(dir.path / "inc"));
    EXPECT_FALSE(r.sm.add_user_directory(dir.path / "missing"));
    EXPECT_FALSE(r.sm.add_user_directory(top));
    r.run_files({top});
    EXPECT_TRUE(r.diags.empty()) << (r.diags.empty() ? "" : r.diags[0].format_message());
    EXPECT_EQ(r.text(), "c_token module top ; wire a ; from_sub d_ok endmodule");

    const Token* c = r.find("c_token");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(r.sm.get_line_number(c->location()), 2u);
    EXPECT_EQ(std::filesystem::path(std::string(r.sm.get_file_name(c->location()))).filename(), "c.svh");
    auto stack = r.sm.get_include_stack(c->location().buffer);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(std::filesystem::path(std::string(r.sm.get_file_name(stack[0]))).filename(), "b.svh");
    EXPECT_EQ(r.sm.get_line_number(stack[0]), 2u);
    EXPECT_EQ(std::filesystem::path(std::string(r.sm.get_file_name(stack[1]))).filename(), "a.svh");
    EXPECT_EQ(std::filesystem::path(std::string(r.sm.get_file_name(stack[2]))).filename(), "top.sv");
    EXPECT_EQ(r.sm.get_line_number(stack[2]), 1u);
    EXPECT_EQ(r.original_text(), "`include \"a.svh\"\nmodule top; `A_MACRO `C `D endmodule\n");
}

TEST(Includes, FileNameFromAMacro) {
    TempDir dir;
    dir.write("x.svh", "inside\n");
    auto top = dir.write("top.sv", "`define F \"x.svh\"\n`include `F\nafter\n");
    PpRun r;
    r.run_files({top});
    EXPECT_TRUE(r.diags.empty());
    EXPECT_EQ(r.text(), "inside after");
}

TEST(Includes, ProblemsAreLocated) {
    TempDir dir;
    dir.write("self.svh", "`include \"self.svh\"\n");
    // A chain of distinct files deeper than the include depth limit.
    for (int i = 0; i < 70; ++i)
        dir.write("chain" + std::to_string(i) + ".svh", "`include \"chain" + std::to_string(i + 1) + ".svh\"\n");
    // A directory with the name of an include file: the lookup meets an existing entry and must
    // still answer IncludeNotFound.
    std::filesystem::create_directories(dir.path / "adir.svh");
    struct Case {
        std::string text;
        DiagCode code;
        uint32_t line;
        uint32_t column;
    };
    // Name problems are located at the operand: in the first case two blanks, the eight characters
    // of `include and one more blank put the opening quote at column 12. With no operand on the
    // line, the directive itself is the location.
    const Case cases[] = {
        {"x\n  `include \"nowhere.svh\"\ny", DiagCode::IncludeNotFound, 2, 12},
        {"`include \"adir.svh\"", DiagCode::IncludeNotFound, 1, 10},
        {"`include\nx", DiagCode::ExpectedIncludeFileName, 1, 1},
        {"`include x", DiagCode::ExpectedIncludeFileName, 1, 10},
        {"`include \"chain0.svh\"", DiagCode::IncludeDepthExceeded, 1, 1},
        // A file may be re-entered once (include guards end such cycles); a third nesting is
        // reported where it is written.
        {"`include \"self.svh\"", DiagCode::RecursiveInclude, 1, 10},
    };
    for (const auto& c : cases) {
        auto top = dir.write("top.sv", c.text);
        PpRun r;
        r.run_files({top});
        ASSERT_EQ(r.diags.size(), 1u) << c.text;
        EXPECT_EQ(r.diags[0].code, c.code) << c.text;
        SourceLocation loc = r.diags[0].location;
        if (c.code == DiagCode::IncludeDepthExceeded) {
            // chain0.svh has one include above it, so 64 means chain63.svh, whose include of
            // chain64.svh is refused. The 70 files reach past that point, so the limit stops the
            // run and not the absent chain70.svh.
            EXPECT_EQ(r.sm.get_include_stack(loc.buffer).size(), 64u);
        } else if (c.code == DiagCode::RecursiveInclude) {
            // top.sv includes self.svh, which includes itself once; the refused directive stands
            // in that second copy, with two includes above it.
            EXPECT_EQ(r.sm.get_include_stack(loc.buffer).size(), 2u);
            EXPECT_EQ(r.sm.get_line_number(loc), 1u);
            EXPECT_EQ(r.sm.get_column_number(loc), c.column);
        } else {
            EXPECT_EQ(r.sm.get_line_number(loc), c.line) << c.text;
            EXPECT_EQ(r.sm.get_column_number(loc), c.column) << c.text;
        }
        EXPECT_EQ(r.original_text(), c.text) << c.text;
    }
    EXPECT_EQ(DiagCode::IncludeNotFound, DiagCode::IncludeNotFound);
}

TEST(Includes, PushFileReportsUnreadableFiles) {
    TempDir dir;
    SourceManager sm;
    Diagnostics diags;
    Preprocessor pp(sm, {}, diags);
    std::string error;
    EXPECT_FALSE(pp.push_file(dir.path / "missing.sv", &error));
    EXPECT_EQ(error, "no such file or directory");
    EXPECT_FALSE(pp.push_file(dir.path, &error));
    EXPECT_EQ(error, "is a directory");
    // Both refusals left nothing to read, so the end comes at once and is returned again on a
    // further call. The reasons went to the error string, not to the diagnostics.
    EXPECT_EQ(pp.next().kind(), TokenKind::EndOfFile);
    EXPECT_EQ(pp.next().kind(), TokenKind::EndOfFile);
    EXPECT_TRUE(diags.empty());
}

TEST(Includes, TextBuffersFindIncludesThroughUserDirs) {
    TempDir dir;
    dir.write("inc/defs.svh", "`define V 7\n");
    PpRun r;
    ASSERT_TRUE(r.sm.add_user_directory(dir.path / "inc"));
    // The text also ends right after `V with no newline, so a usage at the very end of the input
    // must still expand.
    r.run({{"snippet", "`include \"defs.svh\"\n`V"}});
    EXPECT_TRUE(r.diags.empty());
    EXPECT_EQ(r.text(), "7");
}
