#pragma once
// Operations that generated code calls for SystemVerilog expressions, with
// IEEE 1800 clause 11 four-state results. Every operand is a Value4 of the width
// its expression has after sizing (the code generator inserts the conversions),
// and every result is a Value4 of the operation's own width: comparisons and
// logical operators give one bit that is x when the result is ambiguous.

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"
#include "korvel/core/value4_kernels.hpp"
#include "korvel/core/value4_system_functions.hpp"

namespace korvel::core {
template <class T>
class NextStateValue;
template <class T>
class NextStateBits;
}  // namespace korvel::core

namespace korvel::core::ex {

// Before a non-blocking write of some bits of a variable: a next-state buffer that remembers
// whether it was written takes the variable's current value when nothing wrote it since the
// last commit (NextStateValue::sync_unwritten); other buffers are left as they are.
template <class Buffer, class Current>
void sync_unwritten(Buffer&, const Current&) {}
template <class T, class Current>
void sync_unwritten(NextStateValue<T>& next, const Current& current) {
    next.sync_unwritten(current);
}

// A write of bits of a buffer that remembers which bits were written (NextStateBits).
template <class T>
void write(NextStateBits<T>& x, int64_t low, uint32_t w, const Value4& value) {
    x.write_bits(low, w, value);
}

// The out-of-line paths of the inlined operations below.
inline Value4 eq_wide(const Value4& a, const Value4& b);
inline int signed_order(const Value4& a, const Value4& b);
inline std::optional<int64_t> index_wide(const Value4& i, bool is_signed);
inline Value4 read_outside(const Value4& x, int64_t low, uint32_t w);

// ---- operands ----------------------------------------------------------------------------

// A stored Value4 read as an operand of w bits: the value itself when it has that
// width (the usual case: no copy), else the value resized into `resized`, a
// temporary that lives until the end of the full expression holding the read.
KORVEL_VALUE4_HOT const Value4& v(const Value4& x, uint32_t w, Value4&& resized = Value4()) {
    if (x.width() == w) [[likely]]
        return x;
    resized = Value4(w, x);
    return resized;
}

// Any other stored representation of an integral value as a Value4 of w bits: a
// one-bit Logic4 or bit reference, or a C++ integer local.
template <class T>
KORVEL_VALUE4_HOT Value4 v(const T& x, uint32_t w) {
    using B = std::remove_cvref_t<T>;
    if constexpr (std::same_as<B, bool>) {
        return Value4(w, static_cast<uint64_t>(x));
    } else if constexpr (std::integral<B>) {
        return Value4(w, static_cast<int64_t>(x));
    } else if (w == 1) {
        return Value4(Logic4(x));  // a one-bit read (a condition, a clock): no resize
    } else {
        return Value4(w, Value4(Logic4(x)));
    }
}

// A constant written as four-state digits, most significant first ("01xz").
inline Value4 bits(std::string_view digits) {
    const auto w = static_cast<uint32_t>(digits.size());
    Value4 r(w, 0);
    for (uint32_t i = 0; i < w; ++i) {
        const char c = digits[w - 1 - i];
        r.set_bit(i, c == '1' ? Logic4State::ONE : c == '0' ? Logic4State::ZERO : c == 'z' ? Logic4State::Z
                                                                                            : Logic4State::X);
    }
    return r;
}

KORVEL_VALUE4_HOT Value4 truth(bool b) { return Value4(1, b ? 1u : 0u); }

// Marks the lambda that holds the four-state path of an expression whose known-value
// form is tried first: kept out of line, so that the code run while values are known
// stays small.
#define KORVEL_FOUR_STATE_PATH __attribute__((noinline, cold))

// ---- known values as plain words ------------------------------------------------------------
// Generated code computes an expression of at most 64 bits on uint64_t words when
// every value it reads is known (no x or z bit): the four-state result is then
// the two-state one.

// A Value4 counts as known when it has no x or z bit and its planes are held inline
// (at most 64 bits): word() then reads its aval plane with no further test. A wider
// stored value read as a narrower operand takes the four-state path. (The inline bval
// words of a wider value are never zero: one test tells both.)
KORVEL_VALUE4_HOT bool is_known(const Value4& x) { return x.bval64() == 0; }
KORVEL_VALUE4_HOT bool is_known(Logic4 x) { return x.state() == Logic4State::ZERO || x.state() == Logic4State::ONE; }
template <std::integral T>
KORVEL_VALUE4_HOT bool is_known(T) {
    return true;
}

// The low w bits of a known stored value, as v(x, w) would read them (call only
// after is_known(x) held).
KORVEL_VALUE4_HOT uint64_t word(const Value4& x, uint32_t w) { return x.aval64() & detail::mask64(w); }
KORVEL_VALUE4_HOT uint64_t word(Logic4 x, uint32_t w) { return w == 0 ? 0 : uint64_t{x.is_one()}; }
template <std::integral T>
KORVEL_VALUE4_HOT uint64_t word(T x, uint32_t w) {
    return static_cast<uint64_t>(static_cast<int64_t>(x)) & detail::mask64(w);
}

KORVEL_VALUE4_HOT int64_t signed_word(uint64_t x, uint32_t w) { return detail::sign_extend64(x, w); }
KORVEL_VALUE4_HOT uint64_t sign_extend_word(uint64_t x, uint32_t w) { return static_cast<uint64_t>(signed_word(x, w)); }

// x << n and x >> n within w bits; an arithmetic shift fills with x's sign bit.
KORVEL_VALUE4_HOT uint64_t shift_left_word(uint64_t x, uint64_t n, uint32_t w) {
    return n >= w ? 0 : (x << n) & detail::mask64(w);
}
KORVEL_VALUE4_HOT uint64_t shift_right_word(uint64_t x, uint64_t n, uint32_t w, bool arithmetic) {
    if (!arithmetic) return n >= w ? 0 : x >> n;
    return static_cast<uint64_t>(signed_word(x, w) >> (n >= w ? w - 1 : n)) & detail::mask64(w);
}

// ---- sizing -------------------------------------------------------------------------------

// x truncated or extended to w bits; sign-extended when x is signed.
inline Value4 resize(const Value4& x, uint32_t w, bool is_signed) {
    if (!is_signed || w <= x.width()) return Value4(w, x);
    return x.sign_extend(w);
}

// x and z bits count as 0 (IEEE 1800 6.12.2).
inline double to_real(const Value4& x, bool is_signed) {
    if (x.has_unknown()) return to_real(known_ones(x), is_signed);
    if (x.width() <= 64) return is_signed ? static_cast<double>(x.to_int64()) : static_cast<double>(x.to_uint64());
    const bool negative = is_signed && x.get_bit(x.width() - 1) == Logic4State::ONE;
    const Value4 magnitude = negative ? Value4::neg(x) : x;
    double r = 0.0;
    for (uint32_t i = magnitude.word_count(); i-- > 0;) r = r * 4294967296.0 + magnitude.aval_word(i);
    return negative ? -r : r;
}

// A real rounded to the nearest integer (ties away from zero) in w bits (IEEE 1800 6.12.2).
inline Value4 from_real(double r, uint32_t w) {
    if (!std::isfinite(r)) return Value4(w);
    const double rounded = std::round(r);
    const bool negative = rounded < 0;
    double magnitude = std::fabs(rounded);
    Value4 out(w, 0);
    for (uint32_t i = 0; i < out.word_count() && magnitude >= 1.0; ++i) {
        const double word = std::fmod(magnitude, 4294967296.0);
        out.set_word(i, static_cast<uint32_t>(word), 0);
        magnitude = std::floor(magnitude / 4294967296.0);
    }
    out = Value4(w, out);
    return negative ? Value4::neg(out) : out;
}

// ---- truth values and logical operators ----------------------------------------------------

KORVEL_VALUE4_HOT Logic4State test(const Value4& x) { return x.reduce_or().state(); }

KORVEL_VALUE4_HOT bool known(Logic4State s) { return s == Logic4State::ZERO || s == Logic4State::ONE; }
KORVEL_VALUE4_HOT Value4 from_state(Logic4State s) { return Value4(Logic4(known(s) ? s : Logic4State::X)); }
KORVEL_VALUE4_HOT Logic4State negate(Logic4State s) {
    return s == Logic4State::ZERO ? Logic4State::ONE : s == Logic4State::ONE ? Logic4State::ZERO : Logic4State::X;
}
KORVEL_VALUE4_HOT Logic4State both(Logic4State a, Logic4State b) {
    if (a == Logic4State::ZERO || b == Logic4State::ZERO) return Logic4State::ZERO;
    return a == Logic4State::ONE && b == Logic4State::ONE ? Logic4State::ONE : Logic4State::X;
}
KORVEL_VALUE4_HOT Logic4State either(Logic4State a, Logic4State b) {
    if (a == Logic4State::ONE || b == Logic4State::ONE) return Logic4State::ONE;
    return a == Logic4State::ZERO && b == Logic4State::ZERO ? Logic4State::ZERO : Logic4State::X;
}

KORVEL_VALUE4_HOT Value4 logical_not(const Value4& x) { return from_state(negate(test(x))); }
KORVEL_VALUE4_HOT Value4 logical_and(const Value4& a, const Value4& b) { return from_state(both(test(a), test(b))); }
KORVEL_VALUE4_HOT Value4 logical_or(const Value4& a, const Value4& b) { return from_state(either(test(a), test(b))); }
KORVEL_VALUE4_HOT Value4 implies(const Value4& a, const Value4& b) { return from_state(either(negate(test(a)), test(b))); }
inline Value4 equivalent(const Value4& a, const Value4& b) {
    const Logic4State x = test(a), y = test(b);
    if (!known(x) || !known(y)) return Value4(1);
    return truth(x == y);
}

// Reductions as one-bit values.
KORVEL_VALUE4_HOT Value4 reduce(Logic4 r, bool invert) { return from_state(invert ? negate(r.state()) : r.state()); }

// True only for a known nonzero value (a condition that holds).
KORVEL_VALUE4_HOT bool holds(const Value4& x) { return test(x) == Logic4State::ONE; }

// The number of iterations of a repeat loop: a count with x or z bits, or a negative one,
// runs no iteration (IEEE 1800 12.7.2).
inline int64_t loop_count(const Value4& x, bool is_signed) {
    if (x.has_unknown()) return 0;
    if (is_signed && x.get_bit(x.width() - 1) == Logic4State::ONE) return 0;
    if (x.width() > 63 && !x.slice(x.width() - 1, 63).is_zero()) return INT64_MAX;
    return static_cast<int64_t>(x.to_uint64());
}

// ---- comparisons --------------------------------------------------------------------------

// a == b: 0 when a known bit differs, x when an unknown bit leaves it open, else 1.
KORVEL_VALUE4_HOT Value4 eq(const Value4& a, const Value4& b) {
    if (a.word_count() <= 2 && b.word_count() <= 2) [[likely]] {
        const uint64_t unk = a.bval64() | b.bval64();
        if ((a.aval64() ^ b.aval64()) & ~unk) return truth(false);
        return unk ? Value4(Logic4(Logic4State::X)) : truth(true);
    }
    return eq_wide(a, b);
}
inline Value4 eq_wide(const Value4& a, const Value4& b) {
    bool unknown = false;
    const uint32_t n = std::max(a.word_count(), b.word_count());
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t unk = a.bval_word(i) | b.bval_word(i);
        if ((a.aval_word(i) ^ b.aval_word(i)) & ~unk) return truth(false);
        if (unk) unknown = true;
    }
    return unknown ? Value4(1) : truth(true);
}
KORVEL_VALUE4_HOT Value4 ne(const Value4& a, const Value4& b) { return from_state(negate(eq(a, b).get_bit(0))); }
inline Value4 case_eq(const Value4& a, const Value4& b) { return truth(a.case_eq(b)); }
inline Value4 case_ne(const Value4& a, const Value4& b) { return truth(!a.case_eq(b)); }

// a ==? b: x and z bits of b match anything; an unknown bit of a elsewhere makes it x.
inline Value4 wild_eq(const Value4& a, const Value4& b) {
    bool unknown = false;
    const uint32_t n = std::max(a.word_count(), b.word_count());
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t care = ~b.bval_word(i);
        if ((a.aval_word(i) ^ b.aval_word(i)) & care & ~a.bval_word(i)) return truth(false);
        if (a.bval_word(i) & care) unknown = true;
    }
    return unknown ? Value4(1) : truth(true);
}
inline Value4 wild_ne(const Value4& a, const Value4& b) { return from_state(negate(wild_eq(a, b).get_bit(0))); }

// Order of two known values: -1, 0 or 1.
KORVEL_VALUE4_HOT int order(const Value4& a, const Value4& b, bool is_signed) {
    if (!is_signed) return Value4::compare_unsigned(a, b);
    return signed_order(a, b);
}
inline int signed_order(const Value4& a, const Value4& b) {
    const uint32_t w = std::max(a.width(), b.width());
    const Value4 x = a.sign_extend(w), y = b.sign_extend(w);
    const bool nx = x.get_bit(w - 1) == Logic4State::ONE, ny = y.get_bit(w - 1) == Logic4State::ONE;
    if (nx != ny) return nx ? -1 : 1;
    return Value4::compare_unsigned(x, y);
}
KORVEL_VALUE4_HOT Value4 lt(const Value4& a, const Value4& b, bool s) {
    return a.known_pair(b) ? truth(order(a, b, s) < 0) : Value4(1);
}
KORVEL_VALUE4_HOT Value4 le(const Value4& a, const Value4& b, bool s) {
    return a.known_pair(b) ? truth(order(a, b, s) <= 0) : Value4(1);
}
KORVEL_VALUE4_HOT Value4 gt(const Value4& a, const Value4& b, bool s) { return lt(b, a, s); }
KORVEL_VALUE4_HOT Value4 ge(const Value4& a, const Value4& b, bool s) { return le(b, a, s); }

// Two values of one width compared as a case item and its selector (IEEE 1800 12.5):
// form 0 (case) compares every bit including x and z, form 1 (casez) ignores positions
// holding z on either side, form 2 (casex) positions holding x or z on either side.
KORVEL_VALUE4_HOT bool case_words_match(const Value4& x, const Value4& y, int form) {
    for (uint32_t i = 0; i < x.word_count(); ++i) {
        const uint32_t xa = x.aval_word(i), xb = x.bval_word(i), ya = y.aval_word(i), yb = y.bval_word(i);
        uint32_t ignore = 0;
        if (form == 1) ignore = (xa & xb) | (ya & yb);
        if (form == 2) ignore = xb | yb;
        if (((xa ^ ya) | (xb ^ yb)) & ~ignore) return false;
    }
    return true;
}
// A case item against the selector, both extended to the wider width first.
KORVEL_VALUE4_HOT bool case_match(const Value4& a, const Value4& b, int form, bool is_signed) {
    // Items of the selector's own width (the usual case) are compared without copies.
    if (a.width() == b.width()) return case_words_match(a, b, form);
    const uint32_t w = std::max(a.width(), b.width());
    return case_words_match(resize(a, w, is_signed), resize(b, w, is_signed), form);
}

// ---- arithmetic ---------------------------------------------------------------------------

inline Value4 div(const Value4& a, const Value4& b, bool s) { return s ? a.signed_divide(b) : Value4::div(a, b); }
inline Value4 mod(const Value4& a, const Value4& b, bool s) { return s ? a.signed_modulo(b) : Value4::mod(a, b); }

// a ** b with the result width of a (IEEE 1800 11.4.3, table 11-4 for negative exponents).
inline Value4 pow(const Value4& a, const Value4& b, bool a_signed, bool b_signed) {
    const uint32_t w = a.width();
    if (a.has_unknown() || b.has_unknown()) return Value4(w);
    const bool negative_exponent = b_signed && b.get_bit(b.width() - 1) == Logic4State::ONE;
    if (!negative_exponent) return a.pow(b);
    const Value4 one(w, 1);
    const bool minus_one = a_signed && a.case_eq(Value4::bit_not(Value4(w, 0)));
    if (a.is_zero()) return Value4(w);
    if (Value4::equal(a, one)) return one;
    if (minus_one) return b.get_bit(0) == Logic4State::ONE ? a : one;
    return Value4(w, 0);
}

KORVEL_VALUE4_HOT Value4 shl(const Value4& a, const Value4& n) { return Value4::shift_left(a, n); }
KORVEL_VALUE4_HOT Value4 shr(const Value4& a, const Value4& n) { return Value4::shift_right(a, n); }
KORVEL_VALUE4_HOT Value4 ashr(const Value4& a, const Value4& n, bool s) {
    return s ? a.arith_shift_right_signed(n) : Value4::shift_right(a, n);
}

KORVEL_VALUE4_HOT Value4 bxnor(const Value4& a, const Value4& b) { return Value4::bit_not(Value4::bit_xor(a, b)); }

// ---- conditional --------------------------------------------------------------------------

// Bits on which a and b agree keep their value; the others are x (IEEE 1800 11.4.11).
inline Value4 merge(const Value4& a, const Value4& b) {
    Value4 r(a.width(), 0);
    for (uint32_t i = 0; i < r.word_count(); ++i) {
        const uint32_t differ = (a.aval_word(i) ^ b.aval_word(i)) | a.bval_word(i) | b.bval_word(i);
        // Differing or unknown bits become x (aval 0, bval 1); agreeing known bits keep aval.
        r.set_word(i, a.aval_word(i) & ~differ, differ);
    }
    return Value4(a.width(), r);
}

// c ? t() : f(), evaluating only the branch taken; an unknown condition merges both.
template <class T, class F>
KORVEL_VALUE4_HOT Value4 choose(const Value4& c, T&& t, F&& f) {
    switch (test(c)) {
        case Logic4State::ONE: return t();
        case Logic4State::ZERO: return f();
        default: return merge(t(), f());
    }
}

// The real form: an unknown condition gives 0.0 (no bit-wise merge for reals).
template <class T, class F>
double choose_real(const Value4& c, T&& t, F&& f) {
    switch (test(c)) {
        case Logic4State::ONE: return t();
        case Logic4State::ZERO: return f();
        default: return 0.0;
    }
}

// The chandle form: an unknown condition gives null.
template <class T, class F>
void* choose_handle(const Value4& c, T&& t, F&& f) {
    switch (test(c)) {
        case Logic4State::ONE: return t();
        case Logic4State::ZERO: return f();
        default: return nullptr;
    }
}

// ---- selects ------------------------------------------------------------------------------

// The value of a known index of `width` bits held in a word, as index() reads it.
KORVEL_VALUE4_HOT int64_t index_word(uint64_t i, uint32_t width, bool is_signed) {
    return is_signed ? detail::sign_extend64(i, width) : static_cast<int64_t>(std::min<uint64_t>(i, INT64_MAX / 4));
}

// The value of an index, or nothing when it has x or z bits.
KORVEL_VALUE4_HOT std::optional<int64_t> index(const Value4& i, bool is_signed) {
    if (i.width() <= 64) [[likely]] {
        if (i.has_unknown()) return std::nullopt;
        return is_signed ? i.to_int64() : static_cast<int64_t>(std::min<uint64_t>(i.to_uint64(), INT64_MAX / 4));
    }
    return index_wide(i, is_signed);
}
inline std::optional<int64_t> index_wide(const Value4& i, bool is_signed) {
    if (i.has_unknown()) return std::nullopt;
    {
        const Value4 high = i.slice(i.width() - 1, 63);
        const bool fits = high.is_zero() || (is_signed && Value4::bit_not(high).is_zero());
        if (!fits) return is_signed && i.get_bit(i.width() - 1) == Logic4State::ONE ? INT64_MIN / 4 : INT64_MAX / 4;
    }
    return is_signed ? i.to_int64() : static_cast<int64_t>(std::min<uint64_t>(i.to_uint64(), INT64_MAX / 4));
}

// w bits of x starting at bit position low; positions outside x read as x.
KORVEL_VALUE4_HOT Value4 read(const Value4& x, int64_t low, uint32_t w) {
    if (low >= 0 && static_cast<uint64_t>(low) + w <= x.width()) [[likely]]
        return x.slice(static_cast<uint64_t>(low) + w - 1, static_cast<uint64_t>(low));
    return read_outside(x, low, w);
}
inline Value4 read_outside(const Value4& x, int64_t low, uint32_t w) {
    Value4 r(w);
    for (uint32_t k = 0; k < w; ++k) {
        const int64_t p = low + k;
        if (p >= 0 && p < static_cast<int64_t>(x.width())) r.set_bit(k, x.get_bit(static_cast<uint64_t>(p)));
    }
    return r;
}

// The select of `index` along a dimension whose bit position is sign * index + offset,
// scaled by the element width; an unknown index reads as x.
KORVEL_VALUE4_HOT Value4 read(const Value4& x, std::optional<int64_t> index, int64_t sign, int64_t offset, uint32_t scale,
                   uint32_t w) {
    if (!index) return Value4(w);
    return read(x, (sign * *index + offset) * static_cast<int64_t>(scale), w);
}

// Writes the low w bits of value at bit position low of x; bits outside x are not written.
KORVEL_VALUE4_HOT void write(Value4& x, int64_t low, uint32_t w, const Value4& value) {
    if (low >= 0 && static_cast<uint64_t>(low) + w <= x.width()) {
        x.set_slice_up(static_cast<uint64_t>(low), w, Value4(w, value));
        return;
    }
    for (uint32_t k = 0; k < w; ++k) {
        const int64_t p = low + k;
        if (p >= 0 && p < static_cast<int64_t>(x.width())) x.set_bit(static_cast<uint64_t>(p), value.get_bit(k));
    }
}
inline void write(Logic4& x, int64_t low, uint32_t w, const Value4& value) {
    for (uint32_t k = 0; k < w; ++k)
        if (low + k == 0) x = Logic4(value.get_bit(k));
}
template <class T>
void write(T& x, std::optional<int64_t> index, int64_t sign, int64_t offset, uint32_t scale, uint32_t w,
           const Value4& value) {
    if (index) write(x, (sign * *index + offset) * static_cast<int64_t>(scale), w, value);
}

// ---- arrays -------------------------------------------------------------------------------

// Element `index - lower` of an array of values (any container with size() and an
// indexing operator) as an operand of w bits; x when the index is unknown or outside.
// A stored Value4 element of that width is read in place; anything else is made
// into `made`, a temporary living until the end of the full expression.
// The index may be a known position (an int64_t: a constant index or a known word).
template <class A>
KORVEL_VALUE4_HOT const Value4& element(const A& a, int64_t index, int64_t lower, uint32_t w,
                                        Value4&& made = Value4()) {
    if (index < lower || index - lower >= static_cast<int64_t>(a.size())) [[unlikely]] {
        made = Value4(w);
        return made;
    }
    const auto i = static_cast<size_t>(index - lower);
    if constexpr (requires { { a.data_[i] } -> std::same_as<const Value4&>; }) {
        return v(a.data_[i], w, std::move(made));  // an array class over its element vector
    } else if constexpr (std::same_as<decltype(a[i]), const Value4&>) {
        return v(a[i], w, std::move(made));
    } else {
        made = v(a[i], w);
        return made;
    }
}
template <class A>
KORVEL_VALUE4_HOT const Value4& element(const A& a, std::optional<int64_t> index, int64_t lower, uint32_t w,
                                        Value4&& made = Value4()) {
    if (!index) [[unlikely]] {
        made = Value4(w);
        return made;
    }
    return element(a, *index, lower, w, std::move(made));
}

// The known-value form of an element read: element_known() is true when the index
// lies inside the array and the element holds no x or z bit; element_word() then
// gives its low w bits (call it only after element_known() held).
// The element width (the generated code passes it) is not needed: is_known() of an
// element already fails for one wider than 64 bits, whose planes are not inline.
template <class A>
KORVEL_VALUE4_HOT bool element_known(const A& a, int64_t index, int64_t lower, [[maybe_unused]] uint32_t w = 0) {
    if (index < lower || index - lower >= static_cast<int64_t>(a.size())) [[unlikely]]
        return false;
    const auto i = static_cast<size_t>(index - lower);
    if constexpr (requires { a.data_[i]; }) return is_known(a.data_[i]);  // an array class over its element vector
    else return is_known(a[i]);
}
template <class A>
KORVEL_VALUE4_HOT uint64_t element_word(const A& a, int64_t index, int64_t lower, uint32_t w) {
    const auto i = static_cast<size_t>(index - lower);
    if constexpr (requires { a.data_[i]; }) return word(a.data_[i], w);
    else return word(a[i], w);
}

// Sub-array `index - lower` of an array of arrays; an empty array when outside.
template <class E>
const std::vector<E>& element(const std::vector<std::vector<E>>& a, std::optional<int64_t> index, int64_t lower) {
    static const std::vector<E> none;
    if (!index || *index < lower || *index - lower >= static_cast<int64_t>(a.size())) return none;
    return a[static_cast<size_t>(*index - lower)];
}

// The stored element `index - lower` of an array (through a pointer, so that selects of
// selects chain), or null when the index is unknown or outside: such writes do nothing.
template <class A>
KORVEL_VALUE4_HOT auto* at(A* a, int64_t index, int64_t lower) {
    using E = std::remove_reference_t<decltype((*a)[size_t{0}])>;
    if (!a || index < lower || index - lower >= static_cast<int64_t>(a->size())) return static_cast<E*>(nullptr);
    return &(*a)[static_cast<size_t>(index - lower)];
}
template <class A>
KORVEL_VALUE4_HOT auto* at(A* a, std::optional<int64_t> index, int64_t lower) {
    using E = std::remove_reference_t<decltype((*a)[size_t{0}])>;
    if (!index) return static_cast<E*>(nullptr);
    return at(a, *index, lower);
}

// Element reads and writes at an offset the code generator found constant and inside
// the array's declared range. A fixed-size array class (SvArray and its next-state
// buffer) hands the element out with no bounds check; any other container goes
// through the checked forms.
template <class A>
KORVEL_VALUE4_HOT bool element_known_inside(const A& a, size_t offset, uint32_t w) {
    if constexpr (requires { a.element_inside(offset); }) return is_known(a.element_inside(offset));
    else return element_known(a, static_cast<int64_t>(offset), 0, w);
}
template <class A>
KORVEL_VALUE4_HOT uint64_t element_word_inside(const A& a, size_t offset, uint32_t w) {
    if constexpr (requires { a.element_inside(offset); }) return word(a.element_inside(offset), w);
    else return element_word(a, static_cast<int64_t>(offset), 0, w);
}
template <class A>
    requires requires(A& a) { a.element_inside_for_write(size_t{0}); }
[[gnu::returns_nonnull]] KORVEL_VALUE4_HOT auto* at_inside(A* a, size_t offset) {
    auto* element = &a->element_inside_for_write(offset);
#if defined(__clang__)
    __builtin_assume(element != nullptr);  // lets the store that follows drop its null test
#endif
    return element;
}
template <class A>
KORVEL_VALUE4_HOT auto* at_inside(A* a, size_t offset) {
    return at(a, static_cast<int64_t>(offset), 0);
}
// The same element written by code that noted the whole array as changed before
// (SvArray::note_all_writes()): no note of its own. Other containers note as usual.
template <class A>
    requires requires(A& a) { a.element_inside_noted_before(size_t{0}); }
[[gnu::returns_nonnull]] KORVEL_VALUE4_HOT auto* at_inside_noted_before(A* a, size_t offset) {
    return &a->element_inside_noted_before(offset);
}
template <class A>
KORVEL_VALUE4_HOT auto* at_inside_noted_before(A* a, size_t offset) {
    return at_inside(a, offset);
}
// Notes a change of the whole array before writes through at_inside_noted_before; an
// array without a change log has nothing to note.
template <class A>
void note_all_writes(A& a) {
    if constexpr (requires { a.note_all_writes(); }) a.note_all_writes();
}

// The element a ref argument binds to, or `scratch` when the index is out of range: reads give
// the scratch's default value and writes are lost, as for any out-of-range element.
template <typename T>
KORVEL_VALUE4_HOT T& element_or(T* element, T& scratch) {
    return element ? *element : scratch;
}

// ---- calls -------------------------------------------------------------------------------

// An argument of a user function: converts to the C++ type the function declares for it
// (a Value4, a one-bit Logic4 or a C++ integer).
struct Arg {
    Value4 value;
    operator Value4() const { return value; }
    operator Logic4() const { return Logic4(value.get_bit(0)); }
    template <std::integral T>
    operator T() const {
        return static_cast<T>(value.to_uint64());
    }
};

// ---- assignment ---------------------------------------------------------------------------

// Stores a value into a target of any stored representation (keeping the target's width).
KORVEL_VALUE4_HOT void store(Value4& target, const Value4& value) { target = value; }
KORVEL_VALUE4_HOT void store(Logic4& target, const Value4& value) { target = Logic4(value.get_bit(0)); }
template <std::integral T>
KORVEL_VALUE4_HOT void store(T& target, const Value4& value) {
    target = static_cast<T>(value.to_uint64());
}
inline void store(double& target, double value) { target = value; }
template <class T>
KORVEL_VALUE4_HOT void store(T* target, const Value4& value) {
    if (target) store(*target, value);
}
// store(target, v(x, w)): a variable read whole as the value of an assignment. A
// stored Value4 of that width (the usual case) is stored as it is, with no
// temporary made for a resize that does not happen.
// A stored Value4 of at most 64 bits takes both planes in one move when the
// variable and the target both have that width (one test of the two widths).
[[gnu::noinline, gnu::cold]] inline void store_read_other_widths(Value4& target, const Value4& x, uint32_t w) {
    if (x.width() == w)
        target = x;
    else
        target = Value4(w, x);
}
template <class Target>
KORVEL_VALUE4_HOT void store_read(Target&& target, const Value4& x, uint32_t w) {
    if constexpr (std::is_convertible_v<Target&, Value4&>) {
        Value4& to = target;
        if (w <= 64 && ((to.width() ^ w) | (x.width() ^ w)) == 0) [[likely]]
            to.set_planes128(x.planes128());
        else
            store_read_other_widths(to, x, w);
    } else if (x.width() == w) [[likely]] {
        store(std::forward<Target>(target), x);
    } else {
        store(std::forward<Target>(target), Value4(w, x));
    }
}
template <class Target, class X>
    requires(!std::is_same_v<X, Value4>)
KORVEL_VALUE4_HOT void store_read(Target&& target, const X& x, uint32_t w) {
    store(std::forward<Target>(target), v(x, w));
}
template <class T>
void write(T* target, std::optional<int64_t> index, int64_t sign, int64_t offset, uint32_t scale, uint32_t w,
           const Value4& value) {
    if (target) write(*target, index, sign, offset, scale, w, value);
}
template <class T>
void write(T* target, int64_t low, uint32_t w, const Value4& value) {
    if (target) write(*target, low, w, value);
}

// Writes the low w bits of value at position `low` of the field of `span` bits that starts at
// bit `base` of x (an element of an array member of a struct): bits outside the field are not
// written, so an index past the field never reaches the neighbouring members.
template <class T>
void write_field(T&& x, int64_t base, uint32_t span, int64_t low, uint32_t w, const Value4& value) {
    const int64_t first = std::max<int64_t>(0, -low);
    const int64_t end = std::min<int64_t>(w, static_cast<int64_t>(span) - low);
    if (end <= first) return;
    const auto n = static_cast<uint32_t>(end - first);
    write(x, base + low + first, n, first == 0 && n == w ? value : read(value, first, n));
}
template <class T>
void write_field(T&& x, int64_t base, uint32_t span, std::optional<int64_t> index, int64_t sign, int64_t offset,
                 uint32_t scale, uint32_t w, const Value4& value) {
    if (index) write_field(x, base, span, (sign * *index + offset) * static_cast<int64_t>(scale), w, value);
}
template <class T>
void write_field(T&& x, std::optional<int64_t> base, uint32_t span, std::optional<int64_t> index, int64_t sign,
                 int64_t offset, uint32_t scale, uint32_t w, const Value4& value) {
    if (base) write_field(x, *base, span, index, sign, offset, scale, w, value);
}
template <class T>
void write_field(T&& x, std::optional<int64_t> base, uint32_t span, int64_t low, uint32_t w, const Value4& value) {
    if (base) write_field(x, *base, span, low, w, value);
}

// One field of nested fields (an element of an array member of a struct, a member of it):
// its lowest bit in the field holding it (nothing for an unknown index) and its width.
struct FieldPlace {
    std::optional<int64_t> low;
    uint32_t span;
};

// The bit position of a select's element in its value, as read() places it.
inline std::optional<int64_t> place(std::optional<int64_t> index, int64_t sign, int64_t offset, uint32_t scale) {
    if (!index) return std::nullopt;
    return (sign * *index + offset) * static_cast<int64_t>(scale);
}

// The lowest bit in a value of `width` bits of the innermost of nested fields, each placed in
// the one before; nothing when a field lies outside the one holding it (an index outside an
// array member selects no element: the write does nothing).
inline std::optional<int64_t> field_low(uint64_t width, std::initializer_list<FieldPlace> fields) {
    int64_t low = 0;
    uint64_t room = width;
    for (const FieldPlace& field : fields) {
        if (!field.low || *field.low < 0 || static_cast<uint64_t>(*field.low) + field.span > room) return std::nullopt;
        low += *field.low;
        room = field.span;
    }
    return low;
}

// ---- streaming and whole arrays ------------------------------------------------------------

// Moves the slices of x (`slice` bits each, the last one possibly shorter) between the two
// orders of a `<<` stream: packing takes them from the least significant end of x and lays
// them down from the most significant end of the result; unpacking is the reverse.
inline Value4 reverse_slices(const Value4& x, uint32_t slice, bool pack) {
    const uint32_t w = x.width();
    if (slice == 0 || slice >= w) return x;
    Value4 r(w, 0u);
    uint64_t high = w;
    for (uint32_t low = 0; low < w; low += slice) {
        const uint32_t n = std::min(slice, w - low);
        high -= n;
        const uint64_t from = pack ? low : high;
        r.set_slice_up(pack ? high : low, n, x.slice(from + n - 1, from));
    }
    return r;
}

// {<< slice {x}}: the lowest slice becomes the most significant (IEEE 1800 11.4.14.2).
inline Value4 stream_left(const Value4& x, uint32_t slice) { return reverse_slices(x, slice, true); }

// The target bits of `{<< slice {...}} = x`: streaming them back gives x.
inline Value4 unstream_left(const Value4& x, uint32_t slice) { return reverse_slices(x, slice, false); }

template <class D, class S>
void copy_array(D* dst, const S& src, bool reversed = false);

// One element of an array copy; arrays stored differently (a local's vector, a member's
// bounds-safe array) are copied element by element.
template <class D, class S>
void assign_element(D& dst, const S& src) {
    if constexpr (std::is_assignable_v<D&, const S&>) dst = src;
    else copy_array(&dst, src);
}

// Copies `count` elements of src from position src_first to dst from position dst_first
// (whole-array assignments of slices, IEEE 1800 7.6); the source is read before any element is
// written, so overlapping slices of one array copy correctly. `reversed` pairs the elements
// from opposite ends: arrays declared in opposite directions pair left to right.
template <class D, class S>
void copy_elements(D* dst, int64_t dst_first, const S& src, int64_t src_first, int64_t count,
                   bool reversed = false) {
    using E = std::remove_cvref_t<decltype(src[size_t{0}])>;
    if (!dst || count <= 0 || src_first < 0 || dst_first < 0 ||
        src_first + count > static_cast<int64_t>(src.size()) || dst_first + count > static_cast<int64_t>(dst->size()))
        return;
    std::vector<E> copied;
    copied.reserve(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k)
        copied.push_back(src[static_cast<size_t>(src_first + (reversed ? count - 1 - k : k))]);
    for (int64_t k = 0; k < count; ++k) assign_element((*dst)[static_cast<size_t>(dst_first + k)], copied[static_cast<size_t>(k)]);
}

// Sets a stored element, or every element of a stored sub-array, to its type's value when
// read outside the array: x for four-state values, 0 for two-state C++ numbers.
template <class E>
void fill_unknown(E& e) {
    if constexpr (std::same_as<E, Value4>) e = Value4(e.width());
    else if constexpr (std::same_as<E, Logic4>) e = Logic4(Logic4State::X);
    else if constexpr (std::is_arithmetic_v<E>) e = E{};
    else
        for (size_t k = 0; k < e.size(); ++k) fill_unknown(e[k]);
}

// A whole unpacked array assigned from one of the same shape. The empty array that an
// out-of-range sub-array select reads (`row = m2[i]`) fills the target with x (IEEE 1800
// 7.4.6), keeping its shape.
template <class D, class S>
void copy_array(D* dst, const S& src, bool reversed) {
    if (!dst) return;
    if (src.size() < dst->size()) {
        for (size_t k = 0; k < dst->size(); ++k) fill_unknown((*dst)[k]);
        return;
    }
    if constexpr (std::is_same_v<D, S>) {
        if (!reversed) {
            *dst = src;
            return;
        }
    }
    copy_elements(dst, 0, src, 0, static_cast<int64_t>(dst->size()), reversed);
}

// a == b of two unpacked arrays of one shape, element by element: 0 when an element
// differs in a known bit, else x when an element compares unknown, else 1 (IEEE 1800 11.2.2).
// (Arrays are any containers with size() and indexing: vectors, the models' bounds-safe arrays.)
template <class A, class B>
Logic4State array_eq_state(const A& a, const B& b, bool reversed = false);
template <class X, class Y>
Logic4State element_eq_state(const X& a, const Y& b) {
    if constexpr (std::same_as<X, Value4> && std::same_as<Y, Value4>) return eq(a, b).get_bit(0);
    else if constexpr (std::integral<X> && std::integral<Y>) return a == b ? Logic4State::ONE : Logic4State::ZERO;
    else if constexpr (requires { a.size(); b.size(); }) return array_eq_state(a, b);
    else return eq(Value4(Logic4(a)), Value4(Logic4(b))).get_bit(0);
}
template <class A, class B>
Logic4State array_eq_state(const A& a, const B& b, bool reversed) {
    if (a.size() != b.size()) return Logic4State::ZERO;
    Logic4State result = Logic4State::ONE;
    for (size_t k = 0; k < a.size(); ++k) {
        const Logic4State s = element_eq_state(a[k], b[reversed ? a.size() - 1 - k : k]);
        if (s == Logic4State::ZERO) return s;
        if (!known(s)) result = Logic4State::X;
    }
    return result;
}
template <class A, class B>
Value4 array_eq(const A& a, const B& b, bool reversed = false) { return from_state(array_eq_state(a, b, reversed)); }
template <class A, class B>
Value4 array_ne(const A& a, const B& b, bool reversed = false) {
    return from_state(negate(array_eq_state(a, b, reversed)));
}

}  // namespace korvel::core::ex

#include "korvel/core/word_store.hpp"
