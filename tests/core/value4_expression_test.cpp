// Four-state results of the expression helpers that generated code calls.
#include <gtest/gtest.h>

#include <vector>

#include "korvel/core/next_state_value.hpp"
#include "korvel/core/value4_expression.hpp"

namespace korvel::core {
namespace {

std::string text(const Value4& v) { return v.to_binary_string(); }

TEST(Value4Expression, EqualityIsUnknownOnlyWhenNoKnownBitDiffers) {
    EXPECT_EQ(text(ex::eq(ex::bits("1x00"), ex::bits("0000"))), "0");
    EXPECT_EQ(text(ex::eq(ex::bits("0x00"), ex::bits("0000"))), "x");
    EXPECT_EQ(text(ex::eq(ex::bits("0100"), ex::bits("0100"))), "1");
    EXPECT_EQ(text(ex::ne(ex::bits("0x00"), ex::bits("0000"))), "x");
    EXPECT_EQ(text(ex::case_eq(ex::bits("0x0z"), ex::bits("0x0z"))), "1");
    EXPECT_EQ(text(ex::case_ne(ex::bits("0x0z"), ex::bits("0x00"))), "1");
}

TEST(Value4Expression, WildcardEqualityMasksRightUnknowns) {
    EXPECT_EQ(text(ex::wild_eq(ex::bits("1010"), ex::bits("1x1z"))), "1");
    EXPECT_EQ(text(ex::wild_eq(ex::bits("0010"), ex::bits("1x1z"))), "0");
    EXPECT_EQ(text(ex::wild_eq(ex::bits("1z10"), ex::bits("1010"))), "x");
    EXPECT_EQ(text(ex::wild_eq(ex::bits("1z10"), ex::bits("1x10"))), "1");
}

TEST(Value4Expression, RelationsAndLogicalOperators) {
    EXPECT_EQ(text(ex::lt(ex::bits("1111"), ex::bits("0001"), true)), "1");   // -1 < 1
    EXPECT_EQ(text(ex::lt(ex::bits("1111"), ex::bits("0001"), false)), "0");  // 15 < 1
    EXPECT_EQ(text(ex::ge(ex::bits("x000"), ex::bits("0001"), false)), "x");
    EXPECT_EQ(text(ex::logical_and(ex::bits("0x"), ex::bits("1"))), "x");
    EXPECT_EQ(text(ex::logical_and(ex::bits("1x"), ex::bits("1"))), "1");
    EXPECT_EQ(text(ex::logical_or(ex::bits("x"), ex::bits("1"))), "1");
    EXPECT_EQ(text(ex::logical_not(ex::bits("00z"))), "x");
    EXPECT_EQ(text(ex::implies(ex::bits("0"), ex::bits("x"))), "1");
    EXPECT_EQ(text(ex::reduce(ex::bits("1x1").reduce_and(), true)), "x");
    EXPECT_EQ(text(ex::reduce(ex::bits("101").reduce_xor(), true)), "1");
}

TEST(Value4Expression, ConditionalMergesBranchesOnUnknownCondition) {
    auto pick = [](const char* c) {
        return text(ex::choose(ex::bits(c), [] { return ex::bits("1100"); }, [] { return ex::bits("1010"); }));
    };
    EXPECT_EQ(pick("01"), "1100");
    EXPECT_EQ(pick("00"), "1010");
    EXPECT_EQ(pick("0x"), "1xx0");
}

TEST(Value4Expression, PowerFollowsTheNegativeExponentTable) {
    const Value4 minus_one = ex::bits("1111");
    EXPECT_EQ(text(ex::pow(ex::bits("0011"), ex::bits("0010"), false, false)), "1001");  // 3**2
    EXPECT_EQ(text(ex::pow(ex::bits("0000"), minus_one, true, true)), "xxxx");
    EXPECT_EQ(text(ex::pow(ex::bits("0001"), minus_one, true, true)), "0001");
    EXPECT_EQ(text(ex::pow(minus_one, minus_one, true, true)), "1111");
    EXPECT_EQ(text(ex::pow(minus_one, ex::bits("1110"), true, true)), "0001");
    EXPECT_EQ(text(ex::pow(ex::bits("0010"), minus_one, true, true)), "0000");
    EXPECT_EQ(text(ex::pow(ex::bits("0010"), ex::bits("x010"), false, false)), "xxxx");
}

TEST(Value4Expression, SelectsOutsideTheValueReadXAndWriteNothing) {
    const Value4 x = ex::bits("10110110");
    EXPECT_EQ(text(ex::read(x, 2, 4)), "1101");
    EXPECT_EQ(text(ex::read(x, 6, 4)), "xx10");
    EXPECT_EQ(text(ex::read(x, -2, 4)), "10xx");
    EXPECT_EQ(text(ex::read(x, std::nullopt, 1, 0, 1, 3)), "xxx");
    // [8:1] declared: index 8 is bit 7 (sign 1, offset -1).
    EXPECT_EQ(text(ex::read(x, ex::index(Value4(4, 8), false), 1, -1, 1, 1)), "1");
    Value4 y = ex::bits("00000000");
    ex::write(y, 6, 4, ex::bits("1111"));
    EXPECT_EQ(text(y), "11000000");
    ex::write(y, std::nullopt, 1, 0, 1, 8, ex::bits("11111111"));
    EXPECT_EQ(text(y), "11000000");
    Logic4 b;
    ex::write(b, 0, 1, ex::bits("1"));
    EXPECT_EQ(b.state(), Logic4State::ONE);
}

TEST(Value4Expression, ResizeAndRealConversions) {
    EXPECT_EQ(text(ex::resize(ex::bits("10"), 4, true)), "1110");
    EXPECT_EQ(text(ex::resize(ex::bits("10"), 4, false)), "0010");
    EXPECT_EQ(text(ex::resize(ex::bits("1x10"), 2, true)), "10");
    EXPECT_EQ(text(ex::from_real(2.5, 8)), "00000011");
    EXPECT_EQ(text(ex::from_real(-2.5, 8)), "11111101");
    EXPECT_DOUBLE_EQ(ex::to_real(ex::bits("1110"), true), -2.0);
    EXPECT_DOUBLE_EQ(ex::to_real(ex::bits("1110"), false), 14.0);
    const Value4 wide = ex::resize(ex::bits("1"), 100, true);  // -1 over 100 bits
    EXPECT_DOUBLE_EQ(ex::to_real(wide, true), -1.0);
}

TEST(Value4Expression, ElementsOfArraysOutsideTheRangeReadX) {
    const std::vector<Value4> mem = {Value4(4, 1), Value4(4, 2)};
    EXPECT_EQ(text(ex::element(mem, 5, 4, 4)), "0010");
    EXPECT_EQ(text(ex::element(mem, 6, 4, 4)), "xxxx");
    EXPECT_EQ(text(ex::element(mem, std::nullopt, 4, 4)), "xxxx");
    const std::vector<std::vector<Logic4>> bits = {{Logic4(true)}};
    EXPECT_EQ(text(ex::element(ex::element(bits, 0, 0), 0, 0, 1)), "1");
    EXPECT_EQ(text(ex::element(ex::element(bits, 1, 0), 0, 0, 1)), "x");
}

// A stored value of the operand's width is read in place; another width reads a
// resized copy that leaves the stored value alone. Array elements likewise.
TEST(Value4Expression, OperandsAreReadInPlaceOrResized) {
    const Value4 x = ex::bits("1x01");
    EXPECT_EQ(&ex::v(x, 4), &x);
    EXPECT_EQ(text(ex::v(x, 2)), "01");
    EXPECT_EQ(text(ex::v(x, 6)), "001x01");
    EXPECT_EQ(text(Value4::bit_xor(ex::v(x, 6), ex::v(x, 6))), "000x00");
    EXPECT_EQ(text(x), "1x01");
    struct Array {  // an array class over its element vector
        std::vector<Value4> data_;
        size_t size() const { return data_.size(); }
    } const mem{{Value4(4, 3), ex::bits("z001")}};
    EXPECT_EQ(&ex::element(mem, 1, 0, 4), &mem.data_[1]);
    EXPECT_EQ(text(ex::element(mem, 1, 0, 6)), "00z001");
    EXPECT_EQ(text(Value4::add(ex::element(mem, 0, 0, 4), ex::element(mem, 2, 0, 4))), "xxxx");
    EXPECT_EQ(text(ex::element(mem, -1, 0, 4)), "xxxx");
}

// The known-value form reads a stored value's aval plane only after is_known() held:
// a value of at most 64 bits with no x or z bit. A wider value (however it was made:
// sized, copied, moved, assigned) is never taken as known, so that its narrower reads
// go through the four-state path; an x or z bit anywhere does the same.
TEST(Value4Expression, KnownValueReadsTakeOnlyKnownInlineValues) {
    struct Case {
        const char* name;
        Value4 value;
        bool known;
        uint64_t word;  // its low 8 bits as word(value, 8) reads them when known
    };
    Value4 wide(100, 0xA5);
    Value4 moved_to(wide);
    Value4 assigned;
    assigned = Value4(65, 7);
    const Case cases[] = {
        {"zero width", Value4(), true, 0},
        {"one bit", Value4(1, 1), true, 1},
        {"64 bits", Value4(64, ~uint64_t{0}), true, 0xFF},
        {"known 13 bits", Value4(13, 0x1234), true, 0x34},
        {"an x bit", ex::bits("10x1"), false, 0},
        {"65 bits", Value4(65, 1), false, 0},
        {"100 bits", wide, false, 0},
        {"a copy of 100 bits", Value4(wide), false, 0},
        {"moved 100 bits", Value4(std::move(moved_to)), false, 0},
        {"assigned 65 bits", assigned, false, 0},
        {"resized to 130 bits", Value4(130, Value4(8, 3)), false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ex::is_known(c.value), c.known) << c.name;
        if (c.known) EXPECT_EQ(ex::word(c.value, 8), c.word) << c.name;
    }
    Value4 z = Value4(64, 0);
    z.set_bit(63, Logic4State::Z);
    EXPECT_FALSE(ex::is_known(z));
    // A value moved from is empty and known; its heap planes went to the new value.
    EXPECT_TRUE(ex::is_known(moved_to));
    EXPECT_EQ(moved_to.width(), 0u);
}

// A variable read whole into another one (store_read) stores what
// store(target, v(x, w)) stores: every pair of source and target widths, x and z
// bits, one-bit and integer sources, a next-state buffer and an element target.
TEST(Value4Expression, WholeReadsStoreAsTheResizedRead) {
    struct Row {
        uint32_t source, read, target;  // widths: stored source, read as, stored target
    };
    const Row rows[] = {{8, 8, 8}, {64, 64, 64}, {13, 13, 64}, {64, 64, 13}, {33, 31, 33},
                        {65, 65, 65}, {100, 100, 3}, {3, 3, 130}, {64, 65, 65}};
    for (const Row& r : rows) {
        Value4 x(r.source, 0x9abcdef012345678ULL);
        x.set_bit(r.source - 1, Logic4State::X);
        x.set_bit(0, Logic4State::Z);
        Value4 via_read(r.target), via_store(r.target);
        ex::store_read(via_read, x, r.read);
        ex::store(via_store, ex::v(x, r.read));
        EXPECT_TRUE(via_read.case_eq(via_store) && via_read.width() == r.target)
            << r.source << "/" << r.read << "/" << r.target << ": " << via_read.to_binary_string();
    }
    Value4 wide(8u);
    ex::store_read(wide, Logic4(Logic4State::Z), 1);
    EXPECT_EQ(wide.to_binary_string(), "0000000z");
    ex::store_read(wide, -3, 32);
    EXPECT_EQ(wide.to_binary_string(), "11111101");
    NextStateValue<Value4> next(8u, 0ULL);
    ex::store_read(next, Value4(8u, 0x5a), 8);
    EXPECT_FALSE(next.nothing_pending());
    Value4 committed(8u, 0);
    next.commit_to(committed);
    EXPECT_EQ(committed.to_uint64(), 0x5au);
    Value4 unsized;  // no width yet: takes the width of the value read
    ex::store_read(unsized, Value4(8u, 0xa5), 8);
    EXPECT_EQ(unsized.width(), 8u);
    EXPECT_EQ(unsized.to_uint64(), 0xa5u);
    std::vector<Value4> elements(2, Value4(8u, 0));
    ex::store_read(&elements[1], Value4(8u, 0x77), 8);
    ex::store_read(static_cast<Value4*>(nullptr), Value4(8u, 0x77), 8);  // an element that does not exist
    EXPECT_EQ(elements[1].to_uint64(), 0x77u);
    EXPECT_EQ(elements[0].to_uint64(), 0u);
}

}  // namespace
}  // namespace korvel::core
