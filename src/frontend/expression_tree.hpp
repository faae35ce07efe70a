// Builds the IR's typed expression tree (korvel/ir/expression.hpp) from a bound expression.
//
// Usage:
//   ir::ExprPtr tree = build_expression_tree(assignment.right());   // null when not covered
//   ir::ExprPtr target = build_target_tree(assignment.left());
//
// The bound tree already carries IEEE 1800 11.6-11.8 sizing as implicit conversions; they
// become Convert nodes. Subtrees the language library folded to a constant become Constant
// nodes. A kind the tree does not represent yet makes the whole result null, so a reader
// never sees part of an expression.
#pragma once

#include "korvel/ir/expression.hpp"
#include "sv/binding/expression.hpp"

namespace korvel::frontend {

class ConversionContext;

// Tree of a value expression; `lvalue` stands for LValueReference nodes (the target of a
// compound assignment) and may be null.
ir::ExprPtr build_expression_tree(ConversionContext& context, const sv::Expression& expr,
                                  const ir::ExprPtr& lvalue = nullptr);

// Tree of an assignment target: names, selects and concatenations of them; null otherwise.
ir::ExprPtr build_target_tree(ConversionContext& context, const sv::Expression& target);

// Tree of the value an output or inout argument copies out: the EmptyArgument placeholder of
// the bound call becomes the Signal node named ir::kFormalArgument.
ir::ExprPtr build_copy_out_tree(ConversionContext& context, const sv::Expression& value);

// The Signal node named ir::kFormalArgument of a formal's type; null for a type the tree
// does not carry.
ir::ExprPtr build_formal_tree(const sv::Type& type);

// A Signal node named `name` (a net, or an instance's port "u1.a") of the given type; null for
// unpacked arrays and types the tree does not carry.
ir::ExprPtr build_signal_tree(std::string name, const sv::Type& type);

// A Signal node named `name` for copying the whole value: as build_signal_tree, and a fixed-size
// unpacked array too (carrying its declared range); null for types the tree does not carry.
ir::ExprPtr build_whole_signal_tree(std::string name, const sv::Type& type);

// The match condition of one item of a `case inside`: `selector inside {item}`, the item a
// value or a `[low:high]` range; null when not covered.
ir::ExprPtr build_case_inside_match(ConversionContext& context, const sv::Expression& selector,
                                    const sv::Expression& item);

}  // namespace korvel::frontend
