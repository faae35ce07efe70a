// Next-state buffers of arrays: the commit copies only the written elements.

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "korvel/core/next_state_array.hpp"
#include "korvel/sim/sv_arrays.hpp"

namespace korvel::core {
namespace {

using Row = std::vector<Value4>;

std::vector<Value4> words(size_t n, uint64_t first) {
    std::vector<Value4> out;
    for (size_t i = 0; i < n; ++i) out.emplace_back(16u, first + i);
    return out;
}

// An element changed in the current array by other means (a blocking write, a
// VPI put) survives a commit that did not write it; the written one is copied.
TEST(NextStateArray, CommitCopiesOnlyWrittenElements) {
    std::vector<Value4> current = words(8, 100);
    NextStateArray<std::vector<Value4>> next(current);
    current[5] = Value4(16u, 7);
    next[2] = Value4(16u, 42);
    EXPECT_FALSE(next.nothing_pending());
    next.commit_to(current);
    EXPECT_TRUE(next.nothing_pending());
    EXPECT_EQ(current[2].to_uint64(), 42u);
    EXPECT_EQ(current[5].to_uint64(), 7u);
    EXPECT_EQ(current[6].to_uint64(), 106u);
    // A second commit without writes changes nothing.
    current[2] = Value4(16u, 1);
    next.commit_to(current);
    EXPECT_EQ(current[2].to_uint64(), 1u);
}

// An array that reads and writes a spare slot out of range, like the generated
// models' arrays do.
struct SlotArray {
    std::vector<Value4> data = std::vector<Value4>(8, Value4(16u, 0));
    Value4 spare{16u, 0};
    size_t size() const { return data.size(); }
    template <class I>
    Value4& operator[](const I& i) {
        const uint64_t at = position(i);
        return at < data.size() ? data[at] : spare;
    }
    template <class I>
    const Value4& operator[](const I& i) const {
        const uint64_t at = position(i);
        return at < data.size() ? data[at] : spare;
    }
    template <class I>
    static uint64_t position(const I& i) {
        if constexpr (std::is_same_v<I, Value4>) return i.has_unknown() ? ~0ULL : i.to_uint64();
        else if constexpr (std::is_same_v<I, Logic4>) return i.is_one() ? 1 : 0;
        else return static_cast<uint64_t>(i);
    }
};

TEST(NextStateArray, IndexKindsAndDiscardedIndexes) {
    struct Case {
        const char* what;
        void (*write)(NextStateArray<SlotArray>&);
        bool pending;
    };
    const std::vector<Case> cases = {
        {"integer", [](auto& n) { n[3] = Value4(16u, 9); }, true},
        {"value index", [](auto& n) { n[Value4(4u, 3)] = Value4(16u, 9); }, true},
        {"one-bit index", [](auto& n) { n[Logic4(true)] = Value4(16u, 9); }, true},
        {"negative integer", [](auto& n) { n[-1] = Value4(16u, 9); }, false},
        {"index past the end", [](auto& n) { n[uint64_t{8}] = Value4(16u, 9); }, false},
        {"unknown value index", [](auto& n) { n[Value4(4u)] = Value4(16u, 9); }, false},
        {"value index above 64 bits",
         [](auto& n) {
             Value4 i(80u, 3);
             i.set_bit(70, Logic4State::ONE);
             n[i] = Value4(16u, 9);
         },
         false},
    };
    for (const auto& c : cases) {
        NextStateArray<SlotArray> next;
        c.write(next);
        EXPECT_EQ(!next.nothing_pending(), c.pending) << c.what;
    }
}

// Whole-array assignments, references to the whole array and a write list that
// outgrows the array all make the commit copy everything.
TEST(NextStateArray, WholeArrayUsesCopyEverything) {
    std::vector<Value4> current = words(4, 0);
    NextStateArray<std::vector<Value4>> next(current);
    next = words(4, 50);
    current[1] = Value4(16u, 3);
    next.commit_to(current);
    EXPECT_EQ(current[1].to_uint64(), 51u);
    EXPECT_EQ(current[3].to_uint64(), 53u);

    std::vector<Value4>& whole = next;
    whole[0] = Value4(16u, 77);
    next.commit_to(current);
    EXPECT_EQ(current[0].to_uint64(), 77u);

    for (int round = 0; round < 20; ++round) next[round % 4] = Value4(16u, 200 + round);
    current = words(4, 0);
    next.commit_to(current);
    EXPECT_EQ(current[0].to_uint64(), 216u);
    EXPECT_EQ(current[3].to_uint64(), 219u);
}

TEST(NextStateArray, RowsOfMultiDimensionalArrays) {
    std::vector<Row> current(3, words(2, 0));
    NextStateArray<std::vector<Row>> next(current);
    next[1][0] = Value4(16u, 5);
    current[2][1] = Value4(16u, 8);
    next.commit_to(current);
    EXPECT_EQ(current[1][0].to_uint64(), 5u);
    EXPECT_EQ(current[2][1].to_uint64(), 8u);
    next.load_from(current);
    EXPECT_TRUE(next.nothing_pending());
}

// The models' array class: integer indices inside the array get their element
// directly; the commit writes the current array through its own accessor, so its
// change log sees every committed element (and an overflowing list, the whole array).
TEST(NextStateArray, ArrayClassElementsReachTheCurrentArraysLog) {
    using sim::helpers::SvArray;
    SvArray current(16, 8UL, Value4(16u, 1));
    NextStateArray<SvArray> next(16, 8UL);
    next.load_from(current);
    next[int64_t{0}] = Value4(16u, 10);
    next[uint64_t{7}] = Value4(16u, 17);
    next[uint64_t{8}] = Value4(16u, 18);  // past the end: discarded
    next[-1] = Value4(16u, 19);           // negative: discarded
    current[int64_t{3}] = Value4(16u, 33);  // a blocking write the commit must keep
    const uint64_t seen = current.change_log().count();
    next.commit_to(current);
    EXPECT_TRUE(next.nothing_pending());
    const std::vector<uint64_t> expected = {10, 1, 1, 33, 1, 1, 1, 17};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(current.data_[i].to_uint64(), expected[i]) << i;
    ASSERT_EQ(current.change_log().count() - seen, 2u);
    EXPECT_FALSE(current.change_log().all_since(seen));
    EXPECT_EQ(current.change_log().index_of(seen), 0u);
    EXPECT_EQ(current.change_log().index_of(seen + 1), 7u);

    for (int round = 0; round < 20; ++round) next[int64_t{round % 8}] = Value4(16u, 100 + round);
    const uint64_t before_whole = current.change_log().count();
    next.commit_to(current);
    EXPECT_TRUE(current.change_log().all_since(before_whole));
    EXPECT_EQ(current.data_[3].to_uint64(), 119u);
    EXPECT_EQ(current.data_[4].to_uint64(), 112u);
}

// Writes at offsets known to lie inside the array: listed like any other write, so
// the commit copies exactly them; the current array's log names each of them up to
// what it keeps per element, and stands for the whole array past that.
TEST(NextStateArray, WritesInsideTheArrayAndTheLogOfTheirCommit) {
    using sim::helpers::SvArray;
    for (const uint64_t written : {ChangeLog::kSlots, ChangeLog::kSlots + 1}) {
        SCOPED_TRACE(written);
        SvArray current(16, 16UL, Value4(16u, 1));
        NextStateArray<SvArray> next(16, 16UL);
        next.load_from(current);
        for (uint64_t k = 0; k < written; ++k) next.element_inside_for_write(15 - k) = Value4(16u, 200 + k);
        current.element_inside_for_write(0) = Value4(16u, 5);  // kept: not written through the buffer
        const uint64_t seen = current.change_log().count();
        next.commit_to(current);
        EXPECT_TRUE(next.nothing_pending());
        for (uint64_t i = 0; i < 16; ++i) {
            const uint64_t expected = i >= 16 - written ? 200 + (15 - i) : i == 0 ? 5 : 1;
            EXPECT_EQ(current.element_inside(i).to_uint64(), expected) << i;
        }
        const ChangeLog& log = current.change_log();
        EXPECT_EQ(log.all_since(seen), written > ChangeLog::kSlots);
        if (!log.all_since(seen)) {
            ASSERT_EQ(log.count() - seen, written);
            for (uint64_t k = 0; k < written; ++k) EXPECT_EQ(log.index_of(seen + k), 15 - k);
        }
    }
}

// Once the whole array is to be copied (a reference to all of it was handed out),
// writes are no longer listed, and the commit after it starts a new list.
TEST(NextStateArray, WholeArrayCopyThenANewList) {
    using sim::helpers::SvArray;
    SvArray current(16, 4UL, Value4(16u, 0));
    NextStateArray<SvArray> next(16, 4UL);
    next.load_from(current);
    static_cast<SvArray&>(next).written_data()[2] = Value4(16u, 22);
    next.element_inside_for_write(1) = Value4(16u, 11);
    current[int64_t{3}] = Value4(16u, 33);  // overwritten: the commit copies everything
    next.commit_to(current);
    const std::vector<uint64_t> all = {0, 11, 22, 0};
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(current.element_inside(i).to_uint64(), all[i]) << i;
    current[int64_t{3}] = Value4(16u, 44);
    next.element_inside_for_write(0) = Value4(16u, 9);
    next.commit_to(current);
    const std::vector<uint64_t> listed = {9, 11, 22, 44};
    for (size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(current.element_inside(i).to_uint64(), listed[i]) << i;
}

}  // namespace
}  // namespace korvel::core
