/*
 * Converts signal values to and from the texts, numbers and word arrays of VPI records. read and
 * write choose a conversion by the record's format, and the parsers and formatters do the work on
 * single bits or on whole 32-bit words. Decimal text needs arithmetic across words, which the
 * small helpers on little-endian word arrays supply. For a real object the first two words are
 * taken as the bit pattern of a double instead of an integer.
 */
#include "value_format.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace korvel::vpi::value_format {

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

constexpr char kHexDigits[] = "0123456789abcdef";

// Joins the first two aval words into 64 bits; a word the value does not have reads as 0.
u64 low_pattern(const SignalValue& value) {
    const u64 lo = value.num_words > 0 ? value.aval[0] : 0;
    const u64 hi = value.num_words > 1 ? value.aval[1] : 0;
    return lo | (hi << 32);
}

double pattern_to_double(const SignalValue& value) { return std::bit_cast<double>(low_pattern(value)); }

// The two-state bits of the entry (X and Z read 0), bits above the width cleared.
std::vector<u32> known_bits(const SignalValue& value) {
    std::vector<u32> words(value.num_words);
    for (u32 i = 0; i < value.num_words; ++i) words[i] = value.aval[i] & ~value.bval[i];
    // A width that is a multiple of 32 uses its whole top word, so there is nothing to cut.
    if (!words.empty() && value.width % 32) words.back() &= (1u << (value.width % 32)) - 1;
    return words;
}

// Divides the little-endian word array by `divisor` in place; returns the remainder.
u32 divide(std::vector<u32>& words, u32 divisor) {
    u64 rem = 0;
    for (std::size_t i = words.size(); i-- > 0;) {
        // Long division from the top word down. The remainder stays below the divisor, so each
        // quotient fits 32 bits: {0, 1}, which is 2^32, divided by 10 gives {429496729, 0} with
        // remainder 6.
        const u64 cur = (rem << 32) | words[i];
        words[i] = static_cast<u32>(cur / divisor);
        rem = cur % divisor;
    }
    return static_cast<u32>(rem);
}

bool is_zero(const std::vector<u32>& words) {
    return std::all_of(words.begin(), words.end(), [](u32 w) { return w == 0; });
}

// words = words * factor + addend, truncated to the array length.
void multiply_add(std::vector<u32>& words, u32 factor, u32 addend) {
    u64 carry = addend;
    for (u32& w : words) {
        // The product of two 32-bit numbers plus a 32-bit carry still fits 64 bits. The carry out
        // of the last word is dropped, which is the truncation.
        const u64 cur = u64{w} * factor + carry;
        w = static_cast<u32>(cur);
        carry = cur >> 32;
    }
}

// Two's complement: inverts each word and adds 1, with the carry running upwards. {1, 0} becomes
// {0xFFFFFFFF, 0xFFFFFFFF}, and zero stays zero.
void negate(std::vector<u32>& words) {
    u64 carry = 1;
    for (u32& w : words) {
        const u64 cur = u64{static_cast<u32>(~w)} + carry;
        w = static_cast<u32>(cur);
        carry = cur >> 32;
    }
}

// Stores a two-state 64-bit value into word 0 and 1; further words 0.
void store_u64(SignalValue& target, u64 v) {
    target.clear();
    if (target.num_words > 0) target.aval[0] = static_cast<u32>(v);
    if (target.num_words > 1) target.aval[1] = static_cast<u32>(v >> 32);
}

std::uint32_t char_state(char c) {
    switch (c) {
    case '0': return SignalValue::kZero;
    case '1': return SignalValue::kOne;
    case 'z':
    case 'Z':
    case '?': return SignalValue::kZ;
    default: return SignalValue::kX;
    }
}

}  // namespace

std::string binary(const SignalValue& value) {
    // Indexed by the state from get_bit, so the order must match the codes 0, 1, X, Z.
    static constexpr char kChars[] = {'0', '1', 'x', 'z'};
    std::string out(value.width, '0');
    for (u32 i = 0; i < value.width; ++i) out[value.width - 1 - i] = kChars[value.get_bit(i)];
    return out;
}

std::string radix(const SignalValue& value, unsigned bits_per_digit) {
    // Rounds up, so 10 bits in octal take 4 digits and the top one covers bit 9 alone.
    const u32 digits = (value.width + bits_per_digit - 1) / bits_per_digit;
    std::string out(digits, '0');
    for (u32 d = 0; d < digits; ++d) {
        bool any_x = false;
        bool any_z = false;
        u32 number = 0;
        for (unsigned b = 0; b < bits_per_digit; ++b) {
            const u32 bit = d * bits_per_digit + b;
            if (bit >= value.width) break;
            const u32 state = value.get_bit(bit);
            any_x |= state == SignalValue::kX;
            any_z |= state == SignalValue::kZ;
            number |= (state & 1u) << b;
        }
        // X wins over Z within a digit; number counts only when the digit has neither.
        out[digits - 1 - d] = any_x ? 'x' : any_z ? 'z' : kHexDigits[number];
    }
    return out;
}

std::string decimal(const SignalValue& value) {
    const bool some_x = value.has_x();
    const bool some_z = value.has_z();
    if (some_x || some_z) {
        // The counts separate a value that is wholly X or Z from a mixed one. With both X and Z
        // bits present the answer is "X".
        u32 x_count = 0;
        u32 z_count = 0;
        for (u32 i = 0; i < value.width; ++i) {
            const u32 s = value.get_bit(i);
            x_count += s == SignalValue::kX;
            z_count += s == SignalValue::kZ;
        }
        if (x_count == value.width) return "x";
        if (z_count == value.width) return "z";
        return some_x ? "X" : "Z";
    }
    std::vector<u32> words = known_bits(value);
    std::string out;
    // Dividing by 10 yields the lowest digit first, hence the reversal below. The loop body runs
    // at least once, so zero prints as "0" and not as an empty text.
    do {
        out.push_back(static_cast<char>('0' + divide(words, 10)));
    } while (!is_zero(words));
    std::reverse(out.begin(), out.end());
    return out;
}

std::string text(const SignalValue& value) {
    const std::vector<u32> words = known_bits(value);
    const u32 bytes = (value.width + 7) / 8;
    std::string out;
    for (u32 b = bytes; b-- > 0;) {
        // Bytes start at multiples of 8, so none straddles two words. A 16-bit 0x4142 gives 'A'
        // from bit 8 and then 'B' from bit 0.
        const u32 bit = b * 8;
        const char c = static_cast<char>((words[bit / 32] >> (bit % 32)) & 0xFFu);
        if (c != '\0') out.push_back(c);
    }
    return out;
}

// Looks at bit 0 only; for a value of width 0 get_bit returns kZero, so the result is vpi0.
PLI_INT32 scalar(const SignalValue& value) { return scalar_of(value.get_bit(0)); }

PLI_INT32 scalar_of(std::uint32_t state) {
    switch (state) {
    case SignalValue::kOne: return vpi1;
    case SignalValue::kX: return vpiX;
    case SignalValue::kZ: return vpiZ;
    default: return vpi0;
    }
}

void vector(const SignalValue& value, std::vector<s_vpi_vecval>& words) {
    words.resize(value.num_words);
    for (u32 i = 0; i < value.num_words; ++i) words[i] = to_client(value.aval[i], value.bval[i]);
}

bool read(const SignalValue& value, bool real_object, s_vpi_value& record, std::string& text_buffer,
          std::vector<s_vpi_vecval>& vector_buffer) {
    // The text formats break out to the shared pointer assignment at the end; the others fill the
    // record and return at once.
    switch (record.format) {
    case vpiBinStrVal: text_buffer = binary(value); break;
    case vpiOctStrVal: text_buffer = radix(value, 3); break;
    case vpiDecStrVal: text_buffer = decimal(value); break;
    case vpiHexStrVal: text_buffer = radix(value, 4); break;
    case vpiStringVal: text_buffer = text(value); break;
    case vpiScalarVal: record.value.scalar = scalar(value); return true;
    case vpiIntVal:
        if (real_object) {
            const double r = pattern_to_double(value);
            // Infinity and NaN have no integer value and read as 0.
            record.value.integer = std::isfinite(r) ? static_cast<PLI_INT32>(std::llround(r)) : 0;
        } else {
            record.value.integer = static_cast<PLI_INT32>(value.num_words ? value.aval[0] : 0);
        }
        return true;
    case vpiRealVal:
        if (real_object) {
            record.value.real = pattern_to_double(value);
        } else {
            // The unsigned value of the known bits (X and Z read 0).
            double r = 0.0;
            const std::vector<u32> words = known_bits(value);
            // Builds the number from the top word down: {5, 1} gives 1 * 4294967296 + 5 =
            // 4294967301. Values that need more than 53 bits are rounded to what a double can
            // hold.
            for (std::size_t i = words.size(); i-- > 0;) r = r * 4294967296.0 + words[i];
            record.value.real = r;
        }
        return true;
    case vpiVectorVal:
        vector(value, vector_buffer);
        // The record only borrows the buffer, so the pointer holds until the caller next changes
        // or destroys it.
        record.value.vector = vector_buffer.data();
        return true;
    default: return false;
    }
    record.value.str = text_buffer.data();
    return true;
}

// A null text or vector pointer gives Nothing; an unknown format or unreadable decimal text gives
// Unsupported. In these cases the target keeps its old value.
WriteResult write(SignalValue& target, bool real_object, const s_vpi_value& record) {
    switch (record.format) {
    case vpiBinStrVal:
        if (!record.value.str) return WriteResult::Nothing;
        parse_binary(record.value.str, target);
        return WriteResult::Written;
    case vpiOctStrVal:
    case vpiHexStrVal:
        if (!record.value.str) return WriteResult::Nothing;
        parse_radix(record.value.str, record.format == vpiOctStrVal ? 3 : 4, target);
        return WriteResult::Written;
    case vpiDecStrVal:
        if (!record.value.str) return WriteResult::Nothing;
        return parse_decimal(record.value.str, target) ? WriteResult::Written : WriteResult::Unsupported;
    case vpiStringVal:
        if (!record.value.str) return WriteResult::Nothing;
        parse_text(record.value.str, target);
        return WriteResult::Written;
    case vpiScalarVal: {
        const PLI_INT32 s = record.value.scalar;
        // Only bit 0 receives the scalar; the rest of the vector becomes 0, and so does bit 0 for
        // a code other than vpi1, vpiZ or vpiX.
        target.clear();
        target.set_bit(0, s == vpi1 ? SignalValue::kOne
                          : s == vpiZ ? SignalValue::kZ
                          : s == vpiX ? SignalValue::kX
                                      : SignalValue::kZero);
        return WriteResult::Written;
    }
    case vpiIntVal:
        if (real_object) {
            // The number is converted first and its pattern stored, so 3 is kept as the bits of
            // 3.0.
            store_u64(target, std::bit_cast<u64>(static_cast<double>(record.value.integer)));
        } else {
            target.clear();
            if (target.num_words > 0) target.aval[0] = static_cast<u32>(record.value.integer);
            // Cuts the number to the width: -1 written to 8 bits leaves 0xFF.
            target.mask_top();
        }
        return WriteResult::Written;
    case vpiRealVal: {
        const double r = record.value.real;
        if (real_object) {
            store_u64(target, std::bit_cast<u64>(r));
        } else {
            // Rounded to the nearest integer, as assigning a real to a vector does.
            const double rounded = std::isfinite(r) ? std::round(r) : 0.0;
            // The limit lies just under 2^63, so the cast to a signed 64-bit integer stays in
            // range; larger magnitudes are stored as 0.
            const bool fits = std::fabs(rounded) < 9.2e18;
            store_u64(target, fits ? static_cast<u64>(static_cast<std::int64_t>(rounded)) : 0);
            target.mask_top();
        }
        return WriteResult::Written;
    }
    case vpiVectorVal:
        if (!record.value.vector) return WriteResult::Nothing;
        // The record carries no word count, so the client's array must have num_words elements.
        for (u32 i = 0; i < target.num_words; ++i)
            from_client(record.value.vector[i], target.aval[i], target.bval[i]);
        target.mask_top();
        return WriteResult::Written;
    case vpiSuppressVal: return WriteResult::Nothing;
    default: return WriteResult::Unsupported;
    }
}

void parse_binary(const char* text, SignalValue& target) {
    SignalValue parsed(target.width);
    // A new SignalValue is all X; without this, bits the text does not reach would stay X instead
    // of 0.
    parsed.clear();
    const std::size_t len = std::strlen(text);
    // Reads from the end of the text, as the last character is bit 0. Leading characters beyond
    // the width are dropped: "101" into 2 bits stores 01.
    for (std::size_t pos = 0; pos < len && pos < target.width; ++pos)
        parsed.set_bit(static_cast<u32>(pos), char_state(text[len - 1 - pos]));
    target.aval = parsed.aval;
    target.bval = parsed.bval;
}

void parse_radix(const char* text, unsigned bits_per_digit, SignalValue& target) {
    const std::size_t len = std::strlen(text);
    SignalValue parsed(target.width);
    parsed.clear();
    for (std::size_t d = 0; d < len; ++d) {
        const std::size_t low = d * bits_per_digit;
        // Each digit has a fixed position counted from the right, so once one starts above the
        // width the remaining ones do too.
        if (low >= target.width) break;
        const char c = text[len - 1 - d];
        std::uint32_t number = 0;
        std::uint32_t fill = SignalValue::kZero;
        if (c >= '0' && c <= '9') number = static_cast<u32>(c - '0');
        else if (bits_per_digit == 4 && c >= 'a' && c <= 'f') number = static_cast<u32>(c - 'a' + 10);
        else if (bits_per_digit == 4 && c >= 'A' && c <= 'F') number = static_cast<u32>(c - 'A' + 10);
        else if (c == 'x' || c == 'X') fill = SignalValue::kX;
        else if (c == 'z' || c == 'Z' || c == '?') fill = SignalValue::kZ;
        if (number >= (1u << bits_per_digit)) number = 0;  // "8" or "9" in octal text
        for (unsigned b = 0; b < bits_per_digit; ++b) {
            // An x or z digit sets all its bits to that state. For "3F" in hexadecimal, F fills
            // bits 0 to 3 and 3 sets bits 4 and 5.
            const u32 state = fill != SignalValue::kZero ? fill : ((number >> b) & 1u);
            parsed.set_bit(static_cast<u32>(low + b), state);
        }
    }
    target.aval = parsed.aval;
    target.bval = parsed.bval;
    target.mask_top();
}

bool parse_decimal(const char* text, SignalValue& target) {
    std::string digits;
    for (const char* p = text; *p; ++p)
        if (*p != '_') digits.push_back(*p);
    if (digits == "x" || digits == "X") {
        target.fill_unknown();
        return true;
    }
    if (digits == "z" || digits == "Z" || digits == "?") {
        target.clear();
        // Z needs both aval and bval set, and going bit by bit leaves the bits above the width at
        // 0.
        for (u32 i = 0; i < target.width; ++i) target.set_bit(i, SignalValue::kZ);
        return true;
    }
    bool negative = false;
    std::size_t pos = 0;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        pos = 1;
    }
    // Nothing is left to read after an empty text, a lone sign or only underscores.
    if (pos >= digits.size()) return false;
    // Digits collect in a separate array, so a bad character halfway through leaves the target as
    // it was.
    std::vector<u32> words(target.num_words, 0);
    for (; pos < digits.size(); ++pos) {
        if (digits[pos] < '0' || digits[pos] > '9') return false;
        multiply_add(words, 10, static_cast<u32>(digits[pos] - '0'));
    }
    if (negative) negate(words);
    target.aval = words;
    std::fill(target.bval.begin(), target.bval.end(), 0u);
    // The result wraps to the width: in 8 bits "300" becomes 44 and "-5" becomes 251.
    target.mask_top();
    return true;
}

void parse_text(const char* text, SignalValue& target) {
    target.clear();
    const std::size_t len = std::strlen(text);
    for (std::size_t i = 0; i < len; ++i) {
        // The last character goes to bits 0 to 7, so "AB" in 16 bits is stored as 0x4142, the
        // layout that text() reads back.
        const auto byte = static_cast<unsigned char>(text[len - 1 - i]);
        for (u32 b = 0; b < 8; ++b) {
            const u64 bit = u64{i} * 8 + b;
            // Stops at the width, even inside a character; the leading characters of a longer text
            // are lost.
            if (bit >= target.width) return;
            target.set_bit(static_cast<u32>(bit), (byte >> b) & 1u);
        }
    }
}

}  // namespace korvel::vpi::value_format
