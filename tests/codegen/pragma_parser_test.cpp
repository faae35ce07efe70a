// Coverage point comments found in source text.

#include <gtest/gtest.h>

#include "codegen/coverage/pragma_parser.hpp"

namespace korvel::codegen {
namespace {

TEST(PragmaParser, LineForms) {
    struct Case {
        const char* line;
        const char* name;  // null: no coverage point
        const char* description;
    };
    // Keywords match in any letter case, but the name keeps its own. Outer blanks are trimmed,
    // while the double space inside a description survives.
    const Case cases[] = {
        {"// coverage point: fifo_full reached with  two words", "fifo_full", "reached with  two words"},
        {"  x = 1;  //   COVERAGE   Point :Hit_It", "Hit_It", ""},
        {"//\tcoverage\tpoint\t:\tname\tdesc ", "name", "desc"},
        {"// coverage point:", nullptr, nullptr},
        {"// coverage point:   ", nullptr, nullptr},
        {"// coverage point name", nullptr, nullptr},
        {"// coverage points: name", nullptr, nullptr},
        {"$display(\"// coverage point: no\"); // coverage point: later", nullptr, nullptr},
        {"q = 8'd0; // coverage point: after_literal", nullptr, nullptr},
        {"/", nullptr, nullptr},
    };
    const PragmaParser parser;
    for (const Case& c : cases) {
        const auto pragma = parser.parse_line(c.line, 4, "f.sv");
        EXPECT_EQ(parser.is_coverage_pragma(c.line), c.name != nullptr) << c.line;
        if (c.name == nullptr) {
            EXPECT_FALSE(pragma.has_value()) << c.line;
            continue;
        }
        // Stops the test before the checks below dereference an empty optional.
        ASSERT_TRUE(pragma.has_value()) << c.line;
        EXPECT_EQ(pragma->name, c.name);
        EXPECT_EQ(pragma->description, c.description);
        EXPECT_EQ(pragma->line, 4u);
        EXPECT_EQ(pragma->file, "f.sv");
    }
}

TEST(PragmaParser, TextsCountEveryLineAndIgnoreCarriageReturns) {
    const PragmaParser parser;
    const std::string unix_text = "module m;\n\n// coverage point: a first\n  y = 1;\n// coverage point: b";
    std::string windows_text;
    for (char c : unix_text) windows_text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {unix_text, windows_text}) {
        const auto pragmas = parser.parse(text, "dir/m.sv");
        ASSERT_EQ(pragmas.size(), 2u);
        EXPECT_EQ(pragmas[0].line, 3u);
        EXPECT_EQ(pragmas[0].description, "first");
        EXPECT_EQ(pragmas[1].name, "b");
        EXPECT_EQ(pragmas[1].line, 5u);
        EXPECT_EQ(pragmas[1].file, "dir/m.sv");
    }
    // The quote at index 5 is escaped, so index 9 is still inside the string. In the next call the
    // quote at index 4 closes it before index 6.
    EXPECT_TRUE(parser.is_in_string("a \"x\\\" // y", 9));
    EXPECT_FALSE(parser.is_in_string("a \"x\" // y", 6));
    EXPECT_EQ(PragmaParser::trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(PragmaParser::to_lower("AbC"), "abc");
}

}  // namespace
}  // namespace korvel::codegen
