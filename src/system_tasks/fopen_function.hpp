#pragma once

// The handle table of Verilog file input and output ($fopen and the tasks that
// take its handles). Two kinds of 32-bit handle:
//   - multichannel descriptors: one bit per file opened for writing, bits 1 to 30,
//     so that one value can address several files at once (bit 0, standard
//     output, is not served here);
//   - file descriptors: numbers from 0x80000001 upward for files opened in an
//     explicit mode.
// IEEE 1364 reserves bit 31 for file descriptors: a value with bit 31 set is only
// ever read as a file descriptor, never as a set of channels.

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvel::system_tasks {

class FopenManager {
public:
    static constexpr unsigned kFirstChannel = 1;
    static constexpr unsigned kLastChannel = 30;
    static constexpr std::uint32_t kAllChannelsFree = 0x7FFFFFFEu;
    static constexpr std::uint32_t kDescriptorBit = 0x80000000u;
    static constexpr std::uint32_t kFirstDescriptor = 0x80000001u;

    FopenManager() = default;
    ~FopenManager() = default;
    FopenManager(FopenManager&& other) noexcept;
    FopenManager& operator=(FopenManager&& other) noexcept;
    FopenManager(const FopenManager&) = delete;
    FopenManager& operator=(const FopenManager&) = delete;

    void close_all();
    void fflush_all();
    std::size_t open_file_count() const;

    // Opens `path` for writing on the lowest free channel; 0 when every channel is
    // taken or the open fails.
    unsigned fopen_mcd(const std::string& path);
    // Takes the lowest free channel without opening anything; 0 when none is free.
    unsigned allocate_mcd_channel();
    // Returns one channel (a value with exactly one of bits 1 to 30 set) to the
    // free set; other values do nothing.
    void free_mcd_channel(unsigned mcd);
    // Opens `path` in one of the modes r, w, a, r+, w+, a+ and their b forms; 0 for
    // another mode or a failed open. Numbers are never reused.
    unsigned fopen_fd(const std::string& path, const std::string& mode);
    // Closes a descriptor, or every open channel of a multichannel value.
    void fclose(unsigned handle);

    bool is_fd(unsigned handle) const { return fd_files_.contains(handle); }
    bool is_mcd(unsigned handle) const;
    bool is_valid_handle(unsigned handle) const { return handle != 0 && (is_fd(handle) || is_mcd(handle)); }
    // The stream of a descriptor or of a single channel; null otherwise.
    std::FILE* get_file(unsigned handle) const;
    // The open streams of the channels of a multichannel value, in bit order.
    std::vector<std::FILE*> get_mcd_files(unsigned handle) const;

    // Reading and positioning work on the single file of a handle and return -1
    // (0 for fgets) when there is none.
    int fgetc(unsigned handle);
    int ungetc(int c, unsigned handle);
    // Fills `buffer` (its size is the limit and does not change) up to and
    // including a line feed; returns the number of bytes stored.
    int fgets(std::string& buffer, unsigned handle);
    long ftell(unsigned handle);
    int fseek(unsigned handle, long offset, int whence);
    int rewind(unsigned handle);
    int feof(unsigned handle);
    int fflush(unsigned handle);

    // Formatted scans: the number of items stored, 0 on a mismatch, -1 at end of
    // file or without a file. The hexadecimal forms accept a "0x" prefix, the
    // binary form a "0b" prefix.
    int fscanf_d(unsigned handle, int& value);
    int fscanf_d64(unsigned handle, long& value);
    int fscanf_h(unsigned handle, unsigned& value);
    int fscanf_h64(unsigned handle, unsigned long& value);
    int fscanf_o(unsigned handle, unsigned& value);
    int fscanf_b(unsigned handle, unsigned& value);
    int fscanf_c(unsigned handle, char& value);
    // One blank-delimited word into `buffer` (its size is the limit), NUL-ended
    // when shorter.
    int fscanf_s(unsigned handle, std::string& buffer);

    // Writing: to the single file of the handle, else to every open channel of a
    // multichannel value. The number of bytes written, or -1.
    int fprintf_d(unsigned handle, int value);
    int fprintf_d64(unsigned handle, long value);
    int fprintf_d_width(unsigned handle, int value, int width);
    int fprintf_d_zeropad(unsigned handle, int value, int width);
    int fprintf_h(unsigned handle, unsigned value);
    int fprintf_h64(unsigned handle, unsigned long value);
    int fprintf_h_width(unsigned handle, unsigned value, int width);
    int fprintf_H(unsigned handle, unsigned value);
    int fprintf_b(unsigned handle, unsigned value);
    int fprintf_o(unsigned handle, unsigned value);
    int fprintf_c(unsigned handle, char value);
    int fprintf_s(unsigned handle, const std::string& text);
    int fdisplay_d(unsigned handle, int value);

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using File = std::unique_ptr<std::FILE, FileCloser>;

    // The channel bits of a multichannel value: bits 1 to 30; none for a value
    // with bit 31 set.
    static std::uint32_t channel_bits(unsigned handle);
    int skip_blanks(std::FILE* file);
    bool skip_prefix(std::FILE* file, char lower, char upper);
    template <typename T>
    int scan(unsigned handle, const char* format, T& value, char prefix);
    int write_text(unsigned handle, const std::string& text);

    std::array<File, kLastChannel + 1> mcd_files_{};
    std::uint32_t free_mcd_mask_ = kAllChannelsFree;
    std::unordered_map<std::uint32_t, File> fd_files_;
    std::uint32_t next_fd_ = kFirstDescriptor;
};

}  // namespace korvel::system_tasks
