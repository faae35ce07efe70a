/*
 * Writes the match of a case selector against a constant label as a comparison of 64-bit words.
 * TwoStateEmitter supplies the selector's word and the condition for using it, and the label is
 * folded into a literal. Nothing is returned when either side has no such form or is wider than 64
 * bits.
 */
#include "codegen/expressions/case_words.hpp"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "codegen/expressions/two_state_emitter.hpp"

namespace korvel::codegen {

namespace {

uint64_t mask(uint32_t width) { return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1; }

// `value` of `from` bits extended to `to` bits, by its sign bit when `is_signed`.
uint64_t extend(uint64_t value, uint32_t from, uint32_t to, bool is_signed) {
    // Widths must be at least 1 here, which the caller checks. Signed 4-bit 0xA extended to 8 bits
    // gives 0xFA.
    if (!is_signed || from >= to || ((value >> (from - 1)) & 1) == 0) return value;
    return (value | ~mask(from)) & mask(to);
}

}  // namespace

std::optional<std::string> case_word_condition(const ir::Expr& selector, const ir::Expr& label, int form,
                                               const ExpressionEmitter::Resolver& resolver,
                                               const std::string& four_state) {
    std::uint64_t value = 0;
    if (label.type != ir::ValueType::Integral || label.width == 0 || !label.constant_value(value)) return std::nullopt;
    const uint32_t width = std::max(selector.width, label.width);
    if (selector.width == 0 || width > 64) return std::nullopt;
    const std::optional<TwoStateEmitter::Form> known = TwoStateEmitter(resolver).emit_any(selector);
    if (!known) return std::nullopt;
    // Both sides are extended to the wider width first, by sign when both are signed.
    const bool is_signed = selector.is_signed && label.is_signed;
    std::string word = known->word;
    if (is_signed && selector.width < width)
        word = fmt::format("(core::ex::sign_extend_word({}, {}) & UINT64_C({:#x}))", word, selector.width, mask(width));
    const std::string equal =
        fmt::format("{} == UINT64_C({:#x})", word, extend(value, label.width, width, is_signed));
    // Form 0 is false when the condition fails; other forms then fall back to the `four_state`
    // text.
    if (form == 0) return fmt::format("(({}) && {})", known->condition, equal);
    return fmt::format("(({}) ? {} : {})", known->condition, equal, four_state);
}

}  // namespace korvel::codegen
