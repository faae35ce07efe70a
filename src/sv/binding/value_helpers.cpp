/*
 * Conversions between constant values and plain C++ values, each a pure function of its arguments.
 * Integers are reshaped to a type in a single place, which the 64-bit result builder reuses, and
 * the index helpers translate declared ranges into zero-based positions.
 */
#include "sv/binding/value_helpers.hpp"

#include <vector>

namespace korvel::sv::value_detail {

SvInt to_two_state(const SvInt& v) {
    if (!v.has_unknown()) return v;
    std::vector<uint64_t> words(v.value_words().begin(), v.value_words().end());
    auto unk = v.unknown_words();
    // A bit set in the unknown words marks x or z; masking with the complement clears it and
    // leaves known bits alone.
    for (size_t i = 0; i < words.size(); ++i) words[i] &= ~unk[i];
    return SvInt::from_words(v.get_bit_width(), words, v.is_signed());
}

SvInt fit(const SvInt& v, const Type& t, bool sign_extend) {
    uint32_t w = t.get_bit_width();
    // A type that reports width 0 leaves the value at its own width.
    if (w == 0) w = v.get_bit_width();
    SvInt r = v.get_bit_width() == w ? v : v.get_bit_width() < w ? v.extend(w, sign_extend) : v.trunc(w);
    r = r.with_signed(t.is_signed());
    // Goes last, on the already resized value, so x or z bits copied by a sign extension are
    // cleared too.
    if (!t.is_four_state()) r = to_two_state(r);
    return r;
}

std::optional<double> as_real(const ConstantValue& v) {
    if (v.is_real()) return v.real();
    if (v.is_shortreal()) return double(v.shortreal());
    if (v.is_integer()) return v.integer().to_double();
    return std::nullopt;
}

Logic truth(const ConstantValue& v) {
    if (v.is_integer()) return v.integer().truth();
    if (auto d = as_real(v)) return *d != 0 ? Logic::One : Logic::Zero;
    if (v.is_string()) return v.str().empty() ? Logic::Zero : Logic::One;
    if (v.is_null()) return Logic::Zero;
    return Logic::X;
}

std::string int_to_string(const SvInt& v) {
    std::string out;
    uint32_t bytes = (v.get_bit_width() + 7) / 8;
    for (uint32_t b = bytes; b-- > 0;) {
        unsigned c = 0;
        for (uint32_t i = 0; i < 8; ++i) {
            uint32_t bit = b * 8 + i;
            // x and z bits count as 0, as do bits past the width in a partial top byte.
            if (bit < v.get_bit_width() && v.bit(bit) == Logic::One) c |= 1u << i;
        }
        if (c) out += char(c);
    }
    return out;
}

SvInt string_to_int(const std::string& s) {
    if (s.empty()) return SvInt(8, 0, false);
    std::vector<uint64_t> words((s.size() * 8 + 63) / 64, 0);
    size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        // The first character lands in the highest byte: "AB" puts 0x41 at bit 8 and 0x42 at bit
        // 0, giving 0x4142.
        size_t bit = (n - 1 - i) * 8;
        words[bit / 64] |= uint64_t(static_cast<unsigned char>(s[i])) << (bit % 64);
    }
    return SvInt::from_words(uint32_t(n * 8), words, false);
}

int64_t bit_position(const ConstantRange& r, int64_t i) {
    // Index 3 is offset 3 in [7:0] but 7 - 3 = 4 in [0:7]. The index is not range-checked here.
    return r.left >= r.right ? i - int64_t(r.right) : int64_t(r.right) - i;
}

std::optional<size_t> element_position(const ConstantRange& r, int64_t i) {
    if (i < r.lower() || i > r.upper()) return std::nullopt;
    // Counts from the left bound: index 3 is position 0 in [3:0] and position 3 in [0:3].
    return size_t(r.left <= r.right ? i - int64_t(r.left) : int64_t(r.left) - i);
}

std::optional<int64_t> as_index(const ConstantValue& v) {
    if (!v.is_integer() || v.integer().has_unknown()) return std::nullopt;
    if (auto n = v.integer().as_int64()) return n;
    // Second chance for values that do not convert as signed, accepted up to INT64_MAX so the cast
    // cannot turn negative.
    if (auto u = v.integer().as_uint64(); u && *u <= uint64_t(INT64_MAX)) return int64_t(*u);
    return std::nullopt;
}

ConstantValue int_result(int64_t value, const Type& t) { return ConstantValue(fit(SvInt::from_int64(value), t, true)); }

}  // namespace korvel::sv::value_detail
