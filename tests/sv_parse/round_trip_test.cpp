// The corpus prints back byte for byte and parses without diagnostics.
#include <gtest/gtest.h>

#include "parse_test_support.hpp"

namespace korvel::sv::test {
namespace {

TEST(RoundTrip, CorpusFilesPrintBackExactlyAndParseCleanly) {
    auto files = corpus_files();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        SourceManager sources;
        sources.add_user_directory(data_dir() / "include");
        std::vector<std::string> paths{path.string()};
        auto result = SyntaxTree::from_files(paths, sources);
        // Fatal, because the lines below dereference the tree; result.error supplies the reason
        // for the failure message.
        ASSERT_TRUE(result.tree) << result.error;
        EXPECT_EQ(result.tree->to_original_text(), read_file(path));
        // Only diagnostics for which is_error() holds fail the test, so a corpus file may still
        // produce others.
        bool has_errors = false;
        for (const Diagnostic& d : result.tree->diagnostics()) has_errors = has_errors || d.is_error();
        EXPECT_FALSE(has_errors) << format_diagnostics(*result.tree);
    }
}

}  // namespace
}  // namespace korvel::sv::test
