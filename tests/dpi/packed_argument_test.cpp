// The holder of a packed vector argument of a DPI call: the model's value laid
// out as svBitVecVal words or svLogicVecVal pairs for C, and read back after C
// wrote to them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/core/value4.hpp"
#include "dpi_test_support.hpp"
#include "korvel/dpi/dpi_packed_argument.hpp"

namespace korvel::dpi {
namespace {

using core::Value4;
using testing::bits;

TEST(PackedArgument, ValuesReachCInTheIeeeLayoutAndComeBack) {
    struct Case {
        std::string value;  // most significant bit first
        bool four_state;
        std::vector<std::uint32_t> units;  // words, or (aval, bval) pairs
        std::string read_back;
    };
    const std::vector<Case> cases = {
        {"1010xz01", true, {0xA9, 0x0C}, "1010xz01"},
        {"1010xz01", false, {0xA1}, "10100001"},  // two-state: x and z become 0
        {"1" + std::string(32, '0') + "11", false, {0x3, 0x4}, "1" + std::string(32, '0') + "11"},
        {"z" + std::string(68, '0') + "x", true, {1, 1, 0, 0, 0, 0x20}, "z" + std::string(68, '0') + "x"},
    };
    for (const auto& c : cases) {
        PackedArgument arg(bits(c.value), static_cast<std::uint32_t>(c.value.size()), c.four_state);
        const std::uint32_t* units = arg.bits();
        EXPECT_EQ(std::vector<std::uint32_t>(units, units + c.units.size()), c.units) << c.value;
        EXPECT_EQ(arg.value().to_binary_string(), c.read_back) << c.value;
    }
}

TEST(PackedArgument, OutputsStartAtZeroAndReadWhatCWrote) {
    PackedArgument out(12, true);
    EXPECT_EQ(out.value().to_binary_string(), "000000000000");
    svLogicVecVal* v = out.logic();
    v->aval = 0xFF0A;  // bits above the width are dropped
    v->bval = 0x000C;
    EXPECT_EQ(out.value().to_binary_string(), "11110000xz10");
}

TEST(PackedArgument, IntegersAreSignExtendedAndValuesResizedToTheWidth) {
    PackedArgument negative(-1, 40, false);
    EXPECT_EQ(negative.bits()[0], 0xFFFFFFFFu);
    EXPECT_EQ(negative.bits()[1], 0xFFu);
    PackedArgument narrow(Value4(4, 0x5), 8, false);  // zero-extended
    EXPECT_EQ(narrow.value().to_binary_string(), "00000101");
    PackedArgument wide(Value4(16, 0xABCD), 8, false);  // truncated
    EXPECT_EQ(narrow.bits()[0], 0x05u);
    EXPECT_EQ(wide.value().to_binary_string(), "11001101");
}

}  // namespace
}  // namespace korvel::dpi
