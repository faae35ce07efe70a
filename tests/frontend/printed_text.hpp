// The IR text printed from the tree the frontend builds for an expression, so that the
// expression text tables also check the printer over real trees.
#pragma once

#include <optional>
#include <string>

#include "frontend/conversion_context.hpp"
#include "frontend/expression_ir_text.hpp"
#include "frontend/expression_tree.hpp"
#include "korvel/ir/ir_text.hpp"

namespace korvel::frontend::test {

// Nothing when the frontend builds no tree for the expression, or one that does not spell its
// own text.
inline std::optional<std::string> printed_value_text(ConversionContext& context, const sv::Expression& e) {
    ir::ExprPtr tree = build_expression_tree(context, e);
    if (!prints_ir_text(tree)) return std::nullopt;
    return ir::to_ir_text(*tree);
}

inline std::optional<std::string> printed_target_text(ConversionContext& context, const sv::Expression& e) {
    ir::ExprPtr tree = build_target_tree(context, e);
    if (!prints_ir_text(tree)) return std::nullopt;
    return ir::to_ir_target_text(*tree);
}

}  // namespace korvel::frontend::test
