// SvInt::to_string: decimal, binary, octal and hexadecimal renderings.

#include <algorithm>
#include <string>
#include <vector>

#include "sv/numeric/sv_int.hpp"

namespace korvel::sv {

namespace {

char base_letter(LiteralBase base) {
    switch (base) {
        case LiteralBase::Binary: return 'b';
        case LiteralBase::Octal: return 'o';
        case LiteralBase::Decimal: return 'd';
        case LiteralBase::Hex: return 'h';
    }
    return 'd';
}

// Decimal has no fixed bit count per digit and gives 0. power_of_two_digits divides by this
// result, so to_string tests for Decimal before it calls here.
uint32_t bits_per_digit(LiteralBase base) {
    switch (base) {
        case LiteralBase::Binary: return 1;
        case LiteralBase::Octal: return 3;
        case LiteralBase::Hex: return 4;
        case LiteralBase::Decimal: break;
    }
    return 0;
}

// Digits of a power-of-two base, most significant first, leading zero digits removed except
// the one kept before a leading x/z digit.
std::string power_of_two_digits(const SvInt& v, uint32_t bits) {
    uint32_t width = v.get_bit_width();
    // Rounds up, so the top digit may cover fewer bits: 10 bits in octal give 4 digits, the first
    // holding bit 9 alone.
    uint32_t count = (width + bits - 1) / bits;
    std::string digits;
    digits.reserve(count);
    for (uint32_t d = count; d-- > 0;) {
        uint32_t lo = d * bits;
        uint32_t hi = std::min(lo + bits, width);
        unsigned number = 0;
        // all_z starts true, which is sound because each digit covers at least one bit. A digit
        // prints z only if all its bits are z; a mix of z with other bits prints x.
        bool any_unknown = false, all_z = true;
        for (uint32_t i = hi; i-- > lo;) {
            Logic b = v.bit(i);
            // An x or z bit adds 0 here, which does no harm because number is used only for digits
            // without unknown bits.
            number = number * 2 + (b == Logic::One ? 1 : 0);
            any_unknown |= is_unknown(b);
            all_z &= b == Logic::Z;
        }
        if (all_z)
            digits += 'z';
        else if (any_unknown)
            digits += 'x';
        else
            digits += "0123456789abcdef"[number];
    }
    size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    // A literal whose leading digit is x or z is padded with that digit when read back, so one 0
    // stays in front: digits 000x become 0x, not x.
    if (first > 0 && (digits[first] == 'x' || digits[first] == 'z')) --first;
    return digits.substr(first);
}

// Decimal digits of a known unsigned value.
std::string unsigned_decimal(const SvInt& v) {
    if (v.get_bit_width() <= 64) return std::to_string(v.value_words()[0]);
    // Repeated division by 10^19, collecting 19 digits per step, least significant first.
    constexpr uint64_t chunk = 10000000000000000000ull;
    // A copy, because the division below overwrites the words with the quotient.
    std::vector<uint64_t> words(v.value_words().begin(), v.value_words().end());
    std::vector<uint64_t> chunks;
    auto nonzero = [&] { return std::any_of(words.begin(), words.end(), [](uint64_t w) { return w != 0; }); };
    while (nonzero()) {
        unsigned __int128 rem = 0;
        for (size_t i = words.size(); i-- > 0;) {
            // rem is below chunk, so cur / chunk stays below 2^64 and the cast of the quotient
            // loses nothing.
            unsigned __int128 cur = (rem << 64) | words[i];
            words[i] = uint64_t(cur / chunk);
            rem = cur % chunk;
        }
        chunks.push_back(uint64_t(rem));
    }
    if (chunks.empty()) return "0";
    std::string out = std::to_string(chunks.back());
    // Chunks below the top one need their leading zeros: 10^19 + 5 gives the chunks 5 and 1,
    // printed as 1, then 18 zeros, then 5.
    for (size_t i = chunks.size() - 1; i-- > 0;) {
        std::string part = std::to_string(chunks[i]);
        out.append(19 - part.size(), '0').append(part);
    }
    return out;
}

}  // namespace

std::string SvInt::to_string(LiteralBase base, bool with_prefix, uint32_t threshold) const {
    // Keeps the truncation below from being asked for a width of 0.
    threshold = std::max<uint32_t>(threshold, 1);
    std::string prefix;
    if (with_prefix) {
        prefix = std::to_string(width_) + "'";
        if (signed_) prefix += 's';
        prefix += base_letter(base);
    }
    std::string out;
    if (width_ > threshold) {
        // The prefix states the full width while the digits come from the truncated value. That
        // value is made unsigned so that no minus sign can follow the dots.
        out.append(prefix).append("...").append(trunc(threshold).with_signed(false).to_string(base));
        return out;
    }
    if (base != LiteralBase::Decimal) {
        out.append(prefix).append(power_of_two_digits(*this, bits_per_digit(base)));
    } else if (unknown_) {
        // Decimal digits do not map to bits, so one letter stands for the whole value. This test
        // comes before the sign test because unsigned_decimal needs known bits.
        out.append(prefix).append(is_all_z() ? "z" : "x");
    } else if (is_negative()) {
        // The sign goes before the prefix and the digits are the magnitude: an 8-bit signed -5
        // prints as -8'sd5.
        out.append(1, '-').append(prefix).append(unsigned_decimal((-*this).with_signed(false)));
    } else {
        out.append(prefix).append(unsigned_decimal(with_signed(false)));
    }
    return out;
}

}  // namespace korvel::sv
