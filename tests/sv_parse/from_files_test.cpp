// SyntaxTree::from_files and from_text: compilation units, load failures, options.
#include <gtest/gtest.h>

#include <cstdlib>

#include "parse_test_support.hpp"

namespace korvel::sv::test {
namespace {

// Loads source text into syntax trees from disk and from memory, then checks the diagnostics, the
// recorded file names and whether the text prints back unchanged. The fixture gives each test its
// own temporary directory: SetUp creates it, write fills it and returns the paths handed to
// from_files, and TearDown deletes it. The in-memory tests need no fixture. The last tests run
// installed example designs through one shared checker and skip when there are none.
class FromFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep the directory apart from those of other tests and of
        // other test processes running at the same time.
        dir_ = std::filesystem::temp_directory_path() /
               ("korvel_parse_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& text) {
        auto path = dir_ / name;
        // Binary mode keeps line endings as given, so the text can be compared byte for byte. The
        // temporary stream closes at the end of this statement, so the file is complete before its
        // path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path dir_;
};

TEST_F(FromFilesTest, FilesFormOneCompilationUnitInOrder) {
    // The macro W is defined only in a.sv and used in b.sv, so clean diagnostics show that the
    // files share macros and are read in the listed order.
    std::vector<std::string> paths{write("a.sv", "`define W 4\nmodule a; endmodule\n"),
                                   write("b.sv", "module b; logic [`W-1:0] x; endmodule\n")};
    SourceManager sources;
    auto result = SyntaxTree::from_files(paths, sources);
    ASSERT_TRUE(result.tree);
    EXPECT_TRUE(result.tree->diagnostics().empty()) << format_diagnostics(*result.tree);
    EXPECT_EQ(result.tree->buffers().size(), 2u);
    EXPECT_EQ(count_kind(result.tree->root(), SyntaxKind::ModuleDeclaration), 2u);
    EXPECT_EQ(result.tree->to_original_text(), read_file(paths[0]) + read_file(paths[1]));
    // Locations name their own file.
    const auto* second = result.tree->root().members()->element_node(1);
    EXPECT_EQ(std::filesystem::path(std::string(sources.get_file_name(second->source_range().start))).filename(), "b.sv");
}

TEST_F(FromFilesTest, MissingFileOrDirectoryGivesNoTreeAndNamesTheFile) {
    // The first file is valid: a single unreadable path is enough to get no tree at all.
    std::vector<std::string> missing{write("ok.sv", "module ok; endmodule\n"), (dir_ / "absent.sv").string()};
    SourceManager sources;
    auto result = SyntaxTree::from_files(missing, sources);
    EXPECT_EQ(result.tree, nullptr);
    EXPECT_EQ(result.failed_path, missing[1]);
    EXPECT_FALSE(result.error.empty());

    std::vector<std::string> directory{dir_.string()};
    auto result2 = SyntaxTree::from_files(directory, sources);
    EXPECT_EQ(result2.tree, nullptr);
    EXPECT_EQ(result2.failed_path, dir_.string());
}

TEST_F(FromFilesTest, IncludedFilesAreParsedButNotPrintedAsOriginalText) {
    write("inc.svh", "wire from_include;\n");
    std::vector<std::string> paths{write("top.sv", "module t;\n`include \"inc.svh\"\nendmodule\n")};
    SourceManager sources;
    auto result = SyntaxTree::from_files(paths, sources);
    ASSERT_TRUE(result.tree);
    EXPECT_TRUE(result.tree->diagnostics().empty()) << format_diagnostics(*result.tree);
    // The included wire is a real node in the tree and appears in the root's to_string, yet
    // to_original_text must equal top.sv alone, with the include line left as written.
    EXPECT_NE(find_first(result.tree->root(), SyntaxKind::NetDeclaration), nullptr);
    EXPECT_EQ(result.tree->to_original_text(), read_file(paths[0]));
    EXPECT_NE(result.tree->root().to_string().find("from_include"), std::string::npos);
}

TEST(FromText, PredefinesAndPrivateSourceManager) {
    PreprocessorOptions options;
    // Both forms are covered: a name with a value and a bare name, which is enough for `ifdef.
    options.predefines = {"WIDTH=12", "USE_B"};
    auto tree = SyntaxTree::from_text("`ifdef USE_B\nmodule b; logic [`WIDTH-1:0] x; endmodule\n`endif\n", "gen.sv", options);
    EXPECT_TRUE(tree->diagnostics().empty()) << format_diagnostics(*tree);
    const auto* module = find_first(tree->root(), SyntaxKind::ModuleDeclaration);
    ASSERT_NE(module, nullptr);
    // No source manager was passed in, so the tree has to supply the one that resolves its
    // locations.
    EXPECT_EQ(tree->source_manager().get_file_name(module->source_range().start), "gen.sv");
    EXPECT_NE(module->to_string().find("12-1"), std::string::npos);
}

TEST(FromText, EmptyTextGivesAnEmptyUnit) {
    auto tree = SyntaxTree::from_text("", "empty.sv");
    EXPECT_TRUE(tree->diagnostics().empty());
    // An empty unit has a null member list, not an empty one, so callers must test for null. The
    // end-of-file token is still there.
    EXPECT_EQ(tree->root().members(), nullptr);
    EXPECT_EQ(tree->root().end_of_file()->kind(), TokenKind::EndOfFile);
    EXPECT_EQ(tree->to_original_text(), "");
}

// Example designs shipped with Debian's iverilog and verilator packages (read in place).
// All must print back exactly; the verilator examples are SystemVerilog and must parse
// without errors (iverilog's are Verilog-2001 with vendor extensions such as $attribute
// and "bit" used as a name, which SystemVerilog rejects).
std::vector<std::filesystem::path> example_files(const char* dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A missing directory gives an empty list and no exception, which check_examples turns into a
    // skip.
    if (!std::filesystem::is_directory(dir, ec)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
        auto ext = entry.path().extension();
        if (ext == ".v" || ext == ".sv" || ext == ".vl") files.push_back(entry.path());
    }
    // Directory iteration order is unspecified; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

void check_examples(const char* dir, bool require_clean) {
    auto files = example_files(dir);
    // GTEST_SKIP and ASSERT_TRUE return from the current function, so this helper has to return
    // void.
    if (files.empty()) GTEST_SKIP() << "no example files in " << dir;
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        // A new manager and a one-element path list make each example its own compilation unit, so
        // macros do not carry over from one file to the next.
        SourceManager sources;
        std::vector<std::string> paths{path.string()};
        auto result = SyntaxTree::from_files(paths, sources);
        ASSERT_TRUE(result.tree) << result.error;
        // The round trip is required in both modes; require_clean only adds the check for errors
        // below.
        EXPECT_EQ(result.tree->to_original_text(), read_file(path));
        for (const Diagnostic& d : result.tree->diagnostics()) {
            EXPECT_TRUE(d.location.valid());
            // Example files may include headers that are not installed.
            if (!require_clean || d.code == DiagCode::IncludeNotFound || d.code == DiagCode::UndefinedMacro) continue;
            EXPECT_FALSE(d.is_error()) << format_diagnostics(*result.tree);
        }
    }
}

TEST(ExternalExamples, VerilatorExamplesParseCleanly) { check_examples("/usr/share/verilator/examples", true); }

TEST(ExternalExamples, IverilogExamplesRoundTrip) { check_examples("/usr/share/doc/iverilog/examples", false); }

}  // namespace
}  // namespace korvel::sv::test
