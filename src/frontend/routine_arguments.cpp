#include "frontend/routine_arguments.hpp"

#include <utility>

#include "sv/types/array_types.hpp"
#include "sv/types/builtin_types.hpp"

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

// An output or inout actual of an unpacked array: the array written on return, from the
// formal itself (array types of one shape are assignment compatible, IEEE 1800 7.6).
bool copy_out_array(ConversionContext& context, const Expression& actual, ir::CallArgument& argument) {
    const auto* assignment = actual.as_if<AssignmentExpression>();
    if (!assignment) return false;
    argument.target = build_target_tree(context, assignment->left());
    if (!argument.target || argument.target->type != ir::ValueType::Other) return false;
    argument.copy_out = argument.formal;
    return true;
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

// The formal-argument node of an array whose elements are of type `element`: its width,
// signedness and state set (reals are held as their bit patterns, two-state).
std::shared_ptr<ir::Expr> array_formal_node(const Type& element) {
    auto node = std::make_shared<ir::Expr>();
    node->kind = ir::ExprKind::Signal;
    node->type = ir::ValueType::Other;
    node->name = ir::kFormalArgument;
    node->width = element.get_bit_width();
    node->is_signed = element.is_signed();
    node->two_state = element.is_floating() || !element.is_four_state();
    return node;
}

// The formal of an unpacked array passed by value (input, output, inout; IEEE 1800 13.5.1): a
// Signal named kFormalArgument of no value type, the outer dimension's range, the element's
// width, signedness and state set (reals are held as their 64- or 32-bit patterns, two-state),
// and one Range node per dimension, outermost first. Null for arrays of other elements.
ir::ExprPtr build_array_value_formal(const Type& type) {
    const Type* element = &type.get_canonical_type();
    std::vector<ConstantRange> ranges;
    while (const auto* array = element->as_if<FixedSizeUnpackedArrayType>()) {
        ranges.push_back(array->range());
        element = &array->element_type().get_canonical_type();
    }
    if (ranges.empty() || (!element->is_integral() && !element->is_floating())) return nullptr;
    std::shared_ptr<ir::Expr> node = array_formal_node(*element);
    node->range_left = ranges.front().left;
    node->range_right = ranges.front().right;
    for (const ConstantRange& range : ranges) {
        auto dimension = std::make_shared<ir::Expr>();
        dimension->kind = ir::ExprKind::Range;
        dimension->type = ir::ValueType::Other;
        dimension->range_left = range.left;
        dimension->range_right = range.right;
        node->operands.push_back(std::move(dimension));
    }
    return node;
}

// An input (or an inout's value) of an unpacked array: the actual array, then the formal it is
// copied into, as a Convert node of no value type.
ir::ExprPtr array_value_argument(ir::ExprPtr actual, ir::ExprPtr formal) {
    if (!actual || actual->type != ir::ValueType::Other) return nullptr;
    auto node = std::make_shared<ir::Expr>();
    node->kind = ir::ExprKind::Convert;
    node->type = ir::ValueType::Other;
    node->range_left = formal->range_left;
    node->range_right = formal->range_right;
    node->operands = {std::move(actual), std::move(formal)};
    return node;
}

// The array an open-array actual names: an output or inout actual is bound as the target of
// an assignment, and an input may come wrapped in conversions to the formal's type.
const Expression& open_array_actual(const Expression& actual) {
    const Expression* e = &actual;
    if (const auto* assignment = e->as_if<AssignmentExpression>()) e = &assignment->left();
    while (const auto* conversion = e->as_if<ConversionExpression>()) e = &conversion->operand();
    return *e;
}

// True for an element type that C sees as its own C type in an open array (IEEE 1800 H.7.4):
// byte, shortint, int, longint (char, short, int, long long) and the bit and logic scalars
// (svBit, svLogic); packed vectors and four-state integers are svBitVecVal or svLogicVecVal.
bool has_c_layout(const Type& element) {
    if (element.as_if<ScalarType>()) return true;
    return element.as_if<PredefinedIntegerType>() && !element.is_four_state();
}

// An argument of a DPI import's open-array formal (IEEE 1800 35.5.6.1) whose open dimensions
// are all unpacked and whose element is integral, bound to a fixed-size array of as many
// dimensions: the formal node (type Other, of the element's width, signedness and state set,
// `count` 1 when the element has a C layout) carries the actual array as its first operand
// and the actual's unpacked ranges, outermost first, as Range nodes after it; its `msb` and
// `lsb` are the bounds of the element's packed dimension as declared ([width-1:0] for an
// element of another kind, an integer type or several packed dimensions). Null for any other
// formal or actual.
ir::ExprPtr open_array_formal(ConversionContext& context, const Type& formal, const Expression& actual) {
    const Type* element = &formal.get_canonical_type();
    int open_dims = 0;
    while (const auto* open = element->as_if<DpiOpenArrayType>()) {
        if (open->is_packed()) return nullptr;
        ++open_dims;
        element = &open->element_type().get_canonical_type();
    }
    // Reals are held as their IEEE 754 patterns: C reads the 8 (4) bytes of each as its double
    // (float), an element of a C type (H.7.4).
    const bool real = element->is_floating();
    if (open_dims == 0 || (!element->is_integral() && !real)) return nullptr;
    const Expression& array = open_array_actual(actual);
    ir::ExprPtr tree = build_target_tree(context, array);
    if (!tree || tree->type != ir::ValueType::Other) return nullptr;
    std::shared_ptr<ir::Expr> node = array_formal_node(*element);
    node->count = real || has_c_layout(*element) ? 1 : 0;
    node->operands.push_back(std::move(tree));
    const Type* level = &array.type().get_canonical_type();
    while (const auto* fixed = level->as_if<FixedSizeUnpackedArrayType>()) {
        auto range = std::make_shared<ir::Expr>();
        range->kind = ir::ExprKind::Range;
        range->type = ir::ValueType::Other;
        range->range_left = fixed->range().left;
        range->range_right = fixed->range().right;
        node->operands.push_back(std::move(range));
        level = &fixed->element_type().get_canonical_type();
    }
    if (node->operands.size() != static_cast<size_t>(open_dims) + 1 ||
        (real ? !level->is_floating() : !level->is_integral()) || level->get_bit_width() != node->width)
        return nullptr;
    node->msb = static_cast<std::int32_t>(node->width) - 1;
    node->lsb = 0;
    if (const auto* packed = level->as_if<PackedArrayType>(); packed && packed->element_type().as_if<ScalarType>()) {
        node->msb = packed->range().left;
        node->lsb = packed->range().right;
    }
    return node;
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
        if (formal.type && actuals[i] && formal.type->get_canonical_type().as_if<DpiOpenArrayType>()) {
            argument.formal = open_array_formal(context, *formal.type, *actuals[i]);
            if (!argument.formal || formal.direction == FormalDirection::Ref) return {};
            argument.direction = formal.direction == FormalDirection::Out     ? ir::kArgOutput
                                 : formal.direction == FormalDirection::InOut ? ir::kArgInOut
                                                                              : ir::kArgInput;
            // The actual array is read when the call starts and written when it returns.
            if (argument.direction != ir::kArgOutput) argument.value = argument.formal->operands[0];
            if (argument.direction != ir::kArgInput) argument.target = argument.formal->operands[0];
            out.push_back(std::move(argument));
            continue;
        }
        if (!formal.type || !actuals[i]) return {};
        // (A DPI import's fixed-size array formal has a C layout of its own: not covered here.)
        const bool unpacked = formal.type->get_canonical_type().is_unpacked_array() &&
                              (formal.direction == FormalDirection::Ref || !info.is_dpi_import);
        const bool array = formal.direction == FormalDirection::Ref && unpacked;
        argument.formal = array      ? build_array_formal_tree(*formal.type)
                          : unpacked ? build_array_value_formal(*formal.type)
                                     : build_formal_tree(*formal.type);
        if (!argument.formal) return {};
        switch (formal.direction) {
            case FormalDirection::In:
                argument.value = build_expression_tree(context, unpacked ? open_array_actual(*actuals[i]) : *actuals[i]);
                if (unpacked) argument.value = array_value_argument(argument.value, argument.formal);
                if (!argument.value || argument.value->type != argument.formal->type) return {};
                break;
            case FormalDirection::Out:
                argument.direction = ir::kArgOutput;
                if (unpacked ? !copy_out_array(context, *actuals[i], argument) : !copy_out_trees(context, *actuals[i], argument))
                    return {};
                break;
            case FormalDirection::InOut:
                argument.direction = ir::kArgInOut;
                if (unpacked ? !copy_out_array(context, *actuals[i], argument) : !copy_out_trees(context, *actuals[i], argument))
                    return {};
                argument.value = unpacked ? array_value_argument(argument.target, argument.formal)
                                          : assigned_as(argument.target, *argument.formal);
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
    // An open array's formal node carries the actual array itself.
    if (argument.direction != ir::kArgRef && argument.formal && argument.formal->type == ir::ValueType::Other &&
        !argument.formal->operands.empty() && argument.formal->operands[0]->kind != ir::ExprKind::Range)
        return argument.formal;
    if (argument.direction == ir::kArgInput) return argument.value;
    if (argument.direction == ir::kArgRef) return ir::make_reference_argument(argument.target, argument.formal);
    auto e = std::make_shared<ir::Expr>(*ir::make_assign(argument.target, argument.copy_out, false));
    e->operands.push_back(argument.direction == ir::kArgInOut ? argument.value : argument.formal);
    return e;
}

}  // namespace korvel::frontend
