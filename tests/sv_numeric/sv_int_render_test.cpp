// SvInt::to_string in every base: the renderings IR expression texts and unique definition names
// are built from, and the leading-zero and x/z digit rules.

#include <gtest/gtest.h>

#include <string>

#include "sv_int_eval.hpp"

namespace korvel::sv::test {
namespace {

// Checks the text that SvInt values turn into in decimal, hexadecimal, octal and binary.
// RenderCase rows drive one parameterised test that parses a literal and compares its to_string
// result, with decimal kept apart from the bases whose digits map to fixed groups of bits.
// ir_literal builds sized literal texts on top of to_string, and the rule tests check those along
// with abbreviation and a decimal round trip. Most inputs pass through the literal parser first,
// so a failure here can also come from parsing.
struct RenderCase {
    const char* literal;
    LiteralBase base;
    bool with_prefix;
    const char* expected;
};

class SvIntRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P(SvIntRender, Renders) {
    const RenderCase& c = GetParam();
    // The failure message names only the literal, so rows that share one, such as 4'b1010, are
    // told apart by the expected text.
    EXPECT_EQ(literal(c.literal).to_string(c.base, c.with_prefix), c.expected) << c.literal;
}

// Signedness alone changes the reading of the same bits: 8'hFF is 255, and 8'shFF is 255 - 256 =
// -1. The 200-bit pair does the same with 2^199 and -2^199. A value with unknown bits shrinks to
// one letter, z only when all its bits are z, so 8'bzzzz_zzz1 gives x. With a prefix the minus
// sign goes in front of the size, as in -8'sd1.
INSTANTIATE_TEST_SUITE_P(
    Decimal, SvIntRender,
    ::testing::Values(
        RenderCase{"5", LiteralBase::Decimal, false, "5"},
        RenderCase{"32'hFFFFFFFF", LiteralBase::Decimal, false, "4294967295"},
        RenderCase{"32'sh80000000", LiteralBase::Decimal, false, "-2147483648"},
        RenderCase{"32'shFFFFFFFE", LiteralBase::Decimal, false, "-2"},
        RenderCase{"8'hFF", LiteralBase::Decimal, false, "255"},
        RenderCase{"8'shFF", LiteralBase::Decimal, false, "-1"},
        RenderCase{"16'd0", LiteralBase::Decimal, false, "0"},
        RenderCase{"1'b1", LiteralBase::Decimal, false, "1"},
        RenderCase{"1'sb1", LiteralBase::Decimal, false, "-1"},
        RenderCase{"64'hFFFFFFFFFFFFFFFF", LiteralBase::Decimal, false, "18446744073709551615"},
        RenderCase{"64'sh8000000000000000", LiteralBase::Decimal, false, "-9223372036854775808"},
        RenderCase{"65'h1FFFFFFFFFFFFFFFF", LiteralBase::Decimal, false, "36893488147419103231"},
        RenderCase{"65'sh1FFFFFFFFFFFFFFFF", LiteralBase::Decimal, false, "-1"},
        RenderCase{"200'h80_0000_0000_0000_0000_0000_0000_0000_0000_0000_0000_0000_0000", LiteralBase::Decimal,
                   false, "803469022129495137770981046170581301261101496891396417650688"},
        RenderCase{"200'sh80_0000_0000_0000_0000_0000_0000_0000_0000_0000_0000_0000_0000", LiteralBase::Decimal,
                   false, "-803469022129495137770981046170581301261101496891396417650688"},
        RenderCase{"200'hFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", LiteralBase::Decimal, false,
                   "1606938044258990275541962092341162602522202993782792835301375"},
        RenderCase{"128'd10000000000000000000", LiteralBase::Decimal, false, "10000000000000000000"},
        RenderCase{"128'd100000000000000000000000000000000000000", LiteralBase::Decimal, false,
                   "100000000000000000000000000000000000000"},
        // Values with unknown bits.
        RenderCase{"4'b10x1", LiteralBase::Decimal, false, "x"},
        RenderCase{"8'bz", LiteralBase::Decimal, false, "z"},
        RenderCase{"8'bzzzz_zzz1", LiteralBase::Decimal, false, "x"},
        RenderCase{"8'bzzzz_zzzx", LiteralBase::Decimal, false, "x"},
        // With prefix.
        RenderCase{"8'd255", LiteralBase::Decimal, true, "8'd255"},
        RenderCase{"8'sd5", LiteralBase::Decimal, true, "8'sd5"},
        RenderCase{"8'shFF", LiteralBase::Decimal, true, "-8'sd1"},
        RenderCase{"4'bx", LiteralBase::Decimal, true, "4'dx"}));

// Digits are grouped from the low end, so the top one may cover fewer bits: 7'b1000000 in octal
// splits into 1, 000, 000 and gives 100, and the two top bits of 6'bzz_zzzz still make a z. The
// zero kept before an x or z matters when the text is read back, since 8'h0x parses as 0000xxxx
// but 8'hx as xxxxxxxx.
INSTANTIATE_TEST_SUITE_P(
    PowerOfTwo, SvIntRender,
    ::testing::Values(
        RenderCase{"32'h80000000", LiteralBase::Hex, false, "80000000"},
        RenderCase{"32'h80000000", LiteralBase::Hex, true, "32'h80000000"},
        RenderCase{"32'sh80000000", LiteralBase::Hex, true, "32'sh80000000"},
        RenderCase{"32'shFFFFFFFF", LiteralBase::Hex, false, "ffffffff"},
        RenderCase{"32'd8", LiteralBase::Hex, false, "8"},
        RenderCase{"32'd0", LiteralBase::Hex, false, "0"},
        RenderCase{"64'hFFFFFFFFFFFFFFFF", LiteralBase::Hex, false, "ffffffffffffffff"},
        RenderCase{"65'h1_0000_0000_0000_0000", LiteralBase::Hex, false, "10000000000000000"},
        RenderCase{"4'b1010", LiteralBase::Binary, false, "1010"},
        RenderCase{"4'b1010", LiteralBase::Binary, true, "4'b1010"},
        RenderCase{"4'b0010", LiteralBase::Binary, false, "10"},
        RenderCase{"4'b0000", LiteralBase::Binary, false, "0"},
        RenderCase{"4'b10x1", LiteralBase::Binary, false, "10x1"},
        RenderCase{"4'b00x1", LiteralBase::Binary, false, "0x1"},
        RenderCase{"8'bz", LiteralBase::Binary, false, "zzzzzzzz"},
        RenderCase{"9'o777", LiteralBase::Octal, false, "777"},
        RenderCase{"9'o017", LiteralBase::Octal, true, "9'o17"},
        RenderCase{"6'b101xxx", LiteralBase::Octal, false, "5x"},
        RenderCase{"7'b1000000", LiteralBase::Octal, false, "100"},
        // Leading x/z digits: one zero is kept before them when zeros preceded.
        RenderCase{"8'h0x", LiteralBase::Hex, false, "0x"},
        RenderCase{"8'hx0", LiteralBase::Hex, false, "x0"},
        RenderCase{"8'hz1", LiteralBase::Hex, false, "z1"},
        RenderCase{"16'h00z1", LiteralBase::Hex, false, "0z1"},
        RenderCase{"8'b0000xxxx", LiteralBase::Binary, false, "0xxxx"},
        // A digit all of z is "z"; a digit mixing z with anything else is "x".
        RenderCase{"8'bzzzz_0z00", LiteralBase::Hex, false, "zx"},
        RenderCase{"8'b0000_1z11", LiteralBase::Hex, false, "0x"},
        RenderCase{"6'bzz_zzzz", LiteralBase::Hex, false, "zz"},
        RenderCase{"5'b1_zzzz", LiteralBase::Hex, false, "1z"}));

// The three literal forms IR expression texts are written in, composed from to_string the way
// the frontend composes them: the bit form (any x/z bit), and the signed-safe choice between the
// sized decimal and the sized hexadecimal form of the bit pattern.
std::string ir_literal(const SvInt& v) {
    std::string width = std::to_string(v.get_bit_width());
    // Unknown bits are handled first and in binary, because other bases lose detail: 8'b0000_1z11
    // renders as 0x in hexadecimal, and decimal keeps a single letter.
    if (v.has_unknown()) return width + "'b" + full_bits(v);
    std::string decimal = v.to_string(LiteralBase::Decimal);
    // Pasting a negative decimal after the base would give 32'd-1, which is not a literal. The bit
    // pattern gives 32'hffffffff instead.
    if (decimal.front() == '-') return width + "'h" + v.with_signed(false).to_string(LiteralBase::Hex);
    // None of the three forms writes an s, so the text keeps the width and bits but not the
    // signedness.
    return width + "'d" + decimal;
}

// The choice of form follows the sign of the rendered value, not the use of a minus operator.
// -literal("1") is signed and goes to hexadecimal, while -literal("8'd1") is unsigned, wraps to
// 256 - 1 = 255 and stays decimal.
TEST(SvIntRenderRules, IrLiteralForms) {
    struct Case {
        SvInt value;
        const char* expected;
    } cases[] = {
        {literal("2") + literal("3"), "32'd5"},
        {-literal("1"), "32'hffffffff"},
        {-literal("8'd1"), "8'd255"},
        {~literal("4'b0000"), "4'd15"},
        {literal("32'sh80000000"), "32'h80000000"},
        {literal("16'd0"), "16'd0"},
        {literal("1'b1"), "1'd1"},
        {literal("64'd5"), "64'd5"},
        {literal("4'b10x1"), "4'b10x1"},
        {literal("8'bz"), "8'bzzzzzzzz"},
        {literal("2'd1"), "2'd1"},
    };
    for (const Case& c : cases) EXPECT_EQ(ir_literal(c.value), c.expected) << full_bits(c.value);
    // Unbased unsized '1 and '0 in their context width, parameters of width up to 4 in binary.
    EXPECT_EQ(SvInt::filled(8, Logic::One).to_string(LiteralBase::Hex), "ff");
    EXPECT_EQ(SvInt::filled(64, Logic::One).to_string(LiteralBase::Hex), "ffffffffffffffff");
    EXPECT_EQ(SvInt::filled(4, Logic::Zero).to_string(LiteralBase::Hex), "0");
    EXPECT_EQ(literal("4'b1010").to_string(LiteralBase::Binary), "1010");
    EXPECT_EQ(literal("32'sd8").to_string(LiteralBase::Hex), "8");
    // Unique definition names: "_P255" for an 8-bit all-ones parameter, "neg2" from "-2".
    EXPECT_EQ(literal("8'hFF").to_string(LiteralBase::Decimal), "255");
    // The parentheses are needed: a member call binds tighter than unary minus, which would
    // otherwise apply to the returned string.
    EXPECT_EQ((-literal("2")).to_string(LiteralBase::Decimal), "-2");
}

TEST(SvIntRenderRules, SignedSafeHexUsesTheBitPatternOfNegatives) {
    SvInt minus_one = literal("32'shFFFFFFFF");
    EXPECT_EQ(minus_one.to_string(LiteralBase::Decimal), "-1");
    EXPECT_EQ(minus_one.with_signed(false).to_string(LiteralBase::Hex), "ffffffff");
    EXPECT_EQ(minus_one.with_signed(false).to_string(LiteralBase::Decimal), "4294967295");
}

TEST(SvIntRenderRules, AllOnesWiderThan64BitsInBinary) {
    // 70 bits cross a 64-bit boundary, so a rendering that stopped there would be 6 ones short.
    EXPECT_EQ(SvInt::filled(70, Logic::One).to_string(LiteralBase::Binary), std::string(70, '1'));
}

TEST(SvIntRenderRules, ThresholdAbbreviatesOnlyWiderValues) {
    SvInt v = literal("16'h1234");
    EXPECT_EQ(v.to_string(LiteralBase::Hex, false, 16), "1234");
    // The value is 16 bits wide, more than the threshold of 8, so only its low 8 bits, 34, are
    // written after the dots. A threshold equal to the width, as above, leaves the text whole.
    EXPECT_EQ(v.to_string(LiteralBase::Hex, false, 8), "...34");
    EXPECT_EQ(v.to_string(LiteralBase::Hex, true, 8), "16'h...34");
    EXPECT_EQ(literal("200'd5").to_string(LiteralBase::Decimal, false, SvInt::max_width), "5");
}

TEST(SvIntRenderRules, DecimalRoundTripsThroughTheLiteralParser) {
    // Wide values exercise the multi-word decimal conversion in both directions.
    const char* texts[] = {"123456789012345678901234567890123456789012345678901234567890",
                           "10000000000000000000000000000000000000000", "18446744073709551616",
                           "9999999999999999999"};
    for (const char* text : texts) {
        // The unsigned 200-bit size holds even the 60-digit text, about 1.2 * 10^59 against a
        // limit near 1.6 * 10^60, and rules out a minus sign. 18446744073709551616 is 2^64, the
        // first value to need a 65th bit, while 9999999999999999999 still fits in 64 bits.
        SvInt v = literal(std::string("200'd") + text);
        EXPECT_EQ(v.to_string(LiteralBase::Decimal), text);
    }
}

}  // namespace
}  // namespace korvel::sv::test
