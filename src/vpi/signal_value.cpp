/*
 * Holds a four-state bit vector in two parallel word arrays, lowest bits in word 0. Bit i of aval
 * and of bval together give the state: 0, 1, 2 for X, 3 for Z. Bits of the top word above the
 * width carry no meaning, so mask_top clears them and the X and Z tests mask them out for
 * themselves.
 */
#include "korvel/vpi/signal_value.hpp"

#include <algorithm>

namespace korvel::vpi {

namespace {

std::uint32_t top_mask(std::uint32_t width) {
    // Width 40 gives 0xFF. A multiple of 32 needs the full word, since (1u << 0) - 1 would be 0.
    return (width % 32) ? ((1u << (width % 32)) - 1) : ~0u;
}

}  // namespace

// Rounds up to whole words, so 33 bits take 2; the 64-bit sum cannot wrap for widths near the
// 32-bit limit.
SignalValue::SignalValue(std::uint32_t bits)
    : width(bits),
      num_words(static_cast<std::uint32_t>((std::uint64_t{bits} + 31) / 32)),
      aval(num_words, 0),
      bval(num_words, 0) {
    fill_unknown();
}

void SignalValue::set_value_vector(const s_vpi_vecval* words, std::uint32_t count) {
    // A null pointer counts as zero words, and every word not supplied becomes 0.
    const std::uint32_t n = words ? std::min(count, num_words) : 0;
    for (std::uint32_t i = 0; i < num_words; ++i) {
        aval[i] = i < n ? words[i].aval : 0;
        bval[i] = i < n ? words[i].bval : 0;
    }
}

void SignalValue::clear() {
    std::fill(aval.begin(), aval.end(), 0u);
    std::fill(bval.begin(), bval.end(), 0u);
}

void SignalValue::fill_unknown() {
    std::fill(aval.begin(), aval.end(), 0u);
    std::fill(bval.begin(), bval.end(), ~0u);
    mask_top();
}

std::uint32_t SignalValue::get_bit(std::uint32_t bit) const {
    if (bit >= width) return kZero;
    const std::uint32_t w = bit / 32;
    const std::uint32_t s = bit % 32;
    return ((aval[w] >> s) & 1u) | (((bval[w] >> s) & 1u) << 1);
}

void SignalValue::set_bit(std::uint32_t bit, std::uint32_t state) {
    if (bit >= width) return;
    const std::uint32_t w = bit / 32;
    const std::uint32_t m = 1u << (bit % 32);
    aval[w] = (state & 1u) ? (aval[w] | m) : (aval[w] & ~m);
    bval[w] = (state & 2u) ? (bval[w] | m) : (bval[w] & ~m);
}

void SignalValue::mask_top() {
    if (num_words == 0) return;
    const std::uint32_t m = top_mask(width);
    aval[num_words - 1] &= m;
    bval[num_words - 1] &= m;
}

bool SignalValue::has_x() const {
    for (std::uint32_t i = 0; i < num_words; ++i) {
        const std::uint32_t m = (i + 1 == num_words) ? top_mask(width) : ~0u;
        if (bval[i] & ~aval[i] & m) return true;
    }
    return false;
}

bool SignalValue::has_z() const {
    for (std::uint32_t i = 0; i < num_words; ++i) {
        const std::uint32_t m = (i + 1 == num_words) ? top_mask(width) : ~0u;
        if (bval[i] & aval[i] & m) return true;
    }
    return false;
}

}  // namespace korvel::vpi
