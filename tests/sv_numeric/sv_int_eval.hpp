/*
 * Lets tests state operands and operators as text. literal() parses an operand, apply_unary and
 * apply_binary compare the operator's spelling to choose an SvInt operation, and full_bits spells
 * out a result. Operations that yield a single Logic go through logic_value, so every operator
 * returns an SvInt. Bad literals and unknown operators throw std::invalid_argument, so a typo
 * fails the test.
 */
#pragma once

// Test helpers: apply a SystemVerilog operator, spelled as in source, to SvInt operands, and
// print values bit by bit the way `$display("%b", ...)` does.

#include <stdexcept>
#include <string>
#include <string_view>

#include "sv/numeric/sv_int.hpp"

namespace korvel::sv::test {

inline std::string full_bits(const SvInt& v) {
    std::string out;
    // Testing before decrementing keeps the unsigned index from wrapping: a 4-bit value visits
    // bits 3, 2, 1, 0, most significant first.
    for (uint32_t i = v.get_bit_width(); i-- > 0;) out += to_char(v.bit(i));
    return out;
}

inline SvInt literal(std::string_view text) {
    auto r = SvInt::parse_literal(text);
    // The message carries both the literal and the parser's reason.
    if (!r.value) throw std::invalid_argument("bad test literal " + std::string(text) + ": " + r.error);
    return *r.value;
}

inline SvInt logic_value(Logic l) { return SvInt::from_logic(l); }

inline SvInt apply_unary(std::string_view op, const SvInt& a) {
    if (op == "-") return -a;
    if (op == "+") return a;
    if (op == "~") return ~a;
    if (op == "!") return logic_value(a.logical_not());
    if (op == "&") return logic_value(a.reduction_and());
    if (op == "~&") return logic_value(a.reduction_nand());
    if (op == "|") return logic_value(a.reduction_or());
    if (op == "~|") return logic_value(a.reduction_nor());
    if (op == "^") return logic_value(a.reduction_xor());
    if (op == "~^") return logic_value(a.reduction_xnor());
    throw std::invalid_argument("unknown unary operator " + std::string(op));
}

inline SvInt apply_binary(std::string_view op, const SvInt& a, const SvInt& b) {
    if (op == "+") return a + b;
    if (op == "-") return a - b;
    if (op == "*") return a * b;
    if (op == "/") return a / b;
    if (op == "%") return a % b;
    if (op == "**") return a.pow(b);
    if (op == "&") return a & b;
    if (op == "|") return a | b;
    if (op == "^") return a ^ b;
    if (op == "~^") return a.xnor(b);
    // Both left shifts share shl; the right shifts differ, because >>> goes to ashr.
    if (op == "<<" || op == "<<<") return a.shl(b);
    if (op == ">>") return a.lshr(b);
    if (op == ">>>") return a.ashr(b);
    if (op == "<") return logic_value(a.lt(b));
    if (op == "<=") return logic_value(a.le(b));
    if (op == ">") return logic_value(a.gt(b));
    if (op == ">=") return logic_value(a.ge(b));
    if (op == "==") return logic_value(a.eq(b));
    if (op == "!=") return logic_value(a.ne(b));
    // case_eq and case_ne give a plain yes or no, so the result is mapped to One or Zero and is
    // never unknown, unlike ==.
    if (op == "===") return logic_value(a.case_eq(b) ? Logic::One : Logic::Zero);
    if (op == "!==") return logic_value(a.case_ne(b) ? Logic::One : Logic::Zero);
    if (op == "==?") return logic_value(a.wildcard_eq(b));
    if (op == "!=?") return logic_value(a.wildcard_ne(b));
    if (op == "&&") return logic_value(a.logical_and(b));
    if (op == "||") return logic_value(a.logical_or(b));
    if (op == "->") return logic_value(a.implies(b));
    if (op == "<->") return logic_value(a.equivalent(b));
    throw std::invalid_argument("unknown binary operator " + std::string(op));
}

}  // namespace korvel::sv::test
