// Four-state truth tables of single bits and of vectors built from them.

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "value4_test_util.hpp"

namespace korvel::core {
namespace {

using S = Logic4State;
// Checks four-state logic on single bits, on vectors and on bits selected from vectors, using one
// set of expected tables for all three. The order of the states here is the row and column order
// of the tables and also the order of the enum's codes, so either a loop counter or a state cast
// to int can index them. Later tests cover reductions, comparisons, conversions and out-of-range
// access, mostly as rows of digits whose leftmost character is the highest bit. The static
// assertions fix at compile time which assignments and conversions exist.
constexpr std::array<S, 4> kStates = {S::ZERO, S::ONE, S::X, S::Z};

// Rows and columns in the order 0, 1, X, Z; IEEE 1800 tables 11-7 to 11-9.
constexpr S kAnd[4][4] = {{S::ZERO, S::ZERO, S::ZERO, S::ZERO},
                          {S::ZERO, S::ONE, S::X, S::X},
                          {S::ZERO, S::X, S::X, S::X},
                          {S::ZERO, S::X, S::X, S::X}};
// A 1 on either side decides the result even against X or Z, as a 0 does in kAnd.
constexpr S kOr[4][4] = {{S::ZERO, S::ONE, S::X, S::X},
                         {S::ONE, S::ONE, S::ONE, S::ONE},
                         {S::X, S::ONE, S::X, S::X},
                         {S::X, S::ONE, S::X, S::X}};
// No operand can decide an exclusive or alone, so an X or Z on either side gives X.
constexpr S kXor[4][4] = {{S::ZERO, S::ONE, S::X, S::X},
                          {S::ONE, S::ZERO, S::X, S::X},
                          {S::X, S::X, S::X, S::X},
                          {S::X, S::X, S::X, S::X}};
// Z inverts to X, so inverting twice does not bring a Z back.
constexpr S kNot[4] = {S::ONE, S::ZERO, S::X, S::X};

TEST(Logic4Test, BinaryTruthTables) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const Logic4 a(kStates[i]), b(kStates[j]);
            SCOPED_TRACE(std::to_string(i) + " op " + std::to_string(j));
            EXPECT_EQ((a & b).state(), kAnd[i][j]);
            EXPECT_EQ((a | b).state(), kOr[i][j]);
            EXPECT_EQ((a ^ b).state(), kXor[i][j]);
            // Logic4 equality compares states exactly.
            EXPECT_EQ(a == b, i == j);
            EXPECT_EQ(a != b, i != j);
        }
        EXPECT_EQ((~Logic4(kStates[i])).state(), kNot[i]);
    }
}

TEST(Logic4Test, VectorBitwiseMatchesTablesAtEveryWidth) {
    // Every pair of states at every bit position, over widths that cross word edges.
    for (uint32_t w : {1u, 31u, 32u, 33u, 64u, 65u, 128u, 200u}) {
        Value4 a(w, 0), b(w, 0);
        for (uint32_t k = 0; k < w; ++k) {
            // The states repeat every 4 bits in a, while b holds each one for 4 bits, so 16
            // successive bits meet all 16 pairs. Bit 6, for example, has X in a (6 % 4 = 2) and 1
            // in b (6 / 4 = 1).
            a.set_bit(k, kStates[k % 4]);
            b.set_bit(k, kStates[(k / 4) % 4]);
        }
        const Value4 r_and = a & b, r_or = a | b, r_xor = a ^ b, r_not = ~a;
        ASSERT_EQ(r_and.width(), w);
        for (uint32_t k = 0; k < w; ++k) {
            const int i = k % 4, j = (k / 4) % 4;
            ASSERT_EQ(r_and.get_bit(k), kAnd[i][j]) << "width " << w << " bit " << k;
            ASSERT_EQ(r_or.get_bit(k), kOr[i][j]) << "width " << w << " bit " << k;
            ASSERT_EQ(r_xor.get_bit(k), kXor[i][j]) << "width " << w << " bit " << k;
            ASSERT_EQ(r_not.get_bit(k), kNot[i]) << "width " << w << " bit " << k;
        }
    }
}

TEST(Logic4Test, BitSelectsCombineAsFourStateBits) {
    // a[i] & b[j] must use the four-state tables, not arithmetic on state codes.
    Value4 a = test::bits("x1z0"), b = test::bits("0x11");
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The state codes serve as table indexes: a[0] is 0 and a[3] is X, since the last
            // digit is bit 0.
            const auto si = static_cast<int>(a.get_bit(i)), sj = static_cast<int>(b.get_bit(j));
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            const Logic4 r_and = a[i] & b[j];
            const Logic4 r_or = a[i] | b[j];
            const Logic4 r_xor = a[i] ^ b[j];
            EXPECT_EQ(r_and.state(), kAnd[si][sj]);
            EXPECT_EQ(r_or.state(), kOr[si][sj]);
            EXPECT_EQ(r_xor.state(), kXor[si][sj]);
            EXPECT_EQ((~a[i]).state(), kNot[si]);
        }
    }
    // Mixed one-bit and vector operands, in both orders.
    const Logic4 one(true), x;
    // The single bit is zero-extended, not replicated: 001 & 1x0 is 000, because its 1 meets only
    // the 0 in bit 0. With replication the result would be 1x0.
    EXPECT_EQ((one & test::bits("1x0")).to_binary_string(), "000");
    EXPECT_EQ((test::bits("1x0") | x).to_binary_string(), "1xx");
    EXPECT_EQ((x & test::bits("1x1")).to_binary_string(), "00x");
}

TEST(Logic4Test, NarrowOperandIsZeroExtended) {
    const Value4 wide = test::bits("1111xxxx"), narrow = test::bits("1x0");
    // The narrow operand counts as 000001x0. Its zeros force 0 here, even against the X in bit 3,
    // whereas in the or below they let the bits of the wide operand through.
    EXPECT_EQ((wide & narrow).to_binary_string(), "00000xx0");
    EXPECT_EQ((wide | narrow).to_binary_string(), "1111x1xx");
    EXPECT_EQ((narrow | wide).width(), 8u);
}

struct ReductionCase {
    const char* bits;
    // The trailing underscores are needed because and, or and xor are operator tokens in C++.
    char and_, or_, xor_;
};

TEST(Logic4Test, Reductions) {
    // One 0 settles the and, and one 1 settles the or, whatever X or Z stands beside them: 0x11
    // gives 0 and 1. The xor has no deciding bit and becomes x.
    const ReductionCase cases[] = {
        {"0000", '0', '0', '0'}, {"1111", '1', '1', '0'}, {"0111", '0', '1', '1'}, {"1x11", 'x', '1', 'x'},
        {"0x11", '0', '1', 'x'}, {"zzzz", 'x', 'x', 'x'}, {"000z", '0', 'x', 'x'}, {"1", '1', '1', '1'},
        {"z", 'x', 'x', 'x'},
    };
    // Z keeps a character of its own, so a reduction that returned Z instead of X would fail
    // against the expected x.
    auto ch = [](Logic4 l) { return "01xz"[static_cast<int>(l.state())]; };
    auto neg = [](char c) { return c == '0' ? '1' : c == '1' ? '0' : 'x'; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const Value4 v = test::bits(c.bits);
        EXPECT_EQ(ch(sv_reduce_and(v)), c.and_);
        EXPECT_EQ(ch(sv_reduce_or(v)), c.or_);
        EXPECT_EQ(ch(sv_reduce_xor(v)), c.xor_);
        EXPECT_EQ(ch(sv_reduce_nand(v)), neg(c.and_));
        EXPECT_EQ(ch(sv_reduce_nor(v)), neg(c.or_));
        EXPECT_EQ(ch(sv_reduce_xnor(v)), neg(c.xor_));
    }
    // Wide reductions look at every word.
    Value4 wide(200, 0);
    // Only the topmost bit is set, so a reduction that stopped at an earlier word would return 0.
    wide.set_bit(199, S::ONE);
    EXPECT_EQ(sv_reduce_or(wide).state(), S::ONE);
    EXPECT_EQ(sv_reduce_xor(wide).state(), S::ONE);
    // 200 is a multiple of neither 32 nor 64, so whatever lies above the width in the last word
    // must not count.
    EXPECT_EQ(sv_reduce_and(~Value4(200, 0)).state(), S::ONE);
    // A one-bit operand reduces to itself, Z becoming X.
    EXPECT_EQ(sv_reduce_and(Logic4(S::Z)).state(), S::X);
    EXPECT_EQ(sv_reduce_xnor(Logic4(true)).state(), S::ZERO);
}

// Equality and inequality have separate fields because both are false when the operands hold an X
// or Z, even if known bits differ, as with 1100 and 10z0.
struct CompareCase {
    const char* a;
    const char* b;
    bool eq, neq, case_eq, wild_eq, wild_neq;
};

TEST(Logic4Test, EqualityCaseAndWildcard) {
    // Only unknown bits on the right are wildcards. 1000 ==? 10x0 holds, but with the operands
    // swapped the X is on the left, and ==? and !=? are both false. A differing known bit decides
    // the result despite a wildcard: 1100 and 10z0 differ in bit 2, so !=? is true.
    const CompareCase cases[] = {
        // a, b, ==, !=, ===, ==?, !=?
        {"1010", "1010", true, false, true, true, false},
        {"1010", "1011", false, true, false, false, true},
        {"10x0", "10x0", false, false, true, true, false},   // right X masks the left X
        {"10x0", "1000", false, false, false, false, false},
        {"1000", "10x0", false, false, false, true, false},
        {"1100", "10z0", false, false, false, false, true},
        {"1z00", "1z00", false, false, true, true, false},
        {"1x00", "1z00", false, false, false, true, false},
        {"1z00", "1x01", false, false, false, false, true},
        {"0101", "101", true, false, true, true, false},  // narrower operand zero-extended
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const Value4 a = test::bits(c.a), b = test::bits(c.b);
        EXPECT_EQ(a == b, c.eq);
        EXPECT_EQ(a != b, c.neq);
        EXPECT_EQ(a.case_eq(b), c.case_eq);
        // Case equality compares X and Z as values and is never undecided, so its negation is the
        // exact inverse and needs no field.
        EXPECT_EQ(a.case_neq(b), !c.case_eq);
        EXPECT_EQ(a.wildcard_eq(b), c.wild_eq);
        EXPECT_EQ(a.wildcard_neq(b), c.wild_neq);
    }
}

TEST(Logic4Test, ConstructionAndCodes) {
    EXPECT_EQ(Logic4().state(), S::X);
    EXPECT_EQ(Logic4(true).state(), S::ONE);
    EXPECT_EQ(Logic4(false).state(), S::ZERO);
    EXPECT_EQ(Logic4(6).state(), S::ZERO);  // an integer gives its bit 0
    EXPECT_EQ(Logic4(7).state(), S::ONE);
    // The svLogic codes have Z as 2 and X as 3, the reverse of the enum's, so a plain cast would
    // exchange the two.
    EXPECT_EQ(Logic4::from_svLogic(2).state(), S::Z);
    EXPECT_EQ(Logic4::from_svLogic(3).state(), S::X);
    // Keeping just the low two bits of 9 would give 1; a code above 3 must become X instead.
    EXPECT_EQ(Logic4::from_svLogic(9).state(), S::X);
    EXPECT_EQ(Logic4(S::X).to_svLogic(), 3);
    EXPECT_EQ(Logic4(S::Z).to_svLogic(), 2);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Logic4::from_svLogic(c).to_svLogic(), c);
    // A one-bit Value4 signal passed as a DPI `logic` uses its bit 0.
    for (int c = 0; c < 4; ++c) {
        Value4 v(1, 0ULL);
        v.set_bit(0, Logic4::from_svLogic(c));
        EXPECT_EQ(v.to_svLogic(), c);
    }
    EXPECT_TRUE(Logic4(S::ONE).is_one());
    EXPECT_FALSE(static_cast<bool>(Logic4(S::Z)));
    EXPECT_EQ(Logic4(S::ONE).to_uint64(), 1u);
    // An unknown bit reads as 0, so the number alone cannot tell it from a real 0.
    EXPECT_EQ(Logic4(S::X).to_uint64(), 0u);
    EXPECT_EQ(Logic4(S::ZERO).width(), 1u);
    EXPECT_EQ(sizeof(Logic4), 1u);
    EXPECT_EQ(static_cast<int>(S::X), 2);
    EXPECT_EQ(Logic4(S::ONE).replicate(3).to_binary_string(), "111");
}

// A write into a temporary bit (a select of a one-bit value) must not compile.
static_assert(std::is_assignable_v<Logic4&, Logic4>);
// A non-reference first type makes the trait test assignment to a temporary.
static_assert(!std::is_assignable_v<Logic4, Logic4>);
static_assert(!std::is_assignable_v<Logic4, int>);
static_assert(std::is_trivially_copyable_v<Logic4>);
// Brace-initialised members {W, value} must reach the (width, value) constructor.
static_assert(!std::is_constructible_v<Value4, std::initializer_list<Value4>>);
static_assert(!std::is_convertible_v<int, Value4>);
// Narrowing a vector to one bit could lose bits and must be asked for explicitly; the opposite
// direction, below, loses nothing and may be implicit.
static_assert(!std::is_convertible_v<Value4, Logic4>);
static_assert(std::is_convertible_v<Logic4, Value4>);

TEST(Logic4Test, OneBitVectorOperations) {
    Logic4 b(S::ZERO);
    b.set_bit(1, S::ONE);  // past the width: ignored
    EXPECT_EQ(b.state(), S::ZERO);
    // The value is 0011, and its bit 0 is the one stored.
    b.set_bit(0, Value4(4, 3));
    EXPECT_EQ(b.state(), S::ONE);
    // Reading past the width gives X, although writing there does nothing; the slice below
    // therefore has x as its upper bit.
    EXPECT_EQ(b.get_bit(1), S::X);
    EXPECT_EQ(b.slice(1, 0).to_binary_string(), "x1");
    EXPECT_EQ(b.zero_extend(3).to_binary_string(), "001");
    // Sign extension copies the top bit as it is, so Z stays Z.
    EXPECT_EQ(Logic4(S::Z).sign_extend(3).to_binary_string(), "zzz");
    b.set_slice(0, 0, test::bits("z"));
    EXPECT_EQ(b.to_binary_string(), "z");
    EXPECT_TRUE(Logic4(S::X).case_eq(test::bits("x")));
    EXPECT_FALSE(Logic4(S::X).case_eq(test::bits("z")));
    // The only bit is also the sign bit, so a 1 reads as -1 here but as 1 through to_uint64.
    EXPECT_EQ(Logic4(true).to_int64(), -1);
}

TEST(Logic4Test, CaseEqualityOfABitOfAVector) {
    Value4 v = test::bits("z10x");
    const std::vector<std::tuple<uint64_t, std::string, bool>> cases = {
        {0, "x", true}, {0, "1", false}, {1, "0", true}, {1, "x", false}, {2, "1", true}, {3, "z", true}, {3, "0", false},
    };
    for (const auto& [bit, other, equal] : cases) {
        EXPECT_EQ(v[bit].case_eq(test::bits(other)), equal) << bit << " " << other;
        EXPECT_EQ(v[bit].case_neq(test::bits(other)), !equal) << bit << " " << other;
        // Wildcard equality of the bit is that of the bit's own value.
        const Logic4 own(v.get_bit(bit));
        // The expected value comes from Logic4 itself, so this checks that a select agrees with a
        // copy of its bit, not the wildcard rules.
        EXPECT_EQ(v[bit].wildcard_eq(test::bits(other)), own.wildcard_eq(test::bits(other))) << bit << " " << other;
    }
}

}  // namespace
}  // namespace korvel::core
