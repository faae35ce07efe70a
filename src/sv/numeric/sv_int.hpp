#pragma once

// SvInt: a SystemVerilog integral value of any width from 1 to 16 777 215 bits, with a
// signed flag and four states per bit (0, 1, x, z). The operators follow IEEE 1800 clause 11
// including its x/z rules. Values of up to 64 bits keep their bits inline and never allocate.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvel::sv {

enum class LiteralBase { Binary, Octal, Decimal, Hex };

enum class Logic : uint8_t { Zero, One, X, Z };

// '0', '1', 'x' or 'z'.
char to_char(Logic bit);
bool is_unknown(Logic bit);
// Four-state truth tables of IEEE 1800 clause 11 (z behaves as x).
Logic logic_not(Logic a);
Logic logic_and(Logic a, Logic b);
Logic logic_or(Logic a, Logic b);
Logic logic_xor(Logic a, Logic b);

struct LiteralParseResult;

class SvInt {
public:
    static constexpr uint32_t max_width = 16777215;

    // A 1-bit unsigned zero.
    SvInt();
    // `value` truncated to (or zero/sign-extended to) `width` bits; sign extension happens when
    // `is_signed` is set and the width exceeds 64. Throws std::invalid_argument for a width of 0
    // or above max_width.
    SvInt(uint32_t width, uint64_t value, bool is_signed);
    SvInt(const SvInt& other);
    SvInt(SvInt&& other) noexcept;
    SvInt& operator=(const SvInt& other);
    SvInt& operator=(SvInt&& other) noexcept;
    ~SvInt();

    // Every bit set to `bit`.
    static SvInt filled(uint32_t width, Logic bit, bool is_signed = false);
    // A 1-bit unsigned value holding `bit`.
    static SvInt from_logic(Logic bit);
    static SvInt from_int64(int64_t value);  // 64-bit signed
    // Bits from little-endian 64-bit words (missing words are zero); `unknown` marks x/z bits:
    // an unknown bit whose value bit is 1 is x, else z.
    static SvInt from_words(uint32_t width, std::span<const uint64_t> value, bool is_signed,
                            std::span<const uint64_t> unknown = {});
    // IEEE 1800 6.12.2: rounded to the nearest integer, ties away from zero, then truncated to
    // `width` bits (two's complement). NaN and infinities give zero.
    static SvInt from_double(double value, uint32_t width, bool is_signed);

    // Integer literal text (IEEE 1800 5.7.1): "5", "8'hA5", "'sb101", "4'bx1?z", "12_345",
    // "'1". Returns nothing when the text is not a well-formed literal.
    static std::optional<SvInt> from_literal_text(std::string_view text);
    // The same, with the error message and the warnings the literal deserves.
    static LiteralParseResult parse_literal(std::string_view text);
    // A literal whose parts were already split by a lexer: `size` is the written size (none for
    // unsized), `digits` the value part after the base letter (or the decimal number).
    // `digits` may hold underscores. Unsized based literals are 32 bits wide unless their value
    // needs more.
    static LiteralParseResult parse_literal_parts(std::optional<uint64_t> size, bool is_signed,
                                                  LiteralBase base, std::string_view digits);
    // A decimal number written without size and base ("42", "1_000"): 32-bit signed, widened
    // with a sign bit when the value needs more.
    static LiteralParseResult parse_decimal_number(std::string_view digits);

    uint32_t get_bit_width() const { return width_; }
    bool is_signed() const { return signed_; }
    bool has_unknown() const { return unknown_; }
    // True when every bit is z.
    bool is_all_z() const;
    // Value of bit i (0 = least significant). Bits at or above the width read as x.
    Logic bit(uint32_t i) const;
    void set_bit(uint32_t i, Logic value);
    // The sign bit of a signed value with a known most significant bit of 1.
    bool is_negative() const;
    // True when every bit is a known 0.
    bool is_zero() const;

    // Raw planes: number of 64-bit words, then the value and unknown words.
    uint32_t word_count() const { return words_for(width_); }
    std::span<const uint64_t> value_words() const;
    std::span<const uint64_t> unknown_words() const;

    // Rendering (the library's text contract):
    // - Decimal: the value in decimal, a leading "-" for a negative signed value; a value with any
    //   x/z bit is "z" when every bit is z, else "x".
    // - Binary, octal, hex: lower-case digits, leading zero digits removed ("0" for zero); when the
    //   first kept digit is x or z and a zero digit preceded it, one "0" is kept. A digit whose bits
    //   are all z prints "z"; any other digit holding an x or z bit prints "x". These bases show the
    //   bit pattern (no sign).
    // - With prefix: the width, "'", "s" for signed values, the base letter, then the digits; a
    //   negative signed decimal value is written "-8'sd1".
    // - A value wider than `threshold` bits is abbreviated: "..." followed by the rendering of its
    //   low `threshold` bits, unsigned.
    std::string to_string(LiteralBase base, bool with_prefix = false,
                          uint32_t threshold = max_width) const;

    // Bits hi..lo counted from the least significant bit (hi >= lo, both inside the width).
    // Result is unsigned. Throws std::out_of_range otherwise.
    SvInt slice(uint32_t hi, uint32_t lo) const;
    // `width` bits starting at bit `lsb`; bits outside the value are x (IEEE 1800 11.5.1).
    SvInt select(int64_t lsb, uint32_t width) const;
    SvInt with_signed(bool is_signed) const;
    // Smallest width that holds the value with its signedness (a sign bit for signed values);
    // for values with x/z bits, the position of the highest bit that is not a known 0, plus one.
    uint32_t get_min_represented_bits() const;

    // Exact conversions; nothing when a bit is x/z or the value does not fit.
    std::optional<int64_t> as_int64() const;
    std::optional<uint64_t> as_uint64() const;
    std::optional<int32_t> as_int32() const;
    // Conversion to real (IEEE 1800 6.12.2): x and z bits count as 0.
    double to_double() const;
    float to_float() const;

    // Width changes; signedness is kept. extend: to a wider width, sign-extending (with the most
    // significant bit, x/z included) when `sign_extend`, else zero-extending (a narrower width
    // truncates). trunc: keeps the low bits. resize: extend by the value's own signedness, or trunc.
    SvInt extend(uint32_t width, bool sign_extend) const;
    SvInt trunc(uint32_t width) const;
    SvInt resize(uint32_t width) const;

    // {a, b, ...}: the first operand in the most significant bits; unsigned result. Throws
    // std::invalid_argument for no operands or a total width above max_width.
    static SvInt concat(std::span<const SvInt> operands);
    // {n{a}}: unsigned result. Throws std::invalid_argument for n = 0 (a zero replication exists
    // only inside a concatenation, which leaves it out) or a width above max_width.
    SvInt replicate(uint32_t count) const;
    // Streaming right to left, {<< slice_size {value}} (IEEE 1800 11.4.14.2): the value is cut
    // into slices of `slice_size` bits starting at the least significant end (the last slice may
    // be shorter) and the slices are laid out in reverse order. Unsigned result; a slice size of
    // 0 is taken as 1.
    SvInt reverse_slices(uint32_t slice_size) const;

    // Binary arithmetic and bitwise operators: the operands are first brought to the wider width
    // and to the common signedness (signed only when both are), IEEE 1800 11.6 and 11.8. Any x/z
    // bit of an arithmetic operand, and division or modulo by zero, makes the whole result x.
    SvInt operator+(const SvInt& rhs) const;
    SvInt operator-(const SvInt& rhs) const;
    SvInt operator*(const SvInt& rhs) const;
    SvInt operator/(const SvInt& rhs) const;
    SvInt operator%(const SvInt& rhs) const;
    SvInt operator&(const SvInt& rhs) const;
    SvInt operator|(const SvInt& rhs) const;
    SvInt operator^(const SvInt& rhs) const;
    SvInt xnor(const SvInt& rhs) const;
    SvInt operator-() const;
    SvInt operator~() const;
    // a ** b: width and signedness of the left operand; the exponent is self-determined
    // (IEEE 1800 11.4.3, table 11-4).
    SvInt pow(const SvInt& exponent) const;

    // Shifts keep the left operand's width and signedness; the amount is unsigned; an x/z bit
    // in the amount makes the result x. ashr fills with the sign bit of signed values only.
    SvInt shl(const SvInt& amount) const;
    SvInt lshr(const SvInt& amount) const;
    SvInt ashr(const SvInt& amount) const;
    SvInt shl(uint64_t amount) const;
    SvInt lshr(uint64_t amount) const;
    SvInt ashr(uint64_t amount) const;

    // Reductions (IEEE 1800 11.4.9).
    Logic reduction_and() const;
    Logic reduction_or() const;
    Logic reduction_xor() const;
    Logic reduction_nand() const { return logic_not(reduction_and()); }
    Logic reduction_nor() const { return logic_not(reduction_or()); }
    Logic reduction_xnor() const { return logic_not(reduction_xor()); }

    // Relational (x when any operand bit is x/z); signed comparison only when both are signed.
    Logic lt(const SvInt& rhs) const;
    Logic le(const SvInt& rhs) const;
    Logic gt(const SvInt& rhs) const;
    Logic ge(const SvInt& rhs) const;
    // == and !=: 0/1 when a pair of known bits decides, else x.
    Logic eq(const SvInt& rhs) const;
    Logic ne(const SvInt& rhs) const { return logic_not(eq(rhs)); }
    // === and !==: exact four-state comparison after width extension.
    bool case_eq(const SvInt& rhs) const;
    bool case_ne(const SvInt& rhs) const { return !case_eq(rhs); }
    // ==? and !=?: x/z bits of the right operand are wildcards (IEEE 1800 11.4.6).
    Logic wildcard_eq(const SvInt& rhs) const;
    Logic wildcard_ne(const SvInt& rhs) const { return logic_not(wildcard_eq(rhs)); }

    // Truth value of the operand: 1 when any bit is 1, 0 when all bits are 0, else x.
    Logic truth() const;
    Logic logical_not() const { return logic_not(truth()); }
    Logic logical_and(const SvInt& rhs) const { return logic_and(truth(), rhs.truth()); }
    Logic logical_or(const SvInt& rhs) const { return logic_or(truth(), rhs.truth()); }
    Logic implies(const SvInt& rhs) const;     // ->
    Logic equivalent(const SvInt& rhs) const;  // <->

    // cond ? a : b; an x/z condition merges the operands bit by bit: equal known bits are kept,
    // every other bit is x (IEEE 1800 11.4.11). Operands are brought to a common width and sign.
    static SvInt conditional(Logic cond, const SvInt& a, const SvInt& b);

    // Identical width, signedness and bits.
    bool operator==(const SvInt& rhs) const;
    bool operator!=(const SvInt& rhs) const { return !(*this == rhs); }

private:
    static uint32_t words_for(uint32_t width) { return (width + 63) / 64; }
    bool is_inline() const { return width_ <= 64; }
    uint64_t* val_words();
    uint64_t* unk_words();
    const uint64_t* val_words() const;
    const uint64_t* unk_words() const;
    void allocate(uint32_t width);
    void release();
    // Clears bits above the width and recomputes the unknown flag.
    void normalize();

    uint32_t width_ = 1;
    bool signed_ = false;
    bool unknown_ = false;
    union {
        uint64_t inline_[2];  // value word, unknown word
        uint64_t* heap_;      // value words, then unknown words
    };

    friend class SvIntOps;
};

struct LiteralParseResult {
    std::optional<SvInt> value;
    std::string error;            // set when `value` is empty
    bool unsized = false;         // no size was written
    bool unbased_unsized = false; // '0, '1, 'x or 'z: a 1-bit value the context widens
    bool truncated = false;       // more significant digits than the size holds (warning)
    bool widened = false;         // an unsized value needed more than 32 bits (warning)
    // An unsized literal whose leftmost digit is x or z ('hx1): IEEE 1800 5.7.1 extends it
    // with that x/z, rather than with zeros, to the width of the expression it is used in.
    bool extends_unknown = false;
};

}  // namespace korvel::sv
