// Case items compared on words: a label that is a two-state constant against a
// selector of at most 64 bits that has a known-value form.
//
// Usage:
//   std::optional<std::string> c = case_word_condition(*selector, *label, form, resolver, four_state);
//   // c: "(core::ex::is_known(op_) && core::ex::word(op_, 4) == UINT64_C(0x3))"
//
// With the selector known, every form of case (case, casez, casex) compares the
// two values bit for bit (IEEE 1800 12.5.1: only x and z bits are ignored, and a
// two-state label has none). A selector with x or z bits never matches such a label
// in a plain case; casez and casex then take `four_state`, the four-state match.
#pragma once

#include <optional>
#include <string>

#include "codegen/expressions/expression_emitter.hpp"
#include "korvel/ir/expression.hpp"

namespace korvel::codegen {

// `form`: 0 case, 1 casez, 2 casex. Nothing when the label or selector has no word form.
std::optional<std::string> case_word_condition(const ir::Expr& selector, const ir::Expr& label, int form,
                                               const ExpressionEmitter::Resolver& resolver,
                                               const std::string& four_state);

}  // namespace korvel::codegen
