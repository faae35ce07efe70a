// The arguments of a task or function call statement as typed trees.
//
// Usage:
//   std::vector<ir::CallArgument> trees = build_argument_trees(call, *call.subroutine());
//   // empty when some argument is not covered (a type the tree does not carry)
#pragma once

#include <vector>

#include "korvel/ir/statements.hpp"
#include "sv/binding/bind_context.hpp"
#include "sv/binding/expression.hpp"

namespace korvel::frontend {

class ConversionContext;

std::vector<ir::CallArgument> build_argument_trees(ConversionContext& context, const sv::CallExpression& call,
                                                   const sv::SubroutineInfo& info);

// An output or inout argument as an operand of a Call node: an Assign node whose operands are
// the actual (the target), the value copied out (reading the formal) and, third, the inout's
// copy-in value or, for an output, the formal itself. A ref argument is the node of
// ir::make_reference_argument: the actual and the formal. An open-array argument is its
// formal node, which carries the actual array (see build_argument_trees).
ir::ExprPtr argument_operand(const ir::CallArgument& argument);

}  // namespace korvel::frontend
