#pragma once
// One entry of the VPI value store: a four-state value of fixed width in the
// model's word encoding, per bit (aval, bval): 0 = (0, 0), 1 = (1, 0),
// X = (0, 1), Z = (1, 1) (the words of `core::Value4`).

#include <cstdint>
#include <vector>

#include "korvel/vpi/vpi_user.hpp"

namespace korvel::vpi {

class SignalValue {
public:
    // Bit states as (aval | bval << 1), the numbering of `core::Logic4State`.
    static constexpr std::uint32_t kZero = 0;
    static constexpr std::uint32_t kOne = 1;
    static constexpr std::uint32_t kX = 2;
    static constexpr std::uint32_t kZ = 3;

    SignalValue() = default;
    // A value of `bits` bits, every bit X.
    explicit SignalValue(std::uint32_t bits);

    // Copies the first min(count, num_words) word pairs unchanged and clears
    // every further word of the entry.
    void set_value_vector(const s_vpi_vecval* words, std::uint32_t count);

    // Every word 0 in both planes.
    void clear();
    // Every bit X.
    void fill_unknown();
    // Bit state of bit `bit` (kZero .. kZ); bits at or above the width read 0.
    std::uint32_t get_bit(std::uint32_t bit) const;
    void set_bit(std::uint32_t bit, std::uint32_t state);
    // Clears the bits above the width in the top word of both planes.
    void mask_top();
    bool has_x() const;
    bool has_z() const;

    std::uint32_t width = 0;
    std::uint32_t num_words = 0;
    std::vector<std::uint32_t> aval;
    std::vector<std::uint32_t> bval;
};

}  // namespace korvel::vpi
