/*
 * Feeds each row's input text to a translation function and compares the result with the row's
 * expected text.
 */
#pragma once

// Table-driven checks of text-to-text translations.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace korvel::codegen::testing {

struct TextCase {
    std::string input;
    std::string expected;
};

inline void expect_translations(const std::vector<TextCase>& cases,
                                const std::function<std::string(const std::string&)>& translate) {
    // A mismatch is reported with its input, and the remaining rows still run.
    for (const auto& c : cases) {
        EXPECT_EQ(translate(c.input), c.expected) << "input: " << c.input;
    }
}

}  // namespace korvel::codegen::testing
