/*
 * Loads and stores simulation memories as text files of binary or hexadecimal words. Reading goes
 * through read_memory_words, where a SpanReader strips comments, follows "@" addresses and returns
 * pairs of address and value; sv_readmemb and sv_readmemh then place those pairs into a vector.
 * Writing turns each word into text of a fixed length, one word per line, for an address range or
 * a whole vector. Files that cannot be opened and malformed tokens are reported on std::cerr, not
 * thrown.
 */
#include "korvel/sim/sv_memory_files.hpp"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

namespace korvel::sim::helpers {
namespace {

using core::Logic4State;
using core::Value4;

// A non-negative ascending_upper mirrors the order: with 7, address 0 is element 7 and address 7
// is element 0. A negative one leaves address and index equal. An address past the upper bound
// gives a negative index (8 gives -1), so callers must check the result before using it.
int64_t element_index(uint64_t address, int64_t ascending_upper) {
    if (ascending_upper >= 0) return ascending_upper - static_cast<int64_t>(address);
    return static_cast<int64_t>(address);
}

// The line without its "//" comment and without blanks at both ends.
std::string trim(const std::string& line) {
    // Without a comment find() returns npos, and substr then takes the whole line.
    std::string text = line.substr(0, line.find("//"));
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The hexadecimal address after "@"; false when no digit follows.
bool parse_address(const std::string& token, uint64_t& address) {
    uint64_t value = 0;
    size_t i = 1;
    // Starts at 1 to skip the "@" and stops at the first character that is no hexadecimal digit,
    // so text after the address does no harm. "@1F" gives 1 * 16 + 15 = 31; the base is 16 for
    // binary files too.
    for (; i < token.size() && hex_digit(token[i]) >= 0; ++i) value = (value << 4) | static_cast<uint64_t>(hex_digit(token[i]));
    if (i == 1) return false;
    address = value;
    return true;
}

// An x or z digit sets every bit it covers, so one hexadecimal "x" gives four X bits. Otherwise
// the bit is shifted out: "a" is 1010, giving 0, 1, 0, 1 for bits 0 to 3. The caller must have
// checked the digit, because hex_digit's -1 would read as all ones.
Logic4State digit_bit(char c, bool hex, uint32_t bit) {
    if (c == 'x' || c == 'X') return Logic4State::X;
    if (c == 'z' || c == 'Z' || c == '?') return Logic4State::Z;
    const int v = hex ? hex_digit(c) : c - '0';
    return ((v >> bit) & 1) ? Logic4State::ONE : Logic4State::ZERO;
}

// Reads the digits of one data token (binary or hexadecimal, x and z digits
// giving unknown and high-impedance bits) into a value of `width` bits, up to
// the first character that is no digit of the base. False when no digit leads.
bool parse_value(const std::string& token, bool hex, uint32_t width, Value4& out) {
    const uint32_t bits_per_digit = hex ? 4 : 1;
    // The length of the leading run of digits is needed first, because the bits are filled from
    // its last digit backwards.
    size_t count = 0;
    for (char c : token) {
        const bool xz = c == 'x' || c == 'X' || c == 'z' || c == 'Z' || c == '?';
        const bool digit = hex ? hex_digit(c) >= 0 : (c == '0' || c == '1');
        if (!xz && !digit) break;
        ++count;
    }
    if (count == 0) return false;
    out = Value4(width, 0);
    for (size_t d = 0; d < count; ++d) {
        const char c = token[count - 1 - d];  // least significant digit first
        for (uint32_t b = 0; b < bits_per_digit; ++b) {
            // Digit d covers the bits from d * bits_per_digit up. Bits at or above the width are
            // dropped: "a5" read into 6 bits keeps 100101. Bits that no digit reaches stay as
            // Value4(width, 0) made them.
            const uint64_t bit = d * bits_per_digit + b;
            if (bit >= width) break;
            out.set_bit(bit, digit_bit(c, hex, b));
        }
    }
    return true;
}

// The old entry points load from address 0 on; an address maps to its element through
// `ascending_upper`, and words whose element lies outside the array are skipped.
void read_memory(const char* task, bool hex, const std::string& file, std::vector<Value4>& mem, uint32_t width,
                 int64_t ascending_upper) {
    // Starts at 0 and counts upward with practically no end, so it is the index check below that
    // fits the words to the array.
    const MemorySpan every_address{0, 0, INT64_MAX};
    for (MemoryWord& word : read_memory_words(task, hex, file, width, every_address)) {
        const int64_t index = element_index(static_cast<uint64_t>(word.address), ascending_upper);
        if (index >= 0 && static_cast<uint64_t>(index) < mem.size()) mem[static_cast<size_t>(index)] = std::move(word.value);
    }
}

// Prints z only when every bit of the digit is z; any other mix with an unknown bit prints x, so
// zzzz gives "z" and zz01 gives "x". The top digit may be partial: with a width of 6 it looks at
// bits 4 and 5 only.
char hex_text_digit(const Value4& v, uint32_t low, uint32_t width) {
    unsigned value = 0;
    bool unknown = false;
    bool all_z = true;
    for (uint32_t b = 0; b < 4 && low + b < width; ++b) {
        const Logic4State s = v.get_bit(low + b);
        if (s == Logic4State::ONE) value |= 1u << b;
        if (s == Logic4State::X || s == Logic4State::Z) unknown = true;
        if (s != Logic4State::Z) all_z = false;
    }
    if (unknown) return all_z ? 'z' : 'x';
    return "0123456789abcdef"[value];
}

std::string element_text(const Value4& v, bool hex, uint32_t width) {
    std::string text;
    if (hex) {
        // Rounds up to whole digits, most significant first: a width of 6 gives (6 + 3) / 4 = 2
        // digits. Leading zeros are kept. The test "d-- > 0" lets the unsigned counter end after
        // digit 0.
        for (uint32_t d = (width + 3) / 4; d-- > 0;) text += hex_text_digit(v, d * 4, width);
    } else {
        // Uses the numeric value of the state as an index, so Logic4State must number its states
        // in the order 0, 1, x, z.
        for (uint32_t b = width; b-- > 0;) text += "01xz"[static_cast<unsigned>(v.get_bit(b))];
    }
    return text;
}

void write_memory(const char* task, bool hex, const std::string& file, const std::vector<Value4>& mem, uint32_t width,
                  size_t start, size_t end, int64_t ascending_upper) {
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        std::cerr << task << ": cannot open file: " << file << std::endl;
        return;
    }
    // The file is already truncated at this point, so an empty memory leaves an empty file. Going
    // on would also make mem.size() - 1 wrap around.
    if (mem.empty()) return;
    // SIZE_MAX stands for "up to the last element", and larger ends are clamped to it. A start
    // beyond the end then writes no words.
    if (end == SIZE_MAX || end >= mem.size()) end = mem.size() - 1;
    for (size_t address = start; address <= end; ++address) {
        const int64_t index = element_index(address, ascending_upper);
        if (index < 0 || static_cast<uint64_t>(index) >= mem.size()) break;
        out << element_text(mem[static_cast<size_t>(index)], hex, width) << '\n';
    }
}

// Reads words from span.start on, each to the next address toward span.end; an "@" address
// moves on from there in the same direction. Words past span.end, or at an address outside the
// span, end the reading (IEEE 1800 21.4).
class SpanReader {
public:
    SpanReader(const char* task, bool hex, const std::string& file, uint32_t width, const MemorySpan& span)
        : task_(task), hex_(hex), file_(file), width_(width), span_(span), address_(span.start) {}

    // Good for one call per object: it moves words_ out, and address_ and done_ carry on from line
    // to line.
    std::vector<MemoryWord> read(std::istream& in) {
        std::string line;
        while (!done_ && std::getline(in, line)) {
            const std::string text = trim(line);
            if (text.empty()) continue;
            // $readmemb: an address at the start of a line ends the line.
            if (!hex_ && text[0] == '@') {
                set_address(text);
                continue;
            }
            std::istringstream tokens(text);
            std::string token;
            while (!done_ && tokens >> token) read_token(token);
        }
        return std::move(words_);
    }

private:
    bool inside(int64_t address) const {
        // The span may run downward, so the bounds are ordered first: start 7 and end 0 accept 0
        // to 7.
        return std::min(span_.start, span_.end) <= address && address <= std::max(span_.start, span_.end);
    }

    void set_address(const std::string& token) {
        uint64_t address = 0;
        if (!parse_address(token, address)) {
            std::cerr << task_ << ": bad address in " << file_ << ": " << token << std::endl;
            // Reading goes on at the address it had before.
            return;
        }
        address_ = static_cast<int64_t>(address);
        if (!inside(address_)) {
            std::cerr << task_ << ": address " << token << " in " << file_ << " is outside the addresses "
                      << span_.start << " to " << span_.end << std::endl;
            done_ = true;
        }
    }

    void read_token(const std::string& token) {
        if (token[0] == '@') {
            set_address(token);
            return;
        }
        std::string digits;
        for (char c : token)
            if (c != '_') digits += c;
        // A token made only of underscores is no word and uses up no address.
        if (digits.empty()) return;
        // Tested before the value is parsed, so a surplus word ends the reading without a message.
        // For a span of 0 to 3 the fourth word moves address_ to 4, and a fifth one stops here.
        if (!inside(address_)) {
            done_ = true;
            return;
        }
        Value4 value;
        if (!parse_value(digits, hex_, width_, value)) {
            std::cerr << task_ << ": bad value in " << file_ << ": " << token << std::endl;
            // The address does not advance, so the next good word takes the place of this one.
            return;
        }
        words_.push_back(MemoryWord{address_, std::move(value)});
        address_ += span_.end < span_.start ? -1 : 1;
    }

    const char* task_;
    bool hex_;
    // Only a reference: the file name must outlive the reader.
    const std::string& file_;
    uint32_t width_;
    MemorySpan span_;
    int64_t address_;
    bool done_ = false;
    std::vector<MemoryWord> words_;
};

}  // namespace

void sv_readmemb(const std::string& file, std::vector<Value4>& mem, uint32_t width, int64_t ascending_upper) {
    read_memory("$readmemb", false, file, mem, width, ascending_upper);
}

void sv_readmemh(const std::string& file, std::vector<Value4>& mem, uint32_t width, int64_t ascending_upper) {
    read_memory("$readmemh", true, file, mem, width, ascending_upper);
}

void sv_writememb(const std::string& file, const std::vector<Value4>& mem, uint32_t width, size_t start, size_t end,
                  int64_t ascending_upper) {
    write_memory("$writememb", false, file, mem, width, start, end, ascending_upper);
}

void sv_writememh(const std::string& file, const std::vector<Value4>& mem, uint32_t width, size_t start, size_t end,
                  int64_t ascending_upper) {
    write_memory("$writememh", true, file, mem, width, start, end, ascending_upper);
}

// Words come back in file order, and an address given twice appears twice, so a caller storing
// them in turn keeps the last. A file that cannot be opened gives an empty result, just as a file
// without words does; only the message tells them apart.
std::vector<MemoryWord> read_memory_words(const char* task, bool hex, const std::string& file, uint32_t width,
                                          const MemorySpan& span) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << task << ": cannot open file: " << file << std::endl;
        return {};
    }
    return SpanReader(task, hex, file, width, span).read(in);
}

// Writes no addresses, so on reading back the first word lands at the start of the span. False
// means that the file could not be opened.
bool write_memory_words(const char* task, bool hex, const std::string& file, const std::vector<Value4>& words,
                        uint32_t width) {
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        std::cerr << task << ": cannot open file: " << file << std::endl;
        return false;
    }
    for (const Value4& word : words) out << element_text(word, hex, width) << '\n';
    return true;
}

}  // namespace korvel::sim::helpers
