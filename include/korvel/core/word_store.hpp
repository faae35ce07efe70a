#pragma once
// Stores of known words: the two-state result of an expression of at most 64
// bits (computed on plain words while every value it reads is known) written
// straight into its target's storage, with no four-state temporary. Each store
// has the effect of core::ex::store(target, Value4(w, word)).
//
// The word comes first: compilers that evaluate arguments left to right (clang,
// which builds the generated models) read the values the word needs right after
// the known-value tests that read them too, before the target is looked up (an
// array element handed out for writing notes the write).

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"
#include "korvel/core/value4_expression.hpp"

namespace korvel::core::ex {

// `word` holds the w-bit result (w <= 64), zero above w.
KORVEL_VALUE4_HOT void store_word(uint64_t word, uint32_t w, Value4& target) { target.set_known_word(word, w); }
KORVEL_VALUE4_HOT void store_word(uint64_t word, uint32_t, Logic4& target) {
    target = Logic4((word & 1) != 0 ? Logic4State::ONE : Logic4State::ZERO);
}
template <std::integral T>
KORVEL_VALUE4_HOT void store_word(uint64_t word, uint32_t, T& target) {
    target = static_cast<T>(word);
}
// Any other stored representation that holds a Value4 or Logic4 (a next-state
// buffer hands out its value, noting the write).
template <class T>
    requires(!std::integral<T>) && (std::is_convertible_v<T&, Value4&> || std::is_convertible_v<T&, Logic4&>)
KORVEL_VALUE4_HOT void store_word(uint64_t word, uint32_t w, T& target) {
    if constexpr (std::is_convertible_v<T&, Value4&>) store_word(word, w, static_cast<Value4&>(target));
    else store_word(word, w, static_cast<Logic4&>(target));
}
// Targets of other kinds take the four-state value.
template <class T>
void store_word(uint64_t word, uint32_t w, T& target) {
    store(target, Value4(w, word));
}
// An array element: nothing is written when the element does not exist.
template <class T>
KORVEL_VALUE4_HOT void store_word(uint64_t word, uint32_t w, T* target) {
    if (target) store_word(word, w, *target);
}

}  // namespace korvel::core::ex
