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

// Addresses are indices of the memory: the load runs from the start address toward the end
// address (down when the end is lower), an "@" address moves on in that direction, and an
// address outside the span ends the load.
TEST_F(SvMemoryFiles, LoadsRunFromStartTowardEnd) {
    struct Case {
        const char* what;
        const char* text;
        MemorySpan span;
        std::vector<uint64_t> expected;  // elements of a memory [4:9] that starts at 0xee
    };
    const std::vector<Case> cases = {
        {"whole memory", "01 02 03", {4, 4, 9}, {1, 2, 3, 0xee, 0xee, 0xee}},
        {"start and end", "01 02 03 04", {4, 6, 7}, {0xee, 0xee, 1, 2, 0xee, 0xee}},
        {"downward", "01 02 03", {4, 8, 5}, {0xee, 0xee, 3, 2, 1, 0xee}},
        {"file address inside", "@8 01 02 03", {4, 4, 9}, {0xee, 0xee, 0xee, 0xee, 1, 2}},
        {"file address outside ends", "01 @2 02", {4, 4, 9}, {1, 0xee, 0xee, 0xee, 0xee, 0xee}},
        {"file address downward", "@6 01 02 03", {4, 9, 4}, {3, 2, 1, 0xee, 0xee, 0xee}},
    };
    for (const Case& c : cases) {
        std::vector<Value4> mem(6, Value4(8, 0xee));
        sv_load_memory("$readmemh", true, file("span.mem", c.text), &mem, c.span);
        std::vector<uint64_t> got;
        for (const Value4& v : mem) got.push_back(v.to_uint64());
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // A null memory (a sub-array outside its array) loads nothing; one-bit elements take bit 0.
    sv_load_memory("$readmemb", false, file("null.mem", "1"), static_cast<std::vector<Value4>*>(nullptr), {0, 0, 0});
    std::vector<core::Logic4> bits(3, core::Logic4(false));
    sv_load_memory("$readmemb", false, file("bits.mem", "1 0 1"), &bits, {0, 2, 0});
    EXPECT_TRUE(bits[0].is_one());
    EXPECT_FALSE(bits[1].is_one());
    EXPECT_TRUE(bits[2].is_one());
}

TEST_F(SvMemoryFiles, StoresRunFromStartTowardEnd) {
    std::vector<Value4> mem;
    for (uint64_t k = 0; k < 4; ++k) mem.emplace_back(8, 0x10 + k);
    sv_store_memory("$writememh", true, file("up.out"), &mem, {2, 3, 5});
    EXPECT_EQ(slurp(file("up.out")), "11\n12\n13\n");
    sv_store_memory("$writememb", false, file("down.out"), &mem, {2, 4, 2});
    EXPECT_EQ(slurp(file("down.out")), "00010010\n00010001\n00010000\n");
}

}  // namespace
}  // namespace korvel::sim::helpers
