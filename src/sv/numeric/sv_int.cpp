// SvInt storage, construction, bit access, conversions and width changes.

#include "sv/numeric/sv_int.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include <boost/container/small_vector.hpp>

#include "sv/numeric/sv_int_ops.hpp"

namespace korvel::sv {

// Scratch words; values of up to 256 bits stay on the stack.
using ScratchWords = boost::container::small_vector<uint64_t, 4>;

// ---- Logic ----------------------------------------------------------------------------------

char to_char(Logic bit) {
    switch (bit) {
        case Logic::Zero: return '0';
        case Logic::One: return '1';
        case Logic::X: return 'x';
        case Logic::Z: return 'z';
    }
    return 'x';
}

bool is_unknown(Logic bit) { return bit == Logic::X || bit == Logic::Z; }

// An inverted z gives x, not z: the logic operators here read z as an unknown input and do not
// pass it on.
Logic logic_not(Logic a) {
    if (a == Logic::Zero) return Logic::One;
    if (a == Logic::One) return Logic::Zero;
    return Logic::X;
}

// A 0 on either side decides the result even when the other side is x or z, so it is tested before
// the unknown case.
Logic logic_and(Logic a, Logic b) {
    if (a == Logic::Zero || b == Logic::Zero) return Logic::Zero;
    if (a == Logic::One && b == Logic::One) return Logic::One;
    return Logic::X;
}

// The mirror of logic_and: a 1 on either side decides, so One or X is One while Zero or X is X.
Logic logic_or(Logic a, Logic b) {
    if (a == Logic::One || b == Logic::One) return Logic::One;
    if (a == Logic::Zero && b == Logic::Zero) return Logic::Zero;
    return Logic::X;
}

Logic logic_xor(Logic a, Logic b) {
    // No single operand can decide an exclusive or, so one unknown input makes the result x.
    if (is_unknown(a) || is_unknown(b)) return Logic::X;
    return a == b ? Logic::Zero : Logic::One;
}

// ---- word helpers -----------------------------------------------------------------------------

void fill_bits(uint64_t* val, uint64_t* unk, uint32_t lo, uint32_t hi, Logic bit) {
    // This sets the encoding used throughout, as (val, unk) bit pairs: 0 is (0,0), 1 is (1,0), x
    // is (1,1) and z is (0,1). SvInt::bit() decodes the same pairs.
    bool v = bit == Logic::One || bit == Logic::X;
    bool u = bit == Logic::X || bit == Logic::Z;
    // Handles one word per pass over the half-open range [lo, hi). For lo 60 and hi 70 the first
    // pass covers 4 bits at position 60 of word 0, the second 6 bits at position 0 of word 1. An
    // empty range writes nothing.
    for (uint32_t i = lo; i < hi;) {
        uint32_t word = i / 64;
        uint32_t first = i % 64;
        uint32_t n = std::min<uint32_t>(64 - first, hi - i);
        // A full word gets its mask separately because shifting a 64-bit value by 64 is undefined.
        uint64_t mask = (n == 64 ? ~uint64_t(0) : ((uint64_t(1) << n) - 1)) << first;
        val[word] = v ? (val[word] | mask) : (val[word] & ~mask);
        unk[word] = u ? (unk[word] | mask) : (unk[word] & ~mask);
        i += n;
    }
}

void shift_words_left(uint64_t* words, uint32_t count, uint64_t amount) {
    if (amount >= uint64_t(count) * 64) {
        std::fill(words, words + count, 0);
        return;
    }
    uint32_t word_shift = uint32_t(amount / 64);
    uint32_t bit_shift = uint32_t(amount % 64);
    // Works in place from the top word down, since word i reads words at or below i that must
    // still hold their old contents. A shift by 70 splits into one word and 6 bits.
    for (uint32_t i = count; i-- > 0;) {
        uint64_t out = 0;
        if (i >= word_shift) {
            out = words[i - word_shift] << bit_shift;
            // With bit_shift 0 there is nothing to carry over, and the shift by 64 would be
            // undefined.
            if (bit_shift != 0 && i > word_shift) out |= words[i - word_shift - 1] >> (64 - bit_shift);
        }
        words[i] = out;
    }
}

void shift_words_right(uint64_t* words, uint32_t count, uint64_t amount) {
    if (amount >= uint64_t(count) * 64) {
        std::fill(words, words + count, 0);
        return;
    }
    uint32_t word_shift = uint32_t(amount / 64);
    uint32_t bit_shift = uint32_t(amount % 64);
    // Runs upward, opposite to the left shift, because word i reads words at or above i.
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t out = 0;
        if (i + word_shift < count) {
            out = words[i + word_shift] >> bit_shift;
            if (bit_shift != 0 && i + word_shift + 1 < count) out |= words[i + word_shift + 1] << (64 - bit_shift);
        }
        words[i] = out;
    }
}

BigInt SvIntOps::to_big(const SvInt& v, bool as_signed) {
    BigInt n;
    const uint64_t* w = val(v);
    import_bits(n, w, w + words(v), 64, false);
    // The words were imported as an unsigned number, so a set sign bit is corrected by subtracting
    // 2^width: 4-bit 1111 is 15 - 16 = -1. Only the value plane is read, so x/z bits have to be
    // cleared beforehand, as to_double() does.
    if (as_signed && v.bit(v.get_bit_width() - 1) == Logic::One) n -= BigInt(1) << v.get_bit_width();
    return n;
}

SvInt SvIntOps::from_big(const BigInt& n, uint32_t width, bool is_signed) {
    BigInt modulus = BigInt(1) << width;
    BigInt m = n % modulus;
    // The remainder of a negative n can be negative; adding the modulus gives its two's complement
    // pattern. For n = -1 and width 4, -1 becomes 15, or 1111.
    if (m < 0) m += modulus;
    std::vector<uint64_t> out;
    export_bits(m, std::back_inserter(out), 64, false);
    return SvInt::from_words(width, out, is_signed);
}

// ---- storage ----------------------------------------------------------------------------------

static void check_width(uint32_t width) {
    if (width == 0 || width > SvInt::max_width)
        throw std::invalid_argument("SvInt width must be between 1 and 16777215, got " + std::to_string(width));
}

SvInt::SvInt() : inline_{0, 0} {}

SvInt::SvInt(uint32_t width, uint64_t value, bool is_signed) : inline_{0, 0} {
    // Checked before allocating, so a rejected width throws with no heap block to free.
    check_width(width);
    allocate(width);
    signed_ = is_signed;
    val_words()[0] = value;
    // `value` carries 64 bits; a negative signed one needs its sign copied into the bits above.
    // SvInt(100, ~0, true) thus has 100 one bits, while the unsigned form keeps bits 64 to 99 at
    // zero.
    if (is_signed && width > 64 && (value >> 63) != 0) fill_bits(val_words(), unk_words(), 64, width, Logic::One);
    normalize();
}

// Picks the storage from the width and zeroes both planes. It frees nothing, so it must not run on
// an object that still owns a heap block.
void SvInt::allocate(uint32_t width) {
    width_ = width;
    if (width <= 64) {
        inline_[0] = inline_[1] = 0;
    } else {
        uint32_t n = words_for(width);
        // One block holds both planes, value words first and unknown words after them. For width
        // 100 that is 4 words: 0 and 1 for values, 2 and 3 for unknowns.
        heap_ = new uint64_t[2 * size_t(n)]();
    }
}

void SvInt::release() {
    // Must run before width_ changes, since the width decides whether heap_ is in use. Afterwards
    // the object is a 1-bit inline value, so a second release() deletes nothing.
    if (!is_inline()) delete[] heap_;
    width_ = 1;
    inline_[0] = inline_[1] = 0;
}

// Makes a deep copy. No normalize() is needed, as the source's top word is already masked and its
// unknown_ flag is copied along.
SvInt::SvInt(const SvInt& other) : inline_{0, 0} {
    allocate(other.width_);
    signed_ = other.signed_;
    unknown_ = other.unknown_;
    uint32_t n = words_for(width_);
    std::memcpy(val_words(), other.val_words(), n * sizeof(uint64_t));
    std::memcpy(unk_words(), other.unk_words(), n * sizeof(uint64_t));
}

SvInt::SvInt(SvInt&& other) noexcept : width_(other.width_), signed_(other.signed_), unknown_(other.unknown_) {
    if (other.is_inline()) {
        inline_[0] = other.inline_[0];
        inline_[1] = other.inline_[1];
    } else {
        heap_ = other.heap_;
        // The block now belongs to this object. Shrinking the source to an inline width keeps its
        // destructor from deleting the same block.
        other.width_ = 1;
        other.inline_[0] = other.inline_[1] = 0;
    }
}

SvInt& SvInt::operator=(const SvInt& other) {
    if (this != &other) {
        // The allocation happens in the copy, so if it throws, *this keeps its old value.
        SvInt copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SvInt& SvInt::operator=(SvInt&& other) noexcept {
    // Without this test a self-move would release the very storage it is about to take over.
    if (this != &other) {
        release();
        width_ = other.width_;
        signed_ = other.signed_;
        unknown_ = other.unknown_;
        if (other.is_inline()) {
            inline_[0] = other.inline_[0];
            inline_[1] = other.inline_[1];
        } else {
            heap_ = other.heap_;
            other.width_ = 1;
            other.inline_[0] = other.inline_[1] = 0;
        }
    }
    return *this;
}

SvInt::~SvInt() { release(); }

uint64_t* SvInt::val_words() { return is_inline() ? &inline_[0] : heap_; }
uint64_t* SvInt::unk_words() { return is_inline() ? &inline_[1] : heap_ + words_for(width_); }
const uint64_t* SvInt::val_words() const { return is_inline() ? &inline_[0] : heap_; }
const uint64_t* SvInt::unk_words() const { return is_inline() ? &inline_[1] : heap_ + words_for(width_); }

std::span<const uint64_t> SvInt::value_words() const { return {val_words(), words_for(width_)}; }
std::span<const uint64_t> SvInt::unknown_words() const { return {unk_words(), words_for(width_)}; }

// Restores two invariants after raw writes to the planes: bits above the width are 0, and unknown_
// tells whether an x or z bit exists. Word-wise tests such as operator== and is_zero() depend on
// the first. For width 70 the top word keeps its low 6 bits.
void SvInt::normalize() {
    uint32_t n = words_for(width_);
    uint64_t mask = top_word_mask(width_);
    val_words()[n - 1] &= mask;
    unk_words()[n - 1] &= mask;
    const uint64_t* u = unk_words();
    unknown_ = std::any_of(u, u + n, [](uint64_t w) { return w != 0; });
}

// ---- construction helpers -----------------------------------------------------------------------

SvInt SvInt::filled(uint32_t width, Logic bit, bool is_signed) {
    SvInt r(width, 0, is_signed);
    fill_bits(r.val_words(), r.unk_words(), 0, width, bit);
    r.normalize();
    return r;
}

SvInt SvInt::from_logic(Logic bit) { return filled(1, bit, false); }

SvInt SvInt::from_int64(int64_t value) { return SvInt(64, uint64_t(value), true); }

SvInt SvInt::from_words(uint32_t width, std::span<const uint64_t> value, bool is_signed,
                        std::span<const uint64_t> unknown) {
    SvInt r(width, 0, is_signed);
    uint32_t n = words_for(width);
    // Words missing from either span stay 0, even for a signed value, and surplus words are
    // ignored.
    for (uint32_t i = 0; i < n; ++i) {
        if (i < value.size()) r.val_words()[i] = value[i];
        if (i < unknown.size()) r.unk_words()[i] = unknown[i];
    }
    r.normalize();
    return r;
}

SvInt SvInt::from_double(double value, uint32_t width, bool is_signed) {
    check_width(width);
    if (!std::isfinite(value)) return SvInt(width, 0, is_signed);
    double rounded = std::round(value);  // halfway cases away from zero
    bool negative = rounded < 0;
    double magnitude = std::fabs(rounded);
    SvInt r(width, 0, is_signed);
    // The bound is 2^64, below which the conversion to uint64_t is defined.
    if (magnitude < 18446744073709551616.0) {
        // Built as unsigned so that a magnitude with bit 63 set is not sign-extended into a wider
        // result; the signedness is set afterwards.
        r = SvInt(width, uint64_t(magnitude), false);
        r.signed_ = is_signed;
    } else {
        int exponent = 0;
        double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
        // Scaling the fraction by 2^53 makes a double's mantissa a whole number, and the exponent
        // is at least 65 here, so the shift count is positive. For 2^64 the fraction is 0.5 and
        // the exponent 65: 2^52 shifted left by 12.
        uint64_t mantissa = uint64_t(std::ldexp(fraction, 53));
        r = SvInt(width, mantissa, false).shl(uint64_t(exponent - 53));
        r.signed_ = is_signed;
    }
    if (negative) r = -r;
    return r;
}

// ---- bit access -------------------------------------------------------------------------------------

Logic SvInt::bit(uint32_t i) const {
    // Reading past the width yields x, whereas set_bit() throws for the same index.
    if (i >= width_) return Logic::X;
    bool v = (val_words()[i / 64] >> (i % 64)) & 1;
    bool u = (unk_words()[i / 64] >> (i % 64)) & 1;
    if (!u) return v ? Logic::One : Logic::Zero;
    return v ? Logic::X : Logic::Z;
}

void SvInt::set_bit(uint32_t i, Logic value) {
    if (i >= width_) throw std::out_of_range("SvInt::set_bit: bit index outside the width");
    fill_bits(val_words(), unk_words(), i, i + 1, value);
    // Needed for the flag: overwriting the last x or z bit has to clear unknown_, and writing the
    // first one has to set it.
    normalize();
}

bool SvInt::is_all_z() const {
    uint32_t n = words_for(width_);
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t mask = i + 1 == n ? top_word_mask(width_) : ~uint64_t(0);
        if (val_words()[i] != 0 || unk_words()[i] != mask) return false;
    }
    return true;
}

// An x or z sign bit does not count as negative.
bool SvInt::is_negative() const { return signed_ && bit(width_ - 1) == Logic::One; }

bool SvInt::is_zero() const {
    uint32_t n = words_for(width_);
    for (uint32_t i = 0; i < n; ++i)
        if (val_words()[i] != 0 || unk_words()[i] != 0) return false;
    return true;
}

// Tests identity, not numeric equality: width and signedness must match, and x equals x. The
// result is a plain bool.
bool SvInt::operator==(const SvInt& rhs) const {
    if (width_ != rhs.width_ || signed_ != rhs.signed_) return false;
    uint32_t n = words_for(width_);
    return std::equal(val_words(), val_words() + n, rhs.val_words()) &&
           std::equal(unk_words(), unk_words() + n, rhs.unk_words());
}

// ---- selects and width changes ---------------------------------------------------------------------

SvInt SvInt::slice(uint32_t hi, uint32_t lo) const {
    // Strict counterpart of select(), which fills positions outside the value with x. Since hi is
    // below the width, hi - lo + 1 cannot overflow.
    if (hi < lo || hi >= width_) throw std::out_of_range("SvInt::slice: range outside the width");
    return select(lo, hi - lo + 1);
}

// ORs the bits of `src` into the planes of `dst` (of `count` words) starting at bit `pos`.
static void or_bits_at(uint64_t* dst_val, uint64_t* dst_unk, uint32_t count, std::span<const uint64_t> src_val,
                       std::span<const uint64_t> src_unk, uint64_t pos) {
    uint64_t first = pos / 64;
    uint32_t shift = uint32_t(pos % 64);
    // A source word can straddle two destination words: at pos 70 word 0 goes into word 1 shifted
    // by 6, and its top 6 bits into word 2. Because bits are ORed in, the target range must be
    // zero beforehand.
    for (size_t i = 0; i < src_val.size(); ++i) {
        uint64_t w = first + i;
        if (w >= count) break;
        dst_val[w] |= src_val[i] << shift;
        dst_unk[w] |= src_unk[i] << shift;
        if (shift != 0 && w + 1 < count) {
            dst_val[w + 1] |= src_val[i] >> (64 - shift);
            dst_unk[w + 1] |= src_unk[i] >> (64 - shift);
        }
    }
}

SvInt SvInt::select(int64_t lsb, uint32_t width) const {
    // Starts as all x, so positions that the source does not cover need no further work. For an
    // 8-bit value, select(-2, 4) gives start 0, end 2, count 2 and offset 2: bits 0 and 1 stay x,
    // bits 2 and 3 take source bits 0 and 1.
    SvInt r = filled(width, Logic::X, false);
    if (lsb >= int64_t(width_) || lsb <= -int64_t(width)) return r;  // no overlap (and no overflow below)
    int64_t start = std::max<int64_t>(lsb, 0);
    int64_t end = std::min<int64_t>(lsb + int64_t(width), int64_t(width_));
    if (start >= end) return r;
    uint32_t count = uint32_t(end - start);
    uint32_t offset = uint32_t(start - lsb);
    // The source bits from `start` on, limited to `count` bits.
    uint32_t src_words = words_for(width_);
    ScratchWords v(val_words(), val_words() + src_words);
    ScratchWords u(unk_words(), unk_words() + src_words);
    shift_words_right(v.data(), src_words, uint64_t(start));
    shift_words_right(u.data(), src_words, uint64_t(start));
    // Drops source bits beyond the selection, which would otherwise be ORed into x positions above
    // it.
    fill_bits(v.data(), u.data(), count, src_words * 64, Logic::Zero);
    uint32_t n = words_for(width);
    // The target range still holds x, which is 1 in both planes, and ORing could not turn those
    // bits off.
    fill_bits(r.val_words(), r.unk_words(), offset, offset + count, Logic::Zero);
    or_bits_at(r.val_words(), r.unk_words(), n, {v.data(), v.size()}, {u.data(), u.size()}, offset);
    r.normalize();
    return r;
}

SvInt SvInt::with_signed(bool is_signed) const {
    SvInt r(*this);
    r.signed_ = is_signed;
    return r;
}

SvInt SvInt::extend(uint32_t width, bool sign_extend) const {
    if (width <= width_) return width == width_ ? *this : trunc(width);
    SvInt r(width, 0, signed_);
    uint32_t n = words_for(width_);
    std::copy(val_words(), val_words() + n, r.val_words());
    std::copy(unk_words(), unk_words() + n, r.unk_words());
    // The top bit is repeated as it is, so an x or z there fills the new bits too. 4-bit 1010
    // extended to 8 gives 11111010 with sign_extend and 00001010 without.
    if (sign_extend) fill_bits(r.val_words(), r.unk_words(), width_, width, bit(width_ - 1));
    r.normalize();
    return r;
}

SvInt SvInt::trunc(uint32_t width) const {
    if (width >= width_) return *this;
    SvInt r(width, 0, signed_);
    uint32_t n = words_for(width);
    std::copy(val_words(), val_words() + n, r.val_words());
    std::copy(unk_words(), unk_words() + n, r.unk_words());
    // Clears the bits above the new width in the last copied word. It also recomputes unknown_,
    // since the x or z bits may have been cut off.
    r.normalize();
    return r;
}

SvInt SvInt::resize(uint32_t width) const { return width >= width_ ? extend(width, signed_) : trunc(width); }

SvInt SvInt::concat(std::span<const SvInt> operands) {
    uint64_t total = 0;
    for (const SvInt& op : operands) total += op.width_;
    if (total == 0) throw std::invalid_argument("SvInt::concat: no operands");
    // The sum is kept in 64 bits, as narrowing an oversized total could wrap to a valid width.
    // Passing 0 instead makes check_width() throw.
    check_width(total > max_width ? 0 : uint32_t(total));
    SvInt r(uint32_t(total), 0, false);
    uint32_t n = words_for(r.width_);
    uint64_t pos = 0;
    // Goes backwards because the last operand supplies the lowest bits: 1010 followed by 01 gives
    // 101001.
    for (size_t k = operands.size(); k-- > 0;) {
        const SvInt& op = operands[k];
        or_bits_at(r.val_words(), r.unk_words(), n, op.value_words(), op.unknown_words(), pos);
        pos += op.width_;
    }
    r.normalize();
    return r;
}

SvInt SvInt::replicate(uint32_t count) const {
    if (count == 0) throw std::invalid_argument("SvInt::replicate: count must be at least 1");
    uint64_t total = uint64_t(width_) * count;
    check_width(total > max_width ? 0 : uint32_t(total));
    SvInt r(uint32_t(total), 0, false);
    uint32_t n = words_for(r.width_);
    for (uint32_t k = 0; k < count; ++k)
        or_bits_at(r.val_words(), r.unk_words(), n, value_words(), unknown_words(), uint64_t(k) * width_);
    r.normalize();
    return r;
}

SvInt SvInt::reverse_slices(uint32_t slice_size) const {
    // A slice size of 0 would keep the loop from advancing.
    slice_size = std::max<uint32_t>(slice_size, 1);
    SvInt r(width_, 0, false);
    uint32_t n = words_for(width_);
    // Slice k holds bits [k*size, (k+1)*size) and lands at the top: its lowest bit goes to
    // width - (k*size + its length).
    for (uint32_t lo = 0; lo < width_; lo += slice_size) {
        uint32_t len = std::min(slice_size, width_ - lo);
        SvInt chunk = select(lo, len);
        // Width 10 with slices of 4 places bits 0-3 at 6, bits 4-7 at 2 and the short rest, bits
        // 8-9, at 0.
        or_bits_at(r.val_words(), r.unk_words(), n, chunk.value_words(), chunk.unknown_words(), width_ - lo - len);
    }
    r.normalize();
    return r;
}

// ---- conversions ----------------------------------------------------------------------------------

uint32_t SvInt::get_min_represented_bits() const {
    // With unknown bits present the value is measured as a bare pattern up to its highest non-zero
    // bit, whatever its signedness.
    if (unknown_) {
        for (uint32_t i = width_; i-- > 0;)
            if (bit(i) != Logic::Zero) return i + 1;
        return 1;
    }
    if (signed_) {
        bool negative = bit(width_ - 1) == Logic::One;
        Logic filler = negative ? Logic::One : Logic::Zero;
        // Searches below the sign bit for the highest bit that differs from it; i + 2 counts that
        // bit and one sign bit. Signed 00000101 differs at i = 2 and needs 4 bits, while -1 and 0
        // need 1.
        for (uint32_t i = width_ - 1; i-- > 0;)
            if (bit(i) != filler) return i + 2;
        return 1;
    }
    for (uint32_t i = width_; i-- > 0;)
        if (bit(i) == Logic::One) return i + 1;
    return 1;
}

std::optional<int64_t> SvInt::as_int64() const {
    if (unknown_) return std::nullopt;
    const uint64_t* v = val_words();
    if (width_ <= 64) {
        uint64_t raw = v[0];
        if (signed_) {
            // Copies the sign bit into the unused high bits of the word. Width 64 is excluded
            // because it has none and the shift would be undefined.
            if (width_ < 64 && (raw >> (width_ - 1)) & 1) raw |= ~uint64_t(0) << width_;
            return int64_t(raw);
        }
        if (raw >> 63) return std::nullopt;
        return int64_t(raw);
    }
    bool negative = signed_ && bit(width_ - 1) == Logic::One;
    uint64_t fill = negative ? ~uint64_t(0) : 0;
    uint32_t n = words_for(width_);
    for (uint32_t i = 1; i < n; ++i) {
        // The value fits if the upper words are pure sign fill. The top word is compared under its
        // mask, since bits above the width are stored as 0 even for negative values.
        uint64_t expect = i + 1 == n ? (fill & top_word_mask(width_)) : fill;
        if (v[i] != expect) return std::nullopt;
    }
    // Bit 63 becomes the sign of the result, so it must agree with the real one: an unsigned
    // 65-bit 2^63 passes the loop but is rejected here.
    if (bool(v[0] >> 63) != negative) return std::nullopt;
    return int64_t(v[0]);
}

std::optional<uint64_t> SvInt::as_uint64() const {
    // A negative value is refused, not reinterpreted as a large unsigned number.
    if (unknown_ || is_negative()) return std::nullopt;
    uint32_t n = words_for(width_);
    for (uint32_t i = 1; i < n; ++i)
        if (val_words()[i] != 0) return std::nullopt;
    return val_words()[0];
}

std::optional<int32_t> SvInt::as_int32() const {
    auto v = as_int64();
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return int32_t(*v);
}

double SvInt::to_double() const {
    // x and z bits count as 0.
    SvInt known(*this);
    uint32_t n = words_for(width_);
    // An x has its value bit set, so that bit must be cleared for x to count as 0. The unknown
    // plane and flag follow, as the conversions below refuse unknown values.
    for (uint32_t i = 0; i < n; ++i) known.val_words()[i] &= ~known.unk_words()[i];
    std::fill(known.unk_words(), known.unk_words() + n, 0);
    known.unknown_ = false;
    if (auto small = known.as_int64()) return double(*small);
    // Catches values from 2^63 up to 2^64 - 1, which as_int64() rejects; wider magnitudes go
    // through BigInt.
    if (auto small = known.as_uint64()) return double(*small);
    return SvIntOps::to_big(known, signed_).convert_to<double>();
}

float SvInt::to_float() const { return float(to_double()); }

}  // namespace korvel::sv
