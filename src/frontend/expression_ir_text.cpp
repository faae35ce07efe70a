/*
 * Chooses between two spellings of one expression: the typed tree's own text, or a rendering of
 * the bound expression when the tree is null or cannot spell itself. The overloads without a tree
 * build one and pass it on.
 */
#include "frontend/expression_ir_text.hpp"

#include "frontend/assignment_target_text.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_tree.hpp"
#include "korvel/ir/ir_text.hpp"

namespace korvel::frontend {

// The null test must come first, because has_ir_text takes the dereferenced tree.
bool prints_ir_text(const ir::ExprPtr& tree) { return tree && ir::has_ir_text(*tree); }

std::string value_text(ConversionContext& context, const sv::Expression& expr, const ir::ExprPtr& tree) {
    return prints_ir_text(tree) ? ir::to_ir_text(*tree) : expression_to_string(context, expr);
}

std::string target_text(ConversionContext& context, const sv::Expression& target, const ir::ExprPtr& tree) {
    return prints_ir_text(tree) ? ir::to_ir_target_text(*tree) : get_lhs_name(context, target);
}

std::string value_text(ConversionContext& context, const sv::Expression& expr) {
    return value_text(context, expr, build_expression_tree(context, expr));
}

std::string target_text(ConversionContext& context, const sv::Expression& target) {
    return target_text(context, target, build_target_tree(context, target));
}

}  // namespace korvel::frontend
