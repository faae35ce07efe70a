// Malformed inputs: each gives exactly one located error and the text still round-trips.
#include <gtest/gtest.h>

#include "parse_test_support.hpp"

namespace korvel::sv::test {
namespace {

// Feeds broken source text to the parser and checks that it reports errors at the right place,
// stays within its limits and loses no text. Each table row pairs an input with the one diagnostic
// expected from it, and a single loop checks code, position, printed form and round trip. Two
// further tests build very large inputs to exercise the nesting limit and the error cap.
struct MalformedCase {
    const char* text;
    DiagCode code;
    uint32_t line;
    uint32_t column;
};

TEST(Malformed, EachInputGivesOneLocatedError) {
    // Lines and columns count from 1. A missing token is reported just past the token before it:
    // in "  wire a" the name is in column 8, so the error is at 9. A token that cannot start what
    // is expected is reported at its own position, such as the stray ")" in column 3.
    const MalformedCase cases[] = {
        {"module m;\n  wire a\nendmodule\n", DiagCode::ExpectedToken, 2, 9},
        {"module m;\n  assign a = ;\nendmodule\n", DiagCode::ExpectedExpression, 2, 14},
        {"module m;\n  initial begin\n    a = 1;\nendmodule\n", DiagCode::MissingEnd, 3, 11},
        {"module m;\n  wire a;\n", DiagCode::MissingEnd, 2, 10},
        {"module m(input a, output);\nendmodule\n", DiagCode::ExpectedIdentifier, 1, 25},
        {"module m;\n  always @(posedge clk q <= d;\nendmodule\n", DiagCode::ExpectedToken, 2, 23},
        {"module m;\n  initial if (a b = 1;\nendmodule\n", DiagCode::ExpectedToken, 2, 16},
        {"module m;\n  ) wire a;\nendmodule\n", DiagCode::ExpectedMember, 2, 3},
        {"endmodule\n", DiagCode::ExpectedMember, 1, 1},
        {"module m;\n  sub u (.a(x), .b(y);\nendmodule\n", DiagCode::ExpectedToken, 2, 22},
        {"module m;\n  initial begin\n    case (x)\n      1: a = 1;\n  end\nendmodule\n", DiagCode::ExpectedToken, 4, 16},
        {"module m;\n  function int f(;\n  endfunction\nendmodule\n", DiagCode::ExpectedIdentifier, 2, 18},
        {"module m;\n  logic [7:0 x;\nendmodule\n", DiagCode::ExpectedToken, 2, 13},
        {"module m;\n  initial x = {a, b;\nendmodule\n", DiagCode::ExpectedToken, 2, 20},
        {"module m;\n  typedef struct { int a; } ;\nendmodule\n", DiagCode::ExpectedIdentifier, 2, 28},
        {"module m;\n  (* keep wire a;\nendmodule\n", DiagCode::UnmatchedAttribute, 2, 10},
        {"package p;\n  function void f();\nendpackage\n", DiagCode::MissingEnd, 2, 21},
        {"module m;\n  initial x = a +;\nendmodule\n", DiagCode::ExpectedExpression, 2, 18},
        {"module m #(parameter = 3);\nendmodule\n", DiagCode::ExpectedIdentifier, 1, 21},
        {"module m;\n  initial fork a = 1;\nendmodule\n", DiagCode::MissingEnd, 2, 22},
        {"module m;\n  assign a = b ? c;\nendmodule\n", DiagCode::ExpectedToken, 2, 19},
        {"module m;\n  initial for (i = 0; i < 3 i++) ;\nendmodule\n", DiagCode::ExpectedToken, 2, 28},
        {"interface i;\n  modport mp (input a, output;\nendinterface\n", DiagCode::ExpectedIdentifier, 2, 30},
        {"module m;\n  wire int;\nendmodule\n", DiagCode::ExpectedIdentifier, 2, 11},
        {"module m;\n  logic begin;\nendmodule\n", DiagCode::KeywordAsIdentifier, 2, 9},
        {"module m;\n  initial begin : a\n  end : b\nendmodule : m\n", DiagCode::MismatchedEndLabel, 3, 9},
        {"module m;\nendmodule : n\n", DiagCode::MismatchedEndLabel, 2, 13},
        {"class c;\n  function void f(); endfunction : g\nendclass\n", DiagCode::MismatchedEndLabel, 2, 36},
        {"module m(input a);\n  output b;\nendmodule\n", DiagCode::MixedPortDeclarations, 2, 3},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto tree = SyntaxTree::from_text(c.text, "bad.sv");
        // Exactly one diagnostic means that recovery raised no follow-up errors. The assertion
        // also stops the test before element 0 is read from an empty list.
        ASSERT_EQ(tree->diagnostics().size(), 1u) << format_diagnostics(*tree);
        const Diagnostic& d = tree->diagnostics()[0];
        EXPECT_EQ(d.code, c.code) << format_diagnostics(*tree);
        EXPECT_TRUE(d.is_error());
        const SourceManager& sm = tree->source_manager();
        EXPECT_EQ(sm.get_line_number(d.location), c.line) << format_diagnostics(*tree);
        EXPECT_EQ(sm.get_column_number(d.location), c.column) << format_diagnostics(*tree);
        EXPECT_EQ(tree->to_original_text(), c.text);
        // The text client prints it in the "file:line:col: error: message" form.
        std::string report = format_diagnostics(*tree);
        std::string prefix = "bad.sv:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": error: ";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test, for example "bad.sv:2:9: error: ".
        EXPECT_EQ(report.rfind(prefix, 0), 0u) << report;
    }
}

TEST(Malformed, DeepNestingIsLimitedNotACrash) {
    std::string text = "module m; initial x = ";
    // The nesting is far too deep for unbounded recursion, so the parser must stop descending and
    // report LimitExceeded as its first diagnostic.
    for (int i = 0; i < 100000; ++i) text += "(";
    text += "1;\nendmodule\n";
    auto tree = SyntaxTree::from_text(text, "deep.sv");
    ASSERT_FALSE(tree->diagnostics().empty());
    EXPECT_EQ(tree->diagnostics()[0].code, DiagCode::LimitExceeded);
    // Tokens past the point where the limit was hit must still be kept in the tree.
    EXPECT_EQ(tree->to_original_text(), text);

    std::string blocks = "module m; initial ";
    // The same idea for statements: no block is ever closed and the text simply ends. Only some
    // diagnostic and a full round trip are required here.
    for (int i = 0; i < 50000; ++i) blocks += "begin ";
    auto tree2 = SyntaxTree::from_text(blocks, "deep2.sv");
    EXPECT_FALSE(tree2->diagnostics().empty());
    EXPECT_EQ(tree2->to_original_text(), blocks);
}

TEST(Malformed, ErrorCountIsCapped) {
    std::string text;
    // Every line opens with a stray ")", so 3000 lines give far more errors than the cap of 50.
    for (int i = 0; i < 3000; ++i) text += ") ; module m; wire endmodule\n";
    ParserOptions options;
    options.max_errors = 50;
    auto tree = SyntaxTree::from_text(text, "many.sv", {}, nullptr, options);
    std::size_t errors = 0;
    bool too_many = false;
    for (const Diagnostic& d : tree->diagnostics()) {
        errors += d.is_error() ? 1 : 0;
        too_many = too_many || d.code == DiagCode::TooManyErrors;
    }
    EXPECT_TRUE(too_many);
    // The limit is 50 plus one, which leaves room for the TooManyErrors entry itself to count as
    // an error.
    EXPECT_LE(errors, 51u);
    // Reaching the cap ends the reporting, not the collection of tokens: the whole text must still
    // print back.
    EXPECT_EQ(tree->to_original_text(), text);
}

}  // namespace
}  // namespace korvel::sv::test
