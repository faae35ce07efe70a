#pragma once
// Four-state bit vector of any width: the value type of every multi-bit signal,
// variable, literal and temporary in generated model code.
//
// A value holds its width, its word count ((width + 31) / 32) and two planes of
// 32-bit words, aval and bval; bit i lives in bit (i % 32) of word i / 32 of each
// plane and the pair (aval, bval) encodes 0 = (0, 0), 1 = (1, 0), X = (0, 1),
// Z = (1, 1). Bits above the width are always 0 in both planes.
//
// Values of up to 64 bits (two words per plane) keep their planes inline and
// never allocate; wider values hold both planes in one heap block.
//
// The operations on values of up to 64 bits are marked KORVEL_VALUE4_HOT: they
// are inlined into generated code at every optimisation level, where a known
// width lets the compiler fold them to a few word operations; the word-by-word
// paths of wider values stay out of line.

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "korvel/core/logic4.hpp"

#define KORVEL_VALUE4_HOT [[gnu::always_inline]] inline

namespace korvel::core {

static_assert(std::endian::native == std::endian::little, "Value4 keeps 64-bit words as word pairs");

class Value4ConcatItem;

namespace detail {

constexpr uint64_t mask64(uint64_t w) noexcept { return w >= 64 ? ~0ULL : ((1ULL << w) - 1); }
constexpr uint32_t word_count(uint32_t w) noexcept { return static_cast<uint32_t>((uint64_t{w} + 31) / 32); }
constexpr uint32_t top_word_mask(uint32_t w) noexcept { return (w % 32) ? ((1u << (w % 32)) - 1) : ~0u; }
constexpr int64_t sign_extend64(uint64_t v, uint32_t w) noexcept {
    if (w == 0) return 0;
    if (w >= 64) return static_cast<int64_t>(v);
    const unsigned sh = 64 - w;
    return static_cast<int64_t>(v << sh) >> sh;
}
template <class T>
constexpr uint32_t integer_bits() noexcept {
    return std::same_as<T, bool> ? 1u : static_cast<uint32_t>(sizeof(T) * 8);
}

}  // namespace detail

class Value4 {
public:
    using BitRef = Value4BitRef;

    // ---- construction -------------------------------------------------------

    // Width 0; the first assignment gives it the width of the assigned value.
    Value4() noexcept : width_(0), nwords_(0) { clear_inline(); }

    // Every bit X.
    explicit Value4(uint32_t w) { init(w); fill_unknown(); }

    // Word 0 = low 32 bits of v, word 1 = high 32 bits, further words 0; masked.
    template <std::integral T>
    KORVEL_VALUE4_HOT Value4(uint32_t w, T v) {
        if (w <= 64) {
            width_ = w;
            nwords_ = detail::word_count(w);
            set_small(static_cast<uint64_t>(v) & detail::mask64(w), 0);
            return;
        }
        init(w);
        store_u64(static_cast<uint64_t>(v));
    }

    // Another value resized to w bits (truncated or zero-extended).
    Value4(uint32_t w, const Value4& v) {
        init(w);
        copy_planes_from(v);
    }
    Value4(uint32_t w, Logic4 b) : Value4(w, Value4(b)) {}
    Value4(uint32_t w, const Value4BitRef& r);

    // A one-bit value.
    KORVEL_VALUE4_HOT Value4(Logic4 b) noexcept : width_(1), nwords_(1) {
        clear_inline();
        const auto s = static_cast<uint32_t>(b.state());
        inl_[0] = s & 1;
        inl_[2] = s >> 1;
    }
    Value4(const Value4BitRef& r) noexcept;

    KORVEL_VALUE4_HOT Value4(const Value4& o) : width_(o.width_), nwords_(o.nwords_) {
        if (o.is_small()) [[likely]] {
            std::memcpy(inl_, o.inl_, sizeof inl_);
        } else {
            heap_ = new uint32_t[2 * size_t{nwords_}];
            mark_heap();
            std::memcpy(heap_, o.heap_, 2 * size_t{nwords_} * sizeof(uint32_t));
        }
    }
    KORVEL_VALUE4_HOT Value4(Value4&& o) noexcept : width_(o.width_), nwords_(o.nwords_) {
        std::memcpy(inl_, o.inl_, sizeof inl_);  // the pointer, when on the heap
        o.width_ = 0;
        o.nwords_ = 0;
        o.clear_inline();
    }
    KORVEL_VALUE4_HOT ~Value4() {
        if (!is_small()) [[unlikely]] delete[] heap_;
    }

    // ---- assignment: the destination keeps its width --------------------------
    // An assigned value is truncated or zero-extended to the destination's width,
    // as a SystemVerilog assignment does; only a width-0 (default-constructed)
    // destination takes the width of the value.

    KORVEL_VALUE4_HOT Value4& operator=(const Value4& o) {
        if (width_ == o.width_ && is_small()) [[likely]] {
            set_small(o.small_a(), o.small_b());
            return *this;
        }
        return assign_slow(o);
    }
    Value4& assign_slow(const Value4& o) {
        if (this == &o) return *this;
        if (width_ == o.width_ || width_ == 0) {
            if (width_ != o.width_) reinit(o.width_);
            std::memcpy(a_ptr(), o.a_ptr(), size_t{nwords_} * sizeof(uint32_t));
            std::memcpy(b_ptr(), o.b_ptr(), size_t{nwords_} * sizeof(uint32_t));
        } else {
            copy_planes_from(o);
        }
        return *this;
    }
    KORVEL_VALUE4_HOT Value4& operator=(Value4&& o) noexcept {
        if (width_ == o.width_ && is_small() && this != &o) [[likely]] {
            set_small(o.small_a(), o.small_b());
            o.width_ = 0;
            o.nwords_ = 0;
            o.clear_inline();
            return *this;
        }
        return move_assign_slow(std::move(o));
    }
    Value4& move_assign_slow(Value4&& o) noexcept {
        if (this == &o) return *this;
        if (width_ == o.width_ || width_ == 0) {
            if (!is_small()) delete[] heap_;
            width_ = o.width_;
            nwords_ = o.nwords_;
            std::memcpy(inl_, o.inl_, sizeof inl_);
            o.width_ = 0;
            o.nwords_ = 0;
            o.clear_inline();
        } else {
            copy_planes_from(o);
        }
        return *this;
    }
    KORVEL_VALUE4_HOT Value4& operator=(Logic4 b) noexcept {
        if (width_ == 0) reinit(1);
        zero_planes();
        const auto s = static_cast<uint32_t>(b.state());
        a_ptr()[0] = s & 1;
        b_ptr()[0] = s >> 1;
        return *this;
    }
    Value4& operator=(const Value4BitRef& r) noexcept;
    // Stores a known (two-state) word of w <= 64 bits, zero above w: the same as
    // assigning Value4(w, word). A destination of that width (the usual case: a
    // signal or element stored with its declared width) takes both planes at once.
    KORVEL_VALUE4_HOT void set_known_word(uint64_t word, uint32_t w) {
        if (width_ == w) [[likely]] {
            set_small(word, 0);
            return;
        }
        assign_known_word_slow(word, w);
    }
    // Takes the planes of `o`, a value of this value's width, which is at most 64
    // bits (code that knows both widths copies with it): two word moves.
    KORVEL_VALUE4_HOT void assign_narrow(const Value4& o) noexcept { set_small(o.small_a(), o.small_b()); }
    [[gnu::noinline, gnu::cold]] void assign_known_word_slow(uint64_t word, uint32_t w) { *this = Value4(w, word); }
    template <std::integral T>
    KORVEL_VALUE4_HOT Value4& operator=(T v) noexcept {
        if (is_small() && width_ != 0) [[likely]] {
            set_small(static_cast<uint64_t>(v) & detail::mask64(width_), 0);
            return *this;
        }
        if (width_ == 0) reinit(detail::integer_bits<T>());
        zero_planes();
        store_u64(static_cast<uint64_t>(v));
        return *this;
    }

    // ---- queries ---------------------------------------------------------------

    uint32_t width() const noexcept { return width_; }
    uint32_t word_count() const noexcept { return nwords_; }
    std::span<const uint32_t> aval() const noexcept { return {a_ptr(), nwords_}; }
    std::span<const uint32_t> bval() const noexcept { return {b_ptr(), nwords_}; }
    // Both planes of a value of at most 64 bits (word_count() <= 2) as 64-bit words.
    // bval64() of a wider value is not zero (its inline bval words are all ones).
    uint64_t aval64() const noexcept { return small_a(); }
    uint64_t bval64() const noexcept { return small_b(); }
    // aval64() and bval64() together, read as one 16-byte access (lane 0 aval, lane 1 bval).
    using PlanePair = uint64_t __attribute__((vector_size(16)));
    PlanePair planes128() const noexcept {
        PlanePair r;
        std::memcpy(&r, inl_, sizeof r);
        return r;
    }
    // Sets both planes of a value of at most 64 bits from those of a value of its width.
    void set_planes128(PlanePair planes) noexcept { std::memcpy(inl_, &planes, sizeof planes); }
    uint32_t aval_word(uint32_t i) const noexcept { return i < nwords_ ? a_ptr()[i] : 0; }
    uint32_t bval_word(uint32_t i) const noexcept { return i < nwords_ ? b_ptr()[i] : 0; }
    // Sets word i of both planes (VPI vector words); the top word is masked.
    void set_word(uint32_t i, uint32_t a, uint32_t b) noexcept {
        if (i >= nwords_) return;
        const uint32_t m = (i + 1 == nwords_) ? detail::top_word_mask(width_) : ~0u;
        a_ptr()[i] = a & m;
        b_ptr()[i] = b & m;
    }

    KORVEL_VALUE4_HOT uint64_t to_uint64() const noexcept {
        if (is_small()) return small_a() & ~small_b();
        return (uint64_t{heap_[0] & ~heap_[nwords_]}) | (uint64_t{heap_[1] & ~heap_[nwords_ + 1]} << 32);
    }
    uint32_t to_uint32() const noexcept { return static_cast<uint32_t>(to_uint64()); }
    int64_t to_int64() const noexcept { return detail::sign_extend64(to_uint64(), std::min<uint32_t>(width_, 64)); }
    std::string to_binary_string() const;
    // (The word loops over wider values stay out of line: these tests sit in
    // every known-value check of generated code, which must stay small.)
    KORVEL_VALUE4_HOT bool has_unknown() const noexcept {
        if (is_small()) [[likely]]
            return small_b() != 0;
        return has_unknown_wide();
    }
    [[gnu::noinline]] bool has_unknown_wide() const noexcept {
        for (uint32_t i = 0; i < nwords_; ++i)
            if (heap_[nwords_ + i]) return true;
        return false;
    }
    // True when at least one bit is a known 1.
    KORVEL_VALUE4_HOT bool is_one() const noexcept {
        if (is_small()) [[likely]]
            return (small_a() & ~small_b()) != 0;
        return is_one_wide();
    }
    [[gnu::noinline]] bool is_one_wide() const noexcept {
        for (uint32_t i = 0; i < nwords_; ++i)
            if (heap_[i] & ~heap_[nwords_ + i]) return true;
        return false;
    }
    // True when every bit is a known 0.
    KORVEL_VALUE4_HOT bool is_zero() const noexcept {
        if (is_small()) [[likely]]
            return (small_a() | small_b()) == 0;
        return is_zero_wide();
    }
    [[gnu::noinline]] bool is_zero_wide() const noexcept {
        for (uint32_t i = 0; i < 2 * nwords_; ++i)
            if (heap_[i]) return false;
        return true;
    }
    explicit operator bool() const noexcept { return is_one(); }

    // ---- bits and parts ---------------------------------------------------------

    KORVEL_VALUE4_HOT Logic4State get_bit(uint64_t i) const noexcept {
        if (i >= width_) return Logic4State::X;
        const auto w = static_cast<uint32_t>(i / 32), s = static_cast<uint32_t>(i % 32);
        return static_cast<Logic4State>(((a_ptr()[w] >> s) & 1) | (((b_ptr()[w] >> s) & 1) << 1));
    }
    Logic4 get_bit_logic4(uint64_t i) const noexcept { return get_bit(i); }
    // Bit 0 in the DPI svLogic encoding (0, 1, z = 2, x = 3): a one-bit signal
    // passed to a DPI import as `logic`.
    uint8_t to_svLogic() const noexcept { return get_bit_logic4(0).to_svLogic(); }
    Logic4 operator[](uint64_t i) const noexcept { return get_bit(i); }
    Value4BitRef operator[](uint64_t i) noexcept;
    // A bit read at a computed index: X when the index has unknown bits or lies
    // past the width. The result is const so that a write through it does not
    // compile (and is not silently lost).
    const Logic4 operator[](const Value4& i) const;

    // Writes bit i (ignored when i is not below the width). The bit may be a
    // state, a Logic4, a bit reference, a value (its bit 0) or an integer (bit 0).
    void set_bit(uint64_t i, Logic4State s) noexcept {
        if (i >= width_) return;
        const auto w = static_cast<uint32_t>(i / 32), sh = static_cast<uint32_t>(i % 32);
        const auto code = static_cast<uint32_t>(s);
        a_ptr()[w] = (a_ptr()[w] & ~(1u << sh)) | ((code & 1) << sh);
        b_ptr()[w] = (b_ptr()[w] & ~(1u << sh)) | (((code >> 1) & 1) << sh);
    }
    void set_bit(uint64_t i, Logic4 b) noexcept { set_bit(i, b.state()); }
    void set_bit(uint64_t i, const Value4& v) noexcept { set_bit(i, v.get_bit(0)); }
    void set_bit(uint64_t i, const Value4BitRef& r) noexcept;
    template <std::integral T>
    void set_bit(uint64_t i, T v) noexcept {
        set_bit(i, (v & 1) ? Logic4State::ONE : Logic4State::ZERO);
    }

    // Range selects [h:l], [b+:w] and [b-:w]; bits outside the width read as X.
    KORVEL_VALUE4_HOT Value4 slice(uint64_t high, uint64_t low) const {
        if (high < low) std::swap(high, low);
        return extract(low, static_cast<uint32_t>(high - low + 1));
    }
    Value4 slice_up(uint64_t base, uint32_t w) const { return extract(base, w); }
    Value4 slice_down(uint64_t base, uint32_t w) const {
        if (w == 0) return Value4(0u, 0);
        if (base + 1 < w) return extract_signed_base(static_cast<int64_t>(base) - w + 1, w);
        return extract(base - w + 1, w);
    }
    Value4 slice_up(const Value4& base, uint32_t w) const {
        return base.has_unknown() ? Value4(w) : slice_up(base.index_value(), w);
    }
    Value4 slice_down(const Value4& base, uint32_t w) const {
        return base.has_unknown() ? Value4(w) : slice_down(base.index_value(), w);
    }

    // Range writes: the low bits of v go to the range; bits outside the width
    // are not written.
    void set_slice(uint64_t high, uint64_t low, const Value4& v) noexcept {
        if (high < low) std::swap(high, low);
        deposit(low, static_cast<uint32_t>(std::min<uint64_t>(high - low + 1, 0xFFFFFFFFu)), v);
    }
    void set_slice_up(uint64_t base, uint32_t w, const Value4& v) noexcept { deposit(base, w, v); }
    void set_slice_down(uint64_t base, uint32_t w, const Value4& v) noexcept {
        if (w == 0) return;
        if (base + 1 < w) {
            // The range starts below bit 0: only its upper part exists.
            const uint64_t skip = w - (base + 1);
            deposit(0, static_cast<uint32_t>(base + 1), v.extract(skip, static_cast<uint32_t>(base + 1)));
            return;
        }
        deposit(base - w + 1, w, v);
    }
    void set_slice_up(const Value4& base, uint32_t w, const Value4& v) noexcept {
        if (!base.has_unknown()) set_slice_up(base.index_value(), w, v);
    }
    void set_slice_down(const Value4& base, uint32_t w, const Value4& v) noexcept {
        if (!base.has_unknown()) set_slice_down(base.index_value(), w, v);
    }
    template <std::integral T>
    void set_slice(uint64_t high, uint64_t low, T v) noexcept {
        set_slice(high, low, Value4(64u, v));
    }
    template <std::integral T>
    void set_slice_up(uint64_t base, uint32_t w, T v) noexcept {
        set_slice_up(base, w, Value4(64u, v));
    }
    template <std::integral T>
    void set_slice_down(uint64_t base, uint32_t w, T v) noexcept {
        set_slice_down(base, w, Value4(64u, v));
    }

    // ---- width changes and construction from parts ---------------------------------

    Value4 zero_extend(uint32_t w) const { return Value4(w, *this); }
    Value4 sign_extend(uint32_t w) const;
    static Value4 concat(std::initializer_list<Value4ConcatItem> items);
    static Value4 concat_wide(std::initializer_list<Value4ConcatItem> items, uint64_t total);
    Value4 replicate(uint32_t n) const;

    // ---- named operations for operators that the generated text does not spell ----

    Value4 signed_multiply(const Value4& b) const;
    Value4 signed_divide(const Value4& b) const;
    Value4 signed_modulo(const Value4& b) const;
    bool signed_less_than(const Value4& b) const { return signed_compare(b) < 0 && known_pair(b); }
    bool signed_less_equal(const Value4& b) const { return signed_compare(b) <= 0 && known_pair(b); }
    bool signed_greater_than(const Value4& b) const { return signed_compare(b) > 0 && known_pair(b); }
    bool signed_greater_equal(const Value4& b) const { return signed_compare(b) >= 0 && known_pair(b); }
    Value4 arith_shift_right_signed(const Value4& n) const;
    Value4 arith_shift_right_signed(uint64_t n) const;
    Value4 pow(const Value4& b) const;
    bool case_eq(const Value4& b) const noexcept;
    bool case_eq_wide(const Value4& b) const noexcept;
    bool case_neq(const Value4& b) const noexcept { return !case_eq(b); }
    bool wildcard_eq(const Value4& b) const noexcept { return wildcard_compare(b) == 1; }
    bool wildcard_neq(const Value4& b) const noexcept { return wildcard_compare(b) == 0; }

    // ---- the operator kernels (both operands already four-state values) -----------

    static Value4 bit_and(const Value4& a, const Value4& b);
    // Bitwise and/or of values wider than 64 bits, 32 bits of both planes at a time.
    template <class Planes>
    static Value4 combine_wide(const Value4& a, const Value4& b, uint32_t w, Planes planes);
    static Value4 bit_xor_wide(const Value4& a, const Value4& b, uint32_t w);
    static Value4 add_wide(const Value4& a, const Value4& b, uint32_t w);
    static Value4 sub_wide(const Value4& a, const Value4& b, uint32_t w);
    static bool equal_wide(const Value4& a, const Value4& b) noexcept;
    static Value4 bit_or(const Value4& a, const Value4& b);
    static Value4 bit_xor(const Value4& a, const Value4& b);
    static Value4 bit_not(const Value4& a);
    static Value4 add(const Value4& a, const Value4& b);
    static Value4 sub(const Value4& a, const Value4& b);
    static Value4 mul(const Value4& a, const Value4& b);
    static Value4 div(const Value4& a, const Value4& b);
    static Value4 mod(const Value4& a, const Value4& b);
    static Value4 neg(const Value4& a);
    static Value4 shift_left(const Value4& a, uint64_t n);
    static Value4 shift_right(const Value4& a, uint64_t n);
    static Value4 shift_left(const Value4& a, const Value4& n);
    static Value4 shift_right(const Value4& a, const Value4& n);
    // Logical equality and unsigned order; false whenever a bit is X or Z.
    static bool equal(const Value4& a, const Value4& b) noexcept;
    static bool not_equal(const Value4& a, const Value4& b) noexcept;
    // -1, 0 or 1 comparing the known values (call only when both are known).
    static int compare_unsigned(const Value4& a, const Value4& b) noexcept;
    bool known_pair(const Value4& b) const noexcept { return !has_unknown() && !b.has_unknown(); }

    Logic4 reduce_and() const noexcept;
    Logic4 reduce_or() const noexcept;
    Logic4 reduce_xor() const noexcept;
    Logic4 reduce_and_wide() const noexcept;
    Logic4 reduce_or_wide() const noexcept;

    // The value of a known value as a bit index; indexes beyond 64 bits saturate.
    uint64_t index_value() const noexcept {
        for (uint32_t i = 2; i < nwords_; ++i)
            if (a_ptr()[i]) return ~0ULL;
        return to_uint64();
    }

private:
    friend class Value4BitRef;

    bool is_small() const noexcept { return nwords_ <= 2; }
    void clear_inline() noexcept { inl_[0] = inl_[1] = inl_[2] = inl_[3] = 0; }
    // A value whose planes are on the heap keeps ones where an inline value keeps its
    // bval words (the pointer takes only the aval words' place): bval64() != 0 then
    // tells "unknown or wider than 64 bits" in one test (see ex::is_known).
    void mark_heap() noexcept { inl_[2] = inl_[3] = ~0u; }
    uint32_t* a_ptr() noexcept { return is_small() ? inl_ : heap_; }
    uint32_t* b_ptr() noexcept { return is_small() ? inl_ + 2 : heap_ + nwords_; }
    const uint32_t* a_ptr() const noexcept { return is_small() ? inl_ : heap_; }
    const uint32_t* b_ptr() const noexcept { return is_small() ? inl_ + 2 : heap_ + nwords_; }
    // The planes of a value of at most 64 bits, read and written as the 32-bit words
    // they are (the compiler joins each pair into one 64-bit access): typed accesses
    // let generated code keep other members (array bounds, flags) in registers across
    // a store, which byte copies would not.
    uint64_t small_a() const noexcept {
        uint64_t r;
        std::memcpy(&r, inl_, 8);
        return r;
    }
    uint64_t small_b() const noexcept {
        uint64_t r;
        std::memcpy(&r, inl_ + 2, 8);
        return r;
    }
    void set_small(uint64_t a, uint64_t b) noexcept {
        std::memcpy(inl_, &a, 8);
        std::memcpy(inl_ + 2, &b, 8);
    }
    // A value of width w <= 64 from planes that may carry bits above the width.
    KORVEL_VALUE4_HOT static Value4 make_small(uint32_t w, uint64_t a, uint64_t b) noexcept {
        Value4 r;
        r.width_ = w;
        r.nwords_ = detail::word_count(w);
        const uint64_t m = detail::mask64(w);
        r.set_small(a & m, b & m);
        return r;
    }
    static Value4 all_unknown(uint32_t w) { return Value4(w); }

    void init(uint32_t w) {
        width_ = w;
        nwords_ = detail::word_count(w);
        if (is_small()) {
            clear_inline();
        } else {
            heap_ = new uint32_t[2 * size_t{nwords_}]();
            mark_heap();
        }
    }
    void reinit(uint32_t w) {
        if (!is_small()) delete[] heap_;
        width_ = 0;
        nwords_ = 0;
        clear_inline();
        init(w);
    }
    void zero_planes() noexcept {
        std::memset(a_ptr(), 0, size_t{nwords_} * sizeof(uint32_t));
        std::memset(b_ptr(), 0, size_t{nwords_} * sizeof(uint32_t));
    }
    void mask_top() noexcept {
        if (nwords_ == 0) return;
        const uint32_t m = detail::top_word_mask(width_);
        a_ptr()[nwords_ - 1] &= m;
        b_ptr()[nwords_ - 1] &= m;
    }
    void fill_unknown() noexcept {
        std::memset(a_ptr(), 0, size_t{nwords_} * sizeof(uint32_t));
        std::memset(b_ptr(), 0xFF, size_t{nwords_} * sizeof(uint32_t));
        mask_top();
    }
    // Writes v into aval words 0 and 1 (planes must be zero beforehand).
    void store_u64(uint64_t v) noexcept {
        if (nwords_ == 0) return;
        uint32_t* a = a_ptr();
        a[0] = static_cast<uint32_t>(v);
        if (nwords_ >= 2) a[1] = static_cast<uint32_t>(v >> 32);
        mask_top();
    }
    // Copies o's planes into this value's width (truncating or zero-extending).
    void copy_planes_from(const Value4& o) noexcept {
        const uint32_t n = std::min(nwords_, o.nwords_);
        uint32_t* a = a_ptr();
        uint32_t* b = b_ptr();
        std::memcpy(a, o.a_ptr(), size_t{n} * sizeof(uint32_t));
        std::memcpy(b, o.b_ptr(), size_t{n} * sizeof(uint32_t));
        std::memset(a + n, 0, size_t{nwords_ - n} * sizeof(uint32_t));
        std::memset(b + n, 0, size_t{nwords_ - n} * sizeof(uint32_t));
        mask_top();
    }

    // 32 bits of a plane starting at bit pos (0 beyond the planes).
    static uint32_t plane_bits(const uint32_t* p, uint32_t n, uint64_t pos) noexcept {
        const uint64_t w = pos / 32;
        const unsigned s = static_cast<unsigned>(pos % 32);
        if (w >= n) return 0;
        uint64_t lo = p[w];
        if (s != 0 && w + 1 < n) lo |= uint64_t{p[w + 1]} << 32;
        return static_cast<uint32_t>(lo >> s);
    }
    Value4 extract(uint64_t low, uint32_t w) const;
    Value4 extract_wide(uint64_t low, uint32_t w) const;
    Value4 extract_signed_base(int64_t low, uint32_t w) const;
    void deposit(uint64_t low, uint32_t w, const Value4& v) noexcept;

    int signed_compare(const Value4& b) const noexcept;
    int wildcard_compare(const Value4& b) const noexcept;

    uint32_t width_;
    uint32_t nwords_;
    union {
        uint32_t inl_[4];  // aval words 0-1, bval words 0-1
        uint32_t* heap_;   // aval words, then bval words
    };
};

// ---- reference to one bit of a vector: what v[i] yields on a modifiable value ----

class Value4BitRef {
public:
    Value4BitRef(Value4& v, uint64_t i) noexcept : v_(&v), i_(i) {}
    Value4BitRef(const Value4BitRef&) noexcept = default;

    Logic4State state() const noexcept { return v_->get_bit(i_); }
    Logic4 get() const noexcept { return state(); }
    bool is_one() const noexcept { return state() == Logic4State::ONE; }
    bool is_zero() const noexcept { return state() == Logic4State::ZERO; }
    bool has_unknown() const noexcept { return static_cast<uint8_t>(state()) >= 2; }
    explicit operator bool() const noexcept { return is_one(); }
    uint64_t to_uint64() const noexcept { return is_one() ? 1 : 0; }
    uint32_t width() const noexcept { return 1; }
    uint8_t to_svLogic() const noexcept { return get().to_svLogic(); }
    // The referenced bit as an operand of width changes, replication, power and
    // case and wildcard equality (a[i] === 1'b1).
    Value4 replicate(uint32_t n) const { return get().replicate(n); }
    Value4 zero_extend(uint32_t w) const { return get().zero_extend(w); }
    Value4 sign_extend(uint32_t w) const { return get().sign_extend(w); }
    Value4 pow(const Value4& b) const { return get().pow(b); }
    bool case_eq(const Value4& b) const { return get().case_eq(b); }
    bool case_neq(const Value4& b) const { return get().case_neq(b); }
    bool wildcard_eq(const Value4& b) const { return get().wildcard_eq(b); }
    bool wildcard_neq(const Value4& b) const { return get().wildcard_neq(b); }

    // Assignment writes the referenced bit.
    Value4BitRef& operator=(const Value4BitRef& o) noexcept {
        v_->set_bit(i_, o.state());
        return *this;
    }
    Value4BitRef& operator=(Logic4 b) noexcept {
        v_->set_bit(i_, b.state());
        return *this;
    }
    Value4BitRef& operator=(Logic4State s) noexcept {
        v_->set_bit(i_, s);
        return *this;
    }
    Value4BitRef& operator=(const Value4& v) noexcept {
        v_->set_bit(i_, v.get_bit(0));
        return *this;
    }
    template <std::integral T>
    Value4BitRef& operator=(T v) noexcept {
        v_->set_bit(i_, v);
        return *this;
    }

private:
    Value4* v_;
    uint64_t i_;
};

inline Value4BitRef Value4::operator[](uint64_t i) noexcept { return Value4BitRef(*this, i); }
inline const Logic4 Value4::operator[](const Value4& i) const {
    if (i.has_unknown()) return Logic4State::X;
    if (i.width() > 64 && !i.extract(64, i.width() - 64).is_zero()) return Logic4State::X;
    return get_bit(i.to_uint64());
}
inline Value4::Value4(const Value4BitRef& r) noexcept : Value4(r.get()) {}
inline Value4::Value4(uint32_t w, const Value4BitRef& r) : Value4(w, r.get()) {}
inline Value4& Value4::operator=(const Value4BitRef& r) noexcept { return *this = r.get(); }
inline void Value4::set_bit(uint64_t i, const Value4BitRef& r) noexcept { set_bit(i, r.state()); }

// ---- one element of a concatenation list --------------------------------------

class Value4ConcatItem {
public:
    Value4ConcatItem(const Value4& v) noexcept : ref_(&v) {}
    Value4ConcatItem(Logic4 b) noexcept { set_bit_state(b.state()); }
    Value4ConcatItem(Logic4State s) noexcept { set_bit_state(s); }
    Value4ConcatItem(const Value4BitRef& r) noexcept { set_bit_state(r.state()); }
    // A bare integer counts with the width of its type (an unsized decimal is 32 bits).
    template <std::integral T>
    Value4ConcatItem(T v) noexcept
        : width_(detail::integer_bits<T>()), a_(static_cast<uint64_t>(v) & detail::mask64(detail::integer_bits<T>())) {}

private:
    friend class Value4;
    void set_bit_state(Logic4State s) noexcept {
        width_ = 1;
        a_ = static_cast<uint64_t>(s) & 1;
        b_ = static_cast<uint64_t>(s) >> 1;
    }
    KORVEL_VALUE4_HOT uint32_t width() const noexcept { return ref_ ? ref_->width() : width_; }

    // Either a referenced value or an owned one of at most 64 bits.
    const Value4* ref_ = nullptr;
    uint32_t width_ = 0;
    uint64_t a_ = 0;
    uint64_t b_ = 0;
};

// ---- out-of-line members (inline in the header) -----------------------------------

inline std::string Value4::to_binary_string() const {
    std::string s(width_, '0');
    static constexpr char kChars[4] = {'0', '1', 'x', 'z'};
    const uint32_t* a = a_ptr();
    const uint32_t* b = b_ptr();
    for (uint32_t w = 0; w < nwords_; ++w) {
        const uint32_t n = std::min<uint32_t>(32, width_ - w * 32);
        char* out = s.data() + (width_ - 1 - w * 32);
        for (uint32_t k = 0; k < n; ++k) *(out - k) = kChars[((a[w] >> k) & 1) | (((b[w] >> k) & 1) << 1)];
    }
    return s;
}

KORVEL_VALUE4_HOT Value4 Value4::extract(uint64_t low, uint32_t w) const {
    if (is_small() && w <= 64 && low < width_ && w <= width_ - low) [[likely]]
        return make_small(w, small_a() >> low, small_b() >> low);
    return extract_wide(low, w);
}

inline Value4 Value4::extract_wide(uint64_t low, uint32_t w) const {
    if (low >= width_) return Value4(w);
    Value4 r(w, 0);
    uint32_t* ra = r.a_ptr();
    uint32_t* rb = r.b_ptr();
    for (uint32_t j = 0; j < r.nwords_; ++j) {
        const uint64_t pos = low + uint64_t{j} * 32;
        ra[j] = plane_bits(a_ptr(), nwords_, pos);
        rb[j] = plane_bits(b_ptr(), nwords_, pos);
        // Positions at or above the width read as X.
        if (pos + 32 > width_) {
            const uint32_t inside = pos >= width_ ? 0 : static_cast<uint32_t>(width_ - pos);
            const uint32_t outside = inside >= 32 ? 0 : ~((inside == 0) ? 0u : ((1u << inside) - 1));
            ra[j] &= ~outside;
            rb[j] |= outside;
        }
    }
    r.mask_top();
    return r;
}

inline Value4 Value4::extract_signed_base(int64_t low, uint32_t w) const {
    // Bits below 0 read as X; the rest come from bit 0 upwards.
    Value4 r(w);
    const uint64_t below = static_cast<uint64_t>(-low);
    if (below < w) r.deposit(below, static_cast<uint32_t>(w - below), extract(0, static_cast<uint32_t>(w - below)));
    return r;
}

inline void Value4::deposit(uint64_t low, uint32_t w, const Value4& v) noexcept {
    if (low >= width_ || w == 0) return;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(w, width_ - low));
    if (is_small()) {
        const uint64_t m = detail::mask64(n) << low;
        uint64_t va = v.is_small() ? v.small_a() : (uint64_t{v.heap_[0]} | uint64_t{v.heap_[1]} << 32);
        uint64_t vb = v.is_small() ? v.small_b() : (uint64_t{v.heap_[v.nwords_]} | uint64_t{v.heap_[v.nwords_ + 1]} << 32);
        set_small((small_a() & ~m) | ((va << low) & m), (small_b() & ~m) | ((vb << low) & m));
        return;
    }
    uint32_t* a = a_ptr();
    uint32_t* b = b_ptr();
    for (uint32_t j = 0; j < n; j += 32) {
        const uint32_t cnt = std::min<uint32_t>(32, n - j);
        const uint32_t ca = plane_bits(v.a_ptr(), v.nwords_, j);
        const uint32_t cb = plane_bits(v.b_ptr(), v.nwords_, j);
        const uint64_t pos = low + j;
        const uint32_t wi = static_cast<uint32_t>(pos / 32);
        const unsigned s = static_cast<unsigned>(pos % 32);
        const uint64_t m = detail::mask64(cnt) << s;
        const uint64_t sa = (uint64_t{ca} << s) & m;
        const uint64_t sb = (uint64_t{cb} << s) & m;
        a[wi] = static_cast<uint32_t>((a[wi] & ~m) | sa);
        b[wi] = static_cast<uint32_t>((b[wi] & ~m) | sb);
        if (wi + 1 < nwords_ && (m >> 32) != 0) {
            const uint32_t mh = static_cast<uint32_t>(m >> 32);
            a[wi + 1] = (a[wi + 1] & ~mh) | static_cast<uint32_t>(sa >> 32);
            b[wi + 1] = (b[wi + 1] & ~mh) | static_cast<uint32_t>(sb >> 32);
        }
    }
    mask_top();
}

inline Value4 Value4::sign_extend(uint32_t w) const {
    if (w <= width_ || width_ == 0) return Value4(w, *this);
    const Logic4State top = get_bit(width_ - 1);
    if (w <= 64) {
        const uint64_t ext = detail::mask64(w) & ~detail::mask64(width_);
        const auto code = static_cast<unsigned>(top);
        return make_small(w, small_a() | ((code & 1) ? ext : 0), small_b() | ((code & 2) ? ext : 0));
    }
    Value4 r(w, *this);
    if (top == Logic4State::ZERO) return r;
    for (uint64_t i = width_; i < w; ++i) r.set_bit(i, top);
    return r;
}

inline Value4 Value4::replicate(uint32_t n) const {
    const uint64_t total = uint64_t{width_} * n;
    Value4 r(static_cast<uint32_t>(total), 0);
    for (uint32_t k = 0; k < n; ++k) r.deposit(uint64_t{k} * width_, width_, *this);
    return r;
}

KORVEL_VALUE4_HOT Value4 Value4::concat(std::initializer_list<Value4ConcatItem> items) {
    uint64_t total = 0;
    for (const auto& it : items) total += it.width();
    if (total > 64) [[unlikely]]
        return concat_wide(items, total);
    {
        uint64_t a = 0, b = 0;
        for (const auto& it : items) {
            const uint32_t w = it.width();
            if (w == 0) continue;
            const uint64_t ia = it.ref_ ? it.ref_->small_a() : it.a_;
            const uint64_t ib = it.ref_ ? it.ref_->small_b() : it.b_;
            a = (w == 64 ? 0 : (a << w)) | ia;
            b = (w == 64 ? 0 : (b << w)) | ib;
        }
        return make_small(static_cast<uint32_t>(total), a, b);
    }
}

inline Value4 Value4::concat_wide(std::initializer_list<Value4ConcatItem> items, uint64_t total) {
    Value4 r(static_cast<uint32_t>(total), 0);
    uint64_t pos = total;
    for (const auto& it : items) {
        const uint32_t w = it.width();
        pos -= w;
        if (it.ref_) r.deposit(pos, w, *it.ref_);
        else r.deposit(pos, w, make_small(w, it.a_, it.b_));
    }
    return r;
}

// ---- Logic4 members that need the vector ------------------------------------------------

inline Logic4::Logic4(const Value4& v) noexcept : state_(v.get_bit(0)) {}
inline Logic4::Logic4(const Value4BitRef& r) noexcept : state_(r.state()) {}
inline Logic4& Logic4::operator=(const Value4& v) & noexcept {
    state_ = v.get_bit(0);
    return *this;
}
inline Logic4& Logic4::operator=(const Value4BitRef& r) & noexcept {
    state_ = r.state();
    return *this;
}
inline void Logic4::set_bit(uint64_t i, const Value4& v) noexcept { set_bit(i, Logic4(v)); }
inline void Logic4::set_bit(uint64_t i, const Value4BitRef& r) noexcept { set_bit(i, Logic4(r)); }
inline Value4 Logic4::slice(uint64_t high, uint64_t low) const { return Value4(*this).slice(high, low); }
inline Value4 Logic4::slice_up(uint64_t base, uint32_t w) const { return Value4(*this).slice_up(base, w); }
inline Value4 Logic4::slice_down(uint64_t base, uint32_t w) const { return Value4(*this).slice_down(base, w); }
inline void Logic4::set_slice(uint64_t high, uint64_t low, const Value4& v) noexcept {
    Value4 self(*this);
    self.set_slice(high, low, v);
    state_ = self.get_bit(0);
}
inline Value4 Logic4::replicate(uint32_t n) const { return Value4(*this).replicate(n); }
inline Value4 Logic4::zero_extend(uint32_t w) const { return Value4(*this).zero_extend(w); }
inline Value4 Logic4::sign_extend(uint32_t w) const { return Value4(*this).sign_extend(w); }
inline bool Logic4::case_eq(const Value4& b) const { return Value4(*this).case_eq(b); }
inline bool Logic4::case_neq(const Value4& b) const { return Value4(*this).case_neq(b); }
inline bool Logic4::wildcard_eq(const Value4& b) const { return Value4(*this).wildcard_eq(b); }
inline bool Logic4::wildcard_neq(const Value4& b) const { return Value4(*this).wildcard_neq(b); }
inline Value4 Logic4::pow(const Value4& b) const { return Value4(*this).pow(b); }
inline Value4 Logic4::signed_multiply(const Value4& b) const { return Value4(*this).signed_multiply(b); }
inline Value4 Logic4::signed_divide(const Value4& b) const { return Value4(*this).signed_divide(b); }
inline Value4 Logic4::signed_modulo(const Value4& b) const { return Value4(*this).signed_modulo(b); }
inline bool Logic4::signed_less_than(const Value4& b) const { return Value4(*this).signed_less_than(b); }
inline bool Logic4::signed_less_equal(const Value4& b) const { return Value4(*this).signed_less_equal(b); }
inline bool Logic4::signed_greater_than(const Value4& b) const { return Value4(*this).signed_greater_than(b); }
inline bool Logic4::signed_greater_equal(const Value4& b) const { return Value4(*this).signed_greater_equal(b); }
inline Value4 Logic4::arith_shift_right_signed(const Value4& n) const {
    return Value4(*this).arith_shift_right_signed(n);
}

}  // namespace korvel::core

#include "korvel/core/value4_kernels.hpp"
#include "korvel/core/value4_operators.hpp"
