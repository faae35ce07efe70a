/*
 * Drives a Preprocessor to its end and keeps the results for tests to query, and supplies a
 * scratch directory for tests that need real files. Both run methods push their whole input first
 * and then drain it, filling tokens and diags, which the query helpers read afterwards. The source
 * manager is a member while the Preprocessor is local to a run, so token locations can still be
 * resolved once the run is over.
 */
#pragma once

#include "sv/preprocess/preprocessor.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvel::sv::testing {

// Runs the preprocessor over texts or files and keeps everything alive for inspection.
struct PpRun {
    SourceManager sm;
    Arena arena;
    Diagnostics diags;
    std::vector<Token> tokens;  // EndOfFile included
    // Filled by run; run_files leaves it alone.
    std::vector<BufferId> buffers;

    void run(const std::vector<std::pair<std::string, std::string>>& texts, PreprocessorOptions options = {}) {
        Preprocessor pp(sm, options, diags, arena);
        for (const auto& [name, text] : texts) {
            buffers.push_back(sm.assign_text(name, text));
            pp.push_source(buffers.back());
        }
        drain(pp);
    }

    void run_files(const std::vector<std::filesystem::path>& files, PreprocessorOptions options = {}) {
        Preprocessor pp(sm, options, diags, arena);
        for (const auto& f : files) {
            std::string error;
            // A failed assertion returns from this method only, so the calling test goes on with
            // no tokens from this run.
            ASSERT_TRUE(pp.push_file(f, &error)) << error;
        }
        drain(pp);
    }

    void drain(Preprocessor& pp) {
        // Turns an endless token stream into a test failure; a run may produce at most a million
        // tokens, EndOfFile included.
        for (size_t guard = 0; guard < 1000000; ++guard) {
            tokens.push_back(pp.next());
            if (tokens.back().kind() == TokenKind::EndOfFile) return;
        }
        FAIL() << "preprocessor did not reach the end";
    }

    // Raw texts of the tokens (EndOfFile left out) joined by single blanks.
    std::string text() const {
        std::string out;
        for (const auto& t : tokens) {
            if (t.kind() == TokenKind::EndOfFile) break;
            if (!out.empty()) out += ' ';
            out += t.raw_text();
        }
        return out;
    }

    bool original(SourceLocation loc) const { return !sm.is_macro_location(loc) && !sm.is_included(loc.buffer); }

    // The top-level files' text rebuilt from tokens and trivia (the original-text rule).
    std::string original_text() const {
        std::string out;
        // Unlike text(), this does not stop before EndOfFile, because trivia after the last real
        // token, such as a final newline, hang on it.
        for (const auto& t : tokens) {
            for (const auto& tr : t.trivia())
                if (original(tr.location())) out += tr.raw_text();
            if (original(t.location())) out += t.raw_text();
        }
        return out;
    }

    std::vector<DiagCode> codes() const {
        std::vector<DiagCode> out;
        for (const auto& d : diags) out.push_back(d.code);
        return out;
    }

    // Returns the first match or null. The pointer goes into tokens, so another run on the same
    // object may invalidate it.
    const Token* find(std::string_view raw) const {
        for (const auto& t : tokens)
            if (t.raw_text() == raw) return &t;
        return nullptr;
    }
};

// A scratch directory removed at the end of the test.
struct TempDir {
    std::filesystem::path path;
    // Needs a running test, since current_test_info is null outside one. The process id keeps
    // concurrent processes apart, but two objects in one test would share the path, and the second
    // would wipe the first.
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("korvel_pp_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path write(const std::string& rel, const std::string& text) const {
        auto p = path / rel;
        std::filesystem::create_directories(p.parent_path());
        // Binary mode keeps line endings as given, and the temporary stream closes at the end of
        // the statement, so the file is complete when its path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
};

}  // namespace korvel::sv::testing
