// Stores of trees that have a known-value form: while every value the tree reads is
// known, its word goes straight into the target's storage (core::ex::store_word);
// otherwise the four-state value is stored as usual.

#include "codegen/expressions/expression_emitter.hpp"
#include "codegen/expressions/two_state_emitter.hpp"

#include <fmt/format.h>

namespace korvel::codegen {

// A whole signal or array element as target. The target text is written once per
// branch, so a target whose index has side effects keeps the single four-state store.
// The text is one expression statement (for-loop steps use it as an expression).
std::optional<std::string> ExpressionEmitter::word_store(const ir::Expr& lhs, const ir::Expr& rhs,
                                                         const Resolver& target) const {
    if (lhs.kind != ir::ExprKind::Signal && lhs.kind != ir::ExprKind::ElementSelect) return std::nullopt;
    if (lhs.type != ir::ValueType::Integral || ir::has_side_effects(lhs)) return std::nullopt;
    const std::optional<TwoStateEmitter::Form> known = TwoStateEmitter(resolver_).emit(rhs);
    if (!known) return std::nullopt;
    std::string stored;
    if (lhs.kind == ir::ExprKind::Signal) {
        std::optional<std::string> name = target(lhs);
        if (!name) throw NotCovered{};
        stored = *name;
    } else {
        stored = element_target(lhs, target);
    }
    return fmt::format("({}) ? core::ex::store_word({}, {}, {}) : [&]() KORVEL_FOUR_STATE_PATH {{ {} }}();",
                       known->condition, known->word, rhs.width, stored, store_piece(lhs, integral(rhs), target));
}

}  // namespace korvel::codegen
