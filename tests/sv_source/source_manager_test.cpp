/*
 * Checks the bookkeeping that turns a buffer and an offset into lines, file names, include chains
 * and macro usages, then file lookup and the arena's copies. Outside the file lookup test, texts
 * are registered directly, and line directives and expansions are added by hand. No preprocessor
 * runs, so the offsets used are positions counted in the literal texts.
 */
#include "sv/source/arena.hpp"
#include "sv/source/source_manager.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace korvel::sv;
namespace fs = std::filesystem;

TEST(SourceManager, LinesAndColumnsForEveryLineEnding) {
    SourceManager sm;
    BufferId id = sm.assign_text("t.sv", "ab\ncd\r\nef\rg\n\nh");
    struct Case {
        uint32_t offset, line, column;
        std::string_view line_text;
    };
    const Case cases[] = {
        {0, 1, 1, "ab"}, {1, 1, 2, "ab"}, {2, 1, 3, "ab"}, {3, 2, 1, "cd"}, {5, 2, 3, "cd"},
        {7, 3, 1, "ef"}, {10, 4, 1, "g"}, {12, 5, 1, ""},  {13, 6, 1, "h"},  {14, 6, 2, "h"},
    };
    for (const auto& c : cases) {
        SourceLocation loc(id, c.offset);
        EXPECT_EQ(sm.get_line_number(loc), c.line) << c.offset;
        EXPECT_EQ(sm.get_column_number(loc), c.column) << c.offset;
        EXPECT_EQ(sm.get_line_text(loc), c.line_text) << c.offset;
    }
    EXPECT_EQ(sm.get_file_name(SourceLocation(id, 0)), "t.sv");
}

TEST(SourceManager, InvalidLocationsAreHarmless) {
    SourceManager sm;
    SourceLocation none;
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(sm.get_line_number(none), 0u);
    EXPECT_EQ(sm.get_column_number(none), 0u);
    EXPECT_EQ(sm.get_file_name(none), "");
    // No buffer was ever added, so any id is unknown here; the queries answer with 0 or an empty
    // result instead of failing.
    EXPECT_EQ(sm.get_file_name(SourceLocation(BufferId{42}, 3)), "");
    EXPECT_TRUE(sm.get_include_stack(BufferId{42}).empty());
    EXPECT_EQ(sm.get_buffer_text(BufferId{0x80000005}), "");
}

TEST(SourceManager, LineDirectivesApplyFromTheNextLine) {
    SourceManager sm;
    BufferId id = sm.assign_text("a.sv", "l1\n`line 50 \"b.v\" 0\nl3\nl4\n`line 7 \"c.v\" 1\nl6\n");
    sm.add_line_directive(SourceLocation(id, 3), 50, "b.v", 0);
    // This directive starts at offset 26, so 28 lies inside it. Its exact place on the line does
    // not matter here, as the new number begins with the following line, at offset 42.
    sm.add_line_directive(SourceLocation(id, 28), 7, "c.v", 1);
    EXPECT_EQ(sm.get_line_number(SourceLocation(id, 0)), 1u);
    EXPECT_EQ(sm.get_line_number(SourceLocation(id, 5)), 2u);  // the directive's own line
    EXPECT_EQ(sm.get_file_name(SourceLocation(id, 5)), "a.sv");
    EXPECT_EQ(sm.get_line_number(SourceLocation(id, 21)), 50u);
    EXPECT_EQ(sm.get_line_number(SourceLocation(id, 24)), 51u);
    EXPECT_EQ(sm.get_file_name(SourceLocation(id, 24)), "b.v");
    EXPECT_EQ(sm.get_line_number(SourceLocation(id, 42)), 7u);
    EXPECT_EQ(sm.get_file_name(SourceLocation(id, 42)), "c.v");
    // The raw number ignores the directives: l6 is on the sixth line of the text.
    EXPECT_EQ(sm.get_raw_line_number(SourceLocation(id, 42)), 6u);
}

TEST(SourceManager, ExpansionChainsResolveToTheOutermostUsage) {
    SourceManager sm;
    BufferId file = sm.assign_text("t.sv", "`define A x\n`define B `A\ny = `B;\n");
    // `B used at line 3 column 5 (offset 29); its body (at offset 21) uses `A whose body is at offset 10.
    BufferId outer = sm.add_expansion(file, SourceRange({file, 29}, {file, 31}), "B", false);
    // The usage range lies in the outer expansion and not in the file. This link is what lets a
    // location in inner be followed out to `B.
    BufferId inner = sm.add_expansion(file, SourceRange({outer, 21}, {outer, 23}), "A", false);
    SourceLocation x(inner, 10);
    EXPECT_TRUE(sm.is_macro_location(x));
    EXPECT_EQ(sm.get_line_number(x), 3u);
    EXPECT_EQ(sm.get_column_number(x), 5u);
    EXPECT_EQ(sm.get_file_name(x), "t.sv");
    // One step out gives the place within the outer expansion, and following the chain to its end
    // gives `B at offset 29. The spelling location keeps offset 10 and only swaps the expansion
    // for the file.
    EXPECT_EQ(sm.get_expansion_location(x), SourceLocation(outer, 21));
    EXPECT_EQ(sm.get_fully_expanded_location(x), SourceLocation(file, 29));
    EXPECT_EQ(sm.get_spelling_location(x), SourceLocation(file, 10));
    EXPECT_EQ(sm.get_macro_name(x), "A");
    EXPECT_FALSE(sm.is_macro_argument(x));
}

TEST(SourceManager, FilesIncludesAndSearchOrder) {
    fs::path dir = fs::temp_directory_path() / ("korvel_sm_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "src");
    fs::create_directories(dir / "inc1");
    fs::create_directories(dir / "inc2");
    std::ofstream(dir / "src" / "top.sv") << "top\n";
    std::ofstream(dir / "src" / "both.svh") << "src\n";
    std::ofstream(dir / "inc1" / "both.svh") << "inc1\n";
    std::ofstream(dir / "inc1" / "only.svh") << "inc1\n";
    std::ofstream(dir / "inc2" / "only.svh") << "inc2\n";

    SourceManager sm;
    EXPECT_TRUE(sm.add_user_directory(dir / "inc1"));
    EXPECT_TRUE(sm.add_user_directory(dir / "inc2"));
    std::string error;
    auto top = sm.load_file(dir / "src" / "top.sv", &error);
    ASSERT_TRUE(top);
    EXPECT_TRUE(sm.is_file_buffer(*top));
    EXPECT_EQ(sm.get_buffer_text(*top), "top\n");
    EXPECT_EQ(sm.find_include("both.svh", *top), dir / "src" / "both.svh");
    // With the last argument true the includer's directory is skipped, so the copy in inc1 is
    // found instead of the one beside top.sv.
    EXPECT_EQ(sm.find_include("both.svh", *top, true), dir / "inc1" / "both.svh");
    // Both user directories hold this name; the one registered first wins.
    EXPECT_EQ(sm.find_include("only.svh", *top), dir / "inc1" / "only.svh");
    // An absolute path bypasses the search, otherwise inc1 would win again.
    EXPECT_EQ(sm.find_include((dir / "inc2" / "only.svh").string(), *top), dir / "inc2" / "only.svh");
    EXPECT_FALSE(sm.find_include("none.svh", *top));
    EXPECT_FALSE(sm.find_include("src", BufferId{}));  // directories are not include files

    // The location passed last records where the include stands. It makes the buffer an included
    // one and becomes the single entry of its stack.
    auto inc = sm.load_file(dir / "inc1" / "only.svh", &error, SourceLocation(*top, 2));
    ASSERT_TRUE(inc);
    EXPECT_TRUE(sm.is_included(*inc));
    auto stack = sm.get_include_stack(*inc);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0], SourceLocation(*top, 2));

    EXPECT_FALSE(sm.load_file(dir / "nothing.sv", &error));
    EXPECT_EQ(error, "no such file or directory");
    EXPECT_FALSE(sm.load_file(dir / "src", &error));
    EXPECT_EQ(error, "is a directory");
    fs::remove_all(dir);
}

TEST(SourceManager, MovedManagerKeepsBufferTexts) {
    SourceManager sm;
    BufferId id = sm.assign_text("t", "hello");
    std::string_view view = sm.get_buffer_text(id);
    SourceManager moved = std::move(sm);
    // Compares addresses, not contents: views handed out before a move must still point at live
    // storage. A text this short often sits inside the std::string object itself, where moving the
    // string would change its address.
    EXPECT_EQ(moved.get_buffer_text(id).data(), view.data());
    EXPECT_EQ(moved.get_buffer_name(id), "t");
}

TEST(Arena, CopiesOutliveTheirSources) {
    Arena arena;
    std::string_view copy;
    {
        std::string temp = "temporary text";
        // temp is gone before the comparison, so the view must refer to memory owned by the arena.
        copy = arena.copy_string(temp);
    }
    EXPECT_EQ(copy, "temporary text");
    int values[] = {1, 2, 3};
    auto span = arena.copy_array(std::span<const int>(values));
    // Changing the source after the copy must not show through the span.
    values[0] = 9;
    EXPECT_EQ(span[0], 1);
    EXPECT_EQ(span.size(), 3u);
    EXPECT_TRUE(arena.copy_string("").empty());
}
