// Reading source files: byte-order marks, wide encodings, files that are no
// regular files, the size bound and FIFOs.
#include "sv/source/source_file_reader.hpp"
#include "sv/source/source_manager.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace korvel::sv;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty directory. The path depends on the process id only, so the tests share
// it one after another, and SetUp clears it before use.
class SourceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("korvel_reader_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& bytes) const {
        const fs::path file = dir_ / name;
        // Binary mode matters here: the marks and zero bytes must reach the disk unchanged.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    fs::path dir_;
};

// UTF-16 of "module m;" in either byte order, with or without a mark.
std::string utf16(const std::string& text, bool big_endian, bool mark) {
    // Neither mark contains a zero byte, so building the string from a C literal keeps both of its
    // bytes.
    std::string out = mark ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (char c : text) {
        // The braces build a string of two characters, zero byte included, where a C literal would
        // end at the zero. The letter m becomes 00 6D or 6D 00. This is right for ASCII input
        // only, whose high byte is zero.
        out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return out;
}

TEST_F(SourceFiles, EncodingsAndKindsOfFile) {
    struct Case {
        std::string label;
        fs::path path;
        std::optional<std::string> text;  // expected content, or nothing when refused
        std::string error;                // a part of the expected message
    };
    const std::string module = "module m; endmodule\n";
    const fs::path large = write("large.sv", "");
    // One byte past the bound is the smallest size that must be refused.
    fs::resize_file(large, max_source_file_size + 1);  // sparse: takes no disk space
    // An empty file is a valid result, an empty string and not a missing one. Without a mark, only
    // the zero byte beside each ASCII character tells UTF-16 apart. /dev/zero never ends, so it
    // has to be refused by its kind and not by reading it.
    const std::vector<Case> cases = {
        {"plain", write("plain.sv", module), module, ""},
        {"UTF-8 mark dropped", write("bom.sv", "\xEF\xBB\xBF" + module), module, ""},
        {"mark only at the start", write("inner.sv", module + "\xEF\xBB\xBF"), module + "\xEF\xBB\xBF", ""},
        {"UTF-16 LE with mark", write("le.sv", utf16(module, false, true)), std::nullopt, "UTF-16"},
        {"UTF-16 BE with mark", write("be.sv", utf16(module, true, true)), std::nullopt, "UTF-16"},
        {"UTF-16 LE without mark", write("le_bare.sv", utf16(module, false, false)), std::nullopt, "UTF-16"},
        {"UTF-16 BE without mark", write("be_bare.sv", utf16(module, true, false)), std::nullopt, "UTF-16"},
        {"empty", write("empty.sv", ""), std::string(), ""},
        {"over the size bound", large, std::nullopt, "larger than 1024 MiB"},
        {"directory", dir_, std::nullopt, "is a directory"},
        {"character device", "/dev/zero", std::nullopt, "is a device"},
        {"missing", dir_ / "none.sv", std::nullopt, "no such file or directory"},
    };
    for (const Case& c : cases) {
        const SourceFileText result = read_source_file(c.path);
        EXPECT_EQ(result.text, c.text) << c.label;
        if (!c.text) EXPECT_NE(result.error.find(c.error), std::string::npos) << c.label << ": " << result.error;
        // The source manager refuses the same files with the same reason.
        SourceManager sources;
        std::string error;
        const auto buffer = sources.load_file(c.path, &error);
        EXPECT_EQ(buffer.has_value(), c.text.has_value()) << c.label;
        if (buffer) EXPECT_EQ(sources.get_buffer_text(*buffer), *c.text) << c.label;
        else EXPECT_EQ(error, result.error) << c.label;
    }
}

TEST_F(SourceFiles, FifoIsReadToItsEnd) {
    const fs::path fifo = dir_ / "pipe.sv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string module = "\xEF\xBB\xBFmodule piped; endmodule\n";
    // Opening a FIFO for writing blocks until a reader opens it, so the write needs a thread of
    // its own while load_file reads on this one.
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << module; });
    SourceManager sources;
    std::string error;
    const auto buffer = sources.load_file(fifo, &error);
    // Joined before the assertion, which may leave the test early: destroying a thread that is
    // still joinable terminates the process.
    writer.join();
    ASSERT_TRUE(buffer) << error;
    // Skips the three bytes of the UTF-8 mark, which is dropped from a FIFO just as from a regular
    // file.
    EXPECT_EQ(sources.get_buffer_text(*buffer), module.substr(3));
}

}  // namespace
