// $readmemb, $readmemh, $writememb and $writememh over files in a fresh directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "korvel/sim/sv_helpers.hpp"
#include "sim/test_directory.hpp"

namespace korvel::sim::helpers {
namespace {

namespace fs = std::filesystem;
using core::Logic4State;
using core::Value4;

class SvMemoryFiles : public testing::Test {
protected:
    // The path of `name` in the test's directory, written with `text` unless empty.
    std::string file(const std::string& name, const std::string& text = {}) const {
        const fs::path path = dir_.path() / name;
        if (!text.empty()) std::ofstream(path) << text;
        return path.string();
    }
    static std::string slurp(const std::string& path) { return testing_support::read_text(path); }

    testing_support::TestDirectory dir_{"korvel_memfiles_"};
};

TEST_F(SvMemoryFiles, ReadmembAddressLineEndsTheLine) {
    std::vector<Value4> mem(4, Value4(4, 0));
    sv_readmemb(file("b.mem", "@2 0101\n1x0z // comment\n\n0110\n"), mem, 4);
    EXPECT_EQ(mem[0].to_binary_string(), "0000");
    EXPECT_EQ(mem[1].to_binary_string(), "0000");
    EXPECT_EQ(mem[2].to_binary_string(), "1x0z");
    EXPECT_EQ(mem[3].to_binary_string(), "0110");
}

TEST_F(SvMemoryFiles, ReadmemhAddressesUnderscoresAndAscendingArrays) {
    std::vector<Value4> mem(8, Value4(8, 0));
    sv_readmemh(file("h.mem", "@2 A5\nff 1_0\n"), mem, 8);
    EXPECT_EQ(mem[2].to_uint64(), 0xA5u);
    EXPECT_EQ(mem[3].to_uint64(), 0xFFu);
    EXPECT_EQ(mem[4].to_uint64(), 0x10u);
    std::vector<Value4> ascending(8, Value4(8, 0));
    sv_readmemh(file("asc.mem", "11 22\n"), ascending, 8, 7);
    EXPECT_EQ(ascending[7].to_uint64(), 0x11u);
    EXPECT_EQ(ascending[6].to_uint64(), 0x22u);
    // Addresses beyond the array are skipped; the reader goes on.
    SvArray arr(8, 2);
    sv_readmemh(file("far.mem", "@10 aa\n@1 bb\n"), arr, 8);
    EXPECT_EQ(arr[uint64_t{1}].to_uint64(), 0xBBu);
    EXPECT_EQ(arr[uint64_t{0}].to_uint64(), 0u);
}

TEST_F(SvMemoryFiles, BadTokensAndMissingFilesAreReportedAndSkipped) {
    std::vector<Value4> mem(2, Value4(8, 7));
    testing::internal::CaptureStderr();
    sv_readmemh(file("missing.mem"), mem, 8);
    sv_readmemh(file("bad.mem", "@ g1 42\n"), mem, 8);
    sv_writememh((dir_.path() / "no_dir" / "out.hex").string(), mem, 8);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("$readmemh: cannot open file: " + file("missing.mem")), std::string::npos) << err;
    EXPECT_NE(err.find("$readmemh: bad address in"), std::string::npos) << err;
    EXPECT_NE(err.find("$readmemh: bad value in"), std::string::npos) << err;
    EXPECT_NE(err.find("$writememh: cannot open file: "), std::string::npos) << err;
    EXPECT_EQ(mem[0].to_uint64(), 0x42u);  // the good token after the bad ones
    EXPECT_EQ(mem[1].to_uint64(), 7u);
}

TEST_F(SvMemoryFiles, WritersFormatDigitsAndRanges) {
    SvArray hex(12, 2);
    hex[uint64_t{0}] = Value4(12, 0xab);
    hex[uint64_t{1}] = Value4(12, 0xfff);
    sv_writememh(file("out.hex"), hex, 12);
    EXPECT_EQ(slurp(file("out.hex")), "0ab\nfff\n");

    std::vector<Value4> four(4, Value4(4, 0));
    four[0].set_bit(3, Logic4State::ONE);
    four[0].set_bit(2, Logic4State::X);
    four[0].set_bit(0, Logic4State::Z);
    sv_writememb(file("range.bin"), four, 4, 2, 100);
    EXPECT_EQ(slurp(file("range.bin")), "0000\n0000\n");
    sv_writememb(file("first.bin"), four, 4, 0, 0);
    EXPECT_EQ(slurp(file("first.bin")), "1x0z\n");
    sv_writememh(file("first.hex"), four, 4, 0, 0);
    EXPECT_EQ(slurp(file("first.hex")), "x\n");
    sv_writememh(file("empty.hex"), std::vector<Value4>{}, 4);
    EXPECT_TRUE(fs::exists(file("empty.hex")));
    EXPECT_EQ(slurp(file("empty.hex")), "");
    // Ascending arrays are written from the highest element down.
    const std::vector<Value4> ascending = {Value4(4, 1), Value4(4, 2)};
    sv_writememh(file("asc.hex"), ascending, 4, 0, SIZE_MAX, 1);
    EXPECT_EQ(slurp(file("asc.hex")), "2\n1\n");
}

}  // namespace
}  // namespace korvel::sim::helpers
