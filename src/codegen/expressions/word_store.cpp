// Stores and conditions of trees that have a known-value form: while every value the
// tree reads is known, its word goes straight into the target's storage
// (core::ex::store_word) or is tested as a plain integer; otherwise the four-state
// value is stored or tested as usual.

#include "codegen/expressions/expression_emitter.hpp"
#include "codegen/expressions/two_state_emitter.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace korvel::codegen {

// A whole signal or array element as target. The target text is written once per
// branch, so a target whose index has side effects keeps the single four-state store.
// The text is one expression statement (for-loop steps use it as an expression).
std::optional<std::string> ExpressionEmitter::word_store(const ir::Expr& lhs, const ir::Expr& rhs,
                                                         const Resolver& target) const {
    if (lhs.kind != ir::ExprKind::Signal && lhs.kind != ir::ExprKind::ElementSelect) return std::nullopt;
    if (lhs.type != ir::ValueType::Integral || ir::has_side_effects(lhs)) return std::nullopt;
    std::uint64_t constant = 0;
    const bool two_state_constant = rhs.constant_value(constant) && rhs.width > 0 && rhs.width <= 64;
    const std::optional<TwoStateEmitter::Form> known =
        two_state_constant ? std::nullopt : TwoStateEmitter(resolver_, range_of_).emit(rhs);
    if (!two_state_constant && !known) return std::nullopt;
    const std::string stored = whole_target(lhs, target);
    // A constant of 0 and 1 bits is a known word already.
    if (two_state_constant)
        return fmt::format("core::ex::store_word(UINT64_C({:#x}), {}, {});", constant, rhs.width, stored);
    return fmt::format("({}) ? core::ex::store_word({}, {}, {}) : {}() KORVEL_FOUR_STATE_PATH {{ {} }}();",
                       known->condition, known->word, rhs.width, stored, four_state_captures({&lhs, &rhs}),
                       store_piece(lhs, integral(rhs), target));
}

// A condition tested on the word while every value it reads is known: no four-state
// value is built for it.
std::optional<std::string> ExpressionEmitter::condition(const ir::Expr& expr) const {
    if (expr.type == ir::ValueType::Chandle) {
        try {
            return "(" + chandle(expr) + " != nullptr)";  // a null chandle is false
        } catch (const NotCovered&) {
            return std::nullopt;
        }
    }
    if (expr.type != ir::ValueType::Integral) return std::nullopt;
    try {
        const std::string four_state = integral(expr);
        const std::optional<TwoStateEmitter::Form> known = TwoStateEmitter(resolver_, range_of_).emit_any(expr);
        if (!known) return "core::ex::holds(" + four_state + ")";
        return fmt::format("(({}) ? ({}) != 0 : {}() KORVEL_FOUR_STATE_PATH {{ return core::ex::holds({}); }}())",
                           known->condition, known->word, four_state_captures({&expr}), four_state);
    } catch (const NotCovered&) {
        return std::nullopt;
    }
}

}  // namespace korvel::codegen
