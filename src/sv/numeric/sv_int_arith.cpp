// SvInt operators of IEEE 1800 clause 11: arithmetic, bitwise, shifts, reductions,
// comparisons, logical operators and the conditional merge.

#include <algorithm>
#include <utility>
#include <vector>

#include "sv/numeric/sv_int.hpp"
#include "sv/numeric/sv_int_ops.hpp"

namespace korvel::sv {

namespace {

using Ops = SvIntOps;

// Both operands at the wider width and the common signedness (IEEE 1800 11.8.1: signed only
// when both are). Extension follows the common signedness.
std::pair<SvInt, SvInt> common(const SvInt& a, const SvInt& b) {
    // The signedness has to be settled before extending because it picks the fill. A 4-bit signed
    // 1111 paired with an 8-bit unsigned operand becomes 00001111 (15), while paired with an 8-bit
    // signed one it becomes 11111111 (-1).
    uint32_t width = std::max(a.get_bit_width(), b.get_bit_width());
    bool is_signed = a.is_signed() && b.is_signed();
    return {a.extend(width, is_signed).with_signed(is_signed), b.extend(width, is_signed).with_signed(is_signed)};
}

SvInt all_x(uint32_t width, bool is_signed) { return SvInt::filled(width, Logic::X, is_signed); }

// Word-wise combination of two equal-width operands; `f(va, ua, vb, ub, &v, &u)`.
template <class F>
SvInt combine(const SvInt& a, const SvInt& b, F f) {
    // The result takes its width and signedness from `a`, so `b` must have the same width or the
    // loop would run past its words. `f` works on whole words and may set bits above the width (an
    // inversion does); normalize clears them and sets the unknown flag.
    SvInt r = Ops::zero(a.get_bit_width(), a.is_signed());
    uint32_t n = Ops::words(a);
    for (uint32_t i = 0; i < n; ++i)
        f(Ops::val(a)[i], Ops::unk(a)[i], Ops::val(b)[i], Ops::unk(b)[i], Ops::val(r)[i], Ops::unk(r)[i]);
    Ops::normalize(r);
    return r;
}

// Unsigned comparison of known equal-width values: -1, 0, 1.
int compare_words(const SvInt& a, const SvInt& b) {
    // Runs from the most significant word down, so the first differing word decides. This needs
    // the bits above the width to be clear in both operands.
    for (uint32_t i = Ops::words(a); i-- > 0;) {
        uint64_t x = Ops::val(a)[i], y = Ops::val(b)[i];
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Comparison of known equal-width values by their common signedness.
int compare_known(const SvInt& a, const SvInt& b) {
    // Testing `a` alone is enough, as the operands come from common() and share their signedness.
    // With equal signs, two's complement patterns order like unsigned numbers: in 4 bits -1 is 15
    // and -3 is 13, so -1 ranks higher.
    if (a.is_signed()) {
        bool na = a.is_negative(), nb = b.is_negative();
        if (na != nb) return na ? -1 : 1;
    }
    return compare_words(a, b);
}

// Ripple-carry addition over 64-bit words, for known operands of equal width. With `invert_b` and
// a carry of 1 it computes a + ~b + 1, which is a - b modulo 2^width, so subtraction and negation
// share this loop.
SvInt add_words(const SvInt& a, const SvInt& b, bool invert_b, uint64_t carry) {
    SvInt r = Ops::zero(a.get_bit_width(), a.is_signed());
    uint32_t n = Ops::words(a);
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t x = Ops::val(a)[i];
        uint64_t y = invert_b ? ~Ops::val(b)[i] : Ops::val(b)[i];
        uint64_t s = x + y;
        // An unsigned sum smaller than an addend has wrapped. The two carries cannot both be 1: if
        // x + y wraps, s is at most 2^64 - 2 and adding 1 cannot wrap again. That is why OR is
        // enough to join them.
        uint64_t c1 = s < x;
        uint64_t s2 = s + carry;
        uint64_t c2 = s2 < s;
        Ops::val(r)[i] = s2;
        carry = c1 | c2;
    }
    // Drops the carry that leaves the top of the value: in 4 bits, 15 + 1 gives 16 and is cut to
    // 0.
    Ops::normalize(r);
    return r;
}

// Magnitude of a known value read by its signedness, and whether it was negative.
std::pair<SvInt, bool> magnitude(const SvInt& v) {
    // Negating first and then dropping the sign also handles the most negative value. In 4 bits -8
    // is 1000, its negation is 1000 again, and read as unsigned that is 8, the right magnitude.
    if (v.is_negative()) return {(-v).with_signed(false), true};
    return {v.with_signed(false), false};
}

enum class DivKind { Quotient, Remainder };

SvInt divide(const SvInt& lhs, const SvInt& rhs, DivKind kind) {
    auto [a, b] = common(lhs, rhs);
    uint32_t width = a.get_bit_width();
    bool is_signed = a.is_signed();
    // Must come before the division, since dividing a uint64_t by zero is undefined behaviour.
    if (a.has_unknown() || b.has_unknown() || b.is_zero()) return all_x(width, is_signed);
    auto [ma, neg_a] = magnitude(a);
    auto [mb, neg_b] = magnitude(b);
    SvInt result = Ops::zero(width, false);
    if (width <= 64) {
        uint64_t x = Ops::val(ma)[0], y = Ops::val(mb)[0];
        result = SvInt(width, kind == DivKind::Quotient ? x / y : x % y, false);
    } else {
        BigInt x = Ops::to_big(ma, false), y = Ops::to_big(mb, false);
        // Wrapping each expression in BigInt gives both arms of the conditional the same type,
        // whatever type the operators themselves return.
        result = Ops::from_big(kind == DivKind::Quotient ? BigInt(x / y) : BigInt(x % y), width, false);
    }
    // Quotients truncate toward zero; a remainder takes the dividend's sign.
    bool negate = kind == DivKind::Quotient ? (neg_a != neg_b) : neg_a;
    // Worked on magnitudes, -7 / 2 gives 3 and then -3, and -7 % 2 gives 1 and then -1. In 4 bits
    // -8 / -1 gives the magnitude 8 without negation, whose pattern 1000 reads as -8 once the sign
    // is restored, so the quotient wraps.
    if (negate) result = -result;
    return result.with_signed(is_signed);
}

// Repeated multiplication modulo 2^width (exponent > 0, known).
SvInt power_positive(const SvInt& base, const SvInt& exponent) {
    // Square and multiply: `square` holds base^(2^i) at step i and is multiplied in where exponent
    // bit i is 1. For exponent 5 (101) the result becomes b, stays b, then becomes b * b^4. Each
    // product is cut to the base's width, so the numbers do not grow.
    SvInt result = SvInt(base.get_bit_width(), 1, base.is_signed());
    SvInt square = base;
    uint32_t top = exponent.get_bit_width();
    while (top > 0 && exponent.bit(top - 1) == Logic::Zero) --top;
    for (uint32_t i = 0; i < top; ++i) {
        if (exponent.bit(i) == Logic::One) result = result * square;
        // The square after the top exponent bit would go unused, so this costly step is skipped.
        if (i + 1 < top) square = square * square;
    }
    return result;
}

// The unknown check comes first because compare_known looks at the value plane alone. `test` turns
// the -1, 0 or 1 of the comparison into the operator's answer.
Logic relational(const SvInt& lhs, const SvInt& rhs, bool (*test)(int)) {
    if (lhs.has_unknown() || rhs.has_unknown()) return Logic::X;
    auto [a, b] = common(lhs, rhs);
    return test(compare_known(a, b)) ? Logic::One : Logic::Zero;
}

}  // namespace

// ---- arithmetic -------------------------------------------------------------------------------------

SvInt SvInt::operator+(const SvInt& rhs) const {
    auto [a, b] = common(*this, rhs);
    if (a.has_unknown() || b.has_unknown()) return all_x(a.get_bit_width(), a.is_signed());
    return add_words(a, b, false, 0);
}

SvInt SvInt::operator-(const SvInt& rhs) const {
    auto [a, b] = common(*this, rhs);
    if (a.has_unknown() || b.has_unknown()) return all_x(a.get_bit_width(), a.is_signed());
    return add_words(a, b, true, 1);
}

SvInt SvInt::operator-() const {
    if (has_unknown()) return all_x(width_, signed_);
    // Computes 0 + ~v + 1. The most negative value maps to itself, which magnitude() relies on.
    return add_words(Ops::zero(width_, signed_), *this, true, 1);
}

SvInt SvInt::operator*(const SvInt& rhs) const {
    auto [a, b] = common(*this, rhs);
    uint32_t width = a.get_bit_width();
    if (a.has_unknown() || b.has_unknown()) return all_x(width, a.is_signed());
    // The 64-bit product may wrap, but its low bits stay right and the constructor cuts it to
    // `width`. In 4 bits -1 * -1 is 15 * 15 = 225, whose low four bits are 1.
    if (width <= 64) return SvInt(width, Ops::val(a)[0] * Ops::val(b)[0], a.is_signed());
    // The low `width` bits of the product do not depend on the signedness.
    BigInt product = Ops::to_big(a, false) * Ops::to_big(b, false);
    return Ops::from_big(product, width, a.is_signed());
}

SvInt SvInt::operator/(const SvInt& rhs) const { return divide(*this, rhs, DivKind::Quotient); }
SvInt SvInt::operator%(const SvInt& rhs) const { return divide(*this, rhs, DivKind::Remainder); }

SvInt SvInt::pow(const SvInt& exponent) const {
    if (has_unknown() || exponent.has_unknown()) return all_x(width_, signed_);
    SvInt one(width_, 1, signed_);
    // Tested before the base, so 0 ** 0 gives 1.
    if (exponent.is_zero()) return one;
    bool base_zero = is_zero();
    bool base_one = *this == one;
    // All ones means -1 only in a signed value. Without the `signed_` test an unsigned 4-bit 15
    // would match too, because case_eq falls back to unsigned when one side is.
    bool base_minus_one = signed_ && case_eq(SvInt::filled(width_, Logic::One, true));
    bool odd = exponent.bit(0) == Logic::One;
    // A negative exponent stands for 1 / base^n truncated toward zero: 2 ** -1 is 0, 0 ** -1 is a
    // division by zero and gives x, and (-1) ** -3 is -1. Bit 0 gives the parity of negative
    // exponents as well, since two's complement keeps it.
    if (exponent.is_negative()) {
        if (base_zero) return all_x(width_, signed_);
        if (base_one) return one;
        if (base_minus_one) return odd ? SvInt::filled(width_, Logic::One, true) : one;
        return Ops::zero(width_, signed_);
    }
    return power_positive(*this, exponent.with_signed(false));
}

// ---- bitwise ---------------------------------------------------------------------------------------

// Four-state planes: value v, unknown u; x = (1, 1), z = (0, 1).
SvInt SvInt::operator&(const SvInt& rhs) const {
    auto [a, b] = common(*this, rhs);
    return combine(a, b, [](uint64_t va, uint64_t ua, uint64_t vb, uint64_t ub, uint64_t& v, uint64_t& u) {
        // A known 0 on either side settles the bit, so 0 & x is 0. Whatever is neither a sure 0
        // nor a sure 1 becomes x, with both planes set; 1 & z is therefore x, not z.
        uint64_t zero = (~va & ~ua) | (~vb & ~ub);
        uint64_t one = (va & ~ua) & (vb & ~ub);
        uint64_t x = ~(zero | one);
        v = one | x;
        u = x;
    });
}

SvInt SvInt::operator|(const SvInt& rhs) const {
    auto [a, b] = common(*this, rhs);
    return combine(a, b, [](uint64_t va, uint64_t ua, uint64_t vb, uint64_t ub, uint64_t& v, uint64_t& u) {
        // Mirror image of operator&: a known 1 on either side settles the bit, so 1 | x is 1,
        // while 0 | z is x.
        uint64_t one = (va & ~ua) | (vb & ~ub);
        uint64_t zero = (~va & ~ua) & (~vb & ~ub);
        uint64_t x = ~(zero | one);
        v = one | x;
        u = x;
    });
}

SvInt SvInt::operator^(const SvInt& rhs) const {
    auto [a, b] = common(*this, rhs);
    return combine(a, b, [](uint64_t va, uint64_t ua, uint64_t vb, uint64_t ub, uint64_t& v, uint64_t& u) {
        // No known bit can settle an exclusive or, so an unknown on either side makes x. OR-ing
        // `u` into the value plane turns z into x.
        u = ua | ub;
        v = (va ^ vb) | u;
    });
}

SvInt SvInt::xnor(const SvInt& rhs) const {
    auto [a, b] = common(*this, rhs);
    return combine(a, b, [](uint64_t va, uint64_t ua, uint64_t vb, uint64_t ub, uint64_t& v, uint64_t& u) {
        u = ua | ub;
        v = ~(va ^ vb) | u;
    });
}

SvInt SvInt::operator~() const {
    // Passes itself as both operands and ignores the second. Skipping common() is fine here, as
    // width and signedness do not change.
    return combine(*this, *this, [](uint64_t va, uint64_t ua, uint64_t, uint64_t, uint64_t& v, uint64_t& u) {
        u = ua;
        v = ~va | ua;
    });
}

// ---- shifts ---------------------------------------------------------------------------------------

static uint64_t clamp_amount(const SvInt& amount) {
    // Amounts beyond 64 bits shift everything out, like any amount >= the width.
    auto small = amount.with_signed(false).as_uint64();
    // Dropping the sign makes a signed 4-bit 1111 shift by 15, not by -1. as_uint64 also returns
    // nothing for x/z bits, which would look like a huge amount here, so callers must test
    // has_unknown first.
    return small ? *small : ~uint64_t(0);
}

SvInt SvInt::shl(const SvInt& amount) const {
    if (amount.has_unknown()) return all_x(width_, signed_);
    return shl(clamp_amount(amount));
}

SvInt SvInt::lshr(const SvInt& amount) const {
    if (amount.has_unknown()) return all_x(width_, signed_);
    return lshr(clamp_amount(amount));
}

SvInt SvInt::ashr(const SvInt& amount) const {
    if (amount.has_unknown()) return all_x(width_, signed_);
    return ashr(clamp_amount(amount));
}

SvInt SvInt::shl(uint64_t amount) const {
    SvInt r(*this);
    uint32_t n = words_for(width_);
    // Both planes move by the same amount so that each x or z bit keeps its two halves together.
    // The flag is recomputed afterwards because the shift may have pushed out the last unknown
    // bit.
    shift_words_left(r.val_words(), n, amount);
    shift_words_left(r.unk_words(), n, amount);
    r.normalize();
    return r;
}

SvInt SvInt::lshr(uint64_t amount) const {
    SvInt r(*this);
    uint32_t n = words_for(width_);
    shift_words_right(r.val_words(), n, amount);
    shift_words_right(r.unk_words(), n, amount);
    r.normalize();
    return r;
}

SvInt SvInt::ashr(uint64_t amount) const {
    if (!signed_) return lshr(amount);
    // Taken from the unshifted value, and may be x or z, in which case the vacated bits are filled
    // with x or z.
    Logic sign = bit(width_ - 1);
    SvInt r = lshr(amount);
    // Shifting 8 bits by 3 fills bits 5 to 7. An amount at or above the width fills from bit 0,
    // and testing for it first keeps the subtraction from wrapping.
    uint32_t filled_from = amount >= width_ ? 0 : uint32_t(width_ - amount);
    fill_bits(r.val_words(), r.unk_words(), filled_from, width_, sign);
    // Needed after the fill: once everything is shifted out, lshr has cleared the unknown flag,
    // and an x or z sign brings unknown bits back.
    r.normalize();
    return r;
}

// ---- reductions -------------------------------------------------------------------------------------

Logic SvInt::reduction_and() const {
    Logic result = Logic::One;
    for (uint32_t i = 0; i < width_; ++i) {
        // An x does not end the loop, as a later 0 still forces the result: 0x11 reduces to 0, but
        // 1x11 to x.
        result = logic_and(result, bit(i));
        if (result == Logic::Zero) break;
    }
    return result;
}

Logic SvInt::reduction_or() const {
    Logic result = Logic::Zero;
    for (uint32_t i = 0; i < width_; ++i) {
        // Here a later 1 overrides an x: 1x00 reduces to 1, but 0x00 to x.
        result = logic_or(result, bit(i));
        if (result == Logic::One) break;
    }
    return result;
}

Logic SvInt::reduction_xor() const {
    if (unknown_) return Logic::X;
    uint32_t ones = 0;
    // Parity of the ones over whole words, which is right as long as the bits above the width are
    // clear.
    for (uint64_t w : value_words()) ones += uint32_t(__builtin_popcountll(w));
    return (ones & 1) ? Logic::One : Logic::Zero;
}

// ---- comparisons ------------------------------------------------------------------------------------

Logic SvInt::lt(const SvInt& rhs) const { return relational(*this, rhs, [](int c) { return c < 0; }); }
Logic SvInt::le(const SvInt& rhs) const { return relational(*this, rhs, [](int c) { return c <= 0; }); }
Logic SvInt::gt(const SvInt& rhs) const { return relational(*this, rhs, [](int c) { return c > 0; }); }
Logic SvInt::ge(const SvInt& rhs) const { return relational(*this, rhs, [](int c) { return c >= 0; }); }

Logic SvInt::eq(const SvInt& rhs) const {
    auto [a, b] = common(*this, rhs);
    bool any_unknown = false;
    for (uint32_t i = 0; i < Ops::words(a); ++i) {
        uint64_t known = ~Ops::unk(a)[i] & ~Ops::unk(b)[i];
        // One differing pair of known bits is enough for 0, even beside unknowns: 1x00 against
        // 0x00 gives 0, while 1x00 against 1000 gives x.
        if ((Ops::val(a)[i] ^ Ops::val(b)[i]) & known) return Logic::Zero;
        any_unknown |= (Ops::unk(a)[i] | Ops::unk(b)[i]) != 0;
    }
    return any_unknown ? Logic::X : Logic::One;
}

bool SvInt::case_eq(const SvInt& rhs) const {
    // Comparing both planes tells x from z, as they differ in the value plane alone.
    auto [a, b] = common(*this, rhs);
    for (uint32_t i = 0; i < Ops::words(a); ++i)
        if (Ops::val(a)[i] != Ops::val(b)[i] || Ops::unk(a)[i] != Ops::unk(b)[i]) return false;
    return true;
}

Logic SvInt::wildcard_eq(const SvInt& rhs) const {
    auto [a, b] = common(*this, rhs);
    bool any_unknown = false;
    for (uint32_t i = 0; i < Ops::words(a); ++i) {
        // Unknown bits on the right drop out of the comparison; unknown bits on the left count
        // where the right one is known. Against 1x1x, the value 1010 gives 1, 0010 gives 0 and
        // x010 gives x.
        uint64_t care = ~Ops::unk(b)[i];
        uint64_t known = care & ~Ops::unk(a)[i];
        if ((Ops::val(a)[i] ^ Ops::val(b)[i]) & known) return Logic::Zero;
        any_unknown |= (Ops::unk(a)[i] & care) != 0;
    }
    return any_unknown ? Logic::X : Logic::One;
}

// ---- logical ----------------------------------------------------------------------------------------

Logic SvInt::truth() const {
    // The unknown plane must be masked out because x also has its value bit set. A known 1 wins
    // over unknowns, so 1x is true and 0x is x.
    for (uint32_t i = 0; i < words_for(width_); ++i)
        if (val_words()[i] & ~unk_words()[i]) return Logic::One;
    return unknown_ ? Logic::X : Logic::Zero;
}

// Evaluated as !a || b, so a false left side gives 1 even when the right side is x.
Logic SvInt::implies(const SvInt& rhs) const { return logic_or(logic_not(truth()), rhs.truth()); }

Logic SvInt::equivalent(const SvInt& rhs) const {
    Logic a = truth(), b = rhs.truth();
    // Without this test two x truth values would compare equal and give 1.
    if (is_unknown(a) || is_unknown(b)) return Logic::X;
    return a == b ? Logic::One : Logic::Zero;
}

SvInt SvInt::conditional(Logic cond, const SvInt& lhs, const SvInt& rhs) {
    // Done before the choice, so the result's type does not depend on the condition: choosing a
    // 4-bit operand over an 8-bit one still gives 8 bits.
    auto [a, b] = common(lhs, rhs);
    if (cond == Logic::One) return a;
    if (cond == Logic::Zero) return b;
    return combine(a, b, [](uint64_t va, uint64_t ua, uint64_t vb, uint64_t ub, uint64_t& v, uint64_t& u) {
        // Keeps just the bits that are known and equal on both sides: 10z1 merged with 11z1 gives
        // 1xx1, as two z bits also become x.
        uint64_t same = ~ua & ~ub & ~(va ^ vb);
        u = ~same;
        v = (va & same) | u;
    });
}

}  // namespace korvel::sv
