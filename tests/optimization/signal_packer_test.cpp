/*
 * Checks how narrow signals are packed into words and how multi-dimensional arrays are laid out in
 * one dimension. Signals or arrays are added one at a time, and analyze then returns the groups or
 * layouts. The expected values follow from the word width or dimension limit given to the
 * constructor.
 */
#include <gtest/gtest.h>

#include "optimization/array_flattener.hpp"
#include "optimization/signal_packer.hpp"

using namespace korvel::optimization;

namespace {

// The two flags mark input and output. Signals with neither or both are written out in full in the
// tests.
PackableSignal in(std::string name, std::uint32_t width) { return {std::move(name), width, true, false}; }
PackableSignal out(std::string name, std::uint32_t width) { return {std::move(name), width, false, true}; }

}  // namespace

TEST(SignalPacker, WideSignalStandsAloneAndNarrowOnesFillAWord) {
    SignalPacker packer(32);
    // At 20 bits, "c" is wider than half of the 32-bit word, so it forms its own group, placed
    // first although it was added third. The others fill one word exactly: 8 + 8 + 16 = 32.
    for (auto s : {in("a", 8), in("b", 8), in("c", 20), in("d", 16)}) packer.add_signal(s);
    const auto groups = packer.analyze();
    ASSERT_EQ(groups.size(), 2U);
    EXPECT_EQ(groups[0].name, "c");
    EXPECT_EQ(groups[0].total_width, 20U);
    EXPECT_EQ(groups[1].name, "packed_in_0");
    EXPECT_EQ(groups[1].signals, (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(groups[1].total_width, 32U);
}

TEST(SignalPacker, ClassesNumberFromZeroAndSplitWhenFull) {
    SignalPacker packer(16);
    for (auto s : {out("o1", 8), in("i1", 8), out("o2", 8), out("o3", 8), PackableSignal{"n", 4, false, false},
                   PackableSignal{"io", 2, true, true}})
        packer.add_signal(s);
    // Groups come out as inputs, outputs, then internal signals, whatever the order of adding. o1
    // and o2 use up 16 bits, so o3 opens packed_out_1.
    const auto groups = packer.analyze();
    ASSERT_EQ(groups.size(), 4U);
    EXPECT_EQ(groups[0].name, "packed_in_0");
    EXPECT_EQ(groups[1].name, "packed_out_0");
    EXPECT_EQ(groups[1].signals, (std::vector<std::string>{"o1", "o2"}));
    EXPECT_EQ(groups[2].name, "packed_out_1");
    EXPECT_EQ(groups[2].signals, std::vector<std::string>{"o3"});
    EXPECT_EQ(groups[3].name, "packed_int_0");
    for (const auto& g : groups)
        for (const auto& name : g.signals) EXPECT_NE(name, "io");
    EXPECT_TRUE(packer.should_exclude({"io", 2, true, true}));
    EXPECT_FALSE(packer.should_exclude(in("half", 8)));  // exactly half a word is packed
    EXPECT_TRUE(packer.should_exclude(in("more", 9)));
}

TEST(ArrayFlattener, RowMajorStridesAndTotals) {
    const ArrayFlattener flattener(3);
    const FlattenableArray mem{"mem", {{2}, {3}, {4}}, 8};
    const auto flat = flattener.flatten(mem);
    ASSERT_TRUE(flat.has_value());
    EXPECT_EQ(flat->flat_name, "mem_flat");
    // A stride is the product of the later dimensions: 3 * 4 = 12, then 4, then 1. The total is 2
    // * 3 * 4 = 24 elements of 8 bits, or 192 bits.
    EXPECT_EQ(flat->strides, (std::vector<std::int32_t>{12, 4, 1}));
    EXPECT_EQ(flat->total_elements, 24);
    EXPECT_EQ(flat->total_bits, 192);
}

TEST(ArrayFlattener, OnlyArraysWithTwoToMaxDimensions) {
    ArrayFlattener flattener(2);
    flattener.add_array({"one", {{5}}, 8});
    flattener.add_array({"two", {{4}, {4}}, 1});
    flattener.add_array({"three", {{2}, {2}, {2}}, 1});
    const auto result = flattener.analyze();
    ASSERT_EQ(result.size(), 1U);
    EXPECT_EQ(result[0].array_name, "two");
    // No dimensions count as 0 elements, not as the 1 of an empty product.
    EXPECT_EQ(ArrayFlattener::calculate_total_elements({}), 0);
    EXPECT_EQ(ArrayFlattener::calculate_total_elements({{5}}), 5);
    EXPECT_EQ(ArrayFlattener::calculate_total_elements({{65536}, {65536}}), 0);  // 32-bit wrap
}
