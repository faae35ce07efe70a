#pragma once

// Internal helpers shared by the SvInt implementation files: raw word access and word-level
// primitives. Not part of the library's interface.

#include <cstdint>
#include <vector>

// cpp_int's headers trip false "may be used uninitialized" warnings of g++ 12.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/multiprecision/cpp_int.hpp>
#pragma GCC diagnostic pop

#include "sv/numeric/sv_int.hpp"

namespace korvel::sv {

using BigInt = boost::multiprecision::cpp_int;

class SvIntOps {
public:
    static uint64_t* val(SvInt& v) { return v.val_words(); }
    static uint64_t* unk(SvInt& v) { return v.unk_words(); }
    static const uint64_t* val(const SvInt& v) { return v.val_words(); }
    static const uint64_t* unk(const SvInt& v) { return v.unk_words(); }
    static void normalize(SvInt& v) { v.normalize(); }
    // A zero value of the given width and signedness.
    static SvInt zero(uint32_t width, bool is_signed) { return SvInt(width, 0, is_signed); }
    static uint32_t words(uint32_t width) { return SvInt::words_for(width); }
    static uint32_t words(const SvInt& v) { return SvInt::words_for(v.width_); }

    // The value's bits as a number: two's complement when `as_signed`. No x/z bits allowed.
    static BigInt to_big(const SvInt& v, bool as_signed);
    // `n` modulo 2^width as a value of that width.
    static SvInt from_big(const BigInt& n, uint32_t width, bool is_signed);
};

// Mask of the valid bits of the top word of a `width`-bit value.
inline uint64_t top_word_mask(uint32_t width) {
    uint32_t rem = width % 64;
    return rem == 0 ? ~uint64_t(0) : (uint64_t(1) << rem) - 1;
}

// Sets bits [lo, hi) of the planes to `bit`.
void fill_bits(uint64_t* val, uint64_t* unk, uint32_t lo, uint32_t hi, Logic bit);

// Shifts `count` words left/right by `amount` bits (zeros shifted in).
void shift_words_left(uint64_t* words, uint32_t count, uint64_t amount);
void shift_words_right(uint64_t* words, uint32_t count, uint64_t amount);

}  // namespace korvel::sv
