/*
 * Collects the comments of SystemVerilog source with their file, line and column, and can pick out
 * those that mention coverage. For each syntax tree a fresh CommentCollector visits the tokens,
 * reads their trivia and lexes directive text a second time; the result is then sorted by
 * position. The returned comments own their strings, so they stay valid after the tree is gone.
 */
#include "frontend/comment_extractor.hpp"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <unordered_set>

#include "sv/compilation/compilation.hpp"
#include "sv/lex/lexer.hpp"
#include "sv/parse/syntax_tree.hpp"

namespace korvel::frontend {

class CommentExtractor::Impl {
public:
    std::vector<SourceComment> extract_from_tree(const std::shared_ptr<sv::SyntaxTree>& tree) const;
    static bool contains_coverage_pragma(const std::string& text);
};

namespace {

bool comes_before(const SourceComment& a, const SourceComment& b) {
    return std::tie(a.file, a.line, a.column) < std::tie(b.file, b.line, b.column);
}

// Stable, so comments with equal positions keep the order in which they were gathered. This
// matters for comments without a location, which all get column 1 of their token's line.
void sort_comments(std::vector<SourceComment>& comments) {
    std::stable_sort(comments.begin(), comments.end(), comes_before);
}

// Gathers the comments of tokens' leading trivia, each location once (every trivia item carries
// its own location; a comment without one is placed on its token's line). Comments written inside
// compiler directives (a macro's body, a macro call's arguments, the end of a directive line)
// are not trivia of the parsed tokens: the directive's text is lexed again to find them.
class CommentCollector {
public:
    explicit CommentCollector(const sv::SourceManager& sources) : sources_(sources) {}

    void add_token(const sv::Token& token) {
        for (const sv::Trivia& trivia : token.trivia()) {
            if (trivia.is_comment()) add_comment(trivia, token.location());
            else if (trivia.kind() == sv::TriviaKind::Directive) add_directive(trivia);
        }
    }

    std::vector<SourceComment> take() { return std::move(comments_); }

private:
    void add_directive(const sv::Trivia& directive) {
        // Both comment forms begin with a slash, so a directive without one is skipped without
        // starting a lexer.
        if (!directive.location().valid() || directive.raw_text().find('/') == std::string_view::npos) return;
        sv::Arena arena;
        sv::Diagnostics ignored;
        // Lexing starts at the directive's own location, so comments found here get positions in
        // the real source and can be checked against seen_. Diagnostics from this second pass are
        // dropped.
        sv::Lexer lexer(directive.raw_text(), directive.location(), arena, ignored);
        for (;;) {
            sv::Token token = lexer.lex();
            for (const sv::Trivia& t : token.trivia())
                if (t.is_comment()) add_comment(t, token.location());
            // Tested after the trivia loop because a comment at the end of the directive is
            // leading trivia of the end-of-file token; leaving earlier would lose it.
            if (token.kind() == sv::TokenKind::EndOfFile) break;
        }
    }

    void add_comment(const sv::Trivia& trivia, sv::SourceLocation token_loc) {
        sv::SourceLocation loc = trivia.location();
        // Only valid locations take part in the duplicate check. Comments without one are all
        // kept, since they could not be told apart.
        if (loc.valid() && !seen_.insert(loc).second) return;
        SourceComment comment;
        comment.text = std::string(trivia.raw_text());
        comment.is_block = trivia.kind() == sv::TriviaKind::BlockComment;
        if (loc.valid()) {
            comment.line = sources_.get_line_number(loc);
            comment.column = sources_.get_column_number(loc);
            comment.file = std::string(sources_.get_file_name(loc));
        } else {
            comment.line = sources_.get_line_number(token_loc);
            comment.column = 1;
            comment.file = std::string(sources_.get_file_name(token_loc));
        }
        comments_.push_back(std::move(comment));
    }

    const sv::SourceManager& sources_;
    std::unordered_set<sv::SourceLocation> seen_;
    std::vector<SourceComment> comments_;
};

}  // namespace

std::vector<SourceComment> CommentExtractor::Impl::extract_from_tree(const std::shared_ptr<sv::SyntaxTree>& tree) const {
    if (!tree) return {};
    CommentCollector collector(tree->source_manager());
    tree->root().for_each_token([&](const sv::Token& token) { collector.add_token(token); });
    std::vector<SourceComment> comments = collector.take();
    sort_comments(comments);
    return comments;
}

bool CommentExtractor::Impl::contains_coverage_pragma(const std::string& text) {
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // plain char can hold for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("coverage") != std::string::npos;
}

CommentExtractor::CommentExtractor() : impl_(std::make_unique<Impl>()) {}
// Defined here, like the moves below, because unique_ptr needs the complete Impl to destroy it. A
// moved-from extractor has a null impl_ and must not extract again until it is assigned a new one.
CommentExtractor::~CommentExtractor() = default;
CommentExtractor::CommentExtractor(CommentExtractor&&) noexcept = default;
CommentExtractor& CommentExtractor::operator=(CommentExtractor&&) noexcept = default;

std::vector<SourceComment> CommentExtractor::extract_from_source(const std::string& source,
                                                                 const std::string& name) const {
    if (source.empty()) return {};
    return impl_->extract_from_tree(sv::SyntaxTree::from_text(source, name));
}

std::vector<SourceComment> CommentExtractor::extract_from_compilation(const sv::Compilation& compilation) const {
    std::vector<SourceComment> comments;
    for (const std::shared_ptr<sv::SyntaxTree>& tree : compilation.get_syntax_trees()) {
        std::vector<SourceComment> part = impl_->extract_from_tree(tree);
        comments.insert(comments.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    // Each part is already sorted, but the trees come in compilation order, so the joined list
    // needs sorting again to be ordered by file.
    sort_comments(comments);
    return comments;
}

// Returns copies in the order of the input and leaves the input untouched; it does not use impl_.
std::vector<SourceComment> CommentExtractor::filter_coverage_pragmas(const std::vector<SourceComment>& comments) const {
    std::vector<SourceComment> pragmas;
    pragmas.reserve(comments.size());
    for (const SourceComment& comment : comments)
        if (Impl::contains_coverage_pragma(comment.text)) pragmas.push_back(comment);
    return pragmas;
}

}  // namespace korvel::frontend
