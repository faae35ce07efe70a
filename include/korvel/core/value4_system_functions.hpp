#pragma once
// System functions that generated code evaluates at run time (IEEE 1800 20.5, 20.8, 20.9),
// over the operand's Value4 and giving the function's declared result type: integer
// results are 32-bit signed Value4s, bit results one-bit values, reals doubles.

#include <bit>
#include <cmath>
#include <cstdint>

#include "korvel/core/value4.hpp"

namespace korvel::core::ex {

// The bits of x that are known ones; x and z bits read as 0.
inline Value4 known_ones(const Value4& x) {
    if (!x.has_unknown()) return x;
    Value4 r(x.width(), 0);
    for (uint32_t i = 0; i < x.word_count(); ++i) r.set_word(i, x.aval_word(i) & ~x.bval_word(i), 0);
    return r;
}

// Number of bits of x that are 1; x and z bits are not counted.
inline uint32_t count_ones(const Value4& x) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < x.word_count(); ++i) n += static_cast<uint32_t>(std::popcount(x.aval_word(i) & ~x.bval_word(i)));
    return n;
}

inline Value4 countones(const Value4& x) { return Value4(32, static_cast<uint64_t>(count_ones(x))); }
inline Value4 onehot(const Value4& x) { return Value4(1, count_ones(x) == 1 ? 1u : 0u); }
inline Value4 onehot0(const Value4& x) { return Value4(1, count_ones(x) <= 1 ? 1u : 0u); }
inline Value4 isunknown(const Value4& x) { return Value4(1, x.has_unknown() ? 1u : 0u); }

// Ceiling of log2 of x read as unsigned; 0 for 0 and 1, x when x has unknown bits.
inline Value4 clog2(const Value4& x) {
    if (x.has_unknown()) return Value4(32);
    // clog2(x) is the number of significant bits of x - 1.
    const Value4 below = Value4::sub(x, Value4(x.width(), 1));
    if (x.is_zero()) return Value4(32, 0);
    for (uint32_t i = below.word_count(); i-- > 0;) {
        const uint32_t word = below.aval_word(i);
        if (word) return Value4(32, static_cast<uint64_t>(32 * i + static_cast<uint32_t>(std::bit_width(word))));
    }
    return Value4(32, 0);
}

// $rtoi: the real truncated toward zero, as an integer.
inline Value4 rtoi(double r) {
    if (!std::isfinite(r)) return Value4(32);
    // The low 32 bits of the truncated value, for any magnitude.
    return Value4(32, static_cast<int64_t>(std::fmod(std::trunc(r), 4294967296.0)));
}

inline Value4 realtobits(double r) { return Value4(64, std::bit_cast<uint64_t>(r)); }
inline double bitstoreal(const Value4& x) { return std::bit_cast<double>(known_ones(x).to_uint64()); }
// $shortrealtobits / $bitstoshortreal: the single-precision pattern (the real rounded to it).
inline Value4 shortrealtobits(double r) { return Value4(32, std::bit_cast<uint32_t>(static_cast<float>(r))); }
inline double bitstoshortreal(const Value4& x) {
    return std::bit_cast<float>(static_cast<uint32_t>(known_ones(x).to_uint64()));
}

}  // namespace korvel::core::ex
