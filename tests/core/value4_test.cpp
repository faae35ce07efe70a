// Construction, conversion, arithmetic, shifts, part selects and assignment of
// four-state vectors, checked at widths that cross the inline/heap and word edges.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "korvel/core/value4.hpp"
#include "value4_test_util.hpp"

namespace korvel::core {
namespace {

using S = Logic4State;
using test::bits;

// Words hold 32 bits, so 31, 32 and 33 straddle the first word edge, 64 and 65 the second; 128
// fills its words exactly, while 200 uses only 8 bits of its seventh. At width 1 the top bit is
// also bit 0, a case the loops below have to allow for.
constexpr uint32_t kWidths[] = {1, 31, 32, 33, 64, 65, 128, 200};

TEST(Value4Test, ConstructionMasksAndConverts) {
    // Bit 1 of the integer 2 lies outside a one-bit value and is masked off, which leaves 0.
    EXPECT_EQ(Value4(1, 2).to_uint64(), 0u);
    const Value4 v40(40, 0xFFFFFFFFFFULL);
    EXPECT_EQ(v40.word_count(), 2u);
    EXPECT_EQ(v40.aval_word(0), 0xFFFFFFFFu);
    // 40 bits leave 8 for word 1, so its unused upper 24 bits must stay 0.
    EXPECT_EQ(v40.aval_word(1), 0xFFu);
    EXPECT_EQ(Value4(8).to_binary_string(), "xxxxxxxx");
    EXPECT_TRUE(Value4(8).has_unknown());
    EXPECT_EQ(Value4(8, 5).to_binary_string(), "00000101");
    // to_int64() sign-extends from the value's own top bit, so 0xFF over 8 bits reads as -1, while
    // to_uint64() reads the same bits as 255.
    EXPECT_EQ(Value4(8, 0xFF).to_int64(), -1);
    EXPECT_EQ(Value4(8, 0xFF).to_uint64(), 255u);
    EXPECT_EQ(Value4(8, -1).to_uint64(), 255u);
    EXPECT_EQ(Value4(0u, 0).word_count(), 0u);
    EXPECT_EQ(Value4().width(), 0u);
    // Above 64 bits only words 0 and 1 come from the integer.
    const Value4 wide(100, ~0ULL);
    EXPECT_EQ(wide.word_count(), 4u);
    EXPECT_EQ(wide.aval_word(2), 0u);
    EXPECT_EQ(wide.to_uint64(), ~0ULL);
    // X and Z read as 0 in integer conversions.
    EXPECT_EQ(bits("1x1z").to_uint64(), 0b1010u);
    EXPECT_EQ(Value4(70, 5).to_int64(), 5);
}

// A value is true as soon as one bit is a known 1, whatever X or Z stands beside it, but is zero
// only when each bit is a known 0. The two are therefore not opposites: 0xz0 is not true, and 000x
// is not zero.
TEST(Value4Test, TruthValue) {
    EXPECT_TRUE(Value4(4, 2).is_one());
    EXPECT_FALSE(Value4(4, 0).is_one());
    EXPECT_FALSE(bits("0xz0").is_one());
    EXPECT_TRUE(bits("1xz0").is_one());
    EXPECT_TRUE(static_cast<bool>(bits("1xz0")));
    EXPECT_TRUE(Value4(4, 0).is_zero());
    EXPECT_FALSE(bits("000x").is_zero());
    Value4 big(200, 0);
    EXPECT_FALSE(big.is_one());
    // Bit 150 sits in word 4, so a truth test that looked only at the low 64 bits would miss it.
    big.set_bit(150, S::ONE);
    EXPECT_TRUE(big.is_one());
}

TEST(Value4Test, BitAccess) {
    Value4 v(8, 0);
    v.set_bit(3, S::Z);
    v.set_bit(0, Logic4(true));
    v.set_bit(1, Value4(4, 3));  // bit 0 of a value
    v.set_bit(2, 7);             // bit 0 of an integer
    EXPECT_EQ(v.to_binary_string(), "0000z111");
    // Reading past the width yields X, whereas writing there is dropped without an error and
    // leaves the width as it was.
    EXPECT_EQ(v.get_bit(8), S::X);  // past the width
    EXPECT_EQ(v.get_bit(3), S::Z);
    EXPECT_EQ(v.get_bit_logic4(0).state(), S::ONE);
    v.set_bit(8, S::ONE);  // past the width: ignored
    v.set_bit(1000, S::ONE);
    EXPECT_EQ(v.to_binary_string(), "0000z111");
    // The subscript of a modifiable value writes through.
    v[7] = core::Logic4State::ONE;
    // Both sides are bit references here: the assignment has to copy the state of bit 0 into bit
    // 6, not make one reference stand for the other.
    v[6] = v[0];
    EXPECT_EQ(v.to_binary_string(), "1100z111");
    const Value4& cv = v;
    EXPECT_EQ(Logic4(cv[3]).state(), S::Z);
    // Even on a modifiable value, a subscript past the width can be formed and read; it gives X.
    EXPECT_EQ(Logic4(v[99]).state(), S::X);
}

TEST(Value4Test, BitReadAtAComputedIndex) {
    const Value4 v = bits("1100z101");
    struct Case {
        Value4 index;
        S expected;
    };
    // The last index is 2^70 + 7, built by setting bit 70 above a 7. Cut to 64 bits it would
    // select bit 7 and read 1, so the X shows that the high words of the index count too.
    const Case cases[] = {
        {Value4(32, 2), S::ONE},  {Value4(32, 1), S::ZERO},  {Value4(3, 3), S::Z},
        {Value4(32, 8), S::X},    // past the width
        {bits("0x1"), S::X},      // unknown index bits
        {Value4(32, 0xFFFFFFFFull), S::X},  // a negative 32-bit index
        {Value4(100, 7), S::ONE}, {Value4(100, 7).replicate(1) | (Value4(100, 1) << Value4(32, 70)), S::X},
    };
    for (const Case& c : cases) EXPECT_EQ(Logic4(v[c.index]).state(), c.expected) << c.index.to_binary_string();
}

// A subscript can be used directly as a one-bit operand. In 10z1, bit 3 is 1, so it is its own
// sign: zero_extend(4) gives 0001 and sign_extend(4) gives 1111.
TEST(Value4Test, BitReferenceAsAnOperand) {
    Value4 v = bits("10z1");
    EXPECT_EQ(v[0].replicate(3).to_binary_string(), "111");
    EXPECT_EQ(v[1].replicate(2).to_binary_string(), "zz");
    EXPECT_EQ(v[3].zero_extend(4).to_binary_string(), "0001");
    EXPECT_EQ(v[3].sign_extend(4).to_binary_string(), "1111");
    EXPECT_EQ(v[2].sign_extend(70).width(), 70u);
    EXPECT_EQ(v[2].zero_extend(70).to_uint64(), 0u);
    EXPECT_EQ(v[0].pow(Value4(4, 3)).to_uint64(), 1u);
    EXPECT_TRUE(v[1].case_eq(bits("z")));
    EXPECT_TRUE(v[1].case_neq(bits("x")));
}

// Both bounds are inclusive bit numbers, and the expected text has high - low + 1 characters,
// highest bit first.
struct SliceCase {
    const char* value;
    uint64_t high, low;
    const char* expected;
};

TEST(Value4Test, SlicesReadXOutsideTheWidth) {
    // For 9 down to 6 of an 8-bit value, bits 9 and 8 do not exist and read x, while bits 7 and 6
    // give 10, hence xx10. The result keeps the requested width even when the whole range lies
    // outside.
    const SliceCase cases[] = {
        {"10110010", 3, 0, "0010"}, {"10110010", 7, 4, "1011"}, {"10110010", 9, 6, "xx10"},
        {"10110010", 20, 10, "xxxxxxxxxxx"}, {"1x0z", 2, 1, "x0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(bits(c.value).slice(c.high, c.low).to_binary_string(), c.expected);
    }
    const Value4 v = bits("10110010");
    // slice_up counts upward from its start and slice_down counts downward, so start 2 and start 5
    // with width 4 both name bits 5 to 2.
    EXPECT_EQ(v.slice_up(2, 4).to_binary_string(), "1100");
    EXPECT_EQ(v.slice_down(5, 4).to_binary_string(), "1100");
    EXPECT_EQ(v.slice_down(1, 4).to_binary_string(), "10xx");  // two bits below bit 0
    EXPECT_EQ(v.slice_up(Value4(8, 2), 4).to_binary_string(), "1100");
    EXPECT_EQ(v.slice_up(bits("0x"), 4).to_binary_string(), "xxxx");  // unknown start
    // Across word boundaries of wide values.
    Value4 wide(200, 0);
    // Bits 60 to 130 begin inside word 1 and end inside word 4, covering words 2 and 3 whole. The
    // read one bit wider on each side shows that the neighbours kept their 0.
    wide.set_slice(130, 60, ~Value4(71, 0));
    EXPECT_EQ(wide.slice(131, 59).to_binary_string(), "0" + std::string(71, '1') + "0");
    // Bits 205 to 200 are past the width and give six x; bits 199 to 195 give the five zeros.
    EXPECT_EQ(wide.slice(205, 195).to_binary_string(), "xxxxxx00000");
}

TEST(Value4Test, SliceWritesIgnoreBitsOutside) {
    Value4 v(8, 0);
    // Only bits 7 and 6 of the range 9 to 6 exist, so the upper two bits of the 4-bit source are
    // dropped.
    v.set_slice(9, 6, Value4(4, 0xF));
    EXPECT_EQ(v.to_binary_string(), "11000000");
    v.set_slice_up(0, 3, 5);
    EXPECT_EQ(v.to_binary_string(), "11000101");
    v.set_slice_down(1, 4, bits("1xz1"));  // range 1 down to -2: bits 1 and 0 get the top two bits
    EXPECT_EQ(v.to_binary_string(), "1100011x");
    v.set_slice_up(Value4(8), 2, Value4(2, 0));  // unknown start: nothing written
    EXPECT_EQ(v.to_binary_string(), "1100011x");
    // The range starts above the top bit, so nothing is written.
    v.set_slice(20, 10, Value4(11, 0));
    EXPECT_EQ(v.to_binary_string(), "1100011x");
}

TEST(Value4Test, WidthChangesAndConcatenation) {
    EXPECT_EQ(bits("1x").zero_extend(4).to_binary_string(), "001x");
    // sign_extend copies the state of the top bit, X and Z included: 1x becomes 111x and z0
    // becomes zzz0.
    EXPECT_EQ(bits("1x").sign_extend(4).to_binary_string(), "111x");
    EXPECT_EQ(bits("z0").sign_extend(4).to_binary_string(), "zzz0");
    // A target narrower than the value truncates: the low three bits of 10110 remain.
    EXPECT_EQ(bits("10110").sign_extend(3).to_binary_string(), "110");
    // The 66 added bits and the original bit 63 make 67 ones, above 63 zeros.
    EXPECT_EQ(Value4(64, 1ULL << 63).sign_extend(130).to_binary_string(), std::string(67, '1') + std::string(63, '0'));
    EXPECT_EQ(Value4::concat({bits("10"), Logic4(S::Z), bits("x")}).to_binary_string(), "10zx");
    EXPECT_EQ(Value4::concat({}).width(), 0u);
    EXPECT_EQ(Value4::concat({Value4(1, 1), 5}).width(), 33u);  // an unsized decimal is 32 bits
    EXPECT_EQ(bits("1x").replicate(3).to_binary_string(), "1x1x1x");
    EXPECT_EQ(Value4(1, 1).replicate(0).width(), 0u);
    // Wide concatenation crossing words.
    const Value4 c = Value4::concat({Value4(40, 0xABCDEF0123ULL), Value4(40, 0x1122334455ULL), bits("x1")});
    EXPECT_EQ(c.width(), 82u);
    // The first item of the list ends up in the highest bits: 40 bits at 81 to 42, the next 40 at
    // 41 to 2, and x1 at the bottom.
    EXPECT_EQ(c.slice(81, 42).to_uint64(), 0xABCDEF0123ULL);
    EXPECT_EQ(c.slice(41, 2).to_uint64(), 0x1122334455ULL);
    EXPECT_EQ(c.slice(1, 0).to_binary_string(), "x1");
}

// Random operands against the bit-level reference at every width.
TEST(Value4Test, ArithmeticMatchesReference) {
    // The fixed seed makes each run draw the same operands, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (uint32_t w : kWidths) {
        for (int iter = 0; iter < 40; ++iter) {
            const Value4 a = test::random_known(rng, w);
            Value4 b = test::random_known(rng, w);
            // Every fifth round keeps only the low w/2 + 1 bits of b, which makes large quotients
            // likely; two operands of full width mostly give very small ones.
            if (iter % 5 == 0) b = b.slice(w / 2, 0).zero_extend(w);  // small divisors
            const auto ra = test::ref_of(a, w), rb = test::ref_of(b, w);
            SCOPED_TRACE("width " + std::to_string(w) + " a=" + a.to_binary_string() + " b=" + b.to_binary_string());
            EXPECT_TRUE((a + b).case_eq(test::value_of(test::ref_add(ra, rb))));
            EXPECT_TRUE((a - b).case_eq(test::value_of(test::ref_sub(ra, rb))));
            EXPECT_TRUE((a * b).case_eq(test::value_of(test::ref_mul(ra, rb))));
            EXPECT_TRUE((-a).case_eq(test::value_of(test::ref_neg(ra))));
            // Division by zero has no reference quotient; its all-X result is checked in the next
            // test.
            if (!b.is_zero()) {
                test::RefBits q, r;
                test::ref_divmod(ra, rb, q, r);
                EXPECT_TRUE((a / b).case_eq(test::value_of(q)));
                EXPECT_TRUE((a % b).case_eq(test::value_of(r)));
            }
            const int cmp = test::ref_cmp(ra, rb);
            EXPECT_EQ(a < b, cmp < 0);
            EXPECT_EQ(a <= b, cmp <= 0);
            EXPECT_EQ(a > b, cmp > 0);
            EXPECT_EQ(a >= b, cmp >= 0);
            EXPECT_EQ(a == b, cmp == 0);
            EXPECT_EQ(a != b, cmp != 0);
        }
    }
}

// A single Z in the top bit of b must turn the whole result to X, low bits included. Division and
// modulo by a known zero give the same all-X result.
TEST(Value4Test, ArithmeticWithUnknownGivesAllX) {
    for (uint32_t w : kWidths) {
        SCOPED_TRACE(w);
        Value4 a(w, 3), b(w, 1);
        b.set_bit(w - 1, S::Z);
        const std::string all_x(w, 'x');
        EXPECT_EQ((a + b).to_binary_string(), all_x);
        EXPECT_EQ((a - b).to_binary_string(), all_x);
        EXPECT_EQ((a * b).to_binary_string(), all_x);
        EXPECT_EQ((a / b).to_binary_string(), all_x);
        EXPECT_EQ((a % b).to_binary_string(), all_x);
        EXPECT_EQ((-b).to_binary_string(), all_x);
        EXPECT_EQ(a.pow(b).to_binary_string(), all_x);
        EXPECT_EQ(a.signed_multiply(b).to_binary_string(), all_x);
        EXPECT_EQ((a / Value4(w, 0)).to_binary_string(), all_x);
        EXPECT_EQ((a % Value4(w, 0)).to_binary_string(), all_x);
        EXPECT_EQ(a.signed_divide(Value4(w, 0)).to_binary_string(), all_x);
        // With an unknown operand, a < b and a >= b are both false, so neither comparison may be
        // rewritten as the negation of the other.
        EXPECT_FALSE(a < b);
        EXPECT_FALSE(a >= b);
        EXPECT_FALSE(a.signed_less_than(b));
        EXPECT_FALSE(a.signed_greater_equal(b));
    }
}

TEST(Value4Test, ResultWidthIsTheLargerOperand) {
    const Value4 a(8, 200), b(16, 100);
    EXPECT_EQ((a + b).width(), 16u);
    EXPECT_EQ((a + b).to_uint64(), 300u);
    EXPECT_EQ((a + a).to_uint64(), 144u);  // 400 mod 256
    // 200 + 100 is 300, which wraps to 44 in 8 bits. An integer operand does not widen the sum,
    // unlike in concat, where it counts as 32 bits.
    EXPECT_EQ((a + 100).width(), 8u);      // an integer takes the vector's width
    EXPECT_EQ((100 + a).to_uint64(), 44u);
    EXPECT_EQ((a * 2).to_uint64(), 144u);
    EXPECT_EQ((Logic4(true) + Value4(4, 1)).to_uint64(), 2u);
}

// Both numbers must be representable as signed values of the width, since the expected results are
// computed from them in 64 bits.
struct SignedCase {
    uint32_t width;
    int64_t a, b;
};

TEST(Value4Test, SignedOperations) {
    const SignedCase cases[] = {
        {8, -7, 2},   {8, 7, -2},    {8, -7, -2},  {8, -128, -1}, {8, 100, 3}, {16, -300, 7},
        {32, -5, 3},  {33, -9, 4},   {64, -9, 4},  {64, INT64_MIN, -1},        {65, -9, 4},
        {128, -1000000007, 13},      {200, 123456789, -11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + ": " + std::to_string(c.a) + ", " + std::to_string(c.b));
        // Values of the width from the 64-bit numbers, sign-extended.
        const Value4 a = Value4(64, static_cast<uint64_t>(c.a)).sign_extend(c.width);
        const Value4 b = Value4(64, static_cast<uint64_t>(c.b)).sign_extend(c.width);
        // Turns a 64-bit result into the case's width, by truncation when that is narrower: -128 /
        // -1 gives 128, which becomes 0x80 over 8 bits.
        auto expect = [&](int64_t v) { return Value4(64, static_cast<uint64_t>(v)).sign_extend(c.width); };
        // INT64_MIN / -1 overflows in C++ and is undefined, so no expected value can be computed
        // for that pair; its product and comparisons are still checked.
        if (!(c.a == INT64_MIN && c.b == -1)) {
            // C++ division truncates toward zero, and the remainder takes the sign of the
            // dividend: -7 and 2 give -3 and -1.
            EXPECT_TRUE(a.signed_divide(b).case_eq(expect(c.a / c.b)));
            EXPECT_TRUE(a.signed_modulo(b).case_eq(expect(c.a % c.b)));
        }
        // The low bits of the product are the 64-bit product's, for every width here.
        EXPECT_TRUE(a.signed_multiply(b).case_eq(expect(static_cast<int64_t>(static_cast<uint64_t>(c.a) * static_cast<uint64_t>(c.b)))));
        EXPECT_EQ(a.signed_less_than(b), c.a < c.b);
        EXPECT_EQ(a.signed_less_equal(b), c.a <= c.b);
        EXPECT_EQ(a.signed_greater_than(b), c.a > c.b);
        EXPECT_EQ(a.signed_greater_equal(b), c.a >= c.b);
    }
    // The overflowing quotient wraps.
    EXPECT_EQ(Value4(8, 0x80).signed_divide(Value4(8, 0xFF)).to_uint64(), 0x80u);
    EXPECT_EQ(Value4(8, 0x80).signed_modulo(Value4(8, 0xFF)).to_uint64(), 0u);
    // Narrower operand sign-extended: 4-bit -1 times 8-bit 3 is 8-bit -3.
    EXPECT_EQ(Value4(4, 0xF).signed_multiply(Value4(8, 3)).to_uint64(), 0xFDu);
    // Zero-extending the 4-bit operand would compare 15 with 0 and make this false.
    EXPECT_TRUE(Value4(4, 0xF).signed_less_than(Value4(8, 0)));
}

TEST(Value4Test, Power) {
    EXPECT_EQ(Value4(32, 2).pow(Value4(32, 10)).to_uint64(), 1024u);
    EXPECT_EQ(Value4(8, 3).pow(Value4(32, 5)).to_uint64(), 243u);
    EXPECT_EQ(Value4(8, 3).pow(Value4(32, 6)).to_uint64(), 729u % 256);
    EXPECT_EQ(Value4(8, 0).pow(Value4(8, 0)).to_uint64(), 1u);
    EXPECT_EQ(Value4(4, 7).pow(Value4(32, 2)).width(), 4u);  // width of the left operand
    // 2^100 has only bit 100 set, which is bit 36 of the slice that starts at 64.
    EXPECT_EQ(Value4(128, 2).pow(Value4(8, 100)).slice(127, 64).to_uint64(), 1ULL << 36);
}

TEST(Value4Test, Shifts) {
    for (uint32_t w : kWidths) {
        SCOPED_TRACE(w);
        Value4 v(w, 0);
        v.set_bit(0, S::ONE);
        // At width 1 this overwrites the 1 just stored in bit 0, which is why the check for a
        // shifted 1 below is limited to wider values.
        v.set_bit(w - 1, S::X);
        const Value4 l = v << (w / 2);
        EXPECT_EQ(l.width(), w);
        if (w > 1) EXPECT_EQ(l.get_bit(w / 2), S::ONE);
        // Shifting by the full width pushes out each bit, the X included, and the zeros shifted in
        // are known.
        EXPECT_TRUE((v << w).is_zero());
        EXPECT_TRUE((v >> Value4(64, w)).is_zero());
        EXPECT_EQ((v >> (w - 1)).get_bit(0), S::X);
        EXPECT_EQ((v << Value4(8)).to_binary_string(), std::string(w, 'x'));  // unknown amount
        EXPECT_EQ((v << 0).to_binary_string(), v.to_binary_string());
    }
    const Value4 neg = bits("10010000");
    // The fill copies the top bit: a 1 fills with ones, an X with X, and a 0 with zeros. An amount
    // beyond the width leaves nothing but the fill.
    EXPECT_EQ(neg.arith_shift_right_signed(Value4(32, 3)).to_binary_string(), "11110010");
    EXPECT_EQ(neg.arith_shift_right_signed(Value4(32, 20)).to_binary_string(), "11111111");
    EXPECT_EQ(bits("x0010000").arith_shift_right_signed(2).to_binary_string(), "xxx00100");
    EXPECT_EQ(bits("01000000").arith_shift_right_signed(Value4(32, 2)).to_binary_string(), "00010000");
    Value4 wide(130, 0);
    wide.set_bit(129, S::ONE);
    // Bit 129 moves down 70 places to bit 59, and the fill covers the bits above it, giving 71
    // ones from 129 to 59.
    const Value4 sr = wide.arith_shift_right_signed(Value4(32, 70));
    EXPECT_EQ(sr.slice(129, 59).to_binary_string(), std::string(71, '1'));
    EXPECT_EQ(sr.get_bit(58), S::ZERO);
    EXPECT_EQ((Value4(32, 1ULL) << Value4(8, 31)).to_uint64(), 0x80000000u);
    // A negative amount does not shift the other way; it acts like one past the width and clears
    // the value.
    EXPECT_EQ((Value4(8, 1) << -1).to_uint64(), 0u);
}

TEST(Value4Test, AssignmentKeepsTheDestinationWidth) {
    // An 8-bit counter assigned a 32-bit sum wraps at 255.
    Value4 count(8, 0ULL);
    // Each sum is 32 bits wide and is cut to 8 on assignment, so the 256th step stores 256 as 0.
    for (int i = 0; i < 256; ++i) count = count + Value4(32, 1);
    EXPECT_EQ(count.width(), 8u);
    EXPECT_EQ(count.to_uint64(), 0u);
    count = Value4(32, 0x1FF);
    EXPECT_EQ(count.to_uint64(), 0xFFu);
    // Narrower values are zero-extended, in copy and move form.
    const Value4 narrow = bits("1x");
    count = narrow;
    EXPECT_EQ(count.to_binary_string(), "0000001x");
    count = bits("z");
    EXPECT_EQ(count.to_binary_string(), "0000000z");
    // Integers, bits and one-bit values.
    count = 300;
    EXPECT_EQ(count.to_uint64(), 44u);
    count = Logic4(S::X);
    EXPECT_EQ(count.to_binary_string(), "0000000x");
    Value4 src = bits("1111");
    count = src[0];
    EXPECT_EQ(count.to_binary_string(), "00000001");
    // Heap-sized destinations and sources.
    Value4 wide(100, 0);
    // The shifted source has ones in bits 127 to 64. Cutting it to 100 bits keeps those from 99 to
    // 64, which are the 36 ones expected.
    wide = Value4(200, ~0ULL) << 64;
    EXPECT_EQ(wide.width(), 100u);
    EXPECT_EQ(wide.to_binary_string(), std::string(36, '1') + std::string(64, '0'));
    Value4 small(16, 0);
    // Even a move must keep the 16-bit width, so the target cannot simply take over the 100-bit
    // source; it receives the low 16 bits, which are zero.
    small = std::move(wide);
    EXPECT_EQ(small.width(), 16u);
    EXPECT_TRUE(small.is_zero());
    // Copy construction and default destinations take the source's width.
    const Value4 copy(Value4(40, 7));
    EXPECT_EQ(copy.width(), 40u);
    // A default-constructed value has width 0, and its first assignment fixes the width: 70 from a
    // vector, 32 from an integer.
    Value4 fresh;
    fresh = Value4(70, 9);
    EXPECT_EQ(fresh.width(), 70u);
    Value4 fresh_int;
    fresh_int = 5;
    EXPECT_EQ(fresh_int.width(), 32u);
    // Resizing constructor.
    EXPECT_EQ(Value4(4, Value4(8, 0xAB)).to_uint64(), 0xBu);
    EXPECT_EQ(Value4(12, bits("1x")).to_binary_string(), "00000000001x");
    // Self-assignment leaves the value unchanged.
    Value4 self = Value4(90, 12345);
    const Value4& alias = self;
    self = alias;
    EXPECT_EQ(self.to_uint64(), 12345u);
}

TEST(Value4Test, OneBitLogic4AssignmentTakesBitZero) {
    Logic4 b;
    // 0xFE is nonzero, yet the result is 0: the assignment takes bit 0, not the truth value. The
    // integer 2 behaves the same way.
    b = Value4(8, 0xFE);
    EXPECT_EQ(b.state(), S::ZERO);
    b = Value4(8, 0x01);
    EXPECT_EQ(b.state(), S::ONE);
    b = 2;
    EXPECT_EQ(b.state(), S::ZERO);
    b = bits("z");
    EXPECT_EQ(b.state(), S::Z);
    EXPECT_EQ(Logic4(Value4(3, 5)).state(), S::ONE);
}

TEST(Value4Test, WordAccessForVpi) {
    Value4 v(40, 0);
    v.set_word(0, 0xDEADBEEF, 0x0000000F);
    v.set_word(1, 0xFFFFFFFF, 0xFFFFFFFF);  // masked to the width
    v.set_word(2, 1, 1);                    // no such word: ignored
    EXPECT_EQ(v.aval()[1], 0xFFu);
    EXPECT_EQ(v.bval()[1], 0xFFu);
    EXPECT_EQ(v.aval().size(), 2u);
    // The low four bits of both words written to word 0 are ones, so each of the four positions
    // has both planes set.
    EXPECT_EQ(v.slice(3, 0).to_binary_string(), "zzzz");  // aval 1 and bval 1
}

TEST(Value4Test, BinaryStringAtEveryWidth) {
    for (uint32_t w : kWidths) {
        Value4 v(w, 0);
        v.set_bit(w - 1, S::Z);
        const std::string s = v.to_binary_string();
        // The length is asserted first because the next line reads the first character.
        ASSERT_EQ(s.size(), w);
        EXPECT_EQ(s[0], 'z');
        // The search begins after the z; at width 1 there is nothing left to search, and npos is
        // still the result.
        EXPECT_EQ(s.find_first_not_of('0', 1), std::string::npos);
    }
}

}  // namespace
}  // namespace korvel::core
