// Preprocessor: IEEE 1800-2017 clause 22 over one or more buffers, giving the token stream the
// parser consumes.
//
// Usage:
//   SourceManager sm; Arena arena; Diagnostics diags;
//   PreprocessorOptions opts; opts.predefines = {"WIDTH=8", "SIM"};   // "SIM" has body "1"
//   Preprocessor pp(sm, opts, diags, arena);     // (arena optional: without it pp owns one)
//   pp.push_source(sm.assign_text("a.sv", text));  // or pp.push_file("a.sv") (false on failure)
//   pp.push_source(other);                         // several buffers: one compilation unit, in order
//   for (Token t = pp.next(); t.kind() != TokenKind::EndOfFile; t = pp.next()) ...
//
// What next() yields: every token after directives are carried out and macros expanded; never a
// Directive/MacroQuote/MacroPaste token. Directive lines (incl. macro usages "`FOO(a, b)"), the
// text of false conditional branches and skipped protected envelopes become trivia (kinds
// Directive / DisabledText) in front of the next token, so that the original text round-trips
// byte for byte (see the original-text rule in sv/lex/token.hpp). Tokens from a macro expansion
// have the Expanded flag and macro-expansion locations (file/line of the usage site through the
// SourceManager); the first token of an expansion carries the usage's Directive trivia. Tokens
// of included files carry locations in the included buffer. The stream ends with one EndOfFile.
// Keywords follow the `begin_keywords version in force where each token is used.
#pragma once

#include "sv/diag/diagnostic.hpp"
#include "sv/lex/lexer.hpp"
#include "sv/lex/token.hpp"
#include "sv/source/arena.hpp"
#include "sv/source/source_manager.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvel::sv {

struct PreprocessorOptions {
    // "NAME" (body "1") or "NAME=VALUE" (body VALUE, may be empty), applied before the first buffer.
    std::vector<std::string> predefines;
    // Names to leave undefined even when predefined (applied after predefines).
    std::vector<std::string> undefines;
    KeywordVersion keywords = default_keyword_version;
    uint32_t max_include_depth = 64;
    uint32_t max_macro_depth = 256;
    // Largest number of tokens one top-level macro usage may expand to.
    uint32_t max_expansion_tokens = 1u << 20;
};

// A macro as defined by `define (or a predefine).
struct MacroDefinition {
    struct Formal {
        std::string_view name;
        bool has_default = false;
        std::vector<Token> default_tokens;
    };
    std::string_view name;
    SourceLocation location;  // of the name in the `define
    bool function_like = false;
    std::vector<Formal> formals;
    std::vector<Token> body;
    bool builtin = false;     // `__FILE__, `__LINE__
};

class Preprocessor {
public:
    Preprocessor(SourceManager& sources, const PreprocessorOptions& options, Diagnostics& diags);
    Preprocessor(SourceManager& sources, const PreprocessorOptions& options, Diagnostics& diags, Arena& arena);
    ~Preprocessor();
    Preprocessor(const Preprocessor&) = delete;
    Preprocessor& operator=(const Preprocessor&) = delete;

    // Queues a buffer; buffers are read in the order pushed, as one compilation unit (macros
    // persist from one to the next).
    void push_source(BufferId buffer);
    // Loads and queues a file; false (with `error` set, nothing reported) when it cannot be read.
    bool push_file(const std::filesystem::path& path, std::string* error = nullptr);

    // The next fully preprocessed token; EndOfFile (repeatedly) at the end.
    Token next();

    // ---- macro table ----
    bool is_defined(std::string_view name) const;
    const MacroDefinition* find_macro(std::string_view name) const;
    std::vector<std::string_view> macro_names() const;

    KeywordVersion keyword_version() const;
    SourceManager& source_manager() { return sources_; }
    Arena& arena() { return *arena_; }
    Diagnostics& diagnostics() { return diags_; }

private:
    struct Impl;
    SourceManager& sources_;
    Diagnostics& diags_;
    std::unique_ptr<Arena> own_arena_;
    Arena* arena_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvel::sv
