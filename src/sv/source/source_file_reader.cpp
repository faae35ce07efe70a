/*
 * Loads a whole source file into a string or returns the reason it cannot. The kind of file is
 * checked on the open descriptor, so the check and the reads concern the same file. Encoding is
 * judged only once all bytes are in, and a UTF-8 mark is removed last.
 */
#include "sv/source/source_file_reader.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::sv {

namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

// Closes the descriptor on every way out.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

SourceFileText failure(std::string message) { return SourceFileText{std::nullopt, std::move(message)}; }

std::string size_limit_text() {
    // Shifting by 20 turns bytes into MiB: 1 << 30 gives 1024.
    return "is larger than " + std::to_string(max_source_file_size >> 20) + " MiB, the limit for a source file";
}

// Rejects kinds of file that are not text that can be read to an end.
std::optional<std::string> unusable_kind(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return "is a directory";
    if (S_ISREG(info.st_mode)) {
        if (static_cast<std::uint64_t>(info.st_size) > max_source_file_size) return size_limit_text();
        return std::nullopt;
    }
    // A FIFO has no size to check in advance; the read loop enforces the limit.
    if (S_ISFIFO(info.st_mode)) return std::nullopt;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "is a device, not a regular file";
    return "is not a regular file";
}

// UTF-16 and UTF-32 text, with a byte-order mark or as ASCII with a zero byte
// beside every character.
bool is_wide_text(std::string_view text) {
    // The UTF-32 little-endian mark also begins with FF FE, so this covers it.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return true;
    // The explicit length is needed: a view built from the bare literal would stop at the first
    // zero byte, be empty, and match every text.
    if (text.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return true;
    if (text.size() < 4) return false;
    const auto zero = [&](std::size_t i) { return text[i] == '\0'; };
    // In UTF-16 little-endian, "ab" is 61 00 62 00: zeros at 1 and 3 only.
    return (zero(1) && zero(3) && !zero(0) && !zero(2)) || (zero(0) && zero(2) && !zero(1) && !zero(3));
}

}  // namespace

SourceFileText read_source_file(const std::filesystem::path& path) {
    const FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return failure(errno == ENOENT ? "no such file or directory" : std::strerror(errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return failure(std::strerror(errno));
    if (std::optional<std::string> problem = unusable_kind(info)) return failure(*problem);

    std::string text;
    if (S_ISREG(info.st_mode)) text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data arrived, so it is simply repeated.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return failure(std::strerror(errno));
        if (count == 0) break;
        // Checked again while reading, because a regular file can grow after fstat.
        if (text.size() + static_cast<std::size_t>(count) > max_source_file_size) return failure(size_limit_text());
        text.append(buffer, static_cast<std::size_t>(count));
    }
    if (is_wide_text(text)) return failure("is encoded in UTF-16 or UTF-32; save it as UTF-8 or ASCII");
    if (text.starts_with(utf8_bom)) text.erase(0, utf8_bom.size());
    return SourceFileText{std::move(text), {}};
}

}  // namespace korvel::sv
