// Helpers shared by the parser tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sv/diag/diagnostic_engine.hpp"
#include "sv/parse/syntax_tree.hpp"

namespace korvel::sv::test {

// Gives the parser tests file access, diagnostic text and searches over the syntax tree. The
// corpus is found under KORVEL_SOURCE_DIR, a macro that has to be defined when the tests are
// compiled. The two tree helpers walk depth first through child_node and skip positions where it
// returns null.
inline std::filesystem::path data_dir() { return std::filesystem::path(KORVEL_SOURCE_DIR) / "tests/sv_parse/data"; }

inline std::string read_file(const std::filesystem::path& path) {
    // Binary mode avoids newline translation, which would break exact round-trip comparisons.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every .sv/.v file of the corpus (not the include-only .svh files), sorted.
inline std::vector<std::filesystem::path> corpus_files() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir())) {
        auto ext = entry.path().extension();
        if (ext == ".sv" || ext == ".v") files.push_back(entry.path());
    }
    // A fixed order matters to tests that draw random numbers file by file.
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string format_diagnostics(const SyntaxTree& tree) {
    std::vector<Diagnostic> diags(tree.diagnostics().begin(), tree.diagnostics().end());
    return DiagnosticEngine::report_all(tree.source_manager(), diags);
}

// The first node of `kind` below `node` in source order (null when none).
inline const SyntaxNode* find_first(const SyntaxNode& node, SyntaxKind kind) {
    // The starting node is tested too, before its children.
    if (node.kind() == kind) return &node;
    for (std::size_t i = 0; i < node.child_count(); ++i) {
        if (const SyntaxNode* child = node.child_node(i)) {
            if (const SyntaxNode* found = find_first(*child, kind)) return found;
        }
    }
    return nullptr;
}

inline std::size_t count_kind(const SyntaxNode& node, SyntaxKind kind) {
    std::size_t n = node.kind() == kind ? 1 : 0;
    for (std::size_t i = 0; i < node.child_count(); ++i) {
        // The walk goes on below a match, so nested nodes of the same kind are counted as well.
        if (const SyntaxNode* child = node.child_node(i)) n += count_kind(*child, kind);
    }
    return n;
}

}  // namespace korvel::sv::test
