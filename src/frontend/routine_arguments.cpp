#include "frontend/routine_arguments.hpp"

#include <utility>

#include "sv/types/array_types.hpp"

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
    return actual->type == formal.type && actual->width == formal.width && actual->type != ir::ValueType::Other;
}

// The dimensions of a fixed-size unpacked array of integral elements, outermost first, with
// whether each is ascending; empty for any other type.
std::vector<std::pair<uint64_t, bool>> array_layout(const Type& declared) {
    std::vector<std::pair<uint64_t, bool>> dims;
    const Type* type = &declared.get_canonical_type();
    while (const auto* array = type->as_if<FixedSizeUnpackedArrayType>()) {
        dims.emplace_back(array->range().width(), array->range().left < array->range().right);
        type = &array->element_type().get_canonical_type();
    }
    if (!type->is_integral()) return {};
    return dims;
}

// A ref formal of an unpacked array binds to a whole array variable stored as it is: elements
// are kept by index from the lower bound, so every dimension must run the same way for the
// formal's elements to be the actual's from the left (IEEE 1800 7.6).
bool binds_array_by_reference(const ir::Expr* actual, const Type& formal_type, const Expression& actual_expr) {
    if (!actual || actual->kind != ir::ExprKind::Signal || actual->type != ir::ValueType::Other) return false;
    const auto formal = array_layout(formal_type);
    return !formal.empty() && formal == array_layout(actual_expr.type());
}

// The formal of a ref argument of an unpacked array: a Signal named kFormalArgument of no
// value type; null for arrays of other than integral elements.
ir::ExprPtr build_array_formal_tree(const Type& type) {
    if (array_layout(type).empty()) return nullptr;
    return ir::make_signal(ir::kFormalArgument, 0, false, ir::ValueType::Other);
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
        if (!formal.type || !actuals[i]) return {};
        const bool array = formal.direction == FormalDirection::Ref && formal.type->get_canonical_type().is_unpacked_array();
        argument.formal = array ? build_array_formal_tree(*formal.type) : build_formal_tree(*formal.type);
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
                if (array ? !binds_array_by_reference(argument.target.get(), *formal.type, *actuals[i])
                          : !binds_by_reference(argument.target.get(), *argument.formal))
                    return {};
                break;
        }
        out.push_back(std::move(argument));
    }
    return out;
}

ir::ExprPtr argument_operand(const ir::CallArgument& argument) {
    if (argument.direction == ir::kArgInput) return argument.value;
    if (argument.direction == ir::kArgRef) return ir::make_reference_argument(argument.target, argument.formal);
    auto e = std::make_shared<ir::Expr>(*ir::make_assign(argument.target, argument.copy_out, false));
    e->operands.push_back(argument.direction == ir::kArgInOut ? argument.value : argument.formal);
    return e;
}

}  // namespace korvel::frontend
