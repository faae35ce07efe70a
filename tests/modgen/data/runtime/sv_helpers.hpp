// Test stand-in for the generated sv_helpers.hpp: the array class and the net
// resolution functions that generated module classes use, with the signatures
// and semantics the simulator program generator provides.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"

namespace korvel::sim {

using core::Logic4;
using core::Logic4State;
using core::Value4;

class SvArray {
public:
    SvArray(uint32_t width, unsigned long count) : data_(count, Value4(width, 0ULL)) {}
    SvArray(uint32_t width, unsigned long count, const Value4& fill) : data_(count, Value4(width, fill)) {}
    // The list length sets the element count, and each element is built with the array's width,
    // not the width of the value supplied.
    SvArray(uint32_t width, std::initializer_list<Value4> values) {
        for (const auto& v : values) data_.emplace_back(width, v);
    }
    // Bounds-checked through at(): an index equal to size() throws std::out_of_range instead of
    // growing the array.
    Value4& operator[](uint64_t i) { return data_.at(i); }
    const Value4& operator[](uint64_t i) const { return data_.at(i); }
    size_t size() const { return data_.size(); }

    std::vector<Value4> data_;
};

class AssociativeArray {
public:
    explicit AssociativeArray(uint32_t width) : width_(width) {}
    uint32_t width_;
    std::map<uint64_t, Value4> data_;
};

namespace detail {

// Z means not driving, so the other side wins; two equal drivers keep their value, and other pairs
// conflict. For example, Z with 1 gives 1, and 0 with 1 gives X.
inline Logic4State tri_bit(Logic4State a, Logic4State b) {
    if (a == Logic4State::Z) return b;
    if (b == Logic4State::Z) return a;
    return a == b ? a : Logic4State::X;
}

// Replaces only Z; an X from a conflict passes through unchanged.
inline Logic4State pull_bit(Logic4State s, Logic4State pull) { return s == Logic4State::Z ? pull : s; }

template <class BitFn>
Value4 per_bit(const Value4& a, const Value4& b, BitFn fn) {
    Value4 r(a.width(), 0ULL);
    // The result takes the width of a. Bits that b lacks count as Z, so with a 4-bit a and a 2-bit
    // b, tri_bit returns bits 2 and 3 of a unchanged. Extra bits of b are ignored.
    for (uint32_t i = 0; i < a.width(); ++i)
        r.set_bit(i, fn(a.get_bit(i), i < b.width() ? b.get_bit(i) : Logic4State::Z));
    return r;
}

}  // namespace detail

// All bits are Z, the neutral input of tri_bit: resolving this value with a driver of the same
// width returns that driver.
inline Value4 sv_undriven(uint32_t w) {
    Value4 v(w, 0ULL);
    for (uint32_t i = 0; i < w; ++i) v.set_bit(i, Logic4State::Z);
    return v;
}

inline Logic4 sv_tri_resolve(Logic4 a, Logic4 b) { return detail::tri_bit(a.state(), b.state()); }
inline Value4 sv_tri_resolve(const Value4& a, const Value4& b) { return detail::per_bit(a, b, detail::tri_bit); }

// The pull is applied after both drivers are combined. Z with 1 gives 1; pulling each side first
// would set 0 against 1 and give X.
inline Logic4 sv_tri0_resolve(Logic4 a, Logic4 b) {
    return detail::pull_bit(detail::tri_bit(a.state(), b.state()), Logic4State::ZERO);
}
inline Value4 sv_tri0_resolve(const Value4& a, const Value4& b) {
    return detail::per_bit(a, b, [](Logic4State x, Logic4State y) {
        return detail::pull_bit(detail::tri_bit(x, y), Logic4State::ZERO);
    });
}

// Differs from the tri0 form only when both sides are Z, where the result is 1 instead of 0.
inline Logic4 sv_tri1_resolve(Logic4 a, Logic4 b) {
    return detail::pull_bit(detail::tri_bit(a.state(), b.state()), Logic4State::ONE);
}
inline Value4 sv_tri1_resolve(const Value4& a, const Value4& b) {
    return detail::per_bit(a, b, [](Logic4State x, Logic4State y) {
        return detail::pull_bit(detail::tri_bit(x, y), Logic4State::ONE);
    });
}

inline Logic4 sv_wand_resolve(Logic4 a, Logic4 b) { return a & b; }
// The result is rebuilt at the width of a, so the left operand fixes the width here as it does in
// per_bit.
inline Value4 sv_wand_resolve(const Value4& a, const Value4& b) { return Value4(a.width(), a & b); }
inline Logic4 sv_wor_resolve(Logic4 a, Logic4 b) { return a | b; }
inline Value4 sv_wor_resolve(const Value4& a, const Value4& b) { return Value4(a.width(), a | b); }

}  // namespace korvel::sim
