/*
 * Computes on four-state values held in two bit planes: where b is clear the bit is known and a
 * holds it, where b is set the bit is X or Z. And/or can still settle a bit when one side is
 * unknown, while a single unknown input bit makes a whole arithmetic result unknown. Operands of
 * different widths meet at the larger one, the narrower counting as zero-extended unless a signed
 * operation extends it first. Bits above the width must stay clear in both planes, because
 * comparisons and several reductions read whole words without masking.
 */
#pragma once
// The operation kernels of Value4: bitwise, arithmetic, shifts, signed
// operations, comparisons and reductions. Each has a path for values of up to
// 64 bits on plain 64-bit words and a word-by-word path for wider values.
// Included by value4.hpp; not meant to be included on its own.

#include <algorithm>
#include <bit>
#include <cstdint>

#include "korvel/core/value4.hpp"

namespace korvel::core {

// ---- bitwise kernels -----------------------------------------------------------------

namespace detail {
// Four-state and/or on 64 (or 32) bits of both planes.
KORVEL_VALUE4_HOT void and_planes(uint64_t a1, uint64_t b1, uint64_t a2, uint64_t b2, uint64_t& ra, uint64_t& rb) {
    // A known 0 on either side decides the bit, so 0 & unknown gives 0. With 1 & unknown neither
    // zero nor ra is set, so rb becomes 1 and the result is unknown with a = 0.
    const uint64_t zero = (~a1 & ~b1) | (~a2 & ~b2);
    ra = (a1 & ~b1) & (a2 & ~b2);
    rb = ~(zero | ra);
}
KORVEL_VALUE4_HOT void or_planes(uint64_t a1, uint64_t b1, uint64_t a2, uint64_t b2, uint64_t& ra, uint64_t& rb) {
    // The mirror of the and case: a known 1 on either side wins over an unknown, and only two
    // known zeros give 0.
    const uint64_t one = (a1 & ~b1) | (a2 & ~b2);
    const uint64_t zero = (~a1 & ~b1) & (~a2 & ~b2);
    ra = one;
    rb = ~(one | zero);
}
}  // namespace detail

KORVEL_VALUE4_HOT Value4 Value4::bit_and(const Value4& x, const Value4& y) {
    const uint32_t w = std::max(x.width_, y.width_);
    if (w > 64) [[unlikely]]
        return combine_wide(x, y, w, detail::and_planes);
    uint64_t ra, rb;
    detail::and_planes(x.small_a(), x.small_b(), y.small_a(), y.small_b(), ra, rb);
    return make_small(w, ra, rb);
}

// Applies a plane function one 32-bit word at a time. The words are widened to 64 bits for the
// call, and the casts drop the upper half, where the complements inside the function are of no
// interest.
template <class Planes>
inline Value4 Value4::combine_wide(const Value4& x, const Value4& y, uint32_t w, Planes planes) {
    Value4 r(w, 0);
    // The loop runs over the words of the result, so it relies on aval_word and bval_word reading
    // as 0 past the end of a narrower operand.
    for (uint32_t i = 0; i < r.nwords_; ++i) {
        uint64_t ra, rb;
        planes(x.aval_word(i), x.bval_word(i), y.aval_word(i), y.bval_word(i), ra, rb);
        r.a_ptr()[i] = static_cast<uint32_t>(ra);
        r.b_ptr()[i] = static_cast<uint32_t>(rb);
    }
    r.mask_top();
    return r;
}

KORVEL_VALUE4_HOT Value4 Value4::bit_or(const Value4& x, const Value4& y) {
    const uint32_t w = std::max(x.width_, y.width_);
    if (w > 64) [[unlikely]]
        return combine_wide(x, y, w, detail::or_planes);
    uint64_t ra, rb;
    detail::or_planes(x.small_a(), x.small_b(), y.small_a(), y.small_b(), ra, rb);
    return make_small(w, ra, rb);
}

KORVEL_VALUE4_HOT Value4 Value4::bit_xor(const Value4& x, const Value4& y) {
    const uint32_t w = std::max(x.width_, y.width_);
    if (w > 64) [[unlikely]]
        return bit_xor_wide(x, y, w);
    // Unlike and/or, no known value can decide an xor alone, so an unknown bit on either side
    // makes the result bit unknown. Clearing a there gives the same a = 0, b = 1 pattern as the
    // other kernels.
    const uint64_t unk = x.small_b() | y.small_b();
    return make_small(w, (x.small_a() ^ y.small_a()) & ~unk, unk);
}

inline Value4 Value4::bit_xor_wide(const Value4& x, const Value4& y, uint32_t w) {
    Value4 r(w, 0);
    for (uint32_t i = 0; i < r.nwords_; ++i) {
        const uint32_t unk = x.bval_word(i) | y.bval_word(i);
        r.a_ptr()[i] = (x.aval_word(i) ^ y.aval_word(i)) & ~unk;
        r.b_ptr()[i] = unk;
    }
    // No masking is needed: bits above the width are 0 in both operands, and xor leaves them 0.
    return r;
}

KORVEL_VALUE4_HOT Value4 Value4::bit_not(const Value4& x) {
    // X and Z both come out as a = 0, b = 1, since a is forced to 0 wherever b is set.
    if (x.is_small()) return make_small(x.width_, ~x.small_a() & ~x.small_b(), x.small_b());
    Value4 r(x.width_, 0);
    for (uint32_t i = 0; i < r.nwords_; ++i) {
        r.a_ptr()[i] = ~x.a_ptr()[i] & ~x.b_ptr()[i];
        r.b_ptr()[i] = x.b_ptr()[i];
    }
    // Complementing turns the clear bits above the width into ones, so they must be cleared again.
    // At width 70 the top word holds 6 valid bits and 26 that have to go.
    r.mask_top();
    return r;
}

// ---- arithmetic kernels --------------------------------------------------------------

namespace detail {

// Unsigned arithmetic on little-endian arrays of n 32-bit words.
inline void words_sub(uint32_t* r, const uint32_t* x, const uint32_t* y, uint32_t n) noexcept {
    uint64_t borrow = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // The 64-bit difference wraps when it goes below zero, which sets bit 32; that bit is the
        // borrow for the next word. Each x[i] is read before r[i] is written, so r may be the same
        // array as x, as words_divmod needs.
        const uint64_t d = uint64_t{x[i]} - y[i] - borrow;
        r[i] = static_cast<uint32_t>(d);
        borrow = (d >> 32) & 1;
    }
}
inline void words_mul(uint32_t* r, const uint32_t* x, const uint32_t* y, uint32_t n) noexcept {
    // r is cleared before x and y are read, so it must not overlap either of them.
    for (uint32_t i = 0; i < n; ++i) r[i] = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t carry = 0;
        // Partial products at or above word n are skipped, which leaves the product modulo
        // 2^(32n).
        for (uint32_t j = 0; i + j < n; ++j) {
            // This cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
            const uint64_t t = uint64_t{x[i]} * y[j] + r[i + j] + carry;
            r[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
    }
}
inline int words_cmp(const uint32_t* x, const uint32_t* y, uint32_t n) noexcept {
    // Scans from the most significant word down, so the first difference decides.
    for (uint32_t i = n; i-- > 0;)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}
// Quotient and remainder by shift and subtract; y must not be zero.
inline void words_divmod(uint32_t* q, uint32_t* rem, const uint32_t* x, const uint32_t* y, uint32_t n) noexcept {
    for (uint32_t i = 0; i < n; ++i) q[i] = rem[i] = 0;
    // Bits of x enter rem from the top down. The shift never loses a bit of rem: before the last
    // step rem is at most the leading 32n - 1 bits of x, so its top bit is still clear.
    for (uint64_t bit = uint64_t{n} * 32; bit-- > 0;) {
        // rem = (rem << 1) | bit of x
        for (uint32_t i = n; i-- > 0;) rem[i] = (rem[i] << 1) | (i ? rem[i - 1] >> 31 : 0);
        rem[0] |= (x[bit / 32] >> (bit % 32)) & 1;
        // rem stays below y after each step, so one subtraction is enough and the quotient bit is
        // 0 or 1. For 7 / 2, rem goes 1, then 3 - 2 = 1, then 3 - 2 = 1, giving q = 3 and
        // remainder 1.
        if (words_cmp(rem, y, n) >= 0) {
            words_sub(rem, rem, y, n);
            q[bit / 32] |= 1u << (bit % 32);
        }
    }
}
inline void words_neg(uint32_t* r, const uint32_t* x, uint32_t n) noexcept {
    // Two's complement negation is the complement plus one; the one enters as the first carry and
    // travels up through words whose complement is all ones.
    uint64_t carry = 1;
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t s = uint64_t{static_cast<uint32_t>(~x[i])} + carry;
        r[i] = static_cast<uint32_t>(s);
        carry = s >> 32;
    }
}

}  // namespace detail

KORVEL_VALUE4_HOT Value4 Value4::add(const Value4& x, const Value4& y) {
    const uint32_t w = std::max(x.width_, y.width_);
    // Small operands with unknown bits also go to add_wide, which returns at its first check, so
    // its word loop runs only for widths above 64.
    if (w > 64 || ((x.small_b() | y.small_b()) != 0)) [[unlikely]]
        return add_wide(x, y, w);
    // The sum may exceed w bits and relies on make_small to cut it: at width 8, 200 + 100 = 300
    // becomes 44.
    return make_small(w, x.small_a() + y.small_a(), 0);
}

inline Value4 Value4::add_wide(const Value4& x, const Value4& y, uint32_t w) {
    if (x.has_unknown() || y.has_unknown()) return all_unknown(w);
    Value4 r(w, 0);
    uint32_t* ra = r.a_ptr();
    uint64_t carry = 0;
    for (uint32_t i = 0; i < r.nwords_; ++i) {
        const uint64_t s = uint64_t{x.aval_word(i)} + y.aval_word(i) + carry;
        ra[i] = static_cast<uint32_t>(s);
        carry = s >> 32;
    }
    r.mask_top();
    return r;
}

KORVEL_VALUE4_HOT Value4 Value4::sub(const Value4& x, const Value4& y) {
    const uint32_t w = std::max(x.width_, y.width_);
    if (w > 64 || ((x.small_b() | y.small_b()) != 0)) [[unlikely]]
        return sub_wide(x, y, w);
    // A negative difference wraps at the width: at width 8, 3 - 5 gives 0xFE.
    return make_small(w, x.small_a() - y.small_a(), 0);
}

inline Value4 Value4::sub_wide(const Value4& x, const Value4& y, uint32_t w) {
    if (x.has_unknown() || y.has_unknown()) return all_unknown(w);
    Value4 r(w, 0);
    uint32_t* ra = r.a_ptr();
    uint64_t borrow = 0;
    for (uint32_t i = 0; i < r.nwords_; ++i) {
        const uint64_t d = uint64_t{x.aval_word(i)} - y.aval_word(i) - borrow;
        ra[i] = static_cast<uint32_t>(d);
        borrow = (d >> 32) & 1;
    }
    r.mask_top();
    return r;
}

inline Value4 Value4::mul(const Value4& x, const Value4& y) {
    const uint32_t w = std::max(x.width_, y.width_);
    if (w <= 64) {
        if ((x.small_b() | y.small_b()) != 0) return all_unknown(w);
        return make_small(w, x.small_a() * y.small_a(), 0);
    }
    if (x.has_unknown() || y.has_unknown()) return all_unknown(w);
    // words_mul indexes nwords_ words of both inputs through raw pointers, so the operands are
    // first widened to w.
    Value4 r(w, 0), xe(w, x), ye(w, y);
    detail::words_mul(r.a_ptr(), xe.a_ptr(), ye.a_ptr(), r.nwords_);
    r.mask_top();
    return r;
}

inline Value4 Value4::div(const Value4& x, const Value4& y) {
    const uint32_t w = std::max(x.width_, y.width_);
    if (w <= 64) {
        // Division by zero yields an all-unknown value, and the test also keeps the C++ division
        // below from ever seeing a zero divisor.
        if ((x.small_b() | y.small_b()) != 0 || y.small_a() == 0) return all_unknown(w);
        return make_small(w, x.small_a() / y.small_a(), 0);
    }
    // The zero test has to come before words_divmod, which requires a nonzero divisor.
    if (x.has_unknown() || y.has_unknown() || y.is_zero()) return all_unknown(w);
    Value4 q(w, 0), rem(w, 0), xe(w, x), ye(w, y);
    detail::words_divmod(q.a_ptr(), rem.a_ptr(), xe.a_ptr(), ye.a_ptr(), q.nwords_);
    // Needs no mask_top, as the quotient is never larger than x.
    return q;
}

inline Value4 Value4::mod(const Value4& x, const Value4& y) {
    const uint32_t w = std::max(x.width_, y.width_);
    if (w <= 64) {
        if ((x.small_b() | y.small_b()) != 0 || y.small_a() == 0) return all_unknown(w);
        return make_small(w, x.small_a() % y.small_a(), 0);
    }
    if (x.has_unknown() || y.has_unknown() || y.is_zero()) return all_unknown(w);
    Value4 q(w, 0), rem(w, 0), xe(w, x), ye(w, y);
    detail::words_divmod(q.a_ptr(), rem.a_ptr(), xe.a_ptr(), ye.a_ptr(), q.nwords_);
    // The remainder is smaller than y and therefore already fits in w bits.
    return rem;
}

inline Value4 Value4::neg(const Value4& x) {
    if (x.has_unknown()) return all_unknown(x.width_);
    if (x.is_small()) return make_small(x.width_, 0 - x.small_a(), 0);
    Value4 r(x.width_, 0);
    detail::words_neg(r.a_ptr(), x.a_ptr(), r.nwords_);
    r.mask_top();
    return r;
}

KORVEL_VALUE4_HOT Value4 Value4::shift_left(const Value4& x, uint64_t n) {
    // Besides giving zero for an oversized amount, this keeps n below 64 for the plain C++ shift
    // and keeps width_ - n positive for deposit.
    if (n >= x.width_) return Value4(x.width_, 0);
    if (x.is_small()) return make_small(x.width_, x.small_a() << n, x.small_b() << n);
    Value4 r(x.width_, 0);
    // r starts as zero, so the n low positions not written here supply the zeros shifted in.
    r.deposit(n, static_cast<uint32_t>(x.width_ - n), x);
    return r;
}

KORVEL_VALUE4_HOT Value4 Value4::shift_right(const Value4& x, uint64_t n) {
    if (n >= x.width_) return Value4(x.width_, 0);
    if (x.is_small()) return make_small(x.width_, x.small_a() >> n, x.small_b() >> n);
    Value4 r(x.width_, 0);
    r.deposit(0, static_cast<uint32_t>(x.width_ - n), x.extract(n, static_cast<uint32_t>(x.width_ - n)));
    return r;
}

KORVEL_VALUE4_HOT Value4 Value4::shift_left(const Value4& x, const Value4& n) {
    return n.has_unknown() ? all_unknown(x.width_) : shift_left(x, n.index_value());
}
KORVEL_VALUE4_HOT Value4 Value4::shift_right(const Value4& x, const Value4& n) {
    return n.has_unknown() ? all_unknown(x.width_) : shift_right(x, n.index_value());
}

inline Value4 Value4::arith_shift_right_signed(uint64_t n) const {
    // A zero-width value has no top bit to read.
    if (width_ == 0) return *this;
    // The top bit is copied as a state, so an X or Z sign bit fills the vacated positions with X
    // or Z.
    const Logic4State top = get_bit(width_ - 1);
    const uint64_t fill = std::min<uint64_t>(n, width_);
    Value4 r = shift_right(*this, n);
    if (top == Logic4State::ZERO || fill == 0) return r;
    if (is_small()) {
        // ext covers the top fill bits. For width 8 and n = 3 it is 0xFF & ~0x1F = 0xE0, so 0x90
        // is shifted to 0x12 and then becomes 0xF2.
        const uint64_t ext = detail::mask64(width_) & ~detail::mask64(width_ - fill);
        // Bit 0 of the state code belongs to the a plane and bit 1 to the b plane.
        const auto code = static_cast<unsigned>(top);
        return make_small(width_, r.small_a() | ((code & 1) ? ext : 0), r.small_b() | ((code & 2) ? ext : 0));
    }
    for (uint64_t i = width_ - fill; i < width_; ++i) r.set_bit(i, top);
    return r;
}
inline Value4 Value4::arith_shift_right_signed(const Value4& n) const {
    return n.has_unknown() ? all_unknown(width_) : arith_shift_right_signed(n.index_value());
}

inline Value4 Value4::pow(const Value4& e) const {
    // IEEE 1800 **: the result has the width of the left operand.
    if (has_unknown() || e.has_unknown()) return all_unknown(width_);
    // Stays 1 when the exponent is zero, whatever the base, because the loop then does not run.
    Value4 result(width_, 1);
    Value4 base(*this);
    // Leading zero bits of the exponent are trimmed so that a wide exponent with a small value
    // costs few multiplications.
    uint64_t top = uint64_t{e.width_};
    while (top > 0 && e.get_bit(top - 1) == Logic4State::ZERO) --top;
    // Square and multiply: at step i, base holds the operand to the power 2^i. For e = 5 (binary
    // 101), steps 0 and 2 multiply in base^1 and base^4.
    for (uint64_t i = 0; i < top; ++i) {
        if (e.get_bit(i) == Logic4State::ONE) result = mul(result, base);
        // The square after the last exponent bit would go unused, so it is skipped.
        if (i + 1 < top) base = mul(base, base);
    }
    return result;
}

// ---- signed operations ------------------------------------------------------------------

inline Value4 Value4::signed_multiply(const Value4& b) const {
    // Both operands are sign-extended before mul, which would otherwise zero-extend the narrower
    // one. A 4-bit -1 times an 8-bit 3 becomes 0xFF * 3 = 0x2FD, cut to 0xFD, which is -3.
    const uint32_t w = std::max(width_, b.width_);
    // The low w bits of a product do not depend on the operands' signs.
    return mul(sign_extend(w), b.sign_extend(w));
}

inline Value4 Value4::signed_divide(const Value4& b) const {
    const uint32_t w = std::max(width_, b.width_);
    if (has_unknown() || b.has_unknown() || b.is_zero()) return all_unknown(w);
    const Value4 x = sign_extend(w), y = b.sign_extend(w);
    if (w <= 64) {
        const int64_t sx = detail::sign_extend64(x.small_a(), w), sy = detail::sign_extend64(y.small_a(), w);
        // Dividing INT64_MIN by -1 is undefined in C++, so this divisor is handled by an unsigned
        // negation, which wraps the minimum back to itself.
        if (sy == -1) return make_small(w, 0 - x.small_a(), 0);  // also the overflowing minimum / -1
        return make_small(w, static_cast<uint64_t>(sx / sy), 0);
    }
    const bool nx = x.get_bit(w - 1) == Logic4State::ONE, ny = y.get_bit(w - 1) == Logic4State::ONE;
    // Divides the magnitudes and restores the sign afterwards, so the quotient truncates toward
    // zero like the 64-bit path: -7 / 2 is -3. The minimum negates to itself, which read as
    // unsigned is its correct magnitude.
    const Value4 q = div(nx ? neg(x) : x, ny ? neg(y) : y);
    return nx != ny ? neg(q) : q;
}

inline Value4 Value4::signed_modulo(const Value4& b) const {
    const uint32_t w = std::max(width_, b.width_);
    if (has_unknown() || b.has_unknown() || b.is_zero()) return all_unknown(w);
    const Value4 x = sign_extend(w), y = b.sign_extend(w);
    if (w <= 64) {
        const int64_t sx = detail::sign_extend64(x.small_a(), w), sy = detail::sign_extend64(y.small_a(), w);
        // Any value modulo -1 is 0, and returning early avoids the undefined INT64_MIN % -1.
        if (sy == -1) return Value4(w, 0);
        return make_small(w, static_cast<uint64_t>(sx % sy), 0);
    }
    const bool nx = x.get_bit(w - 1) == Logic4State::ONE, ny = y.get_bit(w - 1) == Logic4State::ONE;
    const Value4 r = mod(nx ? neg(x) : x, ny ? neg(y) : y);
    // The remainder takes the sign of the left operand alone: -7 % 2 is -1, while 7 % -2 is 1.
    return nx ? neg(r) : r;
}

inline int Value4::signed_compare(const Value4& b) const noexcept {
    const uint32_t w = std::max(width_, b.width_);
    if (w <= 64) {
        // Each operand is extended from its own width, so a 4-bit 0xF and an 8-bit 0xFF both read
        // as -1.
        const int64_t sx = detail::sign_extend64(small_a() & ~small_b(), width_);
        const int64_t sy = detail::sign_extend64(b.small_a() & ~b.small_b(), b.width_);
        return sx < sy ? -1 : (sx > sy ? 1 : 0);
    }
    const bool nx = width_ && get_bit(width_ - 1) == Logic4State::ONE;
    const bool ny = b.width_ && b.get_bit(b.width_ - 1) == Logic4State::ONE;
    if (nx != ny) return nx ? -1 : 1;
    // With equal signs, two's complement patterns of the same width order just like unsigned
    // numbers, so the unsigned comparison gives the signed answer.
    return compare_unsigned(sign_extend(w), b.sign_extend(w));
}

// ---- comparisons -----------------------------------------------------------------------

KORVEL_VALUE4_HOT bool Value4::equal(const Value4& x, const Value4& y) noexcept {
    if (x.is_small() && y.is_small()) [[likely]]
        return (x.small_b() | y.small_b()) == 0 && x.small_a() == y.small_a();
    return equal_wide(x, y);
}

inline bool Value4::equal_wide(const Value4& x, const Value4& y) noexcept {
    if (x.has_unknown() || y.has_unknown()) return false;
    const uint32_t n = std::max(x.nwords_, y.nwords_);
    for (uint32_t i = 0; i < n; ++i)
        if (x.aval_word(i) != y.aval_word(i)) return false;
    return true;
}

// Not the negation of equal: with an unknown bit in either operand both return false.
KORVEL_VALUE4_HOT bool Value4::not_equal(const Value4& x, const Value4& y) noexcept {
    if (x.is_small() && y.is_small())
        return (x.small_b() | y.small_b()) == 0 && x.small_a() != y.small_a();
    return !x.has_unknown() && !y.has_unknown() && !equal(x, y);
}

// Looks at the a plane only, so callers must rule out unknown bits first, as the relational
// operators do with known_pair.
KORVEL_VALUE4_HOT int Value4::compare_unsigned(const Value4& x, const Value4& y) noexcept {
    if (x.is_small() && y.is_small()) {
        const uint64_t a = x.small_a(), b = y.small_a();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    for (uint32_t i = std::max(x.nwords_, y.nwords_); i-- > 0;) {
        const uint32_t a = x.aval_word(i), b = y.aval_word(i);
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

// Compares states instead of values: X matches X and differs from Z, and the answer is always
// definite. Width plays no part, so a 4-bit 3 matches an 8-bit 3.
KORVEL_VALUE4_HOT bool Value4::case_eq(const Value4& y) const noexcept {
    if (is_small() && y.is_small()) [[likely]]
        return small_a() == y.small_a() && small_b() == y.small_b();
    return case_eq_wide(y);
}

inline bool Value4::case_eq_wide(const Value4& y) const noexcept {
    const uint32_t n = std::max(nwords_, y.nwords_);
    for (uint32_t i = 0; i < n; ++i)
        if (aval_word(i) != y.aval_word(i) || bval_word(i) != y.bval_word(i)) return false;
    return true;
}

// 1 when equal, 0 when different, -1 when undetermined (an X or Z bit of the
// left operand at a position that the right operand does not mask).
inline int Value4::wildcard_compare(const Value4& y) const noexcept {
    const uint32_t n = std::max(nwords_, y.nwords_);
    bool differ = false;
    for (uint32_t i = 0; i < n; ++i) {
        // Bits that are X or Z in y act as wildcards and drop out of both tests below.
        const uint32_t care = ~y.bval_word(i);
        if (bval_word(i) & care) return -1;
        // A difference is only noted, not returned, because an unknown bit in a later word must
        // still turn the answer into -1.
        if ((aval_word(i) ^ y.aval_word(i)) & care) differ = true;
    }
    return differ ? 0 : 1;
}

// ---- reductions -------------------------------------------------------------------------

KORVEL_VALUE4_HOT Logic4 Value4::reduce_and() const noexcept {
    if (is_small() && width_ != 0) [[likely]] {
        const uint64_t a = small_a(), b = small_b();
        // The mask is needed because the clear bits above the width would otherwise look like
        // known zeros. One known 0 settles the result even beside unknown bits, so it is tested
        // before b.
        if (~a & ~b & detail::mask64(width_)) return Logic4State::ZERO;
        return b ? Logic4(Logic4State::X) : Logic4(Logic4State::ONE);
    }
    return reduce_and_wide();
}
inline Logic4 Value4::reduce_and_wide() const noexcept {
    bool unknown = false;
    for (uint32_t i = 0; i < nwords_; ++i) {
        const uint32_t m = (i + 1 == nwords_) ? detail::top_word_mask(width_) : ~0u;
        const uint32_t a = a_ptr()[i], b = b_ptr()[i];
        if (~a & ~b & m) return Logic4State::ZERO;
        // An unknown bit cannot end the loop, since a known 0 in a later word still makes the
        // result 0.
        if (b) unknown = true;
    }
    return unknown ? Logic4(Logic4State::X) : Logic4(Logic4State::ONE);
}
KORVEL_VALUE4_HOT Logic4 Value4::reduce_or() const noexcept {
    if (is_small()) [[likely]] {
        const uint64_t a = small_a(), b = small_b();
        // No mask here: the bits above the width are 0 and cannot pass for a known 1.
        if (a & ~b) return Logic4State::ONE;
        return b ? Logic4(Logic4State::X) : Logic4(Logic4State::ZERO);
    }
    return reduce_or_wide();
}
inline Logic4 Value4::reduce_or_wide() const noexcept {
    bool unknown = false;
    for (uint32_t i = 0; i < nwords_; ++i) {
        if (a_ptr()[i] & ~b_ptr()[i]) return Logic4State::ONE;
        if (b_ptr()[i]) unknown = true;
    }
    return unknown ? Logic4(Logic4State::X) : Logic4(Logic4State::ZERO);
}
KORVEL_VALUE4_HOT Logic4 Value4::reduce_xor() const noexcept {
    if (is_small()) [[likely]] {
        // Any unknown bit leaves the parity undetermined, so there is no deciding value as in the
        // and/or reductions.
        if (small_b()) return Logic4State::X;
        return Logic4((std::popcount(small_a()) & 1) != 0);
    }
    unsigned parity = 0;
    for (uint32_t i = 0; i < nwords_; ++i) {
        if (b_ptr()[i]) return Logic4State::X;
        // Only bit 0 of the running value matters: word counts 3 and 2 give 3 ^ 2 = 1, odd like
        // their sum 5.
        parity ^= static_cast<unsigned>(std::popcount(a_ptr()[i]));
    }
    return Logic4((parity & 1) != 0);
}

}  // namespace korvel::core
