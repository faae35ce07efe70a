// The file handle table: multichannel descriptors (bits 1 to 30), file
// descriptors (0x80000001 upward, bit 31 set), round trips of writing and
// reading through handles.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "system_tasks/fopen_function.hpp"

namespace korvel::system_tasks {
namespace {

using test::file_contents;

TEST(FopenManager, MultichannelBitsAreOneToThirty) {
    test::TempDir dir("mcd_bits");
    FopenManager files;
    for (unsigned bit = 1; bit <= 30; ++bit) {
        const unsigned mcd = files.fopen_mcd(dir.file("ch" + std::to_string(bit)));
        // The lowest free bit is handed out, starting at bit 1: the first open returns 2 and the
        // thirtieth returns 0x40000000. Later opens depend on this, so the loop stops at the first
        // mismatch.
        ASSERT_EQ(mcd, 1u << bit);
        EXPECT_TRUE(files.is_mcd(mcd));
        EXPECT_FALSE(files.is_fd(mcd));
    }
    // The 31st open fails: bit 31 belongs to file descriptors.
    EXPECT_EQ(files.fopen_mcd(dir.file("ch31")), 0u);
    // Reserving a channel directly reports a full table the same way as opening one, with 0.
    EXPECT_EQ(files.allocate_mcd_channel(), 0u);
    EXPECT_EQ(files.open_file_count(), 30u);

    // A mask closes all the channels in it: 6 is 2 | 4, so the count drops from 30 to 28.
    files.fclose(6);  // channels 1 and 2
    EXPECT_EQ(files.open_file_count(), 28u);
    // Channel bits are reused, lowest first. Bit 1 goes to this open and bit 2, value 4, to the
    // allocation below.
    EXPECT_EQ(files.fopen_mcd(dir.file("again")), 2u);
    EXPECT_EQ(files.allocate_mcd_channel(), 4u);
    files.close_all();
    EXPECT_EQ(files.open_file_count(), 0u);
    // close_all also gives back the channel bits, so numbering starts again at 2.
    EXPECT_EQ(files.fopen_mcd(dir.file("fresh")), 2u);
}

TEST(FopenManager, BitThirtyOneIsOnlyEverADescriptor) {
    test::TempDir dir("bit31");
    FopenManager files;
    const unsigned channel1 = files.fopen_mcd(dir.file("channel1"));
    const unsigned fd = files.fopen_fd(dir.file("fd"), "w");
    ASSERT_EQ(channel1, 2u);
    ASSERT_EQ(fd, 0x80000001u);
    EXPECT_TRUE(files.is_fd(fd));
    EXPECT_FALSE(files.is_mcd(fd));
    // Closed before the loop so that 0x80000001 is stale while channel 1 is still open and could
    // be hit by mistake.
    files.fclose(fd);
    // The closed descriptor 0x80000001 and 0x80000002 (bit 31 with channel 1) must
    // not reach channel 1.
    for (unsigned stale : {0x80000001u, 0x80000002u, 0x80000000u, 0xFFFFFFFEu}) {
        EXPECT_FALSE(files.is_valid_handle(stale)) << std::hex << stale;
        EXPECT_FALSE(files.is_mcd(stale)) << std::hex << stale;
        EXPECT_EQ(files.get_file(stale), nullptr) << std::hex << stale;
        EXPECT_TRUE(files.get_mcd_files(stale).empty()) << std::hex << stale;
        EXPECT_EQ(files.fprintf_d(stale, 1), -1) << std::hex << stale;
        EXPECT_EQ(files.fflush(stale), -1) << std::hex << stale;
        // Closing a stale handle must do nothing; masking off bit 31 of 0x80000002 would close
        // channel 1.
        files.fclose(stale);
    }
    EXPECT_TRUE(files.is_mcd(channel1));  // untouched by the closes above
    // Flushed before the file is read, so text wrongly sent to channel 1 would show up in it.
    files.fflush_all();
    EXPECT_EQ(file_contents(dir.file("channel1")), "");
    // Freeing takes exactly one bit from 1 to 30. The three calls here break that rule and must
    // change nothing: if 3 released bit 1, the allocation below would return 2 instead of 4.
    files.free_mcd_channel(0x80000000u);
    files.free_mcd_channel(3);  // two bits
    files.free_mcd_channel(1);  // bit 0
    EXPECT_EQ(files.allocate_mcd_channel(), 4u);
}

TEST(FopenManager, DescriptorModesAndNumbers) {
    test::TempDir dir("fd_modes");
    FopenManager files;
    // A mode outside the accepted set and a missing file both give 0. Neither uses up a number,
    // since the first successful open below still gets 0x80000001.
    EXPECT_EQ(files.fopen_fd(dir.file("x"), "rw"), 0u);
    EXPECT_EQ(files.fopen_fd(dir.file("missing"), "r"), 0u);
    // "w" comes first because it creates the file that "r+" and "r" need to exist.
    const char* modes[] = {"w", "a", "r+", "w+", "a+", "wb", "ab", "r+b", "w+b", "a+b", "rb+", "wb+", "ab+", "r", "rb"};
    unsigned expected = 0x80000001u;
    // All fifteen stay open on the same path at once and get 0x80000001 to 0x8000000F, so the open
    // after close_all must return 0x80000010.
    for (const char* mode : modes) EXPECT_EQ(files.fopen_fd(dir.file("f"), mode), expected++) << mode;
    EXPECT_EQ(files.open_file_count(), 15u);
    files.close_all();
    EXPECT_EQ(files.fopen_fd(dir.file("f"), "r"), expected);  // numbers are never reused
}

TEST(FopenManager, WritingToChannelsAndDescriptors) {
    test::TempDir dir("writing");
    FopenManager files;
    EXPECT_EQ(files.fprintf_d(6, 5), -1);  // nothing open
    const unsigned a = files.fopen_mcd(dir.file("a"));
    const unsigned b = files.fopen_mcd(dir.file("b"));
    const unsigned fd = files.fopen_fd(dir.file("fd"), "w");
    // Writing to two channels returns 1, the characters written to one file, not the total of 2.
    EXPECT_EQ(files.fprintf_d(a | b, 5), 1);
    EXPECT_EQ(files.fprintf_s(a | b | 1, std::string("xy\0z", 4)), 2);  // up to the NUL; bit 0 ignored
    // Lambdas without captures convert to plain function pointers, which lets writers with
    // different parameters share one table.
    struct Write {
        int (*write)(FopenManager&, unsigned);
        std::string text;
    };
    // A negative width pads on the right, as in C: 7 with width -3 gives "7" and two spaces.
    const Write writes[] = {
        {[](FopenManager& f, unsigned h) { return f.fprintf_d(h, -12); }, "-12"},
        {[](FopenManager& f, unsigned h) { return f.fprintf_d64(h, -5000000000L); }, "-5000000000"},
        {[](FopenManager& f, unsigned h) { return f.fprintf_d_width(h, 7, 4); }, "   7"},
        {[](FopenManager& f, unsigned h) { return f.fprintf_d_width(h, 7, -3); }, "7  "},
        {[](FopenManager& f, unsigned h) { return f.fprintf_d_zeropad(h, 7, 4); }, "0007"},
        {[](FopenManager& f, unsigned h) { return f.fprintf_h(h, 0xBEEFu); }, "beef"},
        {[](FopenManager& f, unsigned h) { return f.fprintf_h64(h, 0x123456789AUL); }, "123456789a"},
        {[](FopenManager& f, unsigned h) { return f.fprintf_h_width(h, 0xAu, 3); }, "  a"},
        {[](FopenManager& f, unsigned h) { return f.fprintf_H(h, 0xBEEFu); }, "BEEF"},
        {[](FopenManager& f, unsigned h) { return f.fprintf_b(h, 5); }, "101"},
        {[](FopenManager& f, unsigned h) { return f.fprintf_b(h, 0); }, "0"},
        {[](FopenManager& f, unsigned h) { return f.fprintf_o(h, 8); }, "10"},
        {[](FopenManager& f, unsigned h) { return f.fprintf_c(h, 'Q'); }, "Q"},
        {[](FopenManager& f, unsigned h) { return f.fdisplay_d(h, 3); }, "3\n"},
    };
    std::string expected_fd;
    for (const Write& w : writes) {
        // The result is the number of characters written, padding and newline included, so
        // fdisplay_d of 3 returns 2.
        EXPECT_EQ(w.write(files, fd), static_cast<int>(w.text.size())) << w.text;
        expected_fd += w.text;
    }
    EXPECT_EQ(files.fflush(a | b), 0);
    EXPECT_EQ(files.fflush(fd), 0);
    // A handle of 0 names no file, so flushing it is an error, not a request to flush everything.
    EXPECT_EQ(files.fflush(0), -1);
    // Closing pushes out buffered text before the files are compared. The descriptor's file must
    // hold the table's texts in row order.
    files.close_all();
    EXPECT_EQ(file_contents(dir.file("a")), "5xy");
    EXPECT_EQ(file_contents(dir.file("b")), "5xy");
    EXPECT_EQ(file_contents(dir.file("fd")), expected_fd);
}

// The reads form one sequence: each starts where the one before it stopped, so inserting or
// removing a read shifts all that follow.
TEST(FopenManager, ReadingRoundTrip) {
    test::TempDir dir("reading");
    const std::string path = dir.file("in.txt");
    {
        FopenManager files;
        const unsigned out = files.fopen_fd(path, "w");
        files.fprintf_d(out, -42);
        files.fprintf_s(out, "  0x1F 1f 0 17 0b101 12x word second\nline two\n");
        files.fprintf_d64(out, 9000000000L);
    }  // the destructor closes and flushes
    FopenManager files;
    const unsigned in = files.fopen_fd(path, "r");
    ASSERT_NE(in, 0u);
    int d = 0;
    unsigned h = 0, o = 0, bits = 0;
    unsigned long h64 = 0;
    EXPECT_EQ(files.fscanf_d(in, d), 1);
    EXPECT_EQ(d, -42);
    EXPECT_EQ(files.fscanf_h(in, h), 1);
    // The prefix is optional: 0x1F here and the plain 1f read next both give 31.
    EXPECT_EQ(h, 31u);
    EXPECT_EQ(files.fscanf_h64(in, h64), 1);
    EXPECT_EQ(h64, 31u);
    EXPECT_EQ(files.fscanf_h(in, h), 1);
    // A 0 followed by a space is a complete number, not the start of a 0x prefix.
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(files.fscanf_o(in, o), 1);
    // 17 in octal is 1 * 8 + 7 = 15.
    EXPECT_EQ(o, 15u);
    EXPECT_EQ(files.fscanf_b(in, bits), 1);
    EXPECT_EQ(bits, 5u);
    EXPECT_EQ(files.fscanf_d(in, d), 1);
    EXPECT_EQ(d, 12);
    // Text that does not match gives 0, while the end of the file gives -1, as checked further
    // down. The x stays unread and is picked up by fscanf_c.
    EXPECT_EQ(files.fscanf_d(in, d), 0);  // "x" does not match
    char c = 0;
    EXPECT_EQ(files.fscanf_c(in, c), 1);
    EXPECT_EQ(c, 'x');
    // The string's size is the capacity of the buffer; reading does not resize it.
    std::string word(4, '.');
    EXPECT_EQ(files.fscanf_s(in, word), 1);
    EXPECT_EQ(word, "word");  // filled to its size, no NUL
    std::string roomy(8, '.');
    EXPECT_EQ(files.fscanf_s(in, roomy), 1);
    // "second" takes six bytes and a NUL the seventh, which leaves the last dot untouched.
    EXPECT_EQ(roomy, std::string("second\0.", 8));
    std::string line(20, '.');
    EXPECT_EQ(files.fgets(line, in), 1);  // the rest of the line: its line feed
    // "line two" has eight characters and the line feed makes nine. The result is the length read,
    // while the buffer keeps its size of 20.
    EXPECT_EQ(files.fgets(line, in), 9);
    EXPECT_EQ(line.substr(0, 9), "line two\n");
    EXPECT_EQ(line.size(), 20u);
    // Remembers where the last number starts, so that the file can be read again from there after
    // its end was reached.
    const long before_number = files.ftell(in);
    long big = 0;
    EXPECT_EQ(files.fscanf_d64(in, big), 1);
    EXPECT_EQ(big, 9000000000L);
    EXPECT_EQ(files.fgetc(in), -1);
    EXPECT_NE(files.feof(in), 0);
    EXPECT_EQ(files.fscanf_d(in, d), -1);
    EXPECT_EQ(files.fscanf_b(in, bits), -1);

    EXPECT_EQ(files.fseek(in, before_number, 0), 0);
    EXPECT_EQ(files.fgetc(in), '9');
    // Returns 0 on success, unlike the C function, which returns the character.
    EXPECT_EQ(files.ungetc('8', in), 0);
    EXPECT_EQ(files.fgetc(in), '8');
    // Only 0, 1 and 2 name a starting point for a seek, so 3 is refused.
    EXPECT_EQ(files.fseek(in, 0, 3), -1);
    EXPECT_EQ(files.rewind(in), 0);
    EXPECT_EQ(files.ftell(in), 0);
    // Rewinding also clears the end-of-file state.
    EXPECT_EQ(files.feof(in), 0);
    std::string empty;
    // A buffer of size 0 has no room for a character, so both reads report 0.
    EXPECT_EQ(files.fgets(empty, in), 0);
    EXPECT_EQ(files.fscanf_s(in, empty), 0);
}

// After a 0 the hex reader has to look for an x. Meeting the end of the file there must still
// count as the number 0, whereas "0b" with no digit after it is no number.
TEST(FopenManager, HexZeroAtEndOfFileAndBinaryPrefixAlone) {
    test::TempDir dir("scan_edges");
    // The temporary stream is destroyed at the end of the statement, so the text is in the file
    // before it is opened for reading.
    std::ofstream(dir.file("zero")) << "0";
    std::ofstream(dir.file("prefix")) << "0b";
    FopenManager files;
    // Starts at 99 so that a result of 0 proves the read stored a value.
    unsigned value = 99;
    const unsigned zero = files.fopen_fd(dir.file("zero"), "r");
    EXPECT_EQ(files.fscanf_h(zero, value), 1);
    EXPECT_EQ(value, 0u);
    const unsigned prefix = files.fopen_fd(dir.file("prefix"), "r");
    EXPECT_EQ(files.fscanf_b(prefix, value), 0);
}

TEST(FopenManager, FailureValuesWithoutAFile) {
    FopenManager files;
    std::string buffer(4, ' ');
    int d = 0;
    unsigned u = 0;
    char c = 0;
    // Covers no bits, bit 0, one channel, two channels and the first descriptor number, none of
    // them open. fgets reports failure as 0, while the other calls that return a number give -1.
    for (unsigned handle : {0u, 1u, 2u, 6u, 0x80000001u}) {
        EXPECT_EQ(files.fgetc(handle), -1);
        EXPECT_EQ(files.ungetc('a', handle), -1);
        EXPECT_EQ(files.fgets(buffer, handle), 0);
        EXPECT_EQ(files.ftell(handle), -1);
        EXPECT_EQ(files.fseek(handle, 0, 0), -1);
        EXPECT_EQ(files.rewind(handle), -1);
        EXPECT_EQ(files.feof(handle), -1);
        EXPECT_EQ(files.fscanf_d(handle, d), -1);
        EXPECT_EQ(files.fscanf_b(handle, u), -1);
        EXPECT_EQ(files.fscanf_c(handle, c), -1);
        EXPECT_EQ(files.fscanf_s(handle, buffer), -1);
        EXPECT_EQ(files.fprintf_d(handle, 1), -1);
        EXPECT_EQ(files.fflush(handle), -1);
        EXPECT_FALSE(files.is_valid_handle(handle));
    }
}

TEST(FopenManager, MovesTransferOpenFiles) {
    test::TempDir dir("moves");
    FopenManager source;
    const unsigned mcd = source.fopen_mcd(dir.file("m"));
    const unsigned fd = source.fopen_fd(dir.file("d"), "w");
    FopenManager target(std::move(source));
    EXPECT_EQ(source.open_file_count(), 0u);  // NOLINT(bugprone-use-after-move)
    // The moved-from manager can be used again and starts with an empty channel table, so it hands
    // out 2 although target holds a channel with that number.
    EXPECT_EQ(source.fopen_mcd(dir.file("m2")), 2u);
    // Handles keep their values across the move, so numbers obtained from source work on target.
    EXPECT_EQ(target.fprintf_d(mcd, 1), 1);
    EXPECT_EQ(target.fprintf_d(fd, 2), 1);
    FopenManager assigned;
    assigned = std::move(target);
    EXPECT_EQ(assigned.open_file_count(), 2u);
    assigned.close_all();
    EXPECT_EQ(file_contents(dir.file("m")), "1");
    EXPECT_EQ(file_contents(dir.file("d")), "2");
}

}  // namespace
}  // namespace korvel::system_tasks
