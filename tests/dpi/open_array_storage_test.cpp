// The storage the generated DPI glue builds for an open-array argument: model
// arrays (std::vector nested per dimension, of core::Value4, core::Logic4 or
// integers) laid out as svBitVecVal or svLogicVecVal units, and copied back.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"
#include "dpi_test_support.hpp"
#include "korvel/dpi/dpi_open_array.hpp"
#include "korvel/dpi/svdpi.h"

namespace korvel::dpi {
namespace {

using core::Logic4;
using core::Logic4State;
using core::Value4;

using testing::bits;

std::vector<std::uint32_t> words_of(OpenArrayDescriptor* d) {
    const auto* first = static_cast<const std::uint32_t*>(d->data);
    return {first, first + static_cast<std::size_t>(svSizeOfArray(d)) / 4};
}

TEST(OpenArrayStorage, FourStateElementsUseTheIeeePairsPerWord) {
    // 40 bits: two (aval, bval) units; x is (1, 1) and z is (0, 1) for C.
    std::vector<Value4> array = {bits("zx10" + std::string(32, '0') + "01xz"), Value4(40, 0x12345678ABULL)};
    OpenArrayStorage storage(array, 40, true);
    EXPECT_EQ(words_of(storage.handle()),
              (std::vector<std::uint32_t>{0x6, 0x3, 0x60, 0xC0, 0x345678AB, 0, 0x12, 0}));
    svLogicVecVal v[2];
    svGetLogicArrElemVecVal(v, storage.handle(), 0);
    EXPECT_EQ(v[1].aval, 0x60u);
    EXPECT_EQ(v[1].bval, 0xC0u);

    std::vector<Value4> back(2, Value4(40, 0u));
    storage.copy_back(back);
    EXPECT_EQ(back[0].to_binary_string(), array[0].to_binary_string());
    EXPECT_EQ(back[1].to_uint64(), 0x12345678ABULL);
}

TEST(OpenArrayStorage, TwoStateElementsKeepKnownBitsAndWidth) {
    std::vector<Value4> array = {bits("1x1z0110"), Value4(8, 0xFFu)};
    OpenArrayStorage storage(array, 8, false);
    EXPECT_EQ(words_of(storage.handle()), (std::vector<std::uint32_t>{0xA6, 0xFF}));
    // C writes bits above the element's width: they do not reach the model.
    const svBitVecVal wide = 0xFFFFFF5A;
    svPutBitArrElemVecVal(storage.handle(), &wide, 1);
    storage.copy_back(array);
    EXPECT_EQ(array[1].width(), 8u);
    EXPECT_EQ(array[1].to_uint64(), 0x5Au);
    EXPECT_EQ(array[0].to_binary_string(), "10100110");
}

TEST(OpenArrayStorage, ShapesOfOneTwoAndThreeDimensions) {
    std::vector<std::vector<Value4>> matrix(2, std::vector<Value4>(3, Value4(16, 0u)));
    matrix[1][2] = Value4(16, 0xBEEFu);
    OpenArrayStorage m(matrix, 16, false);
    EXPECT_EQ(svDimensions(m.handle()), 2);
    EXPECT_EQ(svSize(m.handle(), 1), 2);
    EXPECT_EQ(svSize(m.handle(), 2), 3);
    EXPECT_EQ(*static_cast<svBitVecVal*>(svGetArrElemPtr2(m.handle(), 1, 2)), 0xBEEFu);

    std::vector<std::vector<std::vector<Value4>>> cube(
        2, std::vector<std::vector<Value4>>(3, std::vector<Value4>(4, Value4(70, 0u))));
    cube[1][2][3] = Value4::concat({Value4(6, 0x2Au), Value4(64, 0x0000000100000003ULL)});
    OpenArrayStorage c(cube, 70, true);
    EXPECT_EQ(svSizeOfArray(c.handle()), 2 * 3 * 4 * 3 * 8);
    svLogicVecVal last[3];
    svGetLogicArrElem3VecVal(last, c.handle(), 1, 2, 3);
    EXPECT_EQ(last[0].aval, 3u);
    EXPECT_EQ(last[1].aval, 1u);
    EXPECT_EQ(last[2].aval, 0x2Au);
    const svLogicVecVal put[3] = {{7, 0}, {0, 0}, {0, 0x3F}};
    svPutLogicArrElem3VecVal(c.handle(), put, 0, 1, 2);
    c.copy_back(cube);
    EXPECT_EQ(cube[0][1][2].to_binary_string(), std::string(6, 'z') + std::string(61, '0') + "111");

    std::vector<Logic4> scalars = {Logic4(Logic4State::Z), Logic4(Logic4State::ONE), Logic4(Logic4State::X)};
    OpenArrayStorage s(scalars, 1, true);
    EXPECT_EQ(svGetLogicArrElem(s.handle(), 0), sv_z);
    EXPECT_EQ(svGetLogicArrElem(s.handle(), 2), sv_x);
    svPutLogicArrElem(s.handle(), sv_0, 1);
    s.copy_back(scalars);
    EXPECT_EQ(scalars[1].state(), Logic4State::ZERO);
    EXPECT_EQ(scalars[0].state(), Logic4State::Z);

    std::vector<int> ints = {-1, 5};
    OpenArrayStorage i(ints, 32, false);
    EXPECT_EQ(*static_cast<int*>(svGetArrElemPtr(i.handle(), 0)), -1);
    *static_cast<int*>(svGetArrElemPtr(i.handle(), 1)) = -9;
    i.copy_back(ints);
    EXPECT_EQ(ints[1], -9);
}

TEST(OpenArrayStorage, OutputsStartZeroAndRaggedRowsStayInBounds) {
    std::vector<Value4> out = {Value4(8, 0x11u), Value4(8, 0x22u)};
    OpenArrayStorage storage(out, 8, false, false);
    EXPECT_EQ(words_of(storage.handle()), (std::vector<std::uint32_t>{0, 0}));

    // The shape comes from the first row; a shorter row copies what it has and
    // a longer one only the shape's part.
    std::vector<std::vector<Value4>> ragged = {{Value4(8, 1u), Value4(8, 2u)}, {Value4(8, 3u)}, {}};
    OpenArrayStorage r(ragged, 8, false);
    EXPECT_EQ(words_of(r.handle()), (std::vector<std::uint32_t>{1, 2, 3, 0, 0, 0}));
    const svBitVecVal nine = 9;
    svPutBitArrElem2VecVal(r.handle(), &nine, 1, 1);
    r.copy_back(ragged);
    EXPECT_EQ(ragged[1].size(), 1u);
    EXPECT_EQ(ragged[0][1].to_uint64(), 2u);
}

TEST(OpenArrayStorage, SingleWordConversions) {
    EXPECT_EQ(open_array_to_int(Value4(8, 0xABu)), 0xAB);
    EXPECT_EQ(open_array_to_int(bits("1x0z")), 0x8);
    EXPECT_EQ(open_array_to_int(Logic4(Logic4State::ONE)), 1);
    EXPECT_EQ(open_array_to_int(std::int32_t{-2}), -2);
    EXPECT_EQ(open_array_from_int<Value4>(0x1FF, 8).to_uint64(), 0xFFu);
    EXPECT_EQ(open_array_from_int<Logic4>(3, 1).state(), Logic4State::ONE);
    EXPECT_EQ(open_array_from_int<std::int32_t>(-7, 32), -7);
}

}  // namespace
}  // namespace korvel::dpi
