// The IEEE 1800 Annex H open-array functions over descriptors built on local
// storage: the queries per dimension, where elements are found, and what the
// element functions read and write in the 2-state and the 4-state layout.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "korvel/dpi/dpi_open_array.hpp"
#include "korvel/dpi/svdpi.h"

namespace korvel::dpi {
namespace {

// Storage and a descriptor over it, sized from the descriptor's own shape.
struct Array {
    // The descriptor is built with null data first because its shape determines how much storage
    // is needed; the pointer is filled in afterwards. It points into `words`, so that vector must
    // not be resized later, and a copied Array would still point at the original's storage.
    Array(std::uint32_t width, std::vector<OpenArrayRange> ranges, bool four_state)
        : descriptor(nullptr, width, std::move(ranges), four_state) {
        // A 4-state unit is an aval word followed by a bval word, hence the factor 2. Six elements
        // of 70 bits take 6 * 3 * 2 = 36 words.
        words.assign(descriptor.element_count() * descriptor.words() * (four_state ? 2 : 1), 0);
        descriptor.data = words.data();
    }
    svOpenArrayHandle h() { return &descriptor; }
    // `element` is a position in storage and not a declared index, so the expected addresses do
    // not depend on the index arithmetic under test.
    std::uint32_t* at(std::size_t element) {
        return words.data() + element * descriptor.words() * (descriptor.four_state ? 2 : 1);
    }

    OpenArrayDescriptor descriptor;
    std::vector<std::uint32_t> words;
};

TEST(OpenArrayQueries, BoundsSizesAndIncrementsPerDimension) {
    struct Case {
        std::uint32_t width;
        std::vector<OpenArrayRange> ranges;
        bool four_state;
        int dimension;
        int left, right, low, high, increment, size;
    };
    // The increment is 1 when left is at least right and -1 otherwise, so [0:3] gives -1 and the
    // single-element [4:4] gives 1. Dimension 0 reads as [width-1:0], for example [69:0] for 70
    // bits. A dimension outside the handle answers 0 to every query.
    const std::vector<Case> cases = {
        // dimension 0 is the packed one
        {8, {{0, 3}}, false, 0, 7, 0, 0, 7, 1, 8},
        {1, {{0, 3}}, false, 0, 0, 0, 0, 0, 1, 1},
        {8, {{0, 3}}, false, 1, 0, 3, 0, 3, -1, 4},
        {8, {{7, 0}}, false, 1, 7, 0, 0, 7, 1, 8},
        {70, {{2, 5}, {4, 4}}, true, 2, 4, 4, 4, 4, 1, 1},
        {70, {{2, 5}, {4, 4}}, true, 0, 69, 0, 0, 69, 1, 70},
        // dimensions the handle does not have
        {8, {{0, 3}}, false, 2, 0, 0, 0, 0, 0, 0},
        {8, {{0, 3}}, false, -1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Array a(c.width, c.ranges, c.four_state);
        const int d = c.dimension;
        SCOPED_TRACE("width " + std::to_string(c.width) + " dimension " + std::to_string(d));
        // The count covers unpacked dimensions only; the packed one is reachable as dimension 0
        // but not included.
        EXPECT_EQ(svDimensions(a.h()), static_cast<int>(c.ranges.size()));
        EXPECT_EQ(svLeft(a.h(), d), c.left);
        EXPECT_EQ(svRight(a.h(), d), c.right);
        EXPECT_EQ(svLow(a.h(), d), c.low);
        EXPECT_EQ(svHigh(a.h(), d), c.high);
        EXPECT_EQ(svIncrement(a.h(), d), c.increment);
        EXPECT_EQ(svSize(a.h(), d), c.size);
    }
    for (int d = 0; d < 2; ++d) {
        // Joined with OR, the six results are 0 only if each of them is 0.
        EXPECT_EQ(svLeft(nullptr, d) | svRight(nullptr, d) | svLow(nullptr, d) | svHigh(nullptr, d) |
                      svIncrement(nullptr, d) | svSize(nullptr, d),
                  0);
    }
    EXPECT_EQ(svDimensions(nullptr), 0);
}

TEST(OpenArrayQueries, ArrayPointerAndSizeInBytes) {
    Array bytes(8, {{0, 3}}, false);
    // An 8-bit element still takes a whole 32-bit word, so four of them make 16 bytes.
    EXPECT_EQ(svSizeOfArray(bytes.h()), 16);
    EXPECT_EQ(svGetArrayPtr(bytes.h()), bytes.words.data());
    Array wide(70, {{0, 1}, {2, 0}}, true);  // 6 elements of 3 units of 8 bytes
    EXPECT_EQ(svSizeOfArray(wide.h()), 6 * 3 * 8);
    // Without any unpacked range the size is 0, even though the data pointer is valid.
    OpenArrayDescriptor scalar(bytes.words.data(), 8, {}, false);
    EXPECT_EQ(svSizeOfArray(&scalar), 0);
    EXPECT_EQ(svSizeOfArray(nullptr), 0);
    EXPECT_EQ(svGetArrayPtr(nullptr), nullptr);
}

TEST(OpenArrayElements, IndicesAddressTheirElementOrNothing) {
    Array line(8, {{7, 0}}, false);
    EXPECT_EQ(svGetArrElemPtr(line.h(), 7), line.at(7));  // ascending storage whatever the direction
    EXPECT_EQ(svGetArrElemPtr1(line.h(), 0), line.at(0));
    Array matrix(8, {{0, 1}, {0, 2}}, false);
    // Strides count elements, with the last dimension varying fastest. Element (1, 2) lies at 1 *
    // 3 + 2 = 5.
    EXPECT_EQ(matrix.descriptor.strides, (std::vector<std::int32_t>{3, 1}));
    EXPECT_EQ(svGetArrElemPtr2(matrix.h(), 1, 2), matrix.at(5));
    // The sizes are 2, 3 and 2, and each index counts from the low bound of its range. (2, 1, 1)
    // gives 1 * 6 + 0 * 2 + 1 = 7, and (2, 3, 1) gives 6 + 2 * 2 + 1 = 11.
    Array cube(40, {{1, 2}, {3, 1}, {0, 1}}, true);  // two units per element
    EXPECT_EQ(cube.descriptor.strides, (std::vector<std::int32_t>{6, 2, 1}));
    EXPECT_EQ(svGetArrElemPtr3(cube.h(), 2, 1, 1), cube.at(7));
    EXPECT_EQ(svGetArrElemPtr3(cube.h(), 2, 3, 1), cube.at(11));

    struct Miss {
        const char* what;
        void* got;
    };
    // Each index is checked against its own dimension and not just the final offset: (0, 3) in the
    // 2 by 3 matrix would give offset 3, which is a real element of the next row. The number of
    // indices must match the number of dimensions too.
    const std::vector<Miss> misses = {
        {"index above the range", svGetArrElemPtr1(line.h(), 8)},
        {"index below the range", svGetArrElemPtr(line.h(), -1)},
        {"one index for two dimensions", svGetArrElemPtr(matrix.h(), 0)},
        {"two indices for one dimension", svGetArrElemPtr2(line.h(), 0, 0)},
        {"three indices for two dimensions", svGetArrElemPtr3(matrix.h(), 0, 0, 0)},
        {"second index out of range", svGetArrElemPtr2(matrix.h(), 0, 3)},
        {"inner index out of range", svGetArrElemPtr3(cube.h(), 1, 0, 1)},
        {"null handle", svGetArrElemPtr1(nullptr, 0)},
    };
    for (const Miss& m : misses) EXPECT_EQ(m.got, nullptr) << m.what;
}

TEST(OpenArrayElements, ScalarsReadAndWriteBitZeroInEitherLayout) {
    Array two(8, {{0, 3}}, false);
    two.at(1)[0] = 0xF1;
    EXPECT_EQ(svGetBitArrElem(two.h(), 1), 1);
    EXPECT_EQ(svGetLogicArrElem1(two.h(), 1), sv_1);
    svPutBitArrElem1(two.h(), 0, 1);
    EXPECT_EQ(two.at(1)[0], 0xF0u);                      // other bits unchanged
    svPutLogicArrElem(two.h(), sv_z, 1);                 // z into a 2-state element is 0
    EXPECT_EQ(two.at(1)[0], 0xF0u);
    svPutLogicArrElem(two.h(), sv_1, 2);
    EXPECT_EQ(two.at(2)[0], 1u);

    Array four(4, {{0, 2}}, true);
    // Each pair is the expected (aval, bval) of bit 0. The svLogic code holds aval in its low bit
    // and bval in the next, so z, code 2, is (0, 1).
    const std::vector<std::pair<svLogic, std::pair<std::uint32_t, std::uint32_t>>> codes = {
        {sv_0, {0, 0}}, {sv_1, {1, 0}}, {sv_z, {0, 1}}, {sv_x, {1, 1}}};
    for (const auto& [code, pair] : codes) {
        // With 0xE preset in both words, writing x must give 0xF and 0xF and writing 0 must leave
        // 0xE and 0xE, so a write that touches the neighbouring bits is caught.
        four.at(0)[0] = 0xE;  // bits above bit 0 set in aval and bval
        four.at(0)[1] = 0xE;
        svPutLogicArrElem1(four.h(), code, 0);
        EXPECT_EQ(four.at(0)[0], 0xEu | pair.first) << int(code);
        EXPECT_EQ(four.at(0)[1], 0xEu | pair.second) << int(code);
        EXPECT_EQ(svGetLogicArrElem(four.h(), 0), code);
        EXPECT_EQ(svGetBitArrElem(four.h(), 0), code == sv_1 ? 1 : 0) << "x and z read as 0";
    }
    svPutBitArrElem(four.h(), 1, 2);  // a bit clears bval
    EXPECT_EQ(four.at(2)[0], 1u);
    EXPECT_EQ(four.at(2)[1], 0u);

    // Failure results: nothing addressed, nothing written.
    const std::vector<std::uint32_t> before = four.words;
    // The range is 0 to 2 in one dimension, so index 3, index -1 and any pair of indices miss. A
    // missed bit read gives 0 and a missed logic read gives x; missed writes are dropped, which
    // the comparison of the whole storage confirms.
    EXPECT_EQ(svGetBitArrElem1(four.h(), 3), 0);
    EXPECT_EQ(svGetLogicArrElem1(four.h(), 3), sv_x);
    EXPECT_EQ(svGetLogicArrElem2(four.h(), 0, 0), sv_x);
    svPutLogicArrElem1(four.h(), sv_1, -1);
    svPutBitArrElem2(four.h(), 1, 0, 0);
    EXPECT_EQ(four.words, before);
}

TEST(OpenArrayElements, VectorsCopyEveryWordOfWideElements) {
    Array two(70, {{0, 1}}, false);
    // Seventy bits need three words, with the top 6 bits in the last one; 0x15 fits in those.
    const svBitVecVal in[3] = {0x12345678, 0xCAFEF00D, 0x15};
    svPutBitArrElemVecVal(two.h(), in, 1);
    EXPECT_EQ(std::vector<std::uint32_t>(two.at(1), two.at(1) + 3), (std::vector<std::uint32_t>{0x12345678, 0xCAFEF00D, 0x15}));
    // The fourth word is a guard behind the three that the call may write.
    svBitVecVal out[4] = {0, 0, 0, 0xAAAAAAAA};
    svGetBitArrElem1VecVal(out, two.h(), 1);
    EXPECT_EQ(out[2], 0x15u);
    EXPECT_EQ(out[3], 0xAAAAAAAAu) << "no word beyond the element is written";
    svLogicVecVal logic_out[3];
    svGetLogicArrElemVecVal(logic_out, two.h(), 1);
    EXPECT_EQ(logic_out[1].aval, 0xCAFEF00Du);
    EXPECT_EQ(logic_out[1].bval, 0u);
    // Bits 0 to 3 have both aval and bval set, which is x, and bits 4 to 7 are plain ones. The
    // 2-state element keeps aval & ~bval, so 0xFF & ~0x0F = 0xF0.
    const svLogicVecVal xz[3] = {{0xFF, 0x0F}, {0, 0}, {0, 0}};
    svPutLogicArrElem1VecVal(two.h(), xz, 0);  // x and z bits become 0 in 2-state storage
    EXPECT_EQ(two.at(0)[0], 0xF0u);

    Array four(40, {{0, 1}, {0, 1}, {0, 1}}, true);
    const svLogicVecVal value[2] = {{0xDEADBEEF, 0x1}, {0x0, 0xFF}};
    // The strides are 4, 2 and 1, so (1, 1, 0) is element 6. Its two units lie in storage as aval,
    // bval, aval, bval.
    svPutLogicArrElem3VecVal(four.h(), value, 1, 1, 0);
    EXPECT_EQ(std::vector<std::uint32_t>(four.at(6), four.at(6) + 4),
              (std::vector<std::uint32_t>{0xDEADBEEF, 0x1, 0x0, 0xFF}));
    svLogicVecVal back[2];
    svGetLogicArrElem3VecVal(back, four.h(), 1, 1, 0);
    EXPECT_EQ(back[1].bval, 0xFFu);
    svBitVecVal known[2];
    // Reading 4-state storage as bits also gives aval & ~bval: bit 0 has its bval set and drops
    // out of 0xDEADBEEF, leaving 0xDEADBEEE.
    svGetBitArrElem3VecVal(known, four.h(), 1, 1, 0);
    EXPECT_EQ(known[0], 0xDEADBEEEu) << "bit 0 is z";
    EXPECT_EQ(known[1], 0u);

    // Null arrays and missing elements change nothing.
    const std::vector<std::uint32_t> before = four.words;
    // In order, these calls have a null source, two indices for three dimensions, a first index
    // above its range and a null destination. The null cases use valid indices, so only the
    // pointer can stop them.
    svPutLogicArrElem3VecVal(four.h(), nullptr, 0, 0, 0);
    svPutLogicArrElem2VecVal(four.h(), value, 0, 0);
    svPutBitArrElem3VecVal(four.h(), in, 2, 0, 0);
    svGetLogicArrElem3VecVal(nullptr, four.h(), 0, 0, 0);
    EXPECT_EQ(four.words, before);
}

}  // namespace
}  // namespace korvel::dpi
