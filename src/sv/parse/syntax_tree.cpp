/*
 * Builds a syntax tree from source buffers. Both factories create the tree, queue its buffers on
 * the preprocessor and then call parse(), which drains the preprocessor into tokens_ and lets the
 * parser build root_ from them. Preprocessor and parser report into the same diagnostics_, so one
 * list covers both phases. Buffers have to be queued before parse(), because it stops pulling
 * tokens at the first EndOfFile.
 */
#include "sv/parse/syntax_tree.hpp"

namespace korvel::sv {

SyntaxTree::SyntaxTree(SourceManager* sources, const PreprocessorOptions& options) {
    if (!sources) {
        own_sources_ = std::make_unique<SourceManager>();
        sources = own_sources_.get();
    }
    sources_ = sources;
    // The preprocessor keeps references to diagnostics_ and text_arena_, so both are declared
    // before it and are destroyed after it.
    preprocessor_ = std::make_unique<Preprocessor>(*sources_, options, diagnostics_, text_arena_);
}

SyntaxTree::~SyntaxTree() = default;

void SyntaxTree::parse(const ParserOptions& parser_options) {
    // Room for the usual token density up front: growing a vector of millions of tokens
    // copies them again and again. Untouched reserved pages cost no memory.
    std::size_t bytes = 0;
    for (BufferId buffer : buffers_) bytes += sources_->get_buffer_text(buffer).size();
    // Two buffers of 600 and 400 bytes reserve 516 tokens. Included text is not counted, so the
    // vector may still grow.
    tokens_.reserve(bytes / 2 + 16);
    for (Token t = preprocessor_->next();; t = preprocessor_->next()) {
        tokens_.push_back(t);
        if (t.kind() == TokenKind::EndOfFile) break;
    }
    SyntaxFactory factory(node_arena_);
    Parser parser(tokens_, extra_tokens_, factory, diagnostics_, parser_options);
    root_ = parser.parse_compilation_unit();
}

SyntaxTree::LoadResult SyntaxTree::from_files(std::span<const std::string> paths, SourceManager& sources,
                                              const PreprocessorOptions& options,
                                              const ParserOptions& parser_options) {
    std::shared_ptr<SyntaxTree> tree(new SyntaxTree(&sources, options));
    for (const std::string& path : paths) {
        std::string error;
        std::optional<BufferId> buffer = sources.load_file(path, &error);
        if (!buffer) return {nullptr, path, error.empty() ? std::string("cannot read file") : error};
        tree->buffers_.push_back(*buffer);
    }
    // Queued after the loading loop, so a failed load returns before anything has been
    // preprocessed.
    for (BufferId buffer : tree->buffers_) tree->preprocessor_->push_source(buffer);
    tree->parse(parser_options);
    return {tree, {}, {}};
}

std::shared_ptr<SyntaxTree> SyntaxTree::from_text(std::string_view text, std::string_view name,
                                                  const PreprocessorOptions& options, SourceManager* sources,
                                                  const ParserOptions& parser_options) {
    std::shared_ptr<SyntaxTree> tree(new SyntaxTree(sources, options));
    BufferId buffer = tree->sources_->assign_text(name, std::string(text));
    tree->buffers_.push_back(buffer);
    tree->preprocessor_->push_source(buffer);
    tree->parse(parser_options);
    return tree;
}

const SyntaxListSyntax* SyntaxTree::elaborated_members() const {
    for (const Diagnostic& d : diagnostics_)
        if (d.code == DiagCode::LimitExceeded) return nullptr;
    return root_->members();
}

}  // namespace korvel::sv
