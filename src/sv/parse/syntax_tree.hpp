// SyntaxTree: the parse of one compilation unit (one or more files, or one text).
//
// Usage:
//   SourceManager sm;
//   auto result = SyntaxTree::from_files(paths, sm);          // all files as one compilation unit
//   if (!result.tree) report(result.failed_path, result.error); // a file could not be loaded
//   auto tree = SyntaxTree::from_text("module m; endmodule", "snippet.sv");  // private manager
//   tree->root();           // CompilationUnitSyntax
//   tree->diagnostics();    // preprocessing and parsing diagnostics
//   tree->to_original_text() == text of the files, concatenated, byte for byte
// The tree owns its tokens and nodes; the source manager (given or private) must outlive it.
#pragma once

#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sv/diag/diagnostic.hpp"
#include "sv/parse/parser.hpp"
#include "sv/preprocess/preprocessor.hpp"
#include "sv/source/arena.hpp"
#include "sv/source/source_manager.hpp"
#include "sv/syntax/syntax_arena.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

class SyntaxTree {
public:
    struct LoadResult {
        std::shared_ptr<SyntaxTree> tree;  // null when a file could not be loaded
        std::string failed_path;           // the first file that could not be loaded
        std::string error;                 // why ("no such file", "is a directory", ...)
    };

    // Preprocesses and parses `paths` in order as one compilation unit on `sources`.
    static LoadResult from_files(std::span<const std::string> paths, SourceManager& sources,
                                 const PreprocessorOptions& options = {}, const ParserOptions& parser_options = {});
    // Parses `text` as a tree of its own, in a buffer named `name`. Without `sources` the
    // tree owns a private source manager.
    static std::shared_ptr<SyntaxTree> from_text(std::string_view text, std::string_view name = "source",
                                                 const PreprocessorOptions& options = {},
                                                 SourceManager* sources = nullptr,
                                                 const ParserOptions& parser_options = {});

    SyntaxTree(const SyntaxTree&) = delete;
    SyntaxTree& operator=(const SyntaxTree&) = delete;
    ~SyntaxTree();

    const CompilationUnitSyntax& root() const { return *root_; }
    const SourceManager& source_manager() const { return *sources_; }
    SourceManager& source_manager() { return *sources_; }
    std::span<const Diagnostic> diagnostics() const { return diagnostics_; }
    // The top-level members that elaboration sees. None when parsing hit the nesting limit:
    // like a compiler's bracket-depth error, that error is fatal, since elaborating what
    // recovery made of the rest of such a file only buries it under follow-on errors.
    const SyntaxListSyntax* elaborated_members() const;
    // The top-level buffers the tree was parsed from, in order.
    const std::vector<BufferId>& buffers() const { return buffers_; }
    // The text of the tree as written (see SyntaxNode::to_original_text).
    std::string to_original_text() const { return root_->to_original_text(*sources_); }
    std::size_t token_count() const { return tokens_.size(); }

private:
    explicit SyntaxTree(SourceManager* sources, const PreprocessorOptions& options);
    void parse(const ParserOptions& parser_options);

    std::unique_ptr<SourceManager> own_sources_;
    SourceManager* sources_;
    Arena text_arena_;
    Diagnostics diagnostics_;
    std::unique_ptr<Preprocessor> preprocessor_;
    std::vector<BufferId> buffers_;
    std::vector<Token> tokens_;
    std::deque<Token> extra_tokens_;
    SyntaxArena node_arena_;
    const CompilationUnitSyntax* root_ = nullptr;
};

}  // namespace korvel::sv
