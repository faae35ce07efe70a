// Integer constant evaluation of loop-header text.

#include "codegen/expressions/constant_evaluation.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace korvel::codegen {
namespace {

// Checks the evaluator that reduces integer expression text to a 32-bit value, and the helper that
// turns one sized literal into decimal text. expect_error compares the whole message, so a change
// of wording in the evaluator shows up here; an exception that is not a std::runtime_error escapes
// it and fails the test.
void expect_error(const std::string& text, const std::string& message) {
    try {
        eval_const_int_expr(text);
        // Without this, a call that returns normally would pass unnoticed.
        ADD_FAILURE() << "no error for: " << text;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), message) << "input: " << text;
    }
}

// Subtraction groups from the left, so 10 - 3 - 2 is 5. Division truncates toward zero: -7 / 2 is
// -3 with remainder -1. Overflow wraps, and the smallest int divided by -1 gives itself, a case
// that is undefined for plain C++ int division.
TEST(ConstantEvaluation, Arithmetic) {
    const std::pair<const char*, int32_t> cases[] = {
        {"  (( 3 + 4 ) * 2)  ", 14}, {"10 - 3 - 2", 5}, {"2 + 3 * 4", 14}, {"7 / 2", 3},
        {"-7 / 2", -3},              {"-7 % 2", -1},    {"5--3", 8},       {"5 - (-3)", 8},
        {"-2 * 3", -6},              {"(3 __smul 4)", 12}, {"(7 __sdiv 2)", 3}, {"(7 __smod 4)", 3},
        {"$signed(8'd5)", 5},        {"$signed(2) + $signed(3)", 5}, {"$unsigned((6))", 6},
        {"8'hFF", 255},              {"4'b1010", 10},   {"16'd1_000", 1000}, {"2147483647 + 1", -2147483647 - 1},
        {"(-2147483647 - 1) / (-1)", -2147483647 - 1}, {"(-2147483647 - 1) % (-1)", 0}};
    for (const auto& [text, value] : cases) EXPECT_EQ(eval_const_int_expr(text), value) << text;
}

TEST(ConstantEvaluation, Errors) {
    // The message names only the operand that failed, including the space after it, not the whole
    // expression.
    expect_error("(i __smul 4)", "Cannot evaluate constant expression: i ");
    // 32'hFFFFFFFF is 4294967295, above the int32_t maximum, and is refused instead of becoming
    // -1.
    expect_error("32'hFFFFFFFF", "Cannot evaluate constant expression: 32'hFFFFFFFF");
    expect_error("()", "Cannot evaluate constant expression: ()");
    expect_error("( )", "Cannot evaluate constant expression: ( )");
    expect_error("", "Empty expression in eval_const_int_expr");
    expect_error("   ", "Empty expression in eval_const_int_expr");
    expect_error("4 / (2 - 2)", "Division by zero in eval_const_int_expr");
    expect_error("4 % 0", "Modulo by zero in eval_const_int_expr");
}

// Text that cannot be converted comes back unchanged: no digits, an unknown base letter, or 18 hex
// digits, which need 72 bits. Otherwise underscores are skipped and the base letter may be upper
// case, so 6'o17 gives 1 * 8 + 7 = 15.
TEST(ConstantEvaluation, LiteralToInt) {
    EXPECT_EQ(sv_literal_to_int("x"), "x");
    EXPECT_EQ(sv_literal_to_int("8'h"), "8'h");
    EXPECT_EQ(sv_literal_to_int("8'HFF"), "255");
    EXPECT_EQ(sv_literal_to_int("4'b1_010"), "10");
    EXPECT_EQ(sv_literal_to_int("6'o17"), "15");
    EXPECT_EQ(sv_literal_to_int("8'q1"), "8'q1");
    EXPECT_EQ(sv_literal_to_int("80'hFFFFFFFFFFFFFFFFFF"), "80'hFFFFFFFFFFFFFFFFFF");
}

}  // namespace
}  // namespace korvel::codegen
