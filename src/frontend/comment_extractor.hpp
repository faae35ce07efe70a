// CommentExtractor: the comments of SystemVerilog sources, with file, line and column, taken
// from the leading trivia of every token of the syntax trees (the end-of-file token included,
// so a comment on the last line is found too). Comments in included files report the included
// file; comments that came out of a macro expansion report the macro's usage site.
//
// Usage:
//   CommentExtractor extractor;
//   auto all = extractor.extract_from_source(text, "top.sv");       // parses the text on its own
//   auto all2 = extractor.extract_from_compilation(*compiler.get_compilation());
//   auto pragmas = extractor.filter_coverage_pragmas(all);          // text mentions "coverage"
// Results are ordered by file name (byte-wise), then line, then column.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel::sv {
class Compilation;
}

namespace korvel::frontend {

struct SourceComment {
    std::string text;  // raw text with its delimiters: "// ..." or "/* ... */"
    uint32_t line = 0;
    uint32_t column = 0;
    std::string file;
    bool is_block = false;
};

class CommentExtractor {
public:
    CommentExtractor();
    ~CommentExtractor();
    CommentExtractor(CommentExtractor&&) noexcept;
    CommentExtractor& operator=(CommentExtractor&&) noexcept;
    CommentExtractor(const CommentExtractor&) = delete;
    CommentExtractor& operator=(const CommentExtractor&) = delete;

    // Parses `source` as a tree of its own in a buffer named `name`; "" gives no comments.
    std::vector<SourceComment> extract_from_source(const std::string& source, const std::string& name) const;
    // The comments of every syntax tree of the compilation.
    std::vector<SourceComment> extract_from_compilation(const sv::Compilation& compilation) const;
    // The comments whose text, lower-cased, contains "coverage", in their order.
    std::vector<SourceComment> filter_coverage_pragmas(const std::vector<SourceComment>& comments) const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvel::frontend
