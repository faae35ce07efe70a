#pragma once

// The IR expression text of a typed expression tree: SystemVerilog-like text in which every
// operation is parenthesised, literals have fixed forms, and signedness, widening and
// four-state results are explicit (" __slt ", "__zext(x, 16)", "core::Logic4(a == b)").
// Statement, module and coverage generators read these texts; the trees are their source.
//
// Usage:
//   std::string value = to_ir_text(*tree);          // "(a __smul b)", "p[i * 8 +: 8]"
//   std::string lhs = to_ir_target_text(*target);   // "v[7:4]", "s[7:4]"

#include <optional>
#include <string>

#include "korvel/ir/expression.hpp"

namespace korvel::ir {

// False when a node of the tree is a lowering whose IR text the tree does not spell
// (TextForm::Lowered); such a tree's text comes from elsewhere.
bool has_ir_text(const Expr& expr);

// Text of a value expression.
std::string to_ir_text(const Expr& expr);

// A real number with 17 significant digits; `complete` appends ".0" to a text that has
// neither "." nor "e" ("2" becomes "2.0").
std::string real_text(double value, bool complete);

// Text of an assignment target: conversions around the target and its bases are transparent.
std::string to_ir_target_text(const Expr& expr);

// Decimal text of the tree's integer value when it is known from constants alone ("7" for
// `W - 1` with W = 8), else nothing.
std::optional<std::string> constant_integer_text(const Expr& expr);

}  // namespace korvel::ir
