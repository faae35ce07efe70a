#include "frontend/routine_arguments.hpp"

#include <utility>

#include "frontend/conversion_context.hpp"
#include "frontend/expression_tree.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// `value` as assigned to a variable shaped like `to`: resized by its own signedness, then
// given the target's signedness (IEEE 1800 10.7), or converted between integral and real.
ir::ExprPtr assigned_as(ir::ExprPtr value, const ir::Expr& to) {
    if (value->type == to.type && value->width == to.width && value->is_signed == to.is_signed) return value;
    if (to.type == ir::ValueType::Real || value->type == ir::ValueType::Real)
        return ir::make_convert(std::move(value), to.width, to.is_signed, to.type);
    if (value->width != to.width) value = ir::make_convert(value, to.width, value->is_signed);
    if (value->is_signed != to.is_signed) value = ir::make_convert(std::move(value), to.width, to.is_signed);
    return value;
}

// An output or inout actual: Assignment{actual, Conversion*(EmptyArgument)} in the bound call.
bool copy_out_trees(ConversionContext& context, const Expression& actual, ir::CallArgument& argument) {
    const auto* assignment = actual.as_if<AssignmentExpression>();
    if (!assignment) return false;
    argument.target = build_target_tree(context, assignment->left());
    argument.copy_out = argument.target ? build_copy_out_tree(context, assignment->right()) : nullptr;
    return argument.copy_out != nullptr && argument.target->type != ir::ValueType::Other;
}

// A ref formal binds to a variable or an array element of its own type (IEEE 1800 13.5.2).
bool binds_by_reference(const ir::Expr* actual, const ir::Expr& formal) {
    if (!actual || (actual->kind != ir::ExprKind::Signal && actual->kind != ir::ExprKind::ElementSelect)) return false;
    return actual->type == formal.type && actual->width == formal.width && actual->type != ir::ValueType::Other &&
           actual->type != ir::ValueType::String;
}

}  // namespace

std::vector<ir::CallArgument> build_argument_trees(ConversionContext& context, const CallExpression& call,
                                                   const SubroutineInfo& info) {
    const auto actuals = call.arguments();
    if (actuals.size() != info.arguments.size()) return {};
    std::vector<ir::CallArgument> out;
    for (size_t i = 0; i < actuals.size(); ++i) {
        const SubroutineArgument& formal = info.arguments[i];
        ir::CallArgument argument;
        argument.formal = formal.type && actuals[i] ? build_formal_tree(*formal.type) : nullptr;
        if (!argument.formal) return {};
        switch (formal.direction) {
            case FormalDirection::In:
                argument.value = build_expression_tree(context, *actuals[i]);
                if (!argument.value || argument.value->type != argument.formal->type) return {};
                break;
            case FormalDirection::Out:
                argument.direction = ir::kArgOutput;
                if (!copy_out_trees(context, *actuals[i], argument)) return {};
                break;
            case FormalDirection::InOut:
                argument.direction = ir::kArgInOut;
                if (!copy_out_trees(context, *actuals[i], argument)) return {};
                argument.value = assigned_as(argument.target, *argument.formal);
                break;
            case FormalDirection::Ref:
                argument.direction = ir::kArgRef;
                argument.target = build_target_tree(context, *actuals[i]);
                if (!binds_by_reference(argument.target.get(), *argument.formal)) return {};
                break;
        }
        out.push_back(std::move(argument));
    }
    return out;
}

ir::ExprPtr argument_operand(const ir::CallArgument& argument) {
    if (argument.direction == ir::kArgInput) return argument.value;
    if (argument.direction == ir::kArgRef) return nullptr;
    auto e = std::make_shared<ir::Expr>(*ir::make_assign(argument.target, argument.copy_out, false));
    e->operands.push_back(argument.direction == ir::kArgInOut ? argument.value : argument.formal);
    return e;
}

}  // namespace korvel::frontend
