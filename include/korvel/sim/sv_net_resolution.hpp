/*
 * Combines two driver values of a net into the one value the net carries. The rules in
 * sv_net_detail work on a pair of single-bit states, and the public functions apply them either
 * directly to two Logic4 operands or, through resolve_vector, to each bit position of two Value4
 * operands. In every rule a z operand gives way to the other one, so the rules differ only in how
 * two driven bits combine and in what remains when both are z.
 */
#pragma once
// Resolution of multiply driven nets (IEEE 1800 net types tri, tri0, tri1,
// wand and wor), each for one bit and bit by bit for vectors.

#include <cstdint>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"

namespace korvel::sim::helpers {

namespace sv_net_detail {
using State = core::Logic4State;
inline State tri(State a, State b) {
    if (a == State::Z) return b;
    if (b == State::Z) return a;
    // Two driven bits that disagree give x, as does x against 0 or 1.
    return a == b ? a : State::X;
}
inline State wired_and(State a, State b) {
    if (a == State::Z) return b;
    if (b == State::Z) return a;
    // A 0 decides the result even against x, while 1 with x stays x.
    if (a == State::ZERO || b == State::ZERO) return State::ZERO;
    if (a == State::ONE && b == State::ONE) return State::ONE;
    return State::X;
}
inline State wired_or(State a, State b) {
    if (a == State::Z) return b;
    if (b == State::Z) return a;
    // Mirror image of wired_and: a 1 wins even against x, while 0 with x stays x.
    if (a == State::ONE || b == State::ONE) return State::ONE;
    if (a == State::ZERO && b == State::ZERO) return State::ZERO;
    return State::X;
}
inline State pull(State s, State pulled) { return s == State::Z ? pulled : s; }
// The pull acts after the pair is resolved, and its result then counts as driven: tri0(tri0(Z, Z),
// ONE) is X, whereas tri0(tri(Z, Z), ONE) is ONE.
inline State tri0(State a, State b) { return pull(tri(a, b), State::ZERO); }
inline State tri1(State a, State b) { return pull(tri(a, b), State::ONE); }

// Bit by bit over the width of the first operand; missing bits of the second are undriven.
template <typename F>
core::Value4 resolve_vector(const core::Value4& a, const core::Value4& b, F rule) {
    core::Value4 result(a.width(), 0);
    for (uint32_t i = 0; i < a.width(); ++i) {
        // Operand order matters when widths differ: with a 4 bits and b 8 bits wide, bits 4 to 7
        // of b are never read.
        const State bb = i < b.width() ? b.get_bit(i) : State::Z;
        result.set_bit(i, rule(a.get_bit(i), bb));
    }
    return result;
}
}  // namespace sv_net_detail

// A net value of w bits that no driver drives: every bit z.
inline core::Value4 sv_undriven(uint32_t w) {
    core::Value4 v(w, 0ULL);
    for (uint32_t i = 0; i < w; ++i) v.set_bit(i, core::Logic4State::Z);
    return v;
}

inline core::Logic4 sv_tri_resolve(core::Logic4 a, core::Logic4 b) { return sv_net_detail::tri(a.state(), b.state()); }
inline core::Logic4 sv_tri0_resolve(core::Logic4 a, core::Logic4 b) { return sv_net_detail::tri0(a.state(), b.state()); }
inline core::Logic4 sv_tri1_resolve(core::Logic4 a, core::Logic4 b) { return sv_net_detail::tri1(a.state(), b.state()); }
inline core::Logic4 sv_wand_resolve(core::Logic4 a, core::Logic4 b) {
    return sv_net_detail::wired_and(a.state(), b.state());
}
inline core::Logic4 sv_wor_resolve(core::Logic4 a, core::Logic4 b) {
    return sv_net_detail::wired_or(a.state(), b.state());
}
inline core::Value4 sv_tri_resolve(const core::Value4& a, const core::Value4& b) {
    return sv_net_detail::resolve_vector(a, b, sv_net_detail::tri);
}
// Where a is wider than b, a z bit of a above b's width becomes 0 here, and 1 in sv_tri1_resolve.
inline core::Value4 sv_tri0_resolve(const core::Value4& a, const core::Value4& b) {
    return sv_net_detail::resolve_vector(a, b, sv_net_detail::tri0);
}
inline core::Value4 sv_tri1_resolve(const core::Value4& a, const core::Value4& b) {
    return sv_net_detail::resolve_vector(a, b, sv_net_detail::tri1);
}
inline core::Value4 sv_wand_resolve(const core::Value4& a, const core::Value4& b) {
    return sv_net_detail::resolve_vector(a, b, sv_net_detail::wired_and);
}
inline core::Value4 sv_wor_resolve(const core::Value4& a, const core::Value4& b) {
    return sv_net_detail::resolve_vector(a, b, sv_net_detail::wired_or);
}

}  // namespace korvel::sim::helpers
