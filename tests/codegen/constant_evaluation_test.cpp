// Integer constant evaluation and the folding of index arithmetic.

#include "codegen/expressions/constant_evaluation.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {
namespace {

void expect_error(const std::string& text, const std::string& message) {
    try {
        eval_const_int_expr(text);
        ADD_FAILURE() << "no error for: " << text;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), message) << "input: " << text;
    }
}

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
    expect_error("(i __smul 4)", "Cannot evaluate constant expression: i ");
    expect_error("32'hFFFFFFFF", "Cannot evaluate constant expression: 32'hFFFFFFFF");
    expect_error("()", "Cannot evaluate constant expression: ()");
    expect_error("( )", "Cannot evaluate constant expression: ( )");
    expect_error("", "Empty expression in eval_const_int_expr");
    expect_error("   ", "Empty expression in eval_const_int_expr");
    expect_error("4 / (2 - 2)", "Division by zero in eval_const_int_expr");
    expect_error("4 % 0", "Modulo by zero in eval_const_int_expr");
}

TEST(ConstantEvaluation, LiteralToInt) {
    EXPECT_EQ(sv_literal_to_int("x"), "x");
    EXPECT_EQ(sv_literal_to_int("8'h"), "8'h");
    EXPECT_EQ(sv_literal_to_int("8'HFF"), "255");
    EXPECT_EQ(sv_literal_to_int("4'b1_010"), "10");
    EXPECT_EQ(sv_literal_to_int("6'o17"), "15");
    EXPECT_EQ(sv_literal_to_int("8'q1"), "8'q1");
    EXPECT_EQ(sv_literal_to_int("80'hFFFFFFFFFFFFFFFFFF"), "80'hFFFFFFFFFFFFFFFFFF");
}

TEST(ConstantEvaluation, LoopExpression) {
    EXPECT_EQ(StatementCodeGenerator::evaluate_loop_expr("i * 4", "i", 3), "12");
    EXPECT_EQ(StatementCodeGenerator::evaluate_loop_expr("i / 2", "i", 7), "3");
    EXPECT_EQ(StatementCodeGenerator::evaluate_loop_expr("i / 0", "i", 7), "7 / 0");
    EXPECT_EQ(StatementCodeGenerator::evaluate_loop_expr("(i + 1)", "i", 2), "(2 + 1)");
    EXPECT_EQ(StatementCodeGenerator::evaluate_loop_expr("ii + i", "i", 2), "ii + 2");
}

TEST(ConstantFolding, FoldsConstantIndexText) {
    const std::pair<const char*, const char*> cases[] = {
        {"7", "7"},
        {"007", "007"},
        {"  5", "  5"},
        {"x_", "x_"},
        {"i_ + 1", "i_ + 1"},
        {"core::Value4(8, 5) - 1", "4"},
        {"core::Value4(32, 3)+2", "5"},
        {"(core::Value4(8, 5) - 1)", "4"},
        {"8'd10 + 2", "8'd10 + 2"},
        {"(8'd10 + 2)", "12"},
        {"(4'b1010 - 1)", "9"},
        {"(core::Value4(8, 0x0F) __smul 2)", "30"},
        {"core::Value4(4, 0b0011) + core::Value4(4, 2ULL)", "5"},
        {"core::Value4(8, 6).signed_divide(core::Value4(8, 3))", "2"},
        {"(core::Value4(8, 017ULL) + 1)", "16"},
        {"(core::Value4(8, 017) + 1)", "18"},
        {"10 / 0", "10 / 0"},
        {"(10) / 0", "10"},
        {"-(3)", "-3"},
        {"(2 + 3) * 4", "20"},
        {"(1) * (3 + 4)", "7"},
        {"(1 + 2", "3"},
        {"(2) 3", "(2) 3"},
        {"2 * (3 + 4)", "2 * (3 + 4)"},
        {"", ""}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(evaluate_constant_expr(text), expected) << text;
}

TEST(ConstantFolding, LongTextsFoldOrStayWithoutExhaustingTheStack) {
    std::string sum = "1";
    for (int n = 0; n < 20000; ++n) sum += " + 1";
    EXPECT_EQ(evaluate_constant_expr("(" + sum + ")"), "20001");
    const std::string wide = "(core::Value4(8, " + std::string(100000, '1') + ") + 1)";
    EXPECT_EQ(evaluate_constant_expr(wide), wide);
}

TEST(ConstantFolding, OutOfRangeOffsetsPropagate) {
    EXPECT_THROW(evaluate_constant_expr("core::Value4(64, 99999999999) + 1"), std::out_of_range);
    EXPECT_THROW(evaluate_constant_expr("(8'd1 + 99999999999)"), std::out_of_range);
}

}  // namespace
}  // namespace korvel::codegen
