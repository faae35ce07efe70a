// SvInt construction, bit access, selects, width changes, concatenation, the conditional merge
// and conversions to and from integers and reals.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "sv_int_eval.hpp"

namespace korvel::sv::test {
namespace {

// Checks a four-state integer type by building values, mostly from literal text, applying one
// operation and comparing the printed result. full_bits shows one character per bit, most
// significant first, so it exposes width, x and z together, while to_string checks the numeric
// reading. The tests share no state and can run in any order. Many cases use widths above 64,
// where a result has to cross a 64-bit boundary.
TEST(SvIntConstruct, TruncatesAndExtendsTheInitialValue) {
    EXPECT_EQ(full_bits(SvInt(8, 0x1FF, false)), "11111111");
    // The sign flag decides how the 64-bit initial value fills bits 64 to 69: copies of the top
    // bit give -1, zeros give 2^64-1.
    EXPECT_EQ(SvInt(70, ~uint64_t(0), true).to_string(LiteralBase::Decimal), "-1");
    EXPECT_EQ(SvInt(70, ~uint64_t(0), false).to_string(LiteralBase::Decimal), "18446744073709551615");
    EXPECT_FALSE(SvInt(8, 3, false).has_unknown());
    EXPECT_THROW(SvInt(0, 0, false), std::invalid_argument);
    EXPECT_THROW(SvInt(SvInt::max_width + 1, 0, false), std::invalid_argument);
}

TEST(SvIntConstruct, CopiesAndMovesKeepWideValues) {
    // The x digits make the copy carry unknown bits as well as the value. The equality used below
    // must match x with x, or EXPECT_EQ would fail here.
    SvInt wide = literal("200'hdead_beef_0000_0000_0000_0000_1234_5678_9abc_def0_xxxx");
    SvInt copy = wide;
    EXPECT_EQ(copy, wide);
    SvInt moved = std::move(copy);
    EXPECT_EQ(moved, wide);
    SvInt assigned(8, 1, false);
    assigned = moved;
    EXPECT_EQ(assigned, wide);
    // Assigning a narrow value over a wide one must replace the width too, so full_bits prints
    // eight digits and not 200.
    assigned = SvInt(8, 1, false);
    EXPECT_EQ(full_bits(assigned), "00000001");
}

TEST(SvIntBits, ReadAndWriteFourStateBits) {
    SvInt v(66, 0, false);
    v.set_bit(65, Logic::Z);
    v.set_bit(64, Logic::X);
    v.set_bit(0, Logic::One);
    EXPECT_EQ(v.bit(65), Logic::Z);
    EXPECT_EQ(v.bit(64), Logic::X);
    EXPECT_EQ(v.bit(0), Logic::One);
    // Reading past the width gives X, while writing there throws, as the set_bit call on bit 66
    // below shows.
    EXPECT_EQ(v.bit(66), Logic::X);  // outside the width
    EXPECT_TRUE(v.has_unknown());
    // has_unknown must follow the current bits: once both the z and the x are overwritten it turns
    // false again.
    v.set_bit(65, Logic::Zero);
    v.set_bit(64, Logic::Zero);
    EXPECT_FALSE(v.has_unknown());
    EXPECT_THROW(v.set_bit(66, Logic::One), std::out_of_range);
    EXPECT_TRUE(SvInt::filled(70, Logic::Z).is_all_z());
    EXPECT_FALSE(literal("4'bzz0z").is_all_z());
}

TEST(SvIntSelect, SlicesCountFromTheLeastSignificantBit) {
    // Arguments are the high and then the low bit, both included: bits 7 to 4 of ABCD are the
    // digit c.
    EXPECT_EQ(literal("16'hABCD").slice(7, 4).to_string(LiteralBase::Hex, true), "4'hc");
    // A slice is unsigned even when it covers the whole of a signed value.
    EXPECT_EQ(literal("16'shABCD").slice(15, 0).is_signed(), false);
    SvInt wide = literal("200'h1_2345_6789_abcd_ef01_2345_6789_abcd_ef01_2345_6789_abcd_ef01");
    // 131 - 60 + 1 = 72 bits, or 18 hex digits. The range starts inside one 64-bit group and ends
    // beyond bit 128, so it needs pieces of three groups.
    EXPECT_EQ(wide.slice(131, 60).to_string(LiteralBase::Hex), "123456789abcdef012");
    EXPECT_THROW(wide.slice(200, 0), std::out_of_range);
    EXPECT_THROW(wide.slice(3, 4), std::out_of_range);
}

TEST(SvIntSelect, BitsOutsideTheValueReadAsX) {
    SvInt v = literal("8'b1010_1101");
    // The first argument is the lowest bit and may be negative. Positions -2 and -1 read as x and
    // end up on the right, then bits 0 and 1 supply 1 and 0, giving 01xx.
    EXPECT_EQ(full_bits(v.select(-2, 4)), "01xx");
    EXPECT_EQ(full_bits(v.select(6, 4)), "xx10");
    EXPECT_EQ(full_bits(v.select(100, 3)), "xxx");
    // Start plus width would overflow int64_t here, so the range check cannot rely on that sum.
    EXPECT_EQ(full_bits(v.select(std::numeric_limits<int64_t>::max(), 2)), "xx");
    EXPECT_EQ(full_bits(v.select(std::numeric_limits<int64_t>::min(), 2)), "xx");
    EXPECT_EQ(full_bits(v.select(-3, 4)), "1xxx");
    EXPECT_EQ(full_bits(v.select(2, 3)), "011");
    SvInt wide = SvInt::filled(130, Logic::One);
    // Positions 120 to 131 are read; only 130 and 131 lie outside, which leaves ten ones below two
    // x bits.
    EXPECT_EQ(full_bits(wide.select(120, 12)), "xx1111111111");
}

TEST(SvIntWidth, ExtendTruncateResize) {
    // The sign_extend argument, not the literal's own signedness, picks the fill: 4'sb1000 without
    // it gets zeros and 4'b1000 with it gets ones. An x or z in the top bit is copied like any
    // other sign bit. A smaller width keeps the low bits.
    struct Case {
        const char* value;
        uint32_t width;
        bool sign_extend;
        const char* expected;
    } cases[] = {
        {"4'sb1x00", 8, true, "11111x00"}, {"4'sbx100", 8, true, "xxxxx100"}, {"4'sbz100", 6, true, "zzz100"},
        {"4'sb1000", 8, false, "00001000"}, {"4'b1000", 8, true, "11111000"}, {"8'b1010_0101", 4, false, "0101"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(full_bits(literal(c.value).extend(c.width, c.sign_extend)), c.expected) << c.value;
    // Unlike extend, resize takes no flag and follows the value's own sign, so only the signed
    // literal gains a one in bit 64.
    EXPECT_EQ(literal("64'sh8000000000000000").resize(65).to_string(LiteralBase::Hex), "18000000000000000");
    EXPECT_EQ(literal("64'h8000000000000000").resize(65).to_string(LiteralBase::Hex), "8000000000000000");
    EXPECT_EQ(literal("65'h1_0000_0000_0000_0003").trunc(64).to_string(LiteralBase::Decimal), "3");
}

TEST(SvIntConcat, FirstOperandTakesTheMostSignificantBits) {
    SvInt parts[] = {literal("4'b1010"), literal("1'bx"), literal("3'sb011")};
    // 4 + 1 + 3 bits make 8, and the result is unsigned although one operand is signed.
    SvInt joined = SvInt::concat(parts);
    EXPECT_EQ(full_bits(joined), "1010x011");
    EXPECT_FALSE(joined.is_signed());
    SvInt wide_parts[] = {literal("65'h1_0000_0000_0000_0001"), literal("64'hffff_ffff_ffff_fffe"), literal("1'b1")};
    // The last operand is one bit wide, so the other two land at odd offsets, 1 and 65, in a
    // 130-bit result. The digit 3 joins the top bit of the 64-bit part with the lowest bit of the
    // 65-bit part.
    EXPECT_EQ(SvInt::concat(wide_parts).to_string(LiteralBase::Hex), "20000000000000003fffffffffffffffd");
    EXPECT_EQ(full_bits(literal("2'b1z").replicate(3)), "1z1z1z");
    EXPECT_EQ(SvInt::filled(1, Logic::One).replicate(100).to_string(LiteralBase::Binary), std::string(100, '1'));
    EXPECT_THROW(literal("2'b10").replicate(0), std::invalid_argument);
    // A width of max_width is accepted on its own; doubling it passes the limit and must throw.
    EXPECT_THROW(SvInt::filled(SvInt::max_width, Logic::One).replicate(2), std::invalid_argument);
}

TEST(SvIntStreaming, RightToLeftReversesSlicesFromTheLeastSignificantEnd) {
    // Cutting from the right gives 0101 and then a short slice 11. The first slice cut becomes the
    // most significant, and the short one keeps its two bits without padding.
    EXPECT_EQ(full_bits(literal("6'b11_0101").reverse_slices(4)), "010111");  // IEEE 1800 11.4.14.2
    EXPECT_EQ(full_bits(literal("8'b0011_0101").reverse_slices(1)), "10101100");
    EXPECT_EQ(literal("32'h12345678").reverse_slices(8).to_string(LiteralBase::Hex), "78563412");
    EXPECT_EQ(full_bits(literal("4'b1x0z").reverse_slices(1)), "z0x1");
    // The slice holding 1 moves to the top 64 bits and so starts at bit 64 + 2 = 66, which prints
    // as the leading 4.
    EXPECT_EQ(literal("130'h3_0000_0000_0000_0000_0000_0000_0000_0001").reverse_slices(64).to_string(LiteralBase::Hex),
              "40000000000000003");  // slices 1, 0, 2-bit 3
    EXPECT_FALSE(literal("8'sd1").reverse_slices(8).is_signed());
}

TEST(SvIntConditional, SelectsOrMergesByCondition) {
    SvInt a = literal("4'b1010"), b = literal("4'b1x00");
    EXPECT_EQ(full_bits(SvInt::conditional(Logic::One, a, b)), "1010");
    EXPECT_EQ(full_bits(SvInt::conditional(Logic::Zero, a, b)), "1x00");
    // With an unknown condition, bits that agree are kept and the rest become x: 1/1 gives 1, 0/x
    // gives x, 1/0 gives x and 0/0 gives 0.
    EXPECT_EQ(full_bits(SvInt::conditional(Logic::X, a, b)), "1xx0");
    // Two z bits merge to x, not z, so equal bits survive only when they are 0 or 1.
    EXPECT_EQ(full_bits(SvInt::conditional(Logic::Z, literal("2'bzz"), literal("2'bz1"))), "xx");
    // Branches are brought to a common type: signed only when both are.
    EXPECT_EQ(full_bits(SvInt::conditional(Logic::One, literal("4'sb1000"), literal("8'sd0"))), "11111000");
    EXPECT_EQ(full_bits(SvInt::conditional(Logic::One, literal("4'sb1000"), literal("8'd0"))), "00001000");
}

TEST(SvIntConvert, MinimumRepresentedBits) {
    // A signed value needs room for its sign bit: 5 takes 4 bits signed but 3 unsigned, and -1
    // takes 1. Zero still counts as one bit. An x is significant, so 0000_x000 needs 4 bits.
    struct Case {
        const char* value;
        uint32_t bits;
    } cases[] = {{"8'shFF", 1}, {"8'sh80", 8}, {"8'sh7F", 8}, {"8'hFF", 8}, {"32'sd5", 4}, {"32'd5", 3},
                 {"32'd0", 1},  {"32'sd0", 1}, {"70'h2_0000_0000_0000_0000", 66}, {"65'sh1_8000_0000_0000_0000", 64},
                 {"8'b0001_x000", 5}, {"8'b0000_x000", 4}};
    for (const Case& c : cases) EXPECT_EQ(literal(c.value).get_min_represented_bits(), c.bits) << c.value;
}

TEST(SvIntConvert, ExactIntegerConversions) {
    SvInt all_ones = literal("64'hFFFF_FFFF_FFFF_FFFF");
    // The conversions give an empty result when the number does not fit. The same 64 ones are too
    // large for int64_t when unsigned and equal -1 once marked signed.
    EXPECT_FALSE(all_ones.as_int64());
    EXPECT_EQ(all_ones.as_uint64(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(all_ones.with_signed(true).as_int64(), -1);
    EXPECT_FALSE(all_ones.with_signed(true).as_uint64());
    EXPECT_EQ(literal("65'sh1_FFFF_FFFF_FFFF_FFFF").as_int64(), -1);
    EXPECT_EQ(literal("65'sh1_8000_0000_0000_0000").as_int64(), std::numeric_limits<int64_t>::min());
    // This is -2^63 - 1, one below the smallest int64_t, while the line above sits exactly on the
    // limit.
    EXPECT_FALSE(literal("65'sh1_7FFF_FFFF_FFFF_FFFF").as_int64());
    EXPECT_FALSE(literal("65'h1_0000_0000_0000_0000").as_uint64());
    // The value decides, not the declared width: 200 bits holding 12345 still convert.
    EXPECT_EQ(literal("200'd12345").as_uint64(), 12345u);
    EXPECT_FALSE(literal("8'b0000_000x").as_int64());
    EXPECT_FALSE(literal("8'b0000_000x").as_uint64());
    EXPECT_EQ(literal("8'shFB").as_int32(), -5);
    EXPECT_EQ(literal("32'sh8000_0000").as_int32(), std::numeric_limits<int32_t>::min());
    EXPECT_FALSE(literal("33'h1_0000_0000").as_int32());
    EXPECT_FALSE(literal("32'h8000_0000").as_int32());
    EXPECT_EQ(SvInt::from_int64(-7).to_string(LiteralBase::Decimal, true), "-64'sd7");
}

TEST(SvIntConvert, ToReal) {
    EXPECT_EQ(literal("8'shFF").to_double(), -1.0);
    EXPECT_EQ(literal("8'hFF").to_double(), 255.0);
    EXPECT_EQ(literal("4'b1x1z").to_double(), 10.0);  // x and z bits count as 0
    EXPECT_EQ(literal("200'h80_0000_0000_0000_0000_0000_0000_0000_0000_0000_0000_0000_0000").to_double(),
              std::ldexp(1.0, 199));
    EXPECT_EQ(literal("65'sh1_FFFF_FFFF_FFFF_FFFF").to_double(), -1.0);
    // Neither side is exact: 2^64 - 1 has no double of its own, and both round to 2^64.
    EXPECT_EQ(literal("64'hFFFF_FFFF_FFFF_FFFF").to_double(), 18446744073709551615.0);
    EXPECT_EQ(literal("32'd3").to_float(), 3.0f);
}

TEST(SvIntConvert, FromRealRoundsHalfAwayFromZero) {
    // Rounding comes first, then the integer is cut to the width: 300 in 8 bits is 300 - 256 = 44,
    // and 2^100 + 2^60 in 64 bits leaves 2^60. NaN and infinity give 0.
    struct Case {
        double value;
        uint32_t width;
        bool is_signed;
        const char* expected;
    } cases[] = {
        {2.5, 32, true, "3"},
        {-2.5, 32, true, "-3"},
        {2.4999, 32, true, "2"},
        {-0.5, 8, true, "-1"},
        {300.0, 8, false, "44"},
        {1e20, 128, false, "100000000000000000000"},
        {1e19, 128, true, "10000000000000000000"},
        {-1e19, 65, true, "-10000000000000000000"},
        {-1e20, 128, true, "-100000000000000000000"},
        {std::ldexp(1.0, 100), 64, false, "0"},
        {std::ldexp(1.0, 100) + std::ldexp(1.0, 60), 64, false, "1152921504606846976"},
        {std::numeric_limits<double>::quiet_NaN(), 16, false, "0"},
        {std::numeric_limits<double>::infinity(), 16, false, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SvInt::from_double(c.value, c.width, c.is_signed).to_string(LiteralBase::Decimal), c.expected)
            << c.value;
}

TEST(SvIntWideArithmetic, PowerAndDivisionBeyond64Bits) {
    // 3^100 needs 159 bits, so it fits the 200-bit base without wrapping.
    EXPECT_EQ(literal("200'd3").pow(literal("8'd100")).to_string(LiteralBase::Decimal),
              "515377520732011331036461129765621272702107522001");
    SvInt big = literal("200'd100000000000000000000000000000000000000000");
    EXPECT_EQ((big / literal("200'd7")).to_string(LiteralBase::Decimal), "14285714285714285714285714285714285714285");
    EXPECT_EQ((big % literal("200'd7")).to_string(LiteralBase::Decimal), "5");
    // Negating the unsigned value wraps modulo 2^200; marking it signed then reads it as -10^41.
    // Division truncates toward zero and the remainder takes the dividend's sign, hence -5.
    SvInt negative = (-big).with_signed(true);
    EXPECT_EQ((negative / literal("200'sd7")).to_string(LiteralBase::Decimal),
              "-14285714285714285714285714285714285714285");
    EXPECT_EQ((negative % literal("200'sd7")).to_string(LiteralBase::Decimal), "-5");
}

TEST(SvIntShift, AmountsBeyondTheWidth) {
    // The amount is 2^80, whose low 64 bits are all zero. Looking at those alone would shift by
    // nothing.
    SvInt huge_amount = literal("200'h1_0000_0000_0000_0000_0000");
    EXPECT_TRUE(literal("8'hFF").shl(huge_amount).is_zero());
    EXPECT_EQ(full_bits(literal("8'shF0").ashr(huge_amount)), "11111111");
    EXPECT_EQ(full_bits(literal("8'shF0").ashr(uint64_t(8))), "11111111");
    EXPECT_EQ(full_bits(literal("8'shF0").lshr(uint64_t(4))), "00001111");
    // The two ones move to bits 129 and 128, the very top of the 130-bit value.
    EXPECT_EQ(full_bits(literal("130'h3").shl(uint64_t(128))), "11" + std::string(128, '0'));
}

TEST(LogicTables, FourStateTruthTables) {
    const Logic all[] = {Logic::Zero, Logic::One, Logic::X, Logic::Z};
    std::string ands, ors, xors;
    for (Logic a : all)
        for (Logic b : all) {
            ands += to_char(logic_and(a, b));
            ors += to_char(logic_or(a, b));
            xors += to_char(logic_xor(a, b));
        }
    // Each string is four rows of four, with the left operand picking the row in the order 0, 1,
    // X, Z. A 0 forces AND to 0 and a 1 forces OR to 1 even against an unknown; Z inputs act like
    // X.
    EXPECT_EQ(ands, "000001xx0xxx0xxx");
    EXPECT_EQ(ors, "01xx1111x1xxx1xx");
    EXPECT_EQ(xors, "01xx10xxxxxxxxxx");
    EXPECT_EQ(logic_not(Logic::Z), Logic::X);
}

}  // namespace
}  // namespace korvel::sv::test
