// Next-state buffers that remember the bits written: the commit changes only the
// bits non-blocking writes chose, so a blocking write of the variable made in the
// same time step keeps its value in the other bits, whichever came first.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "korvel/core/next_state_bits.hpp"
#include "korvel/core/value4.hpp"
#include "korvel/core/value4_expression.hpp"
#include "korvel/core/word_store.hpp"

namespace korvel::core {
namespace {

Value4 bits(const char* digits) { return ex::bits(digits); }

// Each write form, made before a blocking write of the whole variable to 0x5a:
// the bits it wrote commit with its value, the others keep 0x5a's.
TEST(NextStateBits, TheCommitChangesOnlyTheBitsWritten) {
    struct Case {
        const char* name;
        void (*write)(NextStateBits<Value4>&);
        const char* expected;
    };
    const Case cases[] = {
        {"set_bit", [](NextStateBits<Value4>& n) { n.set_bit(7, Logic4(Logic4State::ONE)); }, "11011010"},
        {"set_slice", [](NextStateBits<Value4>& n) { n.set_slice(3, 0, Value4(4u, 0x0)); }, "01010000"},
        {"set_slice reversed", [](NextStateBits<Value4>& n) { n.set_slice(0, 1, Value4(2u, 0x1)); }, "01011001"},
        {"set_slice_up", [](NextStateBits<Value4>& n) { n.set_slice_up(2, 3, Value4(3u, 0x7)); }, "01011110"},
        {"set_slice_up unknown base", [](NextStateBits<Value4>& n) { n.set_slice_up(Value4(4u), 3, Value4(3u, 0x7)); },
         "01011010"},
        {"set_slice_down below 0", [](NextStateBits<Value4>& n) { n.set_slice_down(1, 4, Value4(4u, 0x0)); },
         "01011000"},
        {"write x", [](NextStateBits<Value4>& n) { ex::write(n, 6, 2, bits("xz")); }, "xz011010"},
        {"write past the top", [](NextStateBits<Value4>& n) { ex::write(n, 6, 4, Value4(4u, 0x0)); }, "00011010"},
        {"write below 0", [](NextStateBits<Value4>& n) { ex::write(n, -2, 4, Value4(4u, 0x0)); }, "01011000"},
        {"write at an unknown index",
         [](NextStateBits<Value4>& n) { ex::write(n, std::nullopt, 1, 0, 1, 1, Value4(1u, 0x0)); }, "01011010"},
        {"write_field", [](NextStateBits<Value4>& n) { ex::write_field(n, 4, 4, 1, 2, Value4(2u, 0x0)); }, "00011010"},
        {"whole", [](NextStateBits<Value4>& n) { n = Value4(8u, 0x81); }, "10000001"},
        {"word store", [](NextStateBits<Value4>& n) { ex::store_word(0x81, 8, n); }, "10000001"},
        {"task output", [](NextStateBits<Value4>& n) { static_cast<Value4&>(n) = Value4(8u, 0x81); }, "10000001"},
    };
    for (const auto& c : cases) {
        Value4 current(8u, 0x03);
        NextStateBits<Value4> next(8u, 0ULL);
        next.load_from(current);
        c.write(next);
        current = Value4(8u, 0x5a);  // the blocking write, after the non-blocking one
        next.commit_to(current);
        EXPECT_EQ(current.to_binary_string(), c.expected) << c.name;
        EXPECT_TRUE(next.nothing_pending()) << c.name;
    }
}

// Masks start empty again after a commit, and writes of several steps do not mix;
// words past the first (a 70-bit variable) are merged as well.
TEST(NextStateBits, EachCommitStartsAfresh) {
    Value4 current(70u, 0);
    NextStateBits<Value4> next(70u, 0ULL);
    next.load_from(current);
    EXPECT_TRUE(next.nothing_pending());
    next.set_slice(69, 62, Value4(8u, 0xff));
    EXPECT_FALSE(next.nothing_pending());
    next.commit_to(current);
    EXPECT_EQ(current.to_binary_string(), std::string(8, '1') + std::string(62, '0'));
    current = Value4(70u, 0);
    next.commit_to(current);  // nothing written in this step
    EXPECT_EQ(current.to_binary_string(), std::string(70, '0'));
    next.set_bit(31, 1);
    next.set_bit(32, 1);
    current = Value4(70u, 0x5);
    next.commit_to(current);
    EXPECT_EQ(current.to_uint64(), (uint64_t{3} << 31) | 5u);
}

// Array elements: bits of elements written through the element handed out, in
// either order with the element's blocking write; only the elements written commit.
TEST(NextStateBitsArray, ElementsCommitTheirWrittenBits) {
    std::vector<Value4> current(3, Value4(8u, 0x11));
    NextStateBitsArray next(8u, 3);
    next.load_from(current);
    ex::write(ex::at(&next, INT64_C(1), 0), 0, 4, Value4(4u, 0xf));
    current[1] = Value4(8u, 0xa0);  // blocking write after the bits
    current[2] = Value4(8u, 0xb0);  // blocking write before the bits
    next[2].set_bit(0, 1);
    ex::store(ex::at(&next, INT64_C(5), 0), Value4(8u, 0xee));  // outside: dropped
    next[Value4(2u)].set_bit(1, 1);                                // unknown index: dropped
    current[0] = Value4(8u, 0x22);
    next.commit_to(current);
    EXPECT_EQ(current[0].to_uint64(), 0x22u);
    EXPECT_EQ(current[1].to_uint64(), 0xafu);
    EXPECT_EQ(current[2].to_uint64(), 0xb1u);
    EXPECT_TRUE(next.nothing_pending());
    EXPECT_EQ(std::as_const(next)[1].to_uint64(), 0x1fu);  // the buffer keeps what was written
}

// A write list longer than the array (writes outside a clocked process piling up)
// makes the commit visit every element; whole-element and whole-array writes
// commit every bit.
TEST(NextStateBitsArray, LongWriteListsAndWholeWrites) {
    std::vector<Value4> current(2, Value4(8u, 0));
    NextStateBitsArray next(8u, 2);
    next.load_from(current);
    for (int k = 0; k < 5; ++k) next[k % 2].set_bit(static_cast<uint64_t>(k), 1);
    next.commit_to(current);
    EXPECT_EQ(current[0].to_uint64(), 0x15u);
    EXPECT_EQ(current[1].to_uint64(), 0x0au);
    next[1] = Value4(8u, 0x77);
    next.commit_to(current);
    EXPECT_EQ(current[1].to_uint64(), 0x77u);
    next = std::vector<Value4>{Value4(8u, 1), Value4(8u, 2)};
    next.commit_to(current);
    EXPECT_EQ(current[0].to_uint64(), 1u);
    EXPECT_EQ(current[1].to_uint64(), 2u);
}

// Arrays of two and three dimensions: bits of an element written through the
// sub-arrays handed out commit without undoing blocking writes of the other
// elements of the same sub-array; writes at indices outside (or unknown) are dropped.
TEST(NextStateBitsSubarrays, ElementsOfSubarraysCommitTheirWrittenBits) {
    using Grid = std::vector<std::vector<Value4>>;
    Grid current(2, std::vector<Value4>(3, Value4(8u, 0x11)));
    NextStateBitsSubarrays<NextStateBitsArray> next(8u, 2, 3);
    next.load_from(current);
    EXPECT_TRUE(next.nothing_pending());
    ex::write(ex::at(ex::at(&next, INT64_C(1), 0), INT64_C(2), 0), 0, 4, Value4(4u, 0xf));
    current[1][1] = Value4(8u, 0xa0);  // same row, another element, after the bits
    current[1][2] = Value4(8u, 0xb0);  // the element itself, after the bits
    ex::store(ex::at(ex::at(&next, INT64_C(2), 0), INT64_C(0), 0), Value4(8u, 0xee));  // row outside
    ex::store(ex::at(ex::at(&next, INT64_C(0), 0), INT64_C(3), 0), Value4(8u, 0xee));  // column outside
    next[Value4(2u)][0].set_bit(1, 1);                                                    // unknown row
    next[0][1] = Value4(8u, 0x33);                                                        // a whole element
    EXPECT_FALSE(next.nothing_pending());
    next.commit_to(current);
    const std::vector<std::vector<uint64_t>> expected = {{0x11, 0x33, 0x11}, {0x11, 0xa0, 0xbf}};
    for (size_t r = 0; r < 2; ++r)
        for (size_t c = 0; c < 3; ++c) EXPECT_EQ(current[r][c].to_uint64(), expected[r][c]) << r << "," << c;
    EXPECT_TRUE(next.nothing_pending());

    using Cube = std::vector<Grid>;
    Cube cube(2, Grid(2, std::vector<Value4>(2, Value4(16u, 0))));
    NextStateBitsSubarrays<NextStateBitsSubarrays<NextStateBitsArray>> cube_next(16u, 2, 2, 2);
    cube_next.load_from(cube);
    cube_next[1][0][1].set_slice(15, 8, Value4(8u, 0xab));
    cube[1][0][1] = Value4(16u, 0x00cd);
    cube[1][0][0] = Value4(16u, 0x0101);
    cube_next.commit_to(cube);
    EXPECT_EQ(cube[1][0][1].to_uint64(), 0xabcdu);
    EXPECT_EQ(cube[1][0][0].to_uint64(), 0x0101u);
    EXPECT_EQ(cube[0][0][1].to_uint64(), 0u);
}

// More sub-array writes than rows make the commit visit every row; a whole-array
// write commits every element whole.
TEST(NextStateBitsSubarrays, LongWriteListsAndWholeWrites) {
    using Grid = std::vector<std::vector<Value4>>;
    Grid current(2, std::vector<Value4>(2, Value4(8u, 0)));
    NextStateBitsSubarrays<NextStateBitsArray> next(8u, 2, 2);
    next.load_from(current);
    for (int k = 0; k < 5; ++k) next[k % 2][1].set_bit(static_cast<uint64_t>(k), 1);
    current[0][0] = Value4(8u, 0x40);
    next.commit_to(current);
    EXPECT_EQ(current[0][1].to_uint64(), 0x15u);
    EXPECT_EQ(current[1][1].to_uint64(), 0x0au);
    EXPECT_EQ(current[0][0].to_uint64(), 0x40u);
    next = Grid{{Value4(8u, 1), Value4(8u, 2)}, {Value4(8u, 3), Value4(8u, 4)}};
    next.commit_to(current);
    EXPECT_EQ(current[0][0].to_uint64(), 1u);
    EXPECT_EQ(current[1][1].to_uint64(), 4u);
    EXPECT_TRUE(next.nothing_pending());
}

}  // namespace
}  // namespace korvel::core
