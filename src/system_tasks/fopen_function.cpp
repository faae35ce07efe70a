/*
 * Keeps open C streams under numeric handles and does formatted input and output on them. Channels
 * live in an array indexed by bit number, with a mask of the free ones; descriptors live in a map
 * keyed by a counter that only rises. Readers go through get_file and so need exactly one stream,
 * while writers build their text first and pass it to write_text, which can reach several
 * channels. The table owns the streams: a pointer from get_file or get_mcd_files is valid only
 * until its handle is closed.
 */
#include "system_tasks/fopen_function.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <string_view>
#include <utility>

#include "system_tasks/task_format.hpp"

namespace korvel::system_tasks {

namespace {

constexpr std::array<std::string_view, 15> kModes = {"r",   "w",   "a",   "r+",  "w+",  "a+",  "rb", "wb",
                                                     "ab",  "r+b", "w+b", "a+b", "rb+", "wb+", "ab+"};

// The text the C library's printf family makes of the format and arguments.
template <typename... Args>
std::string c_format(const char* format, Args... args) {
    // The first pass only measures and the second writes. The extra byte is for the terminating
    // NUL, which pop_back then removes: 42 with "%d" measures 2, needs 3 bytes and ends as 2. Each
    // argument must have the type its conversion expects.
    const int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0) return std::string();
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.pop_back();
    return text;
}

}  // namespace

// The default member initializers have already run, so the assignment finds an empty table to
// close.
FopenManager::FopenManager(FopenManager&& other) noexcept { *this = std::move(other); }

FopenManager& FopenManager::operator=(FopenManager&& other) noexcept {
    // Without this test a self-move would close every file in close_all.
    if (this == &other) return *this;
    close_all();
    mcd_files_ = std::move(other.mcd_files_);
    // The source is left empty but usable, with all channels free. It keeps its own next_fd_, so
    // it does not hand out its earlier descriptor numbers again.
    free_mcd_mask_ = std::exchange(other.free_mcd_mask_, kAllChannelsFree);
    fd_files_ = std::exchange(other.fd_files_, {});
    next_fd_ = other.next_fd_;
    return *this;
}

void FopenManager::close_all() {
    for (File& file : mcd_files_) file.reset();
    // This also takes back channels reserved through allocate_mcd_channel without a file. next_fd_
    // is left alone, so closed descriptor numbers stay retired.
    free_mcd_mask_ = kAllChannelsFree;
    fd_files_.clear();
}

void FopenManager::fflush_all() {
    for (const File& file : mcd_files_)
        if (file) std::fflush(file.get());
    for (const auto& [number, file] : fd_files_)
        if (file) std::fflush(file.get());
}

std::size_t FopenManager::open_file_count() const {
    return static_cast<std::size_t>(std::count_if(mcd_files_.begin(), mcd_files_.end(),
                                                  [](const File& file) { return file != nullptr; })) +
           fd_files_.size();
}

unsigned FopenManager::allocate_mcd_channel() {
    if (free_mcd_mask_ == 0) return 0;
    // Adding 1 to the complement gives the two's complement negative, which shares only the lowest
    // set bit with the mask: 0x7FFFFFFE & 0x80000002 is 2, the first channel handed out.
    const std::uint32_t bit = free_mcd_mask_ & (~free_mcd_mask_ + 1);  // lowest free channel
    free_mcd_mask_ &= ~bit;
    return bit;
}

unsigned FopenManager::fopen_mcd(const std::string& path) {
    const unsigned channel = allocate_mcd_channel();
    if (channel == 0) return 0;
    File file(std::fopen(path.c_str(), "w"));
    if (!file) {
        // The channel was reserved before the open, so a failed open has to give it back.
        free_mcd_mask_ |= channel;
        return 0;
    }
    // The handle is the bit itself and the array index its position: channel value 8 is stored at
    // index 3.
    mcd_files_[std::countr_zero(channel)] = std::move(file);
    return channel;
}

void FopenManager::free_mcd_channel(unsigned mcd) {
    if (std::has_single_bit(mcd) && (mcd & kAllChannelsFree) != 0) free_mcd_mask_ |= mcd;
}

unsigned FopenManager::fopen_fd(const std::string& path, const std::string& mode) {
    // Checked first because the C library leaves the effect of an unknown mode string undefined.
    if (std::find(kModes.begin(), kModes.end(), mode) == kModes.end()) return 0;
    // The numbers above 0x80000000 are used up: refuse rather than wrap into values
    // that read as multichannel descriptors.
    if (next_fd_ < kFirstDescriptor) return 0;
    File file(std::fopen(path.c_str(), mode.c_str()));
    if (!file) return 0;
    // A failed open uses up no number. After 0xFFFFFFFF the counter wraps to 0, which the range
    // test above then refuses on each later call.
    const std::uint32_t number = next_fd_++;
    fd_files_.emplace(number, std::move(file));
    return number;
}

void FopenManager::fclose(unsigned handle) {
    // Erasing the map entry closes the stream through FileCloser.
    if (fd_files_.erase(handle) != 0) return;
    // bits & (bits - 1) clears the lowest set bit, so each channel is visited once: 6 gives
    // channel 1, then 4 gives channel 2, then 0 ends the loop.
    for (std::uint32_t bits = channel_bits(handle); bits != 0; bits &= bits - 1) {
        const int channel = std::countr_zero(bits);
        // A channel that is reserved but holds no file stays reserved; free_mcd_channel is the
        // call that returns it.
        if (!mcd_files_[channel]) continue;
        mcd_files_[channel].reset();
        free_mcd_mask_ |= std::uint32_t{1} << channel;
    }
}

std::uint32_t FopenManager::channel_bits(unsigned handle) {
    return (handle & kDescriptorBit) ? 0 : handle & kAllChannelsFree;
}

// One open channel is enough; bits of channels without a file are ignored.
bool FopenManager::is_mcd(unsigned handle) const { return !get_mcd_files(handle).empty(); }

std::FILE* FopenManager::get_file(unsigned handle) const {
    if (const auto found = fd_files_.find(handle); found != fd_files_.end()) return found->second.get();
    const std::uint32_t bits = channel_bits(handle);
    // Comparing with the handle rejects values that carry bit 0 as well: 3 has the single channel
    // bit 2 but yields null here, though get_mcd_files still finds that channel.
    if (bits == 0 || bits != handle || !std::has_single_bit(bits)) return nullptr;
    return mcd_files_[std::countr_zero(bits)].get();
}

std::vector<std::FILE*> FopenManager::get_mcd_files(unsigned handle) const {
    std::vector<std::FILE*> files;
    for (std::uint32_t bits = channel_bits(handle); bits != 0; bits &= bits - 1)
        if (std::FILE* file = mcd_files_[std::countr_zero(bits)].get()) files.push_back(file);
    return files;
}

int FopenManager::fgetc(unsigned handle) {
    std::FILE* file = get_file(handle);
    return file ? std::fgetc(file) : -1;
}

int FopenManager::ungetc(int c, unsigned handle) {
    std::FILE* file = get_file(handle);
    if (!file) return -1;
    // Success is reported as 0, not as the character pushed back.
    return std::ungetc(c, file) == EOF ? -1 : 0;
}

int FopenManager::fgets(std::string& buffer, unsigned handle) {
    std::FILE* file = get_file(handle);
    if (!file || buffer.empty()) return 0;
    std::size_t stored = 0;
    // No NUL is added, and bytes past the returned count keep their old content. With a buffer of
    // 4, the line "abcdef" gives "abcd" and 4, and the next call gives "ef" with the line feed and
    // 3.
    while (stored < buffer.size()) {
        const int c = std::fgetc(file);
        if (c == EOF) break;
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    return static_cast<int>(stored);
}

long FopenManager::ftell(unsigned handle) {
    std::FILE* file = get_file(handle);
    return file ? std::ftell(file) : -1;
}

int FopenManager::fseek(unsigned handle, long offset, int whence) {
    std::FILE* file = get_file(handle);
    if (!file || whence < 0 || whence > 2) return -1;
    return std::fseek(file, offset, whence) == 0 ? 0 : -1;
}

int FopenManager::rewind(unsigned handle) {
    std::FILE* file = get_file(handle);
    if (!file) return -1;
    // std::rewind returns nothing and also clears the stream's end-of-file and error marks.
    std::rewind(file);
    return 0;
}

int FopenManager::feof(unsigned handle) {
    std::FILE* file = get_file(handle);
    // std::feof turns nonzero only after a read has run into the end, not when the position merely
    // reaches it.
    return file ? std::feof(file) : -1;
}

int FopenManager::fflush(unsigned handle) {
    if (handle == 0) return -1;
    if (const auto found = fd_files_.find(handle); found != fd_files_.end())
        return found->second && std::fflush(found->second.get()) == 0 ? 0 : -1;
    const auto files = get_mcd_files(handle);
    const bool all_flushed =
        std::all_of(files.begin(), files.end(), [](std::FILE* file) { return std::fflush(file) == 0; });
    // all_of is true for an empty list, so a handle without open channels has to be ruled out
    // separately.
    return !files.empty() && all_flushed ? 0 : -1;
}

// Leaves the first non-blank character unread and returns it; EOF means nothing but blanks
// remained.
int FopenManager::skip_blanks(std::FILE* file) {
    int c;
    do c = std::fgetc(file);
    while (c != EOF && std::isspace(c));
    if (c == EOF) return EOF;
    std::ungetc(c, file);
    return c;
}

bool FopenManager::skip_prefix(std::FILE* file, char lower, char upper) {
    const int first = std::fgetc(file);
    if (first != '0') {
        if (first != EOF) std::ungetc(first, file);
        return false;
    }
    const int second = std::fgetc(file);
    if (second == lower || second == upper) return true;
    if (second != EOF) std::ungetc(second, file);
    std::ungetc('0', file);
    return false;
}

// The format must match T, since it arrives as a plain pointer and is not checked against the
// argument. Blanks go first so that a prefix can be recognised behind them; a prefix of 0 means
// none is looked for.
template <typename T>
int FopenManager::scan(unsigned handle, const char* format, T& value, char prefix) {
    std::FILE* file = get_file(handle);
    if (!file || skip_blanks(file) == EOF) return -1;
    if (prefix) skip_prefix(file, prefix, static_cast<char>(std::toupper(prefix)));
    return std::fscanf(file, format, &value);
}

int FopenManager::fscanf_d(unsigned handle, int& value) { return scan(handle, "%d", value, 0); }
int FopenManager::fscanf_d64(unsigned handle, long& value) { return scan(handle, "%ld", value, 0); }
int FopenManager::fscanf_h(unsigned handle, unsigned& value) { return scan(handle, "%x", value, 'x'); }
int FopenManager::fscanf_h64(unsigned handle, unsigned long& value) { return scan(handle, "%lx", value, 'x'); }
int FopenManager::fscanf_o(unsigned handle, unsigned& value) { return scan(handle, "%o", value, 0); }

int FopenManager::fscanf_b(unsigned handle, unsigned& value) {
    std::FILE* file = get_file(handle);
    if (!file || skip_blanks(file) == EOF) return -1;
    skip_prefix(file, 'b', 'B');
    // The value is cleared even if no digit follows and 0 is returned. For "0b101" it runs through
    // 1, 2 and 5; beyond 32 digits the highest bits are lost and the low 32 remain.
    value = 0;
    bool any_digit = false;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c != '0' && c != '1') {
            std::ungetc(c, file);
            break;
        }
        value = value * 2 + static_cast<unsigned>(c - '0');
        any_digit = true;
    }
    return any_digit ? 1 : 0;
}

int FopenManager::fscanf_c(unsigned handle, char& value) {
    std::FILE* file = get_file(handle);
    if (!file) return -1;
    // Blanks are not skipped here: a space or line feed counts as the character read.
    const int c = std::fgetc(file);
    if (c == EOF) return -1;
    value = static_cast<char>(c);
    return 1;
}

int FopenManager::fscanf_s(unsigned handle, std::string& buffer) {
    std::FILE* file = get_file(handle);
    if (!file) return -1;
    // An empty buffer returns before anything is read, so the file position does not move.
    if (buffer.empty()) return 0;
    if (skip_blanks(file) == EOF) return -1;
    std::size_t stored = 0;
    while (stored < buffer.size()) {
        const int c = std::fgetc(file);
        if (c == EOF) break;
        if (std::isspace(c)) {
            std::ungetc(c, file);
            break;
        }
        buffer[stored++] = static_cast<char>(c);
    }
    // A word that fills the buffer gets no NUL: with size 4, "abcdef" stores "abcd" and leaves
    // "ef" for the next read.
    if (stored < buffer.size()) buffer[stored] = '\0';
    return stored > 0 ? 1 : 0;
}

int FopenManager::write_text(unsigned handle, const std::string& text) {
    if (handle == 0) return -1;
    auto write = [&text](std::FILE* file) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size() ? static_cast<int>(text.size()) : -1;
    };
    if (const auto found = fd_files_.find(handle); found != fd_files_.end())
        return found->second ? write(found->second.get()) : -1;
    // Descriptors were dealt with above, so this finds a single channel; a value with several
    // channel bits falls through to the list.
    if (std::FILE* file = get_file(handle)) return write(file);
    const auto files = get_mcd_files(handle);
    if (files.empty()) return -1;
    int result = 0;
    for (std::FILE* file : files)
        if (const int written = write(file); written >= 0) result = written;
    return result;
}

int FopenManager::fprintf_d(unsigned handle, int value) { return write_text(handle, c_format("%d", value)); }
int FopenManager::fprintf_d64(unsigned handle, long value) { return write_text(handle, c_format("%ld", value)); }
int FopenManager::fprintf_d_width(unsigned handle, int value, int width) {
    // The width is a minimum, and a negative one pads on the right instead.
    return write_text(handle, c_format("%*d", width, value));
}
int FopenManager::fprintf_d_zeropad(unsigned handle, int value, int width) {
    // Zeros go after the sign, and the sign counts towards the width: -42 at width 5 gives
    // "-0042".
    return write_text(handle, c_format("%0*d", width, value));
}
int FopenManager::fprintf_h(unsigned handle, unsigned value) { return write_text(handle, c_format("%x", value)); }
int FopenManager::fprintf_h64(unsigned handle, unsigned long value) {
    return write_text(handle, c_format("%lx", value));
}
int FopenManager::fprintf_h_width(unsigned handle, unsigned value, int width) {
    return write_text(handle, c_format("%*x", width, value));
}
int FopenManager::fprintf_H(unsigned handle, unsigned value) { return write_text(handle, c_format("%X", value)); }
int FopenManager::fprintf_b(unsigned handle, unsigned value) { return write_text(handle, unsigned_digits(value, 1, false)); }
int FopenManager::fprintf_o(unsigned handle, unsigned value) { return write_text(handle, c_format("%o", value)); }
int FopenManager::fprintf_c(unsigned handle, char value) { return write_text(handle, std::string(1, value)); }
int FopenManager::fprintf_s(unsigned handle, const std::string& text) {
    // Going through c_str() cuts the text at its first NUL, so a buffer that fscanf_s filled only
    // partly is written without its leftover bytes.
    return write_text(handle, std::string(text.c_str()));
}
// The line feed is part of the count: 42 returns 3.
int FopenManager::fdisplay_d(unsigned handle, int value) { return write_text(handle, c_format("%d\n", value)); }

}  // namespace korvel::system_tasks
