/*
 * Saves memory words as text files, one value per line in hexadecimal or binary, and loads them
 * back. The writememh and writememb overloads fill in default addresses and meet in write_range,
 * which checks the range and formats the words; the wide forms take ready-made digit texts. Both
 * routes end in write_lines, the one place that opens and writes the output. readmemh and readmemb
 * share read, which parses line by line. Problems go to report; errors also return false, while
 * warnings let the work continue.
 */
#include "system_tasks/writemem_task.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>

namespace korvel::system_tasks {

namespace {

std::string_view write_task_name(bool hex) { return hex ? "$writememh" : "$writememb"; }
std::string_view read_task_name(bool hex) { return hex ? "$readmemh" : "$readmemb"; }

// Removes a leading "0x"/"0X" (or the binary form) when the text is longer than it.
bool strip_prefix(std::string_view& text, char lower, char upper) {
    // Returns false only when nothing follows the prefix: "0x" fails, "0x1F" leaves "1F", and a
    // text without a prefix passes unchanged.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == lower || text[1] == upper)) {
        text.remove_prefix(2);
        return !text.empty();
    }
    return true;
}

// Digits of a value text after its prefix, underscores and leading zeros.
std::size_t significant_digits(std::string_view text, bool hex) {
    strip_prefix(text, hex ? 'x' : 'b', hex ? 'X' : 'B');
    std::size_t count = 0;
    for (char c : text) {
        // Zeros are skipped only until the first counted digit: 0x00_1F counts 2, while 100 counts
        // 3.
        if (c == '_' || (count == 0 && c == '0')) continue;
        ++count;
    }
    return count;
}

}  // namespace

bool WriteMemManager::writememh(const std::string& path, const std::vector<std::uint64_t>& words,
                                std::uint32_t width) const {
    return writememh(path, words, width, 0);
}
bool WriteMemManager::writememh(const std::string& path, const std::vector<std::uint64_t>& words,
                                std::uint32_t width, std::uint64_t start) const {
    // For an empty memory size() - 1 would wrap to the largest 64-bit number, so the end address
    // is 0 instead.
    return writememh(path, words, width, start, words.empty() ? 0 : words.size() - 1);
}
bool WriteMemManager::writememh(const std::string& path, const std::vector<std::uint64_t>& words,
                                std::uint32_t width, std::uint64_t start, std::uint64_t end) const {
    return write_range(Radix::Hex, path, words, width, start, end);
}
bool WriteMemManager::writememb(const std::string& path, const std::vector<std::uint64_t>& words,
                                std::uint32_t width) const {
    return writememb(path, words, width, 0);
}
bool WriteMemManager::writememb(const std::string& path, const std::vector<std::uint64_t>& words,
                                std::uint32_t width, std::uint64_t start) const {
    return writememb(path, words, width, start, words.empty() ? 0 : words.size() - 1);
}
bool WriteMemManager::writememb(const std::string& path, const std::vector<std::uint64_t>& words,
                                std::uint32_t width, std::uint64_t start, std::uint64_t end) const {
    return write_range(Radix::Binary, path, words, width, start, end);
}

// All range checks come before write_lines opens the file, so a rejected call leaves an existing
// file as it was.
bool WriteMemManager::write_range(Radix radix, const std::string& path, const std::vector<std::uint64_t>& words,
                                  std::uint32_t width, std::uint64_t start, std::uint64_t end) const {
    const bool hex = radix == Radix::Hex;
    const std::string_view task = write_task_name(hex);
    if (width > kWordBits) {
        report(task, "width ", width, " is wider than the ", kWordBits, "-bit words of the memory; \"", path,
               "\" is not written (wider values need the wide form)");
        return false;
    }
    std::vector<std::string> lines;
    // An empty memory skips the address checks and produces an empty file, whatever start and end
    // are.
    if (!words.empty()) {
        const std::uint64_t last = words.size() - 1;
        if (start > end) {
            report(task, "start address ", start, " is above end address ", end, "; \"", path, "\" is not written");
            return false;
        }
        if (start > last) {
            report(task, "start address ", start, " is outside the memory (addresses 0 to ", last, "); \"", path,
                   "\" is not written");
            return false;
        }
        if (end > last)
            report(task, "warning: end address ", end, " is outside the memory (addresses 0 to ", last,
                   "); writing addresses ", start, " to ", last);
        // Keeps the index inside the vector. It also lets the loop end: with end at the largest
        // 64-bit value, i <= end would hold forever.
        end = std::min(end, last);
        std::uint64_t too_wide = 0;
        for (std::uint64_t i = start; i <= end; ++i) {
            // A shift by the full 64 bits is undefined, so the width is compared first. Width 0
            // counts as 1, matching the single digit the formatters write at least. For width 8,
            // 0x1FF >> 8 is 1 and the word is counted.
            if (width < kWordBits && (words[i] >> std::max<std::uint32_t>(width, 1)) != 0) ++too_wide;
            lines.push_back(hex ? format_hex(words[i], width) : format_binary(words[i], width));
        }
        // The radixes differ: format_binary cuts a value to its width, while format_hex treats the
        // digit count as a minimum.
        if (too_wide != 0 && !hex)
            report(task, "warning: ", too_wide, " value(s) have bits set above the width of ", std::max<std::uint32_t>(width, 1),
                   " bits; those bits are not written");
        if (too_wide != 0 && hex)
            report(task, "warning: ", too_wide, " value(s) have bits set above the width of ", std::max<std::uint32_t>(width, 1),
                   " bits; they are written with all their digits");
    }
    return write_lines(task, path, lines);
}

// Works on a copy, changing only letter case; the texts are neither checked as digits nor padded.
bool WriteMemManager::writememh_wide(const std::string& path, const std::vector<std::string>& values) const {
    std::vector<std::string> lines = values;
    for (std::string& line : lines)
        std::transform(line.begin(), line.end(), line.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return write_lines(write_task_name(true), path, lines);
}

bool WriteMemManager::writememb_wide(const std::string& path, const std::vector<std::string>& values) const {
    return write_lines(write_task_name(false), path, values);
}

// Succeeds only if every write, the flush and the close do. Mode "w" empties an existing file at
// once, so a later failure leaves a partial file, as the report says.
bool WriteMemManager::write_lines(std::string_view task, const std::string& path,
                                  const std::vector<std::string>& lines) const {
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    // unique_ptr does not call its deleter on a null pointer, so a failed open closes nothing.
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "w"));
    if (!file) {
        report(task, "cannot open \"", path, "\" for writing: ", std::strerror(errno));
        return false;
    }
    int error = 0;
    for (const std::string& line : lines) {
        if (std::fputs(line.c_str(), file.get()) < 0 || std::fputc('\n', file.get()) == EOF) {
            // Saved at once, since the fclose below may change errno.
            error = errno;
            break;
        }
    }
    // Buffered data meets a full disk only when flushed or closed.
    if (error == 0 && std::fflush(file.get()) != 0) error = errno;
    // release() gives up ownership so that the deleter does not close the file a second time. The
    // close runs even after a failed write, but the first error is the one kept.
    if (std::fclose(file.release()) != 0 && error == 0) error = errno;
    if (error != 0) {
        report(task, "writing \"", path, "\" failed: ", std::strerror(error), "; the file is incomplete");
        return false;
    }
    return true;
}

std::string WriteMemManager::format_hex(std::uint64_t value, std::uint32_t width) {
    // Four bits per digit, rounded up: width 12 gives 3 digits, width 13 gives 4. The limits keep
    // at least one digit and at most the 16 of a 64-bit value.
    const std::uint32_t digits = std::clamp<std::uint32_t>(width / 4 + (width % 4 != 0), 1, 16);
    std::ostringstream text;
    // setw pads but does not cut: at width 8, 0x5 gives 05 and 0x1FF gives 1ff.
    text << std::hex << std::setw(static_cast<int>(digits)) << std::setfill('0') << value;
    return text.str();
}

std::string WriteMemManager::format_binary(std::uint64_t value, std::uint32_t width) {
    const std::uint32_t digits = std::clamp<std::uint32_t>(width, 1, kWordBits);
    std::string text(digits, '0');
    // Bit 0 belongs at the right end, so bit i goes to digits - 1 - i: value 5 at width 4 gives
    // 0101.
    for (std::uint32_t i = 0; i < digits; ++i)
        if ((value >> i) & 1) text[digits - 1 - i] = '1';
    return text;
}

bool WriteMemManager::readmemh(const std::string& path, std::vector<std::uint64_t>& words, std::uint32_t) const {
    return read(Radix::Hex, path, words);
}

bool WriteMemManager::readmemb(const std::string& path, std::vector<std::uint64_t>& words, std::uint32_t) const {
    return read(Radix::Binary, path, words);
}

// The vector is replaced only once the file is open, so a failed open keeps the old words. A bad
// line stops the read and leaves the values parsed before it.
bool WriteMemManager::read(Radix radix, const std::string& path, std::vector<std::uint64_t>& words) const {
    const bool hex = radix == Radix::Hex;
    const std::string_view task = read_task_name(hex);
    // Binary mode may leave a carriage return at the end of a line; the search for the value's end
    // stops at it.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report(task, "cannot open \"", path, "\" for reading: ", std::strerror(errno));
        return false;
    }
    words.clear();
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        const std::size_t begin = line.find_first_not_of(" \t");
        // Blank lines and whole-line comments still advance the line number, so reports name the
        // true line.
        if (begin == std::string::npos || line.compare(begin, 2, "//") == 0) continue;
        const std::size_t stop = line.find_first_of(" \t\r\n", begin);
        // When no blank follows, stop is npos and substr limits the length to the rest of the
        // line. Text after the first blank is not parsed, so a comment may follow a value.
        const std::string_view text = std::string_view(line).substr(begin, stop - begin);
        // Reached with an empty text when a line holds only a carriage return.
        if (text.empty()) continue;
        std::uint64_t value = 0;
        // An address record fails here because '@' is not a digit; the report then adds the
        // reason.
        if (!(hex ? parse_hex(text, value) : parse_binary(text, value))) {
            report(task, path, ":", number, ": \"", text, "\" is not a ", hex ? "hexadecimal" : "binary", " value",
                   text.front() == '@' ? " (address records are not supported)" : "");
            return false;
        }
        // One hexadecimal digit covers four bits, hence the division. Leading zeros do not count,
        // so a long zero-padded value gives no warning.
        if (significant_digits(text, hex) > (hex ? kWordBits / 4 : kWordBits))
            report(task, "warning: ", path, ":", number, ": \"", text, "\" is wider than ", kWordBits,
                   " bits; only its low ", kWordBits, " bits are kept");
        words.push_back(value);
    }
    return true;
}

// `value` is assigned only on success, so a rejected text leaves the caller's variable alone.
bool WriteMemManager::parse_hex(std::string_view text, std::uint64_t& value) {
    if (text.empty() || !strip_prefix(text, 'x', 'X')) return false;
    std::uint64_t result = 0;
    for (char c : text) {
        if (c == '_') {
            result &= 0x0FFFFFFFFFFFFFFFull;
            continue;
        }
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        // Each digit moves the earlier ones up four bits: "1F" goes from 1 to 16 + 15 = 31.
        result = (result << 4) | static_cast<std::uint64_t>(digit);
    }
    value = result;
    return true;
}

// Accepts an optional 0b or 0B and skips underscores: 0b10_1 gives 1, 2, then 5. Any other
// character rejects the whole text.
bool WriteMemManager::parse_binary(std::string_view text, std::uint64_t& value) {
    if (text.empty() || !strip_prefix(text, 'b', 'B')) return false;
    std::uint64_t result = 0;
    for (char c : text) {
        if (c == '_') continue;
        if (c != '0' && c != '1') return false;
        result = (result << 1) | static_cast<std::uint64_t>(c - '0');
    }
    value = result;
    return true;
}

}  // namespace korvel::system_tasks
