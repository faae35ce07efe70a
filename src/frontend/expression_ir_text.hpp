// The IR expression text of a converted expression: printed from the expression's typed tree
// (korvel/ir/ir_text.hpp) when the frontend built one that spells it, rendered from the bound
// expression (expression_text.hpp, assignment_target_text.hpp) otherwise.
//
// Usage:
//   ir::ExprPtr tree = build_expression_tree(context, expr);
//   std::string text = value_text(context, expr, tree);
//   std::string lhs = target_text(context, assignment.left());   // builds the target tree itself
#pragma once

#include <string>

#include "korvel/ir/expression.hpp"
#include "sv/binding/expression.hpp"

namespace korvel::frontend {

class ConversionContext;

// True when the tree spells its own IR text.
bool prints_ir_text(const ir::ExprPtr& tree);

std::string value_text(ConversionContext& context, const sv::Expression& expr, const ir::ExprPtr& tree);

std::string target_text(ConversionContext& context, const sv::Expression& target, const ir::ExprPtr& tree);

// The same texts for an expression whose tree the caller does not keep: the tree is built here.
std::string value_text(ConversionContext& context, const sv::Expression& expr);
std::string target_text(ConversionContext& context, const sv::Expression& target);

}  // namespace korvel::frontend
