// The storage the generated DPI glue builds for an open-array argument: model
// arrays (std::vector nested per dimension, of core::Value4, core::Logic4 or
// integers) laid out as svBitVecVal or svLogicVecVal units, and copied back.

#include <gtest/gtest.h>

#include <algorithm>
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

// The actual's declared ranges: C sees them through the queries and addresses elements by
// their own indices, position k of the model array holding the k-th lowest index.
TEST(OpenArrayStorage, DeclaredRangesOfTheActual) {
    struct Case {
        OpenArrayRange range;
        int increment;
    };
    for (const Case& c : {Case{{4, 1}, 1}, Case{{2, 5}, -1}, Case{{-1, 2}, -1}, Case{{0, 3}, -1}}) {
        std::vector<Value4> array = {Value4(8, 10u), Value4(8, 11u), Value4(8, 12u), Value4(8, 13u)};
        OpenArrayStorage storage(array, 8, false, {c.range});
        OpenArrayDescriptor* h = storage.handle();
        const int low = std::min(c.range.first, c.range.second);
        const std::string where = std::to_string(c.range.first) + ":" + std::to_string(c.range.second);
        EXPECT_EQ(svLeft(h, 1), c.range.first) << where;
        EXPECT_EQ(svRight(h, 1), c.range.second) << where;
        EXPECT_EQ(svLow(h, 1), low) << where;
        EXPECT_EQ(svHigh(h, 1), low + 3) << where;
        EXPECT_EQ(svIncrement(h, 1), c.increment) << where;
        EXPECT_EQ(svGetArrElemPtr1(h, low - 1), nullptr) << where;
        EXPECT_EQ(svGetArrElemPtr1(h, low + 4), nullptr) << where;
        EXPECT_EQ(*static_cast<svBitVecVal*>(svGetArrElemPtr1(h, low)), 10u) << where;
        const svBitVecVal v = 99;
        svPutBitArrElem1VecVal(h, &v, low + 2);
        storage.copy_back(array);
        EXPECT_EQ(array[2].to_uint64(), 99u) << where;
    }

    // Two dimensions, [1:2][3:0]: rows and columns from their lowest index.
    std::vector<std::vector<Value4>> grid(2, std::vector<Value4>(4, Value4(8, 0u)));
    grid[1][3] = Value4(8, 0x23u);
    OpenArrayStorage g(grid, 8, false, {{1, 2}, {3, 0}});
    EXPECT_EQ(svLeft(g.handle(), 2), 3);
    EXPECT_EQ(*static_cast<svBitVecVal*>(svGetArrElemPtr2(g.handle(), 2, 3)), 0x23u);
    EXPECT_EQ(svGetArrElemPtr2(g.handle(), 0, 0), nullptr);

    // A list of ranges of another length than the array's dimensions: the array's own sizes.
    OpenArrayStorage fallback(grid, 8, false, {{7, 0}});
    EXPECT_EQ(svDimensions(fallback.handle()), 2);
    EXPECT_EQ(svLeft(fallback.handle(), 1), 0);
    EXPECT_EQ(svRight(fallback.handle(), 2), 3);
}

// The packed dimension (0) of elements declared with bounds of their own reports them; bounds
// that do not span the element width are ignored.
TEST(OpenArrayStorage, DeclaredPackedBoundsOfTheElements) {
    struct Case {
        OpenArrayRange packed;
        int left, right, low, high, increment;
    };
    const Case cases[] = {
        {{0, 7}, 0, 7, 0, 7, -1},
        {{12, 5}, 12, 5, 5, 12, 1},
        {{-2, 5}, -2, 5, -2, 5, -1},
        {{3, 0}, 7, 0, 0, 7, 1},  // four bits: not this element's width
    };
    for (const Case& c : cases) {
        std::vector<Value4> array(2, Value4(8, 1u));
        OpenArrayStorage storage(array, 8, true, {{0, 1}});
        storage.set_packed_range(c.packed.first, c.packed.second);
        OpenArrayDescriptor* h = storage.handle();
        const std::string where = std::to_string(c.packed.first) + ":" + std::to_string(c.packed.second);
        EXPECT_EQ(svLeft(h, 0), c.left) << where;
        EXPECT_EQ(svRight(h, 0), c.right) << where;
        EXPECT_EQ(svLow(h, 0), c.low) << where;
        EXPECT_EQ(svHigh(h, 0), c.high) << where;
        EXPECT_EQ(svIncrement(h, 0), c.increment) << where;
        EXPECT_EQ(svSize(h, 0), 8) << where;
        EXPECT_EQ(svLeft(h, 1), 0) << where;  // the unpacked dimension keeps its own bounds
    }
}

// Model arrays reach the storage through their element vector: an array class's data_ for
// reading and its written_data() for writing back, a nested std::vector as it is.
TEST(OpenArrayStorage, ModelArraysGiveTheirElementVectors) {
    struct ArrayClass {
        std::vector<Value4> data_;
        int written = 0;
        std::vector<Value4>& written_data() {
            ++written;
            return data_;
        }
    };
    ArrayClass array{{Value4(8, 1u), Value4(8, 2u)}};
    const std::vector<Value4>& read = open_array_elements(array);
    EXPECT_EQ(&read, &array.data_);
    EXPECT_EQ(array.written, 0);
    OpenArrayStorage storage(open_array_elements(array), 8, false, {{0, 1}});
    const svBitVecVal v = 7;
    svPutBitArrElem1VecVal(storage.handle(), &v, 0);
    storage.copy_back(open_array_written(array));
    EXPECT_EQ(array.written, 1);
    EXPECT_EQ(array.data_[0].to_uint64(), 7u);

    std::vector<std::vector<Value4>> nested(1, std::vector<Value4>(1, Value4(8, 3u)));
    EXPECT_EQ(&open_array_elements(nested), &nested);
    EXPECT_EQ(&open_array_written(nested), &nested);
}

// Elements of C types lie in the storage as those types, one after the other: svSizeOfArray
// counts their bytes, the pointers address them, and the element functions read and write
// them as they do vector units.
TEST(OpenArrayStorage, ElementsOfCTypesAreThoseTypes) {
    struct Case {
        const char* type;
        std::uint32_t width;
        std::int64_t first;  // element 0, as the C type holds it
        std::uint64_t put;   // written through svPutBitArrElem1VecVal into element 1
    };
    for (const Case& c : {Case{"byte", 8, -2, 0x7F}, Case{"shortint", 16, -300, 0x8001},
                          Case{"int", 32, -70000, 0x12345678}, Case{"longint", 64, -5000000000LL, 0x1122334455667788ULL}}) {
        std::vector<Value4> array = {Value4(c.width, static_cast<std::uint64_t>(c.first)), Value4(c.width, 0u)};
        OpenArrayStorage storage(array, c.width, false, {{0, 1}}, true, ElementLayout::CType);
        OpenArrayDescriptor* h = storage.handle();
        const std::size_t bytes = c.width / 8;
        EXPECT_EQ(svSizeOfArray(h), static_cast<int>(2 * bytes)) << c.type;
        EXPECT_EQ(static_cast<char*>(svGetArrElemPtr1(h, 1)), static_cast<char*>(svGetArrayPtr(h)) + bytes) << c.type;
        std::int64_t read = 0;
        switch (c.width) {
            case 8: read = *static_cast<std::int8_t*>(svGetArrayPtr(h)); break;
            case 16: read = *static_cast<std::int16_t*>(svGetArrayPtr(h)); break;
            case 32: read = *static_cast<std::int32_t*>(svGetArrayPtr(h)); break;
            default: read = *static_cast<std::int64_t*>(svGetArrayPtr(h)); break;
        }
        EXPECT_EQ(read, c.first) << c.type;
        const svBitVecVal words[2] = {static_cast<svBitVecVal>(c.put), static_cast<svBitVecVal>(c.put >> 32)};
        svPutBitArrElem1VecVal(h, words, 1);
        svLogicVecVal back[2] = {{0, 9}, {0, 9}};
        svGetLogicArrElem1VecVal(back, h, 1);
        EXPECT_EQ(back[0].aval, words[0]) << c.type;
        EXPECT_EQ(back[0].bval, 0u) << c.type;
        svPutBitArrElem1(h, 0, 1);  // bit 0 of element 1 only
        EXPECT_EQ(svGetBitArrElem1(h, 0), static_cast<svBit>(c.first & 1)) << c.type;
        storage.copy_back(array);
        EXPECT_EQ(array[1].to_uint64(), c.put & ~std::uint64_t{1}) << c.type;
        EXPECT_EQ(array[0].to_uint64(), Value4(c.width, static_cast<std::uint64_t>(c.first)).to_uint64()) << c.type;
    }

    // Scalars: one svBit or svLogic byte each; two-state storage drops x and z.
    std::vector<Logic4> logic = {Logic4(Logic4State::ZERO), Logic4(Logic4State::ONE), Logic4(Logic4State::Z),
                                 Logic4(Logic4State::X)};
    OpenArrayStorage l(logic, 1, true, {{0, 3}}, true, ElementLayout::CType);
    const auto* codes = static_cast<const svLogic*>(svGetArrayPtr(l.handle()));
    EXPECT_EQ(svSizeOfArray(l.handle()), 4);
    EXPECT_EQ((std::vector<int>{codes[0], codes[1], codes[2], codes[3]}), (std::vector<int>{sv_0, sv_1, sv_z, sv_x}));
    EXPECT_EQ(svGetLogicArrElem1(l.handle(), 3), sv_x);
    svPutLogicArrElem1(l.handle(), sv_z, 0);
    const svLogicVecVal x = {1, 1};
    svPutLogicArrElem1VecVal(l.handle(), &x, 1);
    l.copy_back(logic);
    EXPECT_EQ(logic[0].state(), Logic4State::Z);
    EXPECT_EQ(logic[1].state(), Logic4State::X);

    std::vector<Logic4> bits = {Logic4(Logic4State::ONE), Logic4(Logic4State::X)};
    OpenArrayStorage b(bits, 1, false, {{0, 1}}, true, ElementLayout::CType);
    const auto* values = static_cast<const svBit*>(svGetArrayPtr(b.handle()));
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 0);
    svPutLogicArrElem1(b.handle(), sv_x, 0);
    EXPECT_EQ(values[0], 0);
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
