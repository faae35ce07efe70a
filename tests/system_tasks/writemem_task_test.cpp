// Memory image files: the lines written, the ranges and widths refused with an
// error, reading back (by this class and by Icarus' $readmemh/$readmemb), and
// the values parsed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "system_tasks/writemem_task.hpp"

namespace korvel::system_tasks {
namespace {

using ::testing::HasSubstr;

using test::file_contents;

TEST(WriteMemManager, LinesWritten) {
    struct Case {
        bool hex;
        std::vector<std::uint64_t> words;
        std::uint32_t width;
        std::string expected;
    };
    // The width sets the least number of digits. Hexadecimal takes one per started group of four
    // bits, so 5 bits give 2 digits and 33 bits give 9; a larger value keeps its digits. Binary
    // takes one per bit and cuts the value to the width instead: width 0 counts as 1, so 5 (101)
    // is written as 1.
    const Case cases[] = {
        {true, {0x1, 0xAB}, 8, "01\nab\n"},
        {true, {0x1, 0xAB}, 4, "1\nab\n"},  // all digits of a larger value are kept
        {true, {0x5}, 0, "5\n"},
        {true, {0x1F}, 5, "1f\n"},
        {true, {~0ull}, 64, "ffffffffffffffff\n"},
        {true, {0x3}, 33, "000000003\n"},
        {false, {5}, 3, "101\n"},
        {false, {5}, 0, "1\n"},
        {false, {1, 2}, 4, "0001\n0010\n"},
        {false, {1ull << 63}, 64, "1" + std::string(63, '0') + "\n"},
        {true, {}, 8, ""},
    };
    test::TempDir dir("lines");
    std::ostringstream diagnostics;
    WriteMemManager memory(diagnostics);
    for (const Case& c : cases) {
        // The path is the same in each case, so a write must replace the old contents; the last
        // case, with no words, would otherwise find the line before it.
        const std::string path = dir.file("out.mem");
        ASSERT_TRUE(c.hex ? memory.writememh(path, c.words, c.width) : memory.writememb(path, c.words, c.width));
        EXPECT_EQ(file_contents(path), c.expected) << c.width;
    }
    // This comes from the case that writes 5 with width 0; the other binary values fit their
    // widths. All cases share one stream, so the text is searched for and not compared whole.
    EXPECT_THAT(diagnostics.str(), HasSubstr("$writememb: warning: 1 value(s) have bits set above the width of 1 bits"));
}

TEST(WriteMemManager, RangesAndRefusals) {
    test::TempDir dir("ranges");
    const std::vector<std::uint64_t> words = {0, 1, 2, 3, 4};
    struct Case {
        std::uint64_t start, end;
        bool ok;
        std::string expected_file;  // empty: no file
        std::string message;
    };
    // Addresses are word indices and both ends are included. An end past the last word is cut back
    // with a warning, so 2 to 100 writes words 2, 3 and 4; a start past the last word or above the
    // end is refused and creates no file.
    const Case cases[] = {
        {2, 100, true, "02\n03\n04\n", "warning: end address 100 is outside the memory (addresses 0 to 4)"},
        {1, 3, true, "01\n02\n03\n", ""},
        {4, 4, true, "04\n", ""},
        {5, 9, false, "", "start address 5 is outside the memory (addresses 0 to 4)"},
        {3, 2, false, "", "start address 3 is above end address 2"},
    };
    for (const Case& c : cases) {
        // A path of its own for each case keeps the existence check from seeing a file left by an
        // earlier one.
        const std::string path = dir.file("range" + std::to_string(c.start) + "_" + std::to_string(c.end));
        std::ostringstream diagnostics;
        WriteMemManager memory(diagnostics);
        EXPECT_EQ(memory.writememh(path, words, 8, c.start, c.end), c.ok);
        EXPECT_EQ(std::filesystem::exists(path), c.ok);
        if (c.ok) EXPECT_EQ(file_contents(path), c.expected_file);
        if (c.message.empty())
            EXPECT_EQ(diagnostics.str(), "");
        else
            EXPECT_THAT(diagnostics.str(), HasSubstr("$writememh: " + c.message));
    }
    std::ostringstream diagnostics;
    WriteMemManager memory(diagnostics);
    // With the end address left out, writing runs to the last word.
    EXPECT_TRUE(memory.writememb(dir.file("from2"), words, 3, 2));
    EXPECT_EQ(file_contents(dir.file("from2")), "010\n011\n100\n");
}

TEST(WriteMemManager, FailuresAreExplainedNeverSilent) {
    test::TempDir dir("failures");
    const std::vector<std::uint64_t> words = {1, 2};
    std::ostringstream diagnostics;
    WriteMemManager memory(diagnostics);

    // Wider than the 64-bit words: refused, no file.
    EXPECT_FALSE(memory.writememh(dir.file("wide"), words, 100));
    EXPECT_FALSE(memory.writememb(dir.file("wide"), words, 70));
    EXPECT_FALSE(std::filesystem::exists(dir.file("wide")));
    EXPECT_THAT(diagnostics.str(), HasSubstr("$writememh: width 100 is wider than the 64-bit words"));
    EXPECT_THAT(diagnostics.str(), HasSubstr("$writememb: width 70 is wider than the 64-bit words"));

    // A file that cannot be created.
    diagnostics.str("");
    EXPECT_FALSE(memory.writememh(dir.file("no/such/dir/x.mem"), words, 8));
    EXPECT_FALSE(memory.writememh_wide(dir.path().string(), {"1"}));  // a directory
    EXPECT_THAT(diagnostics.str(), HasSubstr("cannot open \"" + dir.file("no/such/dir/x.mem") + "\" for writing: "));
    EXPECT_THAT(diagnostics.str(), HasSubstr("for writing: Is a directory"));

    // A file whose writing fails on the way (a full device) is not called a success.
    if (std::filesystem::exists("/dev/full")) {
        diagnostics.str("");
        // Two short lines fit in a stream buffer, so the error may show only when the buffer is
        // flushed; the result has to be taken after that.
        EXPECT_FALSE(memory.writememb("/dev/full", words, 8));
        EXPECT_THAT(diagnostics.str(), HasSubstr("$writememb: writing \"/dev/full\" failed: No space left on device"));
    }

    // A missing file to read leaves the words alone.
    std::vector<std::uint64_t> read = {7, 8};
    diagnostics.str("");
    EXPECT_FALSE(memory.readmemh(dir.file("missing.mem"), read));
    EXPECT_EQ(read, (std::vector<std::uint64_t>{7, 8}));
    EXPECT_THAT(diagnostics.str(), HasSubstr("$readmemh: cannot open \"" + dir.file("missing.mem") + "\" for reading"));
}

TEST(WriteMemManager, WideTexts) {
    test::TempDir dir("wide_texts");
    WriteMemManager memory;
    // Wide values come as text, one string per line. Hexadecimal text is put in lower case, x and
    // z included, and underscores stay; binary text is written as given.
    ASSERT_TRUE(memory.writememh_wide(dir.file("h"), {"DEADBEEF0123456789ABCDEF", "xZ_Ff"}));
    EXPECT_EQ(file_contents(dir.file("h")), "deadbeef0123456789abcdef\nxz_ff\n");
    ASSERT_TRUE(memory.writememb_wide(dir.file("b"), {"10XZ", "1"}));
    EXPECT_EQ(file_contents(dir.file("b")), "10XZ\n1\n");
}

TEST(WriteMemManager, ReadingFiles) {
    struct Case {
        bool hex;
        std::string text;
        bool ok;
        std::vector<std::uint64_t> words;
        std::string message;
    };
    // Only the first token of a line counts, so comments, blank lines, carriage returns and
    // trailing text are skipped. Words read before a bad line are kept and the call fails.
    // Seventeen hexadecimal digits overflow 64 bits: the leading 1 is dropped, with a warning, and
    // the call still succeeds.
    const Case cases[] = {
        {true, "// header\n  0a\n1F // trailing\n\n \t \n\r\n0x10\r\nff\tjunk\n", true, {0xA, 0x1F, 0x10, 0xFF}, ""},
        {true, "01\n@10\n02\n", false, {1}, "1.mem:2: \"@10\" is not a hexadecimal value (address records"},
        {true, "01\n0x\n", false, {1}, "\"0x\" is not a hexadecimal value"},
        {true, "1\nxz\n2\n", false, {1}, "\"xz\" is not a hexadecimal value"},
        {false, "0b101\n1_01\n  // c\n11111111\n", true, {5, 5, 255}, ""},
        {false, "1\n2\n", false, {1}, "\"2\" is not a binary value"},
        {true, "123456789abcdef01\n", true, {0x23456789abcdef01ull}, "warning: "},
        {true, "", true, {}, ""},
    };
    test::TempDir dir("reading");
    int index = 0;
    for (const Case& c : cases) {
        // The running number is part of the expected text: "1.mem:2" is the second case's file and
        // its second line.
        const std::string path = dir.file(std::to_string(index++) + ".mem");
        // The temporary stream closes at the end of this statement, so the text is written out
        // before it is read; binary mode keeps the line endings as given.
        std::ofstream(path, std::ios::binary) << c.text;
        std::ostringstream diagnostics;
        WriteMemManager memory(diagnostics);
        // The 99 must vanish even for an empty file, which shows that reading replaces the words
        // and does not append.
        std::vector<std::uint64_t> words = {99};
        EXPECT_EQ(c.hex ? memory.readmemh(path, words) : memory.readmemb(path, words), c.ok) << c.text;
        EXPECT_EQ(words, c.words) << c.text;
        if (c.message.empty())
            EXPECT_EQ(diagnostics.str(), "") << c.text;
        else
            EXPECT_THAT(diagnostics.str(), HasSubstr(c.message)) << c.text;
    }
}

TEST(WriteMemManager, ParsingValues) {
    struct Case {
        std::string text;
        bool hex;
        bool ok;
        std::uint64_t value;
    };
    // A prefix needs at least one digit after it, and underscores are skipped. Seventeen digits
    // still parse: dropping the leading 1 of 1ffffffffffffffff leaves all 64 bits set.
    const Case cases[] = {
        {"0x1F", true, true, 31},   {"1f", true, true, 31},    {"1_F", true, true, 31},  {"0X1f", true, true, 31},
        {"0", true, true, 0},       {"", true, false, 0},      {"0x", true, false, 0},   {"g", true, false, 0},
        {"ffffffffffffffff", true, true, ~0ull},               {"1ffffffffffffffff", true, true, ~0ull},
        {"0b101", false, true, 5},  {"101", false, true, 5},   {"1_01", false, true, 5}, {"0B1", false, true, 1},
        {"0b", false, false, 0},    {"", false, false, 0},     {"102", false, false, 0}, {"x", false, false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t value = 0;
        EXPECT_EQ(c.hex ? WriteMemManager::parse_hex(c.text, value) : WriteMemManager::parse_binary(c.text, value), c.ok)
            << c.text;
        if (c.ok) EXPECT_EQ(value, c.value) << c.text;
    }
    // Digits stop at the 64 bits a word has: width 100 gives 16 hexadecimal digits, not 25, and
    // width 70 gives 64 binary digits, 61 zeros and 101.
    EXPECT_EQ(WriteMemManager::format_hex(0xAB, 100), "00000000000000ab");
    EXPECT_EQ(WriteMemManager::format_binary(5, 70), std::string(61, '0') + "101");
}

TEST(WriteMemManager, IcarusReadsTheFilesBack) {
    if (!test::have_icarus()) GTEST_SKIP() << "iverilog is not installed";
    test::TempDir dir("icarus");
    WriteMemManager memory;
    const std::vector<std::uint64_t> words = {0x0, 0x1, 0xAB, 0xFF, 0x5A, 0x80};
    const std::vector<std::uint64_t> wide = {0x0123456789ABCDEFull, ~0ull, 0x1ull << 63};
    ASSERT_TRUE(memory.writememh(dir.file("byte.hex"), words, 8));
    ASSERT_TRUE(memory.writememb(dir.file("byte.bin"), words, 8));
    ASSERT_TRUE(memory.writememh(dir.file("odd.hex"), {0x5, 0x7F, 0x1FF}, 9));
    ASSERT_TRUE(memory.writememh(dir.file("wide.hex"), wide, 64));
    ASSERT_TRUE(memory.writememb(dir.file("wide.bin"), wide, 64));
    // The file names have no directory because run_icarus changes into the given one before
    // running.
    const std::string program = R"(module oracle;
  reg [7:0] h8 [0:5];
  reg [7:0] b8 [0:5];
  reg [8:0] h9 [0:2];
  reg [63:0] h64 [0:2];
  reg [63:0] b64 [0:2];
  integer i;
  initial begin
    $readmemh("byte.hex", h8);
    $readmemb("byte.bin", b8);
    $readmemh("odd.hex", h9);
    $readmemh("wide.hex", h64);
    $readmemb("wide.bin", b64);
    for (i = 0; i < 6; i = i + 1) $display("%h %h", h8[i], b8[i]);
    for (i = 0; i < 3; i = i + 1) $display("%h %h %h", h9[i], h64[i], b64[i]);
  end
endmodule
)";
    const auto output = test::run_icarus(dir.path(), program);
    ASSERT_TRUE(output.has_value());
    // %h pads to the register's width, so the 9-bit words show three digits. The hexadecimal and
    // binary files hold the same words and must print alike within a row.
    EXPECT_EQ(*output, "00 00\n01 01\nab ab\nff ff\n5a 5a\n80 80\n"
                       "005 0123456789abcdef 0123456789abcdef\n"
                                  "07f ffffffffffffffff ffffffffffffffff\n"
                                  "1ff 8000000000000000 8000000000000000\n");
}

}  // namespace
}  // namespace korvel::system_tasks
