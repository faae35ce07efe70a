#pragma once
// Operators over the four-state types, for every mix of operands that generated
// code writes: Value4, Logic4, a bit reference (v[i]), a Logic4State and plain
// C++ integers, in either order.
//
// Rules:
// - bitwise & | ^ of two one-bit operands (Logic4, bit references, states; an
//   integer counts by its bit 0) give a Logic4 by the four-state tables;
// - otherwise the operands become values: a one-bit operand is a one-bit value,
//   an integer takes the width of the four-state operand, and the result has the
//   larger width;
// - shifts keep the width of the left operand;
// - comparisons give bool; two one-bit operands compare their states, anything
//   else compares as IEEE 1800 logical equality and order (false on X or Z), an
//   integer being compared by its full value.
//
// Every operator is a constrained template so that each call matches exactly
// one candidate, without implicit conversions competing.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "korvel/core/value4.hpp"

namespace korvel::core {

namespace detail {

template <class T>
using bare_t = std::remove_cvref_t<T>;
template <class T>
concept VecOperand = std::same_as<bare_t<T>, Value4>;
template <class T>
concept BitOperand = std::same_as<bare_t<T>, Logic4> || std::same_as<bare_t<T>, Value4BitRef>;
template <class T>
concept StateOperand = std::same_as<bare_t<T>, Logic4State>;
template <class T>
concept IntOperand = std::integral<bare_t<T>>;
template <class T>
concept AnyOperand = VecOperand<T> || BitOperand<T> || StateOperand<T> || IntOperand<T>;
template <class T>
concept OneBitOperand = BitOperand<T> || StateOperand<T>;

// At least one operand is one of the four-state classes.
template <class A, class B>
concept Operands = AnyOperand<A> && AnyOperand<B> &&
                   (VecOperand<A> || BitOperand<A> || VecOperand<B> || BitOperand<B>);
// Neither operand is a vector: bitwise results stay one bit.
template <class A, class B>
concept ScalarOperands = Operands<A, B> && !VecOperand<A> && !VecOperand<B>;

// Width an operand brings by itself; 0 for an integer, which adapts.
template <class T>
KORVEL_VALUE4_HOT constexpr uint32_t own_width(const T& x) noexcept {
    if constexpr (VecOperand<T>) return x.width();
    else if constexpr (IntOperand<T>) return 0;
    else return 1;
}

template <class T>
KORVEL_VALUE4_HOT constexpr Logic4 to_logic(const T& x) noexcept {
    if constexpr (IntOperand<T>) {
        if constexpr (std::same_as<bare_t<T>, bool>) return Logic4(x);
        else return Logic4((x & 1) != 0);
    } else if constexpr (VecOperand<T>) {
        return Logic4(x);
    } else {
        return Logic4(x);
    }
}

// The operand as a value; an integer becomes a value of int_width bits.
template <class T>
KORVEL_VALUE4_HOT decltype(auto) as_value(const T& x, uint32_t int_width) {
    if constexpr (VecOperand<T>) return (x);
    else if constexpr (IntOperand<T>) return Value4(int_width, x);
    else return Value4(to_logic(x));
}

template <class A, class B, class F>
KORVEL_VALUE4_HOT Value4 arith(const A& a, const B& b, F f) {
    const uint32_t w = std::max(own_width(a), own_width(b));
    const auto& va = as_value(a, w);
    const auto& vb = as_value(b, w);
    return f(va, vb);
}

// Operands of a comparison: an integer keeps all its bits.
template <class A, class B, class F>
KORVEL_VALUE4_HOT bool compare(const A& a, const B& b, F f) {
    const uint32_t w = std::max<uint32_t>(std::max(own_width(a), own_width(b)), 64);
    const auto& va = as_value(a, w);
    const auto& vb = as_value(b, w);
    return f(va, vb);
}

template <class T>
KORVEL_VALUE4_HOT uint64_t shift_amount(const T& n, bool& unknown) noexcept {
    if constexpr (IntOperand<T>) {
        unknown = false;
        if constexpr (std::is_signed_v<bare_t<T>>) {
            if (n < 0) return ~0ULL;  // a negative amount shifts everything out
        }
        return static_cast<uint64_t>(n);
    } else if constexpr (VecOperand<T>) {
        unknown = n.has_unknown();
        if (n.width() > 64 && !Value4::equal(n, Value4(n.width(), n.to_uint64()))) return ~0ULL;
        return n.to_uint64();
    } else {
        const Logic4 l = to_logic(n);
        unknown = l.has_unknown();
        return l.to_uint64();
    }
}

template <class T>
KORVEL_VALUE4_HOT decltype(auto) shift_operand(const T& x) {
    if constexpr (IntOperand<T>) return Value4(integer_bits<bare_t<T>>(), x);
    else if constexpr (VecOperand<T>) return (x);
    else return Value4(to_logic(x));
}

}  // namespace detail

// ---- arithmetic ---------------------------------------------------------------------

#define KORVEL_VALUE4_ARITH(op, kernel)                                                                  \
    template <class A, class B>                                                                          \
        requires detail::Operands<A, B>                                                                  \
    KORVEL_VALUE4_HOT Value4 operator op(const A& a, const B& b) {                                                  \
        return detail::arith(a, b, [](const Value4& x, const Value4& y) { return Value4::kernel(x, y); }); \
    }

KORVEL_VALUE4_ARITH(+, add)
KORVEL_VALUE4_ARITH(-, sub)
KORVEL_VALUE4_ARITH(*, mul)
KORVEL_VALUE4_ARITH(/, div)
KORVEL_VALUE4_ARITH(%, mod)
#undef KORVEL_VALUE4_ARITH

// ---- bitwise ------------------------------------------------------------------------

#define KORVEL_VALUE4_BITWISE(op, kernel, scalar)                                                        \
    template <class A, class B>                                                                          \
        requires detail::Operands<A, B>                                                                  \
    KORVEL_VALUE4_HOT auto operator op(const A& a, const B& b) {                                                    \
        if constexpr (detail::ScalarOperands<A, B>) {                                                    \
            return scalar(detail::to_logic(a), detail::to_logic(b));                                     \
        } else {                                                                                         \
            return detail::arith(a, b, [](const Value4& x, const Value4& y) { return Value4::kernel(x, y); }); \
        }                                                                                                \
    }

KORVEL_VALUE4_BITWISE(&, bit_and, logic_and)
KORVEL_VALUE4_BITWISE(|, bit_or, logic_or)
KORVEL_VALUE4_BITWISE(^, bit_xor, logic_xor)
#undef KORVEL_VALUE4_BITWISE

// ---- unary --------------------------------------------------------------------------

template <class T>
    requires detail::VecOperand<T> || detail::BitOperand<T>
KORVEL_VALUE4_HOT auto operator~(const T& x) {
    if constexpr (detail::VecOperand<T>) return Value4::bit_not(x);
    else return logic_not(detail::to_logic(x));
}

template <class T>
    requires detail::VecOperand<T> || detail::BitOperand<T>
inline Value4 operator-(const T& x) {
    if constexpr (detail::VecOperand<T>) return Value4::neg(x);
    else return Value4::neg(Value4(detail::to_logic(x)));
}

template <class T>
    requires detail::VecOperand<T> || detail::BitOperand<T>
inline auto operator+(const T& x) {
    if constexpr (detail::VecOperand<T>) return Value4(x);
    else return detail::to_logic(x);
}

// ---- shifts -------------------------------------------------------------------------

template <class A, class B>
    requires detail::Operands<A, B>
KORVEL_VALUE4_HOT Value4 operator<<(const A& a, const B& n) {
    bool unknown = false;
    const uint64_t amount = detail::shift_amount(n, unknown);
    const auto& va = detail::shift_operand(a);
    return unknown ? Value4(va.width()) : Value4::shift_left(va, amount);
}

template <class A, class B>
    requires detail::Operands<A, B>
KORVEL_VALUE4_HOT Value4 operator>>(const A& a, const B& n) {
    bool unknown = false;
    const uint64_t amount = detail::shift_amount(n, unknown);
    const auto& va = detail::shift_operand(a);
    return unknown ? Value4(va.width()) : Value4::shift_right(va, amount);
}

// ---- comparisons ----------------------------------------------------------------------

template <class A, class B>
    requires detail::Operands<A, B>
KORVEL_VALUE4_HOT bool operator==(const A& a, const B& b) {
    if constexpr (detail::OneBitOperand<A> && detail::OneBitOperand<B>) {
        return detail::to_logic(a).state() == detail::to_logic(b).state();
    } else {
        return detail::compare(a, b, [](const Value4& x, const Value4& y) { return Value4::equal(x, y); });
    }
}

template <class A, class B>
    requires detail::Operands<A, B>
KORVEL_VALUE4_HOT bool operator!=(const A& a, const B& b) {
    if constexpr (detail::OneBitOperand<A> && detail::OneBitOperand<B>) {
        return detail::to_logic(a).state() != detail::to_logic(b).state();
    } else {
        return detail::compare(a, b, [](const Value4& x, const Value4& y) { return Value4::not_equal(x, y); });
    }
}

#define KORVEL_VALUE4_RELATION(op)                                                            \
    template <class A, class B>                                                               \
        requires detail::Operands<A, B>                                                       \
    KORVEL_VALUE4_HOT bool operator op(const A& a, const B& b) {                                         \
        return detail::compare(a, b, [](const Value4& x, const Value4& y) {                   \
            return x.known_pair(y) && Value4::compare_unsigned(x, y) op 0;                    \
        });                                                                                   \
    }

KORVEL_VALUE4_RELATION(<)
KORVEL_VALUE4_RELATION(<=)
KORVEL_VALUE4_RELATION(>)
KORVEL_VALUE4_RELATION(>=)
#undef KORVEL_VALUE4_RELATION

// ---- reductions and conversions ---------------------------------------------------------

namespace detail {
template <class T>
Logic4 reduce_bit(const T& x) noexcept {
    const Logic4 l = to_logic(x);
    return l.has_unknown() ? Logic4(Logic4State::X) : l;
}
}  // namespace detail

template <class T>
    requires detail::VecOperand<T> || detail::BitOperand<T>
inline Logic4 sv_reduce_and(const T& x) noexcept {
    if constexpr (detail::VecOperand<T>) return x.reduce_and();
    else return detail::reduce_bit(x);
}
template <class T>
    requires detail::VecOperand<T> || detail::BitOperand<T>
inline Logic4 sv_reduce_or(const T& x) noexcept {
    if constexpr (detail::VecOperand<T>) return x.reduce_or();
    else return detail::reduce_bit(x);
}
template <class T>
    requires detail::VecOperand<T> || detail::BitOperand<T>
inline Logic4 sv_reduce_xor(const T& x) noexcept {
    if constexpr (detail::VecOperand<T>) return x.reduce_xor();
    else return detail::reduce_bit(x);
}
template <class T>
    requires detail::VecOperand<T> || detail::BitOperand<T>
inline Logic4 sv_reduce_nand(const T& x) noexcept {
    return logic_not(sv_reduce_and(x));
}
template <class T>
    requires detail::VecOperand<T> || detail::BitOperand<T>
inline Logic4 sv_reduce_nor(const T& x) noexcept {
    return logic_not(sv_reduce_or(x));
}
template <class T>
    requires detail::VecOperand<T> || detail::BitOperand<T>
inline Logic4 sv_reduce_xnor(const T& x) noexcept {
    return logic_not(sv_reduce_xor(x));
}

template <class T>
    requires detail::AnyOperand<T>
inline uint64_t sv_to_uint64(const T& x) noexcept {
    if constexpr (detail::IntOperand<T>) return static_cast<uint64_t>(x);
    else if constexpr (detail::StateOperand<T>) return x == Logic4State::ONE ? 1 : 0;
    else return x.to_uint64();
}

}  // namespace korvel::core
