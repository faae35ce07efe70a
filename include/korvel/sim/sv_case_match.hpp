#pragma once
// Case matching of case, casez and casex items (IEEE 1800 12.5). Both operands,
// of any width and of any four-state or integral type, are compared as
// four-state values zero-extended to the wider width. The forms differ only in
// the bit positions they ignore: case ignores none (x matches only x and z only
// z), casez ignores positions holding z on either side, casex positions holding
// x or z on either side.

#include <cstdint>

#include "korvel/core/value4.hpp"

namespace korvel::sim::helpers {

namespace sv_case_detail {
enum class Form { Identity, IgnoreZ, IgnoreXZ };

template <typename T>
core::Value4 operand(const T& x) {
    core::Value4 v;  // width 0: takes the width of the assigned value
    v = x;
    return v;
}
inline const core::Value4& operand(const core::Value4& x) { return x; }

// Words above an operand's width read as zero, which is the zero extension.
// A bit is z when both of its planes are set and x when only the unknown one is.
inline bool match(const core::Value4& a, const core::Value4& b, Form form) {
    const uint32_t words = a.word_count() > b.word_count() ? a.word_count() : b.word_count();
    for (uint32_t i = 0; i < words; ++i) {
        const uint32_t a_value = a.aval_word(i), a_unknown = a.bval_word(i);
        const uint32_t b_value = b.aval_word(i), b_unknown = b.bval_word(i);
        uint32_t ignored = 0;
        if (form == Form::IgnoreZ) ignored = (a_value & a_unknown) | (b_value & b_unknown);
        if (form == Form::IgnoreXZ) ignored = a_unknown | b_unknown;
        if (((a_value ^ b_value) | (a_unknown ^ b_unknown)) & ~ignored) return false;
    }
    return true;
}
}  // namespace sv_case_detail

template <typename A, typename B>
bool sv_case_match(const A& a, const B& b) {
    return sv_case_detail::match(sv_case_detail::operand(a), sv_case_detail::operand(b),
                                 sv_case_detail::Form::Identity);
}
template <typename A, typename B>
bool sv_casez_match(const A& a, const B& b) {
    return sv_case_detail::match(sv_case_detail::operand(a), sv_case_detail::operand(b),
                                 sv_case_detail::Form::IgnoreZ);
}
template <typename A, typename B>
bool sv_casex_match(const A& a, const B& b) {
    return sv_case_detail::match(sv_case_detail::operand(a), sv_case_detail::operand(b),
                                 sv_case_detail::Form::IgnoreXZ);
}

}  // namespace korvel::sim::helpers
