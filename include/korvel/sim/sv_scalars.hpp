#pragma once
// Scalar helpers of generated models: case equality, conversion to real,
// enumeration stepping, the streaming operator, $clog2 and $countones at run
// time, and the zero and sign extension markers left by code generation.

#include <bit>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"
#include "korvel/sim/sv_arrays.hpp"

namespace korvel::sim::helpers {

// Case equality of two-state operands by value; an x or z bit makes it false.
inline bool sv_case_eq(const core::Value4& a, const core::Value4& b) {
    if (a.has_unknown() || b.has_unknown()) return false;
    return a.to_uint64() == b.to_uint64();
}
template <typename A, typename B>
bool sv_case_eq(const A& a, const B& b) { return static_cast<bool>(a == b); }

template <typename T>
    requires std::is_arithmetic_v<T>
double sv_to_real(T v) { return static_cast<double>(v); }
inline double sv_to_real(const core::Value4& v) { return static_cast<double>(static_cast<int64_t>(v.to_uint64())); }
inline double sv_to_real(const core::Logic4& v) { return v.is_one() ? 1.0 : 0.0; }

// ---- Enumeration stepping for enumerations whose values run from 0 to 2^w - 1.

inline uint64_t sv_enum_mask(uint32_t w) { return w >= 64 ? ~uint64_t{0} : (uint64_t{1} << w) - 1; }
template <SvPacked T>
core::Value4 sv_enum_first(const T& x) { return core::Value4(x.width(), 0); }
template <SvPacked T>
core::Value4 sv_enum_last(const T& x) { return core::Value4(x.width(), sv_enum_mask(x.width())); }
// The member count 2^w, in a value wide enough to hold it.
template <SvPacked T>
core::Value4 sv_enum_num(const T& x) {
    const uint32_t w = x.width();
    if (w >= 64) return core::Value4(w + 1, 0);
    const uint32_t result_width = w + 1 > 32 ? w + 1 : 32;
    return core::Value4(result_width, uint64_t{1} << w);
}
template <SvPacked T>
core::Value4 sv_enum_next(const T& x) {
    return core::Value4(x.width(), (x.to_uint64() + 1) & sv_enum_mask(x.width()));
}
template <SvPacked T>
core::Value4 sv_enum_prev(const T& x) {
    return core::Value4(x.width(), (x.to_uint64() - 1) & sv_enum_mask(x.width()));
}
// Explicit-valued enumerations: `values` sorted ascending (compared as unsigned).
template <SvPacked T>
core::Value4 sv_enum_next(const T& x, const std::vector<int64_t>& values) {
    if (values.empty()) return core::Value4(x.width(), x.to_uint64());
    const uint64_t v = x.to_uint64();
    for (int64_t candidate : values) {
        if (static_cast<uint64_t>(candidate) > v) return core::Value4(x.width(), static_cast<uint64_t>(candidate));
    }
    return core::Value4(x.width(), static_cast<uint64_t>(values.front()));
}
template <SvPacked T>
core::Value4 sv_enum_prev(const T& x, const std::vector<int64_t>& values) {
    if (values.empty()) return core::Value4(x.width(), x.to_uint64());
    const uint64_t v = x.to_uint64();
    for (size_t i = 0; i < values.size(); ++i) {
        if (static_cast<uint64_t>(values[i]) >= v) {
            const int64_t chosen = i == 0 ? values.back() : values[i - 1];
            return core::Value4(x.width(), static_cast<uint64_t>(chosen));
        }
    }
    return core::Value4(x.width(), static_cast<uint64_t>(values.back()));
}

// Streaming operator {<<slice{value}}: slices taken from bit 0 upwards are
// placed in reverse order; bits that would land beyond the width are dropped.
inline core::Value4 sv_stream_reverse(const core::Value4& value, uint32_t slice) {
    const uint32_t w = value.width();
    if (slice == 0 || slice >= w) return value;
    const uint32_t n = (w + slice - 1) / slice;
    core::Value4 result(w, 0);
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t target = static_cast<uint64_t>(n - 1 - i) * slice;
        for (uint32_t b = 0; b < slice; ++b) {
            const uint64_t src = static_cast<uint64_t>(i) * slice + b;
            const uint64_t dst = target + b;
            if (src >= w || dst >= w) continue;
            result.set_bit(dst, value.get_bit(src));
        }
    }
    return result;
}
template <typename T>
T sv_stream_reverse(const T& value, uint32_t) { return value; }

inline uint32_t sv_clog2_uint64(uint64_t v) { return v <= 1 ? 0 : static_cast<uint32_t>(std::bit_width(v - 1)); }
inline uint32_t sv_clog2(const core::Value4& x) { return sv_clog2_uint64(x.to_uint64()); }
inline uint32_t sv_clog2(const core::Logic4& x) { return sv_clog2_uint64(x.to_uint64()); }
template <std::integral T>
uint32_t sv_clog2(T x) { return sv_clog2_uint64(static_cast<uint64_t>(x)); }

inline uint32_t sv_countones(const core::Value4& v) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < v.word_count(); ++i) count += std::popcount(v.aval_word(i) & ~v.bval_word(i));
    return count;
}
inline uint32_t sv_countones(const core::Logic4& v) { return v.is_one() ? 1u : 0u; }
// $onehot, $onehot0 (counting the bits that are 1) and $isunknown (any bit x or z).
template <typename T>
core::Logic4 sv_onehot(const T& v) { return core::Logic4(sv_countones(v) == 1u); }
template <typename T>
core::Logic4 sv_onehot0(const T& v) { return core::Logic4(sv_countones(v) <= 1u); }
template <typename T>
core::Logic4 sv_isunknown(const T& v) { return core::Logic4(v.has_unknown()); }

// ---- Extension markers left by code generation: zero or sign extension to `width`.

inline core::Value4 __zext(const core::Value4& v, uint32_t width) { return v.zero_extend(width); }
inline core::Value4 __zext(const core::Logic4& v, uint32_t width) { return core::Value4(v).zero_extend(width); }
inline core::Value4 __zext(int v, uint32_t width) {
    return core::Value4(32, static_cast<uint32_t>(v)).zero_extend(width);
}
inline core::Value4 __zext(uint64_t v, uint32_t width) { return core::Value4(64, v).zero_extend(width); }
inline core::Value4 __sext(const core::Value4& v, uint32_t width) { return v.sign_extend(width); }
inline core::Value4 __sext(const core::Logic4& v, uint32_t width) { return core::Value4(v).sign_extend(width); }
inline core::Value4 __sext(int v, uint32_t width) {
    return core::Value4(32, static_cast<uint32_t>(v)).sign_extend(width);
}

}  // namespace korvel::sim::helpers
