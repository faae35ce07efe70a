// Integer literal parsing (IEEE 1800 5.7.1): sizes, bases, signedness, x/z/? digits,
// underscores, padding and truncation, unsized widening, unbased unsized literals and malformed
// input. Expected bit patterns of the sized/based cases were checked once with iverilog -g2012
// (`$display("%b", lit)`); 'sb101 follows IEEE (32-bit unsized) where iverilog sign-extends the
// written digits.

#include <gtest/gtest.h>

#include <string>

#include "sv_int_eval.hpp"

namespace korvel::sv::test {
namespace {

// Feeds literal texts to SvInt's parser and checks the value, width, signedness and flags of the
// result. LiteralCase rows drive the accepted forms through one parameterised test, and
// MalformedCase rows drive the refused forms through another that looks for a piece of the error
// message. Standalone tests take unbased unsized forms, tokens already split by a lexer, unsized
// literals with a leading x or z, and the width limits.
struct LiteralCase {
    const char* text;
    uint32_t width;
    bool is_signed;
    const char* bits;  // most significant first; a shorter string is left-padded with '0'
    // Initialisation is positional, so a row for unsized has to spell out the two flags before it;
    // a sized row that fits can stop after its bits.
    bool truncated = false;
    bool widened = false;
    bool unsized = false;
};

class LiteralParse : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(LiteralParse, ParsesValueAndType) {
    const LiteralCase& c = GetParam();
    LiteralParseResult r = SvInt::parse_literal(c.text);
    // This has to stop the test rather than just record a failure, because the lines below
    // dereference r.value.
    ASSERT_TRUE(r.value) << c.text << ": " << r.error;
    EXPECT_EQ(r.value->get_bit_width(), c.width) << c.text;
    EXPECT_EQ(r.value->is_signed(), c.is_signed) << c.text;
    std::string expected = c.bits;
    // Row "5" gives "101", so 32 - 3 = 29 zeros go in front. The size test keeps the unsigned
    // subtraction from wrapping when a row's string is longer than its width. Only zeros are
    // added, so x or z fill must be written out in the table.
    if (expected.size() < c.width) expected.insert(0, c.width - expected.size(), '0');
    EXPECT_EQ(full_bits(*r.value), expected) << c.text;
    EXPECT_EQ(r.truncated, c.truncated) << c.text;
    EXPECT_EQ(r.widened, c.widened) << c.text;
    EXPECT_EQ(r.unsized, c.unsized) << c.text;
    EXPECT_FALSE(r.unbased_unsized) << c.text;
}

// Padding follows the leftmost digit: 8'hz1 gives zzzz0001, while 8'h0x gives 0000xxxx. Truncation
// keeps the low bits, so 4'd20, binary 10100, becomes 0100. 3'b0001 loses only a zero and expects
// no truncated flag, but 1'hz0 loses z bits and expects one. 'd99999999999 lies between 2^36 and
// 2^37 and takes 37 bits, with no extra sign bit because the based form is unsigned.
INSTANTIATE_TEST_SUITE_P(
    Literals, LiteralParse,
    ::testing::Values(
        LiteralCase{"5", 32, true, "101", false, false, true},
        LiteralCase{"0", 32, true, "0", false, false, true},
        LiteralCase{"12_345", 32, true, "11000000111001", false, false, true},
        LiteralCase{"2147483647", 32, true, "1111111111111111111111111111111", false, false, true},
        // A plain decimal too large for 32-bit signed keeps a sign bit: 33 bits, positive.
        LiteralCase{"4294967295", 33, true, "011111111111111111111111111111111", false, true, true},
        LiteralCase{"'hFFFFFFFFF", 36, false, "111111111111111111111111111111111111", false, true, true},
        LiteralCase{"'d99999999999", 37, false, "1011101001000011101101110011111111111", false, true, true},
        LiteralCase{"'hFF", 32, false, "11111111", false, false, true},
        LiteralCase{"'sb101", 32, true, "101", false, false, true},
        LiteralCase{"'hx", 32, false, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", false, false, true},
        LiteralCase{"'dz", 32, false, "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", false, false, true},
        LiteralCase{"8'hA5", 8, false, "10100101"},
        LiteralCase{"8'Ha5", 8, false, "10100101"},
        LiteralCase{"8'sHa5", 8, true, "10100101"},
        LiteralCase{"8'SB1", 8, true, "00000001"},
        LiteralCase{"4'bx1?z", 4, false, "x1zz"},
        LiteralCase{"4'bX1Z0", 4, false, "x1z0"},
        LiteralCase{"8'hx", 8, false, "xxxxxxxx"},
        LiteralCase{"8'h0x", 8, false, "0000xxxx"},
        LiteralCase{"8'hz1", 8, false, "zzzz0001"},
        LiteralCase{"8'o7x", 8, false, "00111xxx"},
        LiteralCase{"8'bx1", 8, false, "xxxxxxx1"},
        LiteralCase{"8'b?", 8, false, "zzzzzzzz"},
        LiteralCase{"8'd?", 8, false, "zzzzzzzz"},
        LiteralCase{"16'dz_", 16, false, "zzzzzzzzzzzzzzzz"},
        LiteralCase{"8'dx", 8, false, "xxxxxxxx"},
        LiteralCase{"8'd255", 8, false, "11111111"},
        LiteralCase{"8 'h FF", 8, false, "11111111"},
        LiteralCase{"3'b0001", 3, false, "001"},
        LiteralCase{"12'o7_7_7_7", 12, false, "111111111111"},
        LiteralCase{"65'h1_0000_0000_0000_0000", 65, false, "1" "0000000000000000000000000000000000000000000000000000000000000000"},
        // Too many digits: truncated, with a warning.
        LiteralCase{"4'hxF", 4, false, "1111", true},
        LiteralCase{"4'd20", 4, false, "0100", true},
        LiteralCase{"2'b101", 2, false, "01", true},
        LiteralCase{"1'hz0", 1, false, "0", true}));

TEST(LiteralParseUnbasedUnsized, FourForms) {
    struct Case {
        const char* text;
        Logic bit;
    } cases[] = {{"'0", Logic::Zero}, {"'1", Logic::One}, {"'x", Logic::X}, {"'X", Logic::X}, {"'z", Logic::Z}, {"'Z", Logic::Z}};
    for (const Case& c : cases) {
        LiteralParseResult r = SvInt::parse_literal(c.text);
        ASSERT_TRUE(r.value) << c.text;
        EXPECT_TRUE(r.unbased_unsized) << c.text;
        EXPECT_EQ(r.value->get_bit_width(), 1u) << c.text;
        EXPECT_EQ(r.value->bit(0), c.bit) << c.text;
    }
}

TEST(LiteralParseParts, SplitTokensFromALexer) {
    LiteralParseResult r = SvInt::parse_literal_parts(16, true, LiteralBase::Hex, "FF_FF");
    ASSERT_TRUE(r.value);
    EXPECT_EQ(r.value->to_string(LiteralBase::Decimal), "-1");
    r = SvInt::parse_decimal_number("1_000");
    ASSERT_TRUE(r.value);
    EXPECT_EQ(r.value->to_string(LiteralBase::Decimal, true), "32'sd1000");
    // An unsized based literal of exactly 32 bits stays 32 bits, so 'shFFFFFFFF is -1.
    r = SvInt::parse_literal_parts(std::nullopt, true, LiteralBase::Hex, "FFFFFFFF");
    ASSERT_TRUE(r.value);
    EXPECT_EQ(r.value->to_string(LiteralBase::Decimal), "-1");
    // Contrast with the plain decimal 4294967295, which fills the same 32 bits but is widened to
    // 33 to stay positive.
    EXPECT_FALSE(r.widened);
}

TEST(LiteralParseUnsized, LeadingUnknownDigitsExtendInContext) {
    LiteralParseResult r = SvInt::parse_literal("'hx1");
    ASSERT_TRUE(r.value);
    EXPECT_TRUE(r.extends_unknown);
    // The two digits give xxxx0001, and the leading x fills the other 32 - 8 = 24 bits, which
    // makes 28 x in all.
    EXPECT_EQ(full_bits(*r.value), std::string(28, 'x') + "0001");
    // Wider than 32 bits with a leading z digit: widened to all its digits.
    r = SvInt::parse_literal("'hz_0000_0000_1");
    ASSERT_TRUE(r.value);
    EXPECT_TRUE(r.widened);
    EXPECT_EQ(full_bits(*r.value), "zzzz" + std::string(35, '0') + "1");
    // The flag needs both conditions: 'h1x is unsized but starts with a known digit, and 8'hx1
    // starts with x but has a size.
    EXPECT_FALSE(SvInt::parse_literal("'h1x").extends_unknown);
    EXPECT_FALSE(SvInt::parse_literal("8'hx1").extends_unknown);
}

TEST(LiteralParseLimits, LongDecimalNumbers) {
    std::string digits = "1" + std::string(3000, '0');  // 10^3000 needs 9966 bits, plus a sign bit
    LiteralParseResult r = SvInt::parse_literal(digits);
    ASSERT_TRUE(r.value) << r.error;
    EXPECT_EQ(r.value->get_bit_width(), 9967u);
    EXPECT_EQ(r.value->to_string(LiteralBase::Decimal), digits);
    // log2(10) is about 3.3219, so this many nines need 16777222 bits even before a sign bit, just
    // over the limit named in the error.
    r = SvInt::parse_literal(std::string(5050447, '9'));
    EXPECT_FALSE(r.value);
    EXPECT_NE(r.error.find("16777215 bits"), std::string::npos);
}

TEST(LiteralParseLimits, MaximumWidthIsAccepted) {
    // The accepted side of the boundary; 16777216'h0 in the malformed table is the refused side.
    auto v = SvInt::from_literal_text("16777215'h1");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->get_bit_width(), SvInt::max_width);
    EXPECT_EQ(v->to_string(LiteralBase::Hex), "1");
}

struct MalformedCase {
    const char* text;
    // Matched as a substring, so a message may be reworded as long as this piece survives.
    const char* error_fragment;
};

class LiteralMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(LiteralMalformed, GivesACleanError) {
    const MalformedCase& c = GetParam();
    LiteralParseResult r = SvInt::parse_literal(c.text);
    EXPECT_FALSE(r.value) << c.text;
    EXPECT_NE(r.error.find(c.error_fragment), std::string::npos) << c.text << " gave: " << r.error;
    EXPECT_FALSE(SvInt::from_literal_text(c.text)) << c.text;
}

// 8''h1 fails at the second quote, which stands where the base letter belongs, while 8'h12'h3
// fails later, where the quote is read as a digit. 99999999999999999999 does not fit in 64 bits,
// so its row also checks that a huge size is reported as too wide instead of wrapping to a small
// one. 8'dxx is refused because x or z in decimal must be the only digit, though 16'dz_ with its
// trailing underscore is accepted.
INSTANTIATE_TEST_SUITE_P(
    Literals, LiteralMalformed,
    ::testing::Values(MalformedCase{"", "empty"}, MalformedCase{"   ", "empty"}, MalformedCase{"'", "missing base"},
                      MalformedCase{"8'", "missing base"}, MalformedCase{"8's", "missing base"},
                      MalformedCase{"8'q1", "invalid base"}, MalformedCase{"8'hG1", "invalid digit 'G'"},
                      MalformedCase{"8'b102", "invalid digit '2'"}, MalformedCase{"8'o8", "invalid digit '8'"},
                      MalformedCase{"8'd1x", "stand alone"}, MalformedCase{"8'dxx", "stand alone"},
                      MalformedCase{"8'dA", "invalid digit 'A'"}, MalformedCase{"0'h1", "greater than zero"},
                      MalformedCase{"16777216'h0", "maximum width"},
                      MalformedCase{"99999999999999999999'h0", "maximum width"},
                      MalformedCase{"8'h_1", "cannot begin with '_'"}, MalformedCase{"8'h", "no digits"},
                      MalformedCase{"8'sh", "no digits"}, MalformedCase{"abc", "begin with a digit"},
                      MalformedCase{"-5", "begin with a digit"}, MalformedCase{"x", "begin with a digit"},
                      MalformedCase{"1e3", "invalid digit 'e'"}, MalformedCase{"8'h1 2", "blank"},
                      MalformedCase{"4'1", "cannot have a size"}, MalformedCase{"8''h1", "invalid base"},
                      MalformedCase{"a'h1", "size must be a decimal"}, MalformedCase{"8'h\x01", "byte 1"},
                      MalformedCase{"8'h12'h3", "invalid digit"}));

}  // namespace
}  // namespace korvel::sv::test
