// The end-to-end design's DPI C file (tests/e2e/data/dpi_open/open_arrays.c),
// called the way the generated glue calls it: each model array is laid out in
// an OpenArrayStorage, the handle passed to C, and the storage copied back.
// Built with AddressSanitizer as well, so an access of the C code or of the
// open-array functions outside the storage fails the run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvel/core/value4.hpp"
#include "dpi_test_support.hpp"
#include "korvel/dpi/dpi_open_array.hpp"
#include "korvel/dpi/svdpi.h"

extern "C" {
int bytes_probe(svOpenArrayHandle h);
int logic_swap(svOpenArrayHandle h);
int matrix_fill(svOpenArrayHandle h);
int cube_probe(svOpenArrayHandle h);
int wide_probe(svOpenArrayHandle h);
}

namespace korvel::dpi {
namespace {

using core::Logic4State;
using core::Value4;

using testing::bits;

// Calls `fn` on the array as the glue does for an argument of that direction.
template <typename Array>
int call(int (*fn)(svOpenArrayHandle), Array& array, std::uint32_t width, bool four_state, bool output_only = false) {
    OpenArrayStorage storage(array, width, four_state, !output_only);
    const int result = fn(storage.handle());
    storage.copy_back(array);
    return result;
}

TEST(OpenArraysFromC, TwoAndFourStateArraysOfOneDimension) {
    std::vector<Value4> bytes = {Value4(8, 1u), Value4(8, 2u), Value4(8, 3u), Value4(8, 200u)};
    OpenArrayStorage input(bytes, 8, false);
    EXPECT_EQ(bytes_probe(input.handle()), 206);

    std::vector<Value4> nibbles = {bits("01xz"), bits("zzzz"), bits("1010")};
    EXPECT_EQ(call(logic_swap, nibbles, 4, true), 24);
    EXPECT_EQ(nibbles[0].to_binary_string(), "01x1");
    EXPECT_EQ(nibbles[1].to_binary_string(), "zzzx");
    EXPECT_EQ(nibbles[2].to_binary_string(), "x1z0");

    std::vector<Value4> wide = {Value4::concat({Value4(6, 0x2Au), Value4(32, 1u), Value4(32, 3u)}), Value4(70, 0u)};
    EXPECT_EQ(call(wide_probe, wide, 70, false), 3);
    EXPECT_EQ(wide[0].to_binary_string(), "101010" + std::string(31, '0') + "1" + std::string(30, '0') + "11");
    EXPECT_EQ(wide[1].to_binary_string(),
              "010101" "11001010111111101111000000001101" "00010010001101000101011001111000");
}

TEST(OpenArraysFromC, ArraysOfTwoAndThreeDimensions) {
    std::vector<std::vector<Value4>> matrix(2, std::vector<Value4>(3, Value4(16, 0xFFFFu)));
    EXPECT_EQ(call(matrix_fill, matrix, 16, false, true), 779);
    EXPECT_EQ(matrix[0][1].to_uint64(), 0x2u);
    EXPECT_EQ(matrix[1][2].to_uint64(), 0x102u);

    std::vector<std::vector<std::vector<Value4>>> cube(2, std::vector<std::vector<Value4>>(2, std::vector<Value4>(2)));
    for (unsigned i = 0; i < 2; ++i)
        for (unsigned j = 0; j < 2; ++j)
            for (unsigned k = 0; k < 2; ++k) {
                const unsigned n = 4 * i + 2 * j + k;
                cube[i][j][k] = Value4::concat({Value4(8, n), Value4(32, 0xA5A50000u + n)});
            }
    cube[1][1][1] = Value4::concat({Value4(8), Value4(32, 1u)});
    EXPECT_EQ(call(cube_probe, cube, 40, true), 21);
    EXPECT_EQ(cube[0][0][0].to_binary_string(), "00000000" "1010010110100101000000000000000z");
    EXPECT_EQ(cube[1][1][0].to_binary_string(), "zzzzzzzz" "11011110101011011011111011101111");
    EXPECT_EQ(cube[1][1][1].to_binary_string(), "xxxxxxxx" "00000000000000000000000000000001");
}

}  // namespace
}  // namespace korvel::dpi
