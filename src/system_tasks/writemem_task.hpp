#pragma once

// Memory image files in the manner of $writememh, $writememb, $readmemh and
// $readmemb, over memories held as 64-bit words (element 0 first): plain text,
// one element per line, no address records.
//
// Every operation reports failure by its result and explains it with one line on
// the diagnostic stream ("<task>: <message>"); suspicious but completed writes and
// reads add a warning line there.

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::system_tasks {

class WriteMemManager {
public:
    // The widest word the word-based forms hold.
    static constexpr std::uint32_t kWordBits = 64;

    explicit WriteMemManager(std::ostream& diagnostics = std::cerr) : diagnostics_(&diagnostics) {}

    // Write elements start..end (inclusive; end is clamped to the last element
    // with a warning). False, creating no file, for start > end, start outside the
    // memory or a width above 64 bits (the _wide forms carry wider values); false
    // when the file cannot be created or written.
    bool writememh(const std::string& path, const std::vector<std::uint64_t>& words, std::uint32_t width) const;
    bool writememh(const std::string& path, const std::vector<std::uint64_t>& words, std::uint32_t width,
                   std::uint64_t start) const;
    bool writememh(const std::string& path, const std::vector<std::uint64_t>& words, std::uint32_t width,
                   std::uint64_t start, std::uint64_t end) const;
    bool writememb(const std::string& path, const std::vector<std::uint64_t>& words, std::uint32_t width) const;
    bool writememb(const std::string& path, const std::vector<std::uint64_t>& words, std::uint32_t width,
                   std::uint64_t start) const;
    bool writememb(const std::string& path, const std::vector<std::uint64_t>& words, std::uint32_t width,
                   std::uint64_t start, std::uint64_t end) const;
    // One caller-formatted value per line (any width, x and z allowed); the
    // hexadecimal form writes the texts in lower case.
    bool writememh_wide(const std::string& path, const std::vector<std::string>& values) const;
    bool writememb_wide(const std::string& path, const std::vector<std::string>& values) const;

    // Lower-case hexadecimal, zero-padded to (width + 3) / 4 digits (1 to 16); a
    // larger value keeps all its digits.
    static std::string format_hex(std::uint64_t value, std::uint32_t width);
    // Exactly `width` binary digits (0 counts as 1, above 64 as 64).
    static std::string format_binary(std::uint64_t value, std::uint32_t width);

    // Read one value per line into `words` (cleared first); "//" comment lines and
    // blank lines are skipped, text after the first value of a line is ignored.
    // False at the first line that does not parse (the values before it stay), or,
    // leaving `words` unchanged, when the file cannot be opened. `width` is unused.
    bool readmemh(const std::string& path, std::vector<std::uint64_t>& words, std::uint32_t width = 64) const;
    bool readmemb(const std::string& path, std::vector<std::uint64_t>& words, std::uint32_t width = 64) const;
    // One value with an optional 0x / 0b prefix and "_" separators; more digits
    // than a word holds shift the oldest out.
    static bool parse_hex(std::string_view text, std::uint64_t& value);
    static bool parse_binary(std::string_view text, std::uint64_t& value);

private:
    enum class Radix { Hex, Binary };

    bool write_range(Radix radix, const std::string& path, const std::vector<std::uint64_t>& words,
                     std::uint32_t width, std::uint64_t start, std::uint64_t end) const;
    bool write_lines(std::string_view task, const std::string& path, const std::vector<std::string>& lines) const;
    bool read(Radix radix, const std::string& path, std::vector<std::uint64_t>& words) const;
    // Writes "<task>: " and the parts as one line.
    template <typename... Parts>
    void report(std::string_view task, const Parts&... parts) const {
        *diagnostics_ << task << ": ";
        (*diagnostics_ << ... << parts) << '\n';
    }

    std::ostream* diagnostics_;
};

}  // namespace korvel::system_tasks
