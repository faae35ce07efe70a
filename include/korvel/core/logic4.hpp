#pragma once
// One four-state bit (0, 1, X, Z) as used by generated model code.
//
// The state number doubles as the (aval, bval) pair of the vector encoding:
// bit 0 of the number is the aval bit and bit 1 the bval bit, so ZERO = (0, 0),
// ONE = (1, 0), X = (0, 1) and Z = (1, 1).

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

namespace korvel::core {

enum class Logic4State : uint8_t { ZERO = 0, ONE = 1, X = 2, Z = 3 };

class Value4;
class Value4BitRef;

class Logic4 {
public:
    constexpr Logic4() noexcept = default;
    constexpr Logic4(bool b) noexcept : state_(b ? Logic4State::ONE : Logic4State::ZERO) {}
    constexpr Logic4(Logic4State s) noexcept : state_(s) {}
    // An integer gives its bit 0, as assigning it to a one-bit variable would.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    constexpr Logic4(T v) noexcept : state_((v & 1) ? Logic4State::ONE : Logic4State::ZERO) {}
    // Bit 0 of a vector.
    explicit Logic4(const Value4& v) noexcept;
    Logic4(const Value4BitRef& r) noexcept;

    // Assignments only into lvalues, so that a write into a temporary (such as
    // a bit select of a one-bit value) fails to compile instead of vanishing.
    constexpr Logic4(const Logic4&) noexcept = default;
    constexpr Logic4& operator=(const Logic4&) & noexcept = default;
    Logic4& operator=(const Value4& v) & noexcept;
    Logic4& operator=(const Value4BitRef& r) & noexcept;
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    constexpr Logic4& operator=(T v) & noexcept {
        state_ = (v & 1) ? Logic4State::ONE : Logic4State::ZERO;
        return *this;
    }

    constexpr Logic4State state() const noexcept { return state_; }
    constexpr bool is_one() const noexcept { return state_ == Logic4State::ONE; }
    constexpr bool is_zero() const noexcept { return state_ == Logic4State::ZERO; }
    constexpr bool has_unknown() const noexcept { return static_cast<uint8_t>(state_) >= 2; }
    constexpr explicit operator bool() const noexcept { return is_one(); }
    constexpr uint64_t to_uint64() const noexcept { return is_one() ? 1 : 0; }
    constexpr uint32_t to_uint32() const noexcept { return is_one() ? 1 : 0; }
    constexpr uint32_t width() const noexcept { return 1; }

    // IEEE 1800 DPI scalar codes: 0, 1, 2 (Z), 3 (X).
    constexpr uint8_t to_svLogic() const noexcept {
        switch (state_) {
        case Logic4State::ZERO: return 0;
        case Logic4State::ONE: return 1;
        case Logic4State::Z: return 2;
        default: return 3;
        }
    }
    static constexpr Logic4 from_svLogic(int code) noexcept {
        switch (code) {
        case 0: return Logic4State::ZERO;
        case 1: return Logic4State::ONE;
        case 2: return Logic4State::Z;
        default: return Logic4State::X;
        }
    }

    // Vector operations on a one-bit operand (the expression text applies them to
    // any operand, one-bit signals such as logic [0:0] included).
    Logic4State get_bit(uint64_t i) const noexcept { return i == 0 ? state_ : Logic4State::X; }
    Logic4 get_bit_logic4(uint64_t i) const noexcept { return get_bit(i); }
    Logic4 operator[](uint64_t i) const noexcept { return get_bit(i); }
    void set_bit(uint64_t i, Logic4 b) noexcept {
        if (i == 0) state_ = b.state_;
    }
    void set_bit(uint64_t i, const Value4& v) noexcept;
    void set_bit(uint64_t i, const Value4BitRef& r) noexcept;
    Value4 slice(uint64_t high, uint64_t low) const;
    Value4 slice_up(uint64_t base, uint32_t w) const;
    Value4 slice_down(uint64_t base, uint32_t w) const;
    void set_slice(uint64_t high, uint64_t low, const Value4& v) noexcept;
    std::string to_binary_string() const { return std::string(1, "01xz"[static_cast<unsigned>(state_)]); }
    Value4 replicate(uint32_t n) const;
    Value4 zero_extend(uint32_t w) const;
    Value4 sign_extend(uint32_t w) const;
    int64_t to_int64() const noexcept { return is_one() ? -1 : 0; }
    bool case_eq(const Value4& b) const;
    bool case_neq(const Value4& b) const;
    bool wildcard_eq(const Value4& b) const;
    bool wildcard_neq(const Value4& b) const;
    Value4 pow(const Value4& b) const;
    Value4 signed_multiply(const Value4& b) const;
    Value4 signed_divide(const Value4& b) const;
    Value4 signed_modulo(const Value4& b) const;
    bool signed_less_than(const Value4& b) const;
    bool signed_less_equal(const Value4& b) const;
    bool signed_greater_than(const Value4& b) const;
    bool signed_greater_equal(const Value4& b) const;
    Value4 arith_shift_right_signed(const Value4& n) const;

private:
    Logic4State state_ = Logic4State::X;
};

namespace detail {

// Per-bit tables indexed by (a << 2) | b with a and b state numbers.
inline constexpr Logic4State kAndTable[16] = {
    Logic4State::ZERO, Logic4State::ZERO, Logic4State::ZERO, Logic4State::ZERO,  // 0 & *
    Logic4State::ZERO, Logic4State::ONE,  Logic4State::X,    Logic4State::X,     // 1 & *
    Logic4State::ZERO, Logic4State::X,    Logic4State::X,    Logic4State::X,     // X & *
    Logic4State::ZERO, Logic4State::X,    Logic4State::X,    Logic4State::X,     // Z & *
};
inline constexpr Logic4State kOrTable[16] = {
    Logic4State::ZERO, Logic4State::ONE, Logic4State::X,   Logic4State::X,
    Logic4State::ONE,  Logic4State::ONE, Logic4State::ONE, Logic4State::ONE,
    Logic4State::X,    Logic4State::ONE, Logic4State::X,   Logic4State::X,
    Logic4State::X,    Logic4State::ONE, Logic4State::X,   Logic4State::X,
};

constexpr unsigned state_index(Logic4 a, Logic4 b) noexcept {
    return (static_cast<unsigned>(a.state()) << 2) | static_cast<unsigned>(b.state());
}

}  // namespace detail

constexpr Logic4 logic_and(Logic4 a, Logic4 b) noexcept { return detail::kAndTable[detail::state_index(a, b)]; }
constexpr Logic4 logic_or(Logic4 a, Logic4 b) noexcept { return detail::kOrTable[detail::state_index(a, b)]; }
constexpr Logic4 logic_xor(Logic4 a, Logic4 b) noexcept {
    if (a.has_unknown() || b.has_unknown()) return Logic4State::X;
    return Logic4(a.is_one() != b.is_one());
}
constexpr Logic4 logic_not(Logic4 a) noexcept {
    if (a.has_unknown()) return Logic4State::X;
    return Logic4(!a.is_one());
}

}  // namespace korvel::core

// The vector type and the operators over both types live in value4.hpp; it is
// included here so that either header makes both types complete.
#include "korvel/core/value4.hpp"
