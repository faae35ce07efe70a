// SvInt operator rules with x/z operands, signed/unsigned mixes and wrap-around, as a fixed table
// that runs without any external tool. The expected values of every row except -> and <-> were
// produced once by iverilog -g2012 (`$display("%b", lhs op rhs)`); Icarus Verilog 11 does not
// parse -> and <->, whose rows follow IEEE 1800 11.4.7 (a -> b is !a || b; a <-> b is x when
// either side is x). The differential test in sv_int_oracle_test.cpp covers the same operators
// over many more operands when iverilog is installed.

#include <gtest/gtest.h>

#include <string>

#include "sv_int_eval.hpp"

namespace korvel::sv::test {
namespace {

// A literal, or the negation of one when the text starts with "-" (as in source: -8'sd7).
SvInt operand(std::string_view text) {
    if (!text.empty() && text.front() == '-') return -literal(text.substr(1));
    return literal(text);
}

struct OperatorCase {
    const char* lhs;
    const char* op;
    const char* rhs;
    const char* expected;
};

class SvIntOperatorTable : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(SvIntOperatorTable, Evaluates) {
    const OperatorCase& c = GetParam();
    SvInt result = apply_binary(c.op, operand(c.lhs), operand(c.rhs));
    EXPECT_EQ(full_bits(result), c.expected) << c.lhs << " " << c.op << " " << c.rhs;
}

INSTANTIATE_TEST_SUITE_P(
    XzSignAndWrap, SvIntOperatorTable,
    ::testing::Values(
        OperatorCase{"4'b1x01", "==", "4'b0x01", "0"},
        OperatorCase{"4'b1x01", "==", "4'b1x01", "x"},
        OperatorCase{"4'b1z01", "==", "4'b1001", "x"},
        OperatorCase{"4'b1x01", "===", "4'b1x01", "1"},
        OperatorCase{"4'b1x01", "===", "4'b1z01", "0"},
        OperatorCase{"4'b1x01", "!==", "4'b1z01", "1"},
        OperatorCase{"4'b1x01", "==?", "4'b1z0x", "1"},
        OperatorCase{"4'b1x01", "==?", "4'b1100", "0"},
        OperatorCase{"4'b1x01", "==?", "4'b11?1", "x"},
        OperatorCase{"4'b0101", "!=?", "4'b01xx", "0"},
        OperatorCase{"4'b1x01", "&", "4'b0z11", "0x01"},
        OperatorCase{"4'b1x01", "|", "4'b0z11", "1x11"},
        OperatorCase{"4'b1x01", "^", "4'b0z11", "1x10"},
        OperatorCase{"4'b1x01", "~^", "4'b0z11", "0x01"},
        OperatorCase{"4'b1x01", "+", "4'b0001", "xxxx"},
        OperatorCase{"8'd7", "/", "8'd0", "xxxxxxxx"},
        OperatorCase{"8'd7", "%", "8'd0", "xxxxxxxx"},
        OperatorCase{"8'sd7", "%", "-8'sd3", "00000001"},
        OperatorCase{"-8'sd7", "%", "8'sd3", "11111111"},
        OperatorCase{"-8'sd7", "/", "8'sd2", "11111101"},
        OperatorCase{"-8'sd128", "/", "-8'sd1", "10000000"},
        OperatorCase{"8'sd200", "+", "8'd1", "11001001"},
        OperatorCase{"-4'sd1", "<", "4'd1", "0"},
        OperatorCase{"-4'sd1", "<", "4'sd1", "1"},
        OperatorCase{"4'b1x00", "<", "4'b0000", "x"},
        OperatorCase{"8'sb1000_0000", ">>>", "3'd2", "11100000"},
        OperatorCase{"8'b1000_0000", ">>>", "3'd2", "00100000"},
        OperatorCase{"8'sbx000_0000", ">>>", "3'd2", "xxx00000"},
        OperatorCase{"8'b1111_0000", "<<", "4'bx", "xxxxxxxx"},
        OperatorCase{"8'b1111_0000", ">>", "9'd300", "00000000"},
        OperatorCase{"4'b0x00", "&&", "4'b0000", "0"},
        OperatorCase{"4'b0x00", "||", "4'b0010", "1"},
        OperatorCase{"4'b0x10", "&&", "4'b0010", "1"},
        OperatorCase{"-4'sd2", "**", "4'sd3", "1000"},
        OperatorCase{"4'sd0", "**", "-4'sd1", "xxxx"},
        OperatorCase{"-4'sd1", "**", "-4'sd3", "1111"},
        OperatorCase{"-4'sd1", "**", "-4'sd2", "0001"},
        OperatorCase{"4'sd1", "**", "-4'sd5", "0001"},
        OperatorCase{"4'sd3", "**", "-4'sd1", "0000"},
        OperatorCase{"4'd3", "**", "4'bx", "xxxx"},
        OperatorCase{"4'd3", "**", "4'd0", "0001"},
        OperatorCase{"4'bx", "**", "4'd0", "xxxx"},
        OperatorCase{"64'hFFFFFFFFFFFFFFFF", "+", "64'd1", "0000000000000000000000000000000000000000000000000000000000000000"},
        OperatorCase{"65'h1FFFFFFFFFFFFFFFF", "+", "65'd1", "00000000000000000000000000000000000000000000000000000000000000000"},
        OperatorCase{"64'h8000000000000000", "*", "64'd2", "0000000000000000000000000000000000000000000000000000000000000000"},
        OperatorCase{"65'h10000000000000000", "-", "65'd1", "01111111111111111111111111111111111111111111111111111111111111111"}
        ));

INSTANTIATE_TEST_SUITE_P(
    ImplicationAndEquivalence, SvIntOperatorTable,
    ::testing::Values(OperatorCase{"4'b0000", "->", "4'bx", "1"}, OperatorCase{"4'b0100", "->", "4'bx", "x"},
                      OperatorCase{"4'bx", "->", "4'b0001", "1"}, OperatorCase{"4'b0001", "->", "4'b0000", "0"},
                      OperatorCase{"4'bx", "->", "4'b0000", "x"}, OperatorCase{"4'bx", "<->", "4'b1", "x"},
                      OperatorCase{"4'b0", "<->", "4'b0", "1"}, OperatorCase{"4'b10", "<->", "4'b0", "0"},
                      OperatorCase{"4'b10", "<->", "2'b01", "1"}));

}  // namespace
}  // namespace korvel::sv::test
