// CommentExtractor: every comment form with its file, line and column, in sources parsed on their
// own and in compilations (several files, included files, macro definitions and macro calls), the
// order of the result and the coverage filter.
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "frontend/comment_extractor.hpp"
#include "frontend/slang_compiler.hpp"

namespace korvel::frontend {
namespace {

namespace fs = std::filesystem;

// text, line, column, file, block
using Row = std::tuple<std::string, uint32_t, uint32_t, std::string, bool>;

// Turns the comments into tuples so that one EXPECT_EQ checks content and order together. Line and
// column have the same type, so swapping them here or in an expected row would still compile.
std::vector<Row> rows(const std::vector<SourceComment>& comments) {
    std::vector<Row> out;
    for (const SourceComment& c : comments) out.emplace_back(c.text, c.line, c.column, c.file, c.is_block);
    return out;
}

// Sets the text and leaves the position fields at their defaults, which is enough for the filter
// test because it compares texts alone.
SourceComment comment(std::string text) {
    SourceComment c;
    c.text = std::move(text);
    return c;
}

// A fresh directory for source files, removed with the object.
class SourceDir {
public:
    // The process id keeps test programs running at the same time apart. Two objects alive in one
    // process would share the path, and the second would delete the files of the first, so a test
    // holds one at a time. Clearing the path first drops what an aborted run with the same id left
    // behind.
    SourceDir() : path_(fs::temp_directory_path() / ("korvel_comments_" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_ / "inc");
    }
    // The error_code overload reports a failed removal without throwing, since an exception
    // leaving a destructor would end the test program.
    ~SourceDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the path is returned. A name such as inc/defs.svh needs its directory to exist already; the
    // constructor makes inc.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name) << text;
        return (path_ / name).string();
    }
    std::string path(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

TEST(CommentExtractor, EveryCommentFormWithItsPosition) {
    const std::string source =
        "// header line\n"                     // line 1
        "module m(input logic a); /* ports */\n"  // line 2
        "  logic b; // trailing\n"             // line 3
        "  /* block\n"                         // line 4
        "     over lines */ assign b = a;\n"   // line 5
        "`ifdef NEVER\n"                       // line 6
        "  // disabled text is not compiled\n"  // line 7
        "`endif\n"                             // line 8
        "\t/**/ endmodule\n"                   // line 9
        "// last line without a newline";      // line 10
    CommentExtractor extractor;
    EXPECT_EQ(rows(extractor.extract_from_source(source, "m.sv")),
              (std::vector<Row>{
                  {"// header line", 1, 1, "m.sv", false},
                  {"/* ports */", 2, 26, "m.sv", true},
                  {"// trailing", 3, 12, "m.sv", false},
                  {"/* block\n     over lines */", 4, 3, "m.sv", true},
                  {"/**/", 9, 2, "m.sv", true},
                  {"// last line without a newline", 10, 1, "m.sv", false},
              }));
}

TEST(CommentExtractor, TextsWithoutCommentsGiveNothing) {
    CommentExtractor extractor;
    EXPECT_TRUE(extractor.extract_from_source("", "empty.sv").empty());
    EXPECT_TRUE(extractor.extract_from_source("module m; wire w; endmodule\n", "plain.sv").empty());
    // Comment markers inside a string literal are not comments.
    EXPECT_TRUE(extractor.extract_from_source("module m; initial $display(\"// not /* a */ comment\"); endmodule\n",
                                              "str.sv")
                    .empty());
}

TEST(CommentExtractor, CompilationGroupsFilesByNameThenLineAndColumn) {
    SourceDir dir;
    // Included file: its comments report the included file and its own lines.
    dir.write("inc/defs.svh",
              "// defs first line\n"
              "`define STEP(x) (x /* in macro */ + 1) // after the body\n"
              "`define TWICE(x) \\\n"
              "  (2 * /* second line */ x)\n"
              "localparam int P = 1; // defs\n");
    std::string b = dir.write("b.sv",
                              "module b; // b one\n"
                              "`include \"defs.svh\" // included here\n"
                              "  int v = `STEP(P /* argument */);\n"
                              "  int w = `TWICE(P); // b four\n"
                              "endmodule\n");
    std::string a = dir.write("a.sv", "/* a one */ module a; endmodule\n// a two\n");
    SlangCompiler compiler;
    // The header lies in inc and not beside b.sv, so the include directive in b.sv depends on this
    // directory.
    ASSERT_TRUE(compiler.add_include_dir(dir.path("inc")));
    ASSERT_TRUE(compiler.add_file(b));
    ASSERT_TRUE(compiler.add_file(a));
    ASSERT_TRUE(compiler.compile());
    ASSERT_FALSE(compiler.has_errors());
    // Included files are expected under the include directory joined with the file name, the same
    // text that path() builds.
    std::string defs = dir.path("inc/defs.svh");
    CommentExtractor extractor;
    EXPECT_EQ(rows(extractor.extract_from_compilation(*compiler.get_compilation())),
              (std::vector<Row>{
                  {"/* a one */", 1, 1, a, true},
                  {"// a two", 2, 1, a, false},
                  {"// b one", 1, 11, b, false},
                  {"// included here", 2, 21, b, false},
                  {"/* argument */", 3, 19, b, true},
                  {"// b four", 4, 22, b, false},
                  {"// defs first line", 1, 1, defs, false},
                  {"/* in macro */", 2, 20, defs, true},
                  {"// after the body", 2, 40, defs, false},
                  {"/* second line */", 4, 8, defs, true},
                  {"// defs", 5, 23, defs, false},
              }));
}

// The word may be part of a longer one, as in COVERAGE_EXCLUDE, but must be unbroken, so "cover
// age" is dropped. Kept comments retain their original spelling, and an empty list gives an empty
// list.
TEST(CommentExtractor, CoverageFilterIgnoresCaseAndKeepsOrder) {
    std::vector<SourceComment> comments = {
        comment("// coverage off"), comment("/* Coverage ON */"), comment("// cover age"),
        comment("// no pragma"),    comment("/* COVERAGE_EXCLUDE */"),
    };
    CommentExtractor extractor;
    std::vector<std::string> kept;
    for (const SourceComment& c : extractor.filter_coverage_pragmas(comments)) kept.push_back(c.text);
    EXPECT_EQ(kept, (std::vector<std::string>{"// coverage off", "/* Coverage ON */", "/* COVERAGE_EXCLUDE */"}));
    EXPECT_TRUE(extractor.filter_coverage_pragmas({}).empty());
}

}  // namespace
}  // namespace korvel::frontend
