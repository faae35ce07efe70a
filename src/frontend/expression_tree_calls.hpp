// Call nodes of the typed expression tree (used by the tree builder).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "korvel/ir/expression.hpp"
#include "sv/binding/expression.hpp"

namespace korvel::frontend {

class ConversionContext;

using BuildTree = std::function<ir::ExprPtr(const sv::Expression&)>;

// A Call node named `name` of a call's result type (real or integral; a string with
// `allow_string`), or null for any other type.
std::shared_ptr<ir::Expr> call_node(const sv::Type& type, std::string name, bool allow_string = false);

// A call of a system function that generated code evaluates at run time ($clog2, $countones,
// $onehot, $onehot0, $isunknown, $rtoi, $itor, $realtobits, $bitstoreal, $time, $stime,
// $realtime): a Call node named like the function, with the function's result type and the
// argument trees; null for any other system call or an argument the tree does not cover.
ir::ExprPtr build_system_call(ConversionContext& context, const sv::CallExpression& call, const BuildTree& build);

// A call of a user function: `node`, a Call node of the call's result type, gets the
// C++ name of the callee (package functions prefixed with their package) and the argument
// trees, already converted to the formals' types by the language library; an output or inout
// argument is an Assign node (see argument_operand).
ir::ExprPtr build_user_call(ConversionContext& context, const sv::CallExpression& call, std::shared_ptr<ir::Expr> node,
                            const BuildTree& build);

}  // namespace korvel::frontend
