// Bounded fuzz smoke test: mutated corpus files parse without a crash or hang and
// still print back to their (mutated) text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "parse_test_support.hpp"

namespace korvel::sv::test {
namespace {

// Pieces spliced into the text: tokens that open or close constructs, directive starts
// and odd characters.
const char* const fragments[] = {
    "(", ")", "[", "]", "{", "}", "begin", "end", "module", "endmodule", ";", ",", "'{", "#", "@", "(*", "*)",
    "`define X(a) a", "`X(", "`ifdef A", "`endif", "\"", "/*", "8'h", "'", "::", ".", "function", "class",
    "endclass", "case", "endcase", "fork", "join", "?", ":", "=", "<=", "$", "\\esc ", "\n", "generate",
    "property", "covergroup", "config", "table"};

std::string mutate(const std::string& text, std::mt19937& rng) {
    std::string out = text;
    std::uniform_int_distribution<int> op_dist(0, 3);
    int edits = 1 + int(rng() % 6);
    for (int e = 0; e < edits && !out.empty(); ++e) {
        std::size_t pos = rng() % out.size();
        switch (op_dist(rng)) {
        case 0:  // delete a span
            out.erase(pos, 1 + rng() % 20);
            break;
        case 1:  // insert a fragment
            out.insert(pos, fragments[rng() % std::size(fragments)]);
            break;
        case 2: {  // duplicate a span elsewhere
            std::size_t len = 1 + rng() % 40;
            std::string span = out.substr(pos, len);
            out.insert(rng() % out.size(), span);
            break;
        }
        default:  // replace a byte
            out[pos] = static_cast<char>(32 + rng() % 95);
            break;
        }
    }
    return out;
}

TEST(FuzzSmoke, MutatedCorpusFilesParseWithoutCrashing) {
    const char* seed = std::getenv("KORVEL_FUZZ_SEED");
    std::mt19937 rng(seed ? std::strtoul(seed, nullptr, 10) : 20261217u);
    auto files = corpus_files();
    ASSERT_FALSE(files.empty());
    // KORVEL_FUZZ_ITERATIONS raises the count for longer runs by hand.
    const char* env = std::getenv("KORVEL_FUZZ_ITERATIONS");
    const int iterations_per_file = env ? std::max(1, std::atoi(env)) : 60;
    std::size_t parsed = 0;
    for (const auto& path : files) {
        const std::string original = read_file(path);
        for (int i = 0; i < iterations_per_file; ++i) {
            std::string text = mutate(original, rng);
            auto tree = SyntaxTree::from_text(text, "fuzz.sv");
            ASSERT_NE(tree, nullptr);
            // Tokens of the main text must all be kept; included text is not part of it.
            std::string printed = tree->to_original_text();
            if (printed != text) {
                ADD_FAILURE() << "round trip differs for mutation " << i << " of " << path << "\n--- input ---\n"
                              << text;
                return;
            }
            ++parsed;
        }
    }
    EXPECT_EQ(parsed, files.size() * iterations_per_file);
}

}  // namespace
}  // namespace korvel::sv::test

namespace korvel::sv::test {
namespace {

// Inputs once found by the fuzz test: every token must stay in the tree exactly once.
TEST(FuzzSmoke, RecoveryKeepsEveryTokenOnce) {
    const char* inputs[] = {
        "module old_style (/*clk, d, q);\n  input clk;\nendmodule\n",
        "class c; extern; endclass\n",
        "module m; initial begin (* a *) lbl: x = 1; end endmodule\n",
        "module m; (* a *) lbl: assert property (p); endmodule\n",
        "primitive p(o, a); output o; input a; (* x *) table 0 : 1; endtable endprimitive\n",
        "module m; (* keep, begin #1; end *) logic x; endmodule\n",
        "module m; (* k *) begin end endmodule\n",
        "module m #(initial begin parameter int W = 8) (* a *) lbl: x; endmodule\n",
    };
    for (const char* text : inputs) {
        SCOPED_TRACE(text);
        auto tree = SyntaxTree::from_text(text, "regression.sv");
        EXPECT_EQ(tree->to_original_text(), text);
    }
}

}  // namespace
}  // namespace korvel::sv::test
