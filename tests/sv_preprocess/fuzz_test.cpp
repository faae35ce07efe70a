/*
 * Feeds the preprocessor randomly edited copies of one source text and checks that it finishes,
 * ends its output with an end-of-file token and can reproduce the input exactly. The same text is
 * also run unedited to pin down its expected results, and a last test covers an unprintable byte.
 */
#include "pp_fixture.hpp"

#include <random>

using namespace korvel::sv;
using korvel::sv::testing::PpRun;

namespace {

const char* const corpus =
    "`timescale 1ns/1ps\n"
    "`define W 8\n"
    "`define ADD(a, b=1) ((a) + (b))\n"
    "`define STR(x) `\"x: `\\`\"x`\\`\"`\"\n"
    "`define CAT(a,b) a``b\n"
    "`ifdef SYNTH\n"
    "  `define MODE 1\n"
    "`elsif SIM\n"
    "  `define MODE 2\n"
    "`else\n"
    "  `define MODE 3\n"
    "`endif\n"
    "/* block\n   comment */\n"
    "module `CAT(top,_m) #(parameter int P = `ADD(`W, 2)) (input logic [`W-1:0] a, output logic y);\n"
    "  // line comment\n"
    "  initial $display(`STR(hello), \"esc\\n\\t\", 8'hF_F, 'x, 1.5e3, 10ns);\n"
    "  assign y = a[0] ? `ADD(a[1]) : \\esc+id ;\n"
    "`pragma protect begin_protected\n"
    "`pragma protect data_block\n"
    "ZW5jcnlwdGVk\n"
    "`pragma protect end_protected\n"
    "  `line 10 \"gen.v\" 0\n"
    "  wire w = `__LINE__;\n"
    "endmodule\n";

}  // namespace

TEST(PreprocessorFuzz, MutatedInputsTerminateAndRoundTrip) {
    // The fixed seed repeats the same edits on each run of a build, so the iteration number in a
    // failure identifies the input.
    std::mt19937 rng(20261217);
    const std::string interesting = "`\"()\\\n/*,'{}=#$ab1";
    std::string base = corpus;
    for (int iteration = 0; iteration < 1500; ++iteration) {
        std::string text = base;
        int edits = 1 + int(rng() % 6);
        // Erasing can empty the text, and rng() % text.size() would then divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            size_t pos = rng() % text.size();
            switch (rng() % 4) {
                case 0: text.erase(pos, 1 + rng() % 8); break;
                case 1: text.insert(pos, 1, interesting[rng() % interesting.size()]); break;
                case 2: text.insert(pos, text.substr(rng() % text.size(), 1 + rng() % 20)); break;
                default: text[pos] = char(rng() % 256); break;
            }
        }
        PpRun r;
        PreprocessorOptions options;
        options.max_expansion_tokens = 100000;
        // Odd iterations take the `elsif SIM branch of the corpus, even ones its `else.
        if (iteration % 2) options.predefines = {"SIM"};
        r.run({{"fuzz.sv", text}}, options);
        ASSERT_FALSE(r.tokens.empty());
        ASSERT_EQ(r.tokens.back().kind(), TokenKind::EndOfFile);
        ASSERT_EQ(r.original_text(), text) << "iteration " << iteration;
        for (const auto& d : r.diags) {
            // Diagnostics without a valid location are passed over, as they have no line to look
            // up.
            if (d.location.valid()) ASSERT_GT(r.sm.get_line_number(d.location), 0u) << to_string(d.code);
        }
    }
}

TEST(PreprocessorFuzz, CleanCorpusHasNoDiagnosticsButTheEnvelopeWarning) {
    PpRun r;
    r.run({{"corpus.sv", corpus}});
    EXPECT_EQ(r.codes(), std::vector<DiagCode>{DiagCode::ProtectedEnvelopeSkipped});
    EXPECT_EQ(r.original_text(), corpus);
    const Token* w = r.find("wire");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(r.sm.get_line_number(w->location()), 10u);
    EXPECT_EQ(r.sm.get_file_name(w->location()), "gen.v");
    EXPECT_NE(r.find("top_m"), nullptr);
    EXPECT_NE(r.find("\"hello: \\\"hello\\\"\""), nullptr);
    EXPECT_NE(r.find("10"), nullptr);
}

TEST(PreprocessorFuzz, InvalidCharactersBecomeSkippedTrivia) {
    PpRun r;
    r.run({{"t.sv", "a # \x01 b"}});
    // The "#" is a normal token; only the control byte is reported, and it survives in the
    // original text alone.
    EXPECT_EQ(r.codes(), std::vector<DiagCode>{DiagCode::NonPrintableCharacter});
    EXPECT_EQ(r.text(), "a # b");
    EXPECT_EQ(r.original_text(), "a # \x01 b");
}
