#pragma once
// Helpers for the four-state value tests: building values from bit strings and a
// bit-by-bit reference model that the word-level implementation is checked against.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "korvel/core/logic4.hpp"

namespace korvel::core::test {

// "01xz" text, most significant bit first, as a value of that many bits.
inline Value4 bits(const std::string& text) {
    Value4 v(static_cast<uint32_t>(text.size()), 0);
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[text.size() - 1 - k];
        v.set_bit(k, c == '1' ? Logic4State::ONE : c == 'x' ? Logic4State::X : c == 'z' ? Logic4State::Z : Logic4State::ZERO);
    }
    return v;
}

// Random known value of width w.
inline Value4 random_known(std::mt19937_64& rng, uint32_t w) {
    Value4 v(w, 0);
    for (uint32_t i = 0; i < v.word_count(); ++i) v.set_word(i, static_cast<uint32_t>(rng()), 0);
    return v;
}

// Random four-state value of width w (roughly one bit in eight unknown).
inline Value4 random_four_state(std::mt19937_64& rng, uint32_t w) {
    Value4 v(w, 0);
    for (uint32_t i = 0; i < v.word_count(); ++i) {
        const auto b = static_cast<uint32_t>(rng() & rng() & rng());
        v.set_word(i, static_cast<uint32_t>(rng()), b);
    }
    return v;
}

// Unsigned reference arithmetic on bit vectors (bit 0 first), kept deliberately
// simple and independent of the word-level code.
using RefBits = std::vector<int>;

inline RefBits ref_of(const Value4& v, uint32_t w) {
    RefBits r(w, 0);
    for (uint32_t i = 0; i < w && i < v.width(); ++i) r[i] = v.get_bit(i) == Logic4State::ONE;
    return r;
}
inline Value4 value_of(const RefBits& r) {
    Value4 v(static_cast<uint32_t>(r.size()), 0);
    for (size_t i = 0; i < r.size(); ++i) v.set_bit(i, r[i] ? Logic4State::ONE : Logic4State::ZERO);
    return v;
}
inline RefBits ref_add(const RefBits& a, const RefBits& b) {
    RefBits r(a.size());
    int c = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int s = a[i] + b[i] + c;
        r[i] = s & 1;
        c = s >> 1;
    }
    return r;
}
inline RefBits ref_not(const RefBits& a) {
    RefBits r(a.size());
    for (size_t i = 0; i < a.size(); ++i) r[i] = !a[i];
    return r;
}
inline RefBits ref_neg(const RefBits& a) {
    RefBits one(a.size(), 0);
    if (!one.empty()) one[0] = 1;
    return ref_add(ref_not(a), one);
}
inline RefBits ref_sub(const RefBits& a, const RefBits& b) { return ref_add(a, ref_neg(b)); }
inline RefBits ref_mul(const RefBits& a, const RefBits& b) {
    RefBits r(a.size(), 0);
    for (size_t i = 0; i < b.size(); ++i) {
        if (!b[i]) continue;
        RefBits shifted(a.size(), 0);
        for (size_t k = i; k < a.size(); ++k) shifted[k] = a[k - i];
        r = ref_add(r, shifted);
    }
    return r;
}
inline int ref_cmp(const RefBits& a, const RefBits& b) {
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}
inline void ref_divmod(const RefBits& a, const RefBits& b, RefBits& q, RefBits& rem) {
    q.assign(a.size(), 0);
    rem.assign(a.size(), 0);
    for (size_t i = a.size(); i-- > 0;) {
        for (size_t k = rem.size(); k-- > 1;) rem[k] = rem[k - 1];
        rem[0] = a[i];
        if (ref_cmp(rem, b) >= 0) {
            rem = ref_sub(rem, b);
            q[i] = 1;
        }
    }
}

}  // namespace korvel::core::test
