/*
 * Turns a bound SystemVerilog expression into an ir::Expr tree, with a null pointer as the answer
 * for anything the tree cannot carry. The entry functions at the end create a TreeBuilder, whose
 * build first asks for a folded constant and otherwise dispatches on the expression kind; the
 * per-kind methods call build again for their operands, and a null operand normally makes the
 * enclosing node null. Type, width, sign and state count come from shape_of, so nodes agree with
 * the binder's types. Nodes also carry a text form, or a second tree of the original operation, so
 * that the IR text can still show what a constant was folded from. Nodes are shared by pointer, so
 * code that changes a finished node copies it first.
 */
#include "frontend/expression_tree.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/cpp_names.hpp"
#include "frontend/expression_text_rules.hpp"
#include "frontend/expression_tree_aggregates.hpp"
#include "frontend/expression_tree_enums.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_tree_calls.hpp"
#include "frontend/expression_tree_strings.hpp"
#include "frontend/expression_tree_structs.hpp"
#include "frontend/hierarchical_path.hpp"
#include "korvel/ir/statements.hpp"
#include "sv/symbols/symbol.hpp"
#include "sv/symbols/value_symbol.hpp"
#include "sv/syntax/syntax_node.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// One builder serves one expression. It holds the two things a node cannot find in the expression
// itself: the target that a compound assignment refers back to, and whether an empty argument may
// stand for a formal.
class TreeBuilder {
public:
    // A null lvalue is allowed: an LValueReference met in the expression then builds to null, and
    // so do the nodes that need it.
    TreeBuilder(ConversionContext& context, ir::ExprPtr lvalue, bool formal_placeholder = false)
        : context_(context), lvalue_(std::move(lvalue)), formal_placeholder_(formal_placeholder) {}

    // The recursive entry used for every operand that goes through this builder, so constants are
    // recognised at each level and not just at the root.
    ir::ExprPtr build(const Expression& expr);

private:
    // Builds the operation itself and ignores a folded value of expr. annotate_folded depends on
    // that to get the unfolded form of a constant.
    ir::ExprPtr build_kind(const Expression& expr);
    ir::ExprPtr annotate_folded(const Expression& expr, ir::ExprPtr constant);

    // Held by reference, so the context must outlive the builder.
    ConversionContext& context_;
    // The tree that an LValueReference resolves to: for (a += b) it is the tree of a, shared with
    // the assignment's target and not copied.
    ir::ExprPtr lvalue_;
    // EmptyArgument nodes stand for the called routine's formal (the copy-out of an output).
    bool formal_placeholder_ = false;

    ir::ExprPtr increment(const UnaryExpression& unary);
    ir::ExprPtr assignment(const AssignmentExpression& assignment);

    ir::ExprPtr folded(const Expression& expr);
    ir::ExprPtr named(const NamedValueExpression& named);
    ir::ExprPtr unary(const UnaryExpression& unary);
    ir::ExprPtr binary(const BinaryExpression& binary);
    ir::ExprPtr conditional(const ConditionalExpression& conditional);
    ir::ExprPtr inside(const InsideExpression& inside);
    ir::ExprPtr concatenation(const ConcatenationExpression& concat);
    ir::ExprPtr replication(const ReplicationExpression& replication);
    ir::ExprPtr element_select(const ElementSelectExpression& select);
    ir::ExprPtr range_select(const RangeSelectExpression& select);
    ir::ExprPtr member(const MemberAccessExpression& access);
    ir::ExprPtr call(const CallExpression& call);
    ir::ExprPtr conversion(const ConversionExpression& conversion);
    ir::ExprPtr array_slice(const RangeSelectExpression& select);
    ir::ExprPtr string_character(const ElementSelectExpression& select);
    ir::ExprPtr hierarchical(const HierarchicalValueExpression& hier);
    // Hands build to the helpers for strings, structs, streams and patterns. The function captures
    // this, so it may be used only while the builder lives.
    SubtreeBuilder subtrees() {
        return [this](const Expression& operand) { return build(operand); };
    }
};

// The node's value class and width, or nothing for a type the tree does not carry.
struct Shape {
    // Other marks a whole unpacked array. Its width is left at 0, and its extent is carried by the
    // node's declared range.
    ir::ValueType type = ir::ValueType::Integral;
    // Width in bits; strings and whole arrays have 0 because they have no fixed vector width here.
    uint32_t width = 0;
    bool is_signed = false;
    // True when the type cannot hold x or z. constant_node replaces this by a property of the
    // actual value.
    bool two_state = false;
};

// Aliases are resolved first through the canonical type. An empty result makes callers give up on
// the node, so adding a type here makes it reach every method that uses shapes, and those that
// cannot handle its value class must reject it themselves.
std::optional<Shape> shape_of(const Type& declared) {
    const Type& type = declared.get_canonical_type();
    if (type.is_integral())
        return Shape{ir::ValueType::Integral, type.get_bit_width(), type.is_signed(), !type.is_four_state()};
    if (type.is_floating()) return Shape{ir::ValueType::Real, type.get_bit_width(), true, true};
    if (type.is_string()) return Shape{ir::ValueType::String, 0, false, false};
    if (type.is_chandle() || type.is_null()) return Shape{ir::ValueType::Chandle, 64, false, true};
    // Only the value class is given here; a caller that builds such a node sets the bounds with
    // set_range.
    if (type.is_fixed_size_unpacked_array()) return Shape{ir::ValueType::Other, 0, false, false};
    // An unpacked struct of integral, real and integral-array members is one vector.
    if (is_vector_struct(type))
        return Shape{ir::ValueType::Integral, static_cast<uint32_t>(type.get_bitstream_width()), false,
                     !type.is_four_state()};
    return std::nullopt;
}

// The common start of a node: kind and shape are filled in, operands and kind-specific fields are
// left to the caller. The pointer is to a mutable node, which callers finish before handing it out
// as an ExprPtr.
std::shared_ptr<ir::Expr> node(ir::ExprKind kind, const Shape& shape) {
    auto e = std::make_shared<ir::Expr>();
    e->kind = kind;
    e->type = shape.type;
    e->width = shape.width;
    e->is_signed = shape.is_signed;
    e->two_state = shape.two_state;
    return e;
}

// Writes the most significant bit first. Bit i goes to index width - 1 - i, so for a 4-bit value
// 6, bits 1 and 2 land at indices 2 and 1 and the text is "0110". Unknown bits keep their own
// characters through to_char.
std::string bits_of(const SvInt& value) {
    std::string bits(value.get_bit_width(), '0');
    for (uint32_t i = 0; i < value.get_bit_width(); ++i) bits[value.get_bit_width() - 1 - i] = to_char(value.bit(i));
    return bits;
}

void set_range(ir::Expr& e, const Type& selected);

// A constant unpacked array (a parameter's value) as a pattern of constants, leftmost element
// first; null unless every element is an integral constant or such an array.
ir::ExprPtr constant_node(const ConstantValue& value, const Type& type);
// Recurses through constant_node, so an array of arrays becomes a pattern of patterns.
ir::ExprPtr array_constant(const ConstantValue& value, const Type& declared) {
    const Type& type = declared.get_canonical_type();
    const Type* element = type.get_array_element_type();
    // The element count must equal the width of the declared range, since operands are matched to
    // indices by position: a [0:3] array needs exactly four values.
    if (!value.is_unpacked() || !element || value.elements().size() != type.get_fixed_range().width()) return nullptr;
    auto e = node(ir::ExprKind::Pattern, Shape{ir::ValueType::Other, 0, false, false});
    set_range(*e, type);
    // The IR text writes a select of an array parameter from the parameter's value list.
    e->text_form = ir::TextForm::Lowered;
    for (const ConstantValue& item : value.elements()) {
        ir::ExprPtr operand = constant_node(item, *element);
        // One unsupported element discards the whole pattern, so a caller does not get an array
        // with gaps.
        if (!operand || operand->type == ir::ValueType::Real || operand->type == ir::ValueType::String) return nullptr;
        e->operands.push_back(std::move(operand));
    }
    return e;
}

// The declared type decides how the value is read, and a value of another class gives null instead
// of being converted. Arrays go back to array_constant, which calls this function for each
// element.
ir::ExprPtr constant_node(const ConstantValue& value, const Type& type) {
    const std::optional<Shape> shape = shape_of(type);
    if (!shape) return nullptr;
    if (shape->type == ir::ValueType::Other) return array_constant(value, type);
    if (shape->type == ir::ValueType::Real) {
        // Both real widths are accepted and end up in the same kind of real constant.
        if (value.is_real()) return ir::make_real(value.real());
        if (value.is_shortreal()) return ir::make_real(value.shortreal());
        return nullptr;
    }
    if (shape->type == ir::ValueType::String) return value.is_string() ? make_string_constant(value.str()) : nullptr;
    // Chandles end here as null, as does an integral type whose value is not an integer. A null
    // literal therefore gets its node in build_kind.
    if (shape->type != ir::ValueType::Integral || !value.is_integer()) return nullptr;
    const SvInt& bits = value.integer();
    // The value may have been stored at another width than the type has. Resizing first keeps the
    // length of the bit string equal to the node's width.
    SvInt sized = bits.get_bit_width() == shape->width ? bits : bits.resize(shape->width);
    auto e = node(ir::ExprKind::Constant, *shape);
    e->bits = bits_of(sized);
    // This describes the value, not the type: 4'b0101 of a four-state type counts as two-state,
    // while 4'b1x00 does not.
    e->two_state = !sized.has_unknown();
    return e;
}

// A copy of `e` that the IR expression text writes in `form`; a node whose text the tree does
// not spell keeps that mark.
ir::ExprPtr with_form(const ir::ExprPtr& e, ir::TextForm form) {
    // Null passes through, so callers can wrap a build result without testing it. Lowered wins
    // over a later form, which keeps array constants marked when a parameter or folded form is
    // applied to them.
    if (!e || e->text_form == form || e->text_form == ir::TextForm::Lowered) return e;
    // The node may already be part of another tree, so the form is changed on a copy. The copy is
    // shallow and shares its operands.
    auto copy = std::make_shared<ir::Expr>(*e);
    copy->text_form = form;
    return copy;
}

// Matched by name alone; the caller has to establish that the call is a method.
bool is_enum_method(std::string_view name) {
    return name == "first" || name == "last" || name == "next" || name == "prev" || name == "num";
}

// The form the IR expression text writes a folded expression of this kind in; nothing for a
// kind that it writes as the operation the value was folded from.
std::optional<ir::TextForm> folded_form(const Expression& expr) {
    // The result steers annotate_folded: a form is simply put on the constant, while an empty
    // result makes it build the original operation too and attach that to the constant.
    switch (expr.kind) {
        case ExpressionKind::IntegerLiteral:
        case ExpressionKind::RealLiteral:
            return ir::TextForm::Literal;
        case ExpressionKind::UnbasedUnsizedIntegerLiteral:
            return ir::TextForm::Unbased;
        case ExpressionKind::NamedValue: {
            // Named values other than parameters and genvars, such as enumeration values, are
            // written as their folded value.
            const auto kind = expr.as<NamedValueExpression>().value_kind();
            if (kind == ValueSymbolKind::Parameter || kind == ValueSymbolKind::Genvar) return ir::TextForm::Parameter;
            return ir::TextForm::Folded;
        }
        case ExpressionKind::Conversion:
            // A converted '1 is still written as an unbased literal. Conversions of other operands
            // keep the conversion as the written operation.
            if (expr.as<ConversionExpression>().operand().kind == ExpressionKind::UnbasedUnsizedIntegerLiteral)
                return ir::TextForm::Unbased;
            return std::nullopt;
        case ExpressionKind::Call: {
            // The method test must come before the system call test, because a call that satisfies
            // both would otherwise be written in decimal.
            const auto& call = expr.as<CallExpression>();
            // Enumeration methods are written against the enumeration's value list.
            if (call.is_method() && is_enum_method(call.get_subroutine_name())) return ir::TextForm::Lowered;
            if (call.is_system_call()) return ir::TextForm::Decimal;
            return std::nullopt;
        }
        case ExpressionKind::UnaryOp:
        case ExpressionKind::BinaryOp:
        case ExpressionKind::RangeSelect:
        case ExpressionKind::HierarchicalValue:
            return ir::TextForm::Folded;
        default:
            return std::nullopt;
    }
}

// The single-operand bitwise operators are the reductions: BitwiseAnd is the & in &v and maps to
// ReduceAnd. Only BitwiseNot works bit by bit.
std::optional<ir::UnaryOp> unary_op(UnaryOperator op) {
    switch (op) {
        case UnaryOperator::Plus: return ir::UnaryOp::Plus;
        case UnaryOperator::Minus: return ir::UnaryOp::Minus;
        case UnaryOperator::BitwiseNot: return ir::UnaryOp::Not;
        case UnaryOperator::LogicalNot: return ir::UnaryOp::LogicalNot;
        case UnaryOperator::BitwiseAnd: return ir::UnaryOp::ReduceAnd;
        case UnaryOperator::BitwiseOr: return ir::UnaryOp::ReduceOr;
        case UnaryOperator::BitwiseXor: return ir::UnaryOp::ReduceXor;
        case UnaryOperator::BitwiseNand: return ir::UnaryOp::ReduceNand;
        case UnaryOperator::BitwiseNor: return ir::UnaryOp::ReduceNor;
        case UnaryOperator::BitwiseXnor: return ir::UnaryOp::ReduceXnor;
        default: return std::nullopt;  // increments and decrements have side effects
    }
}

// A plain one-to-one mapping that keeps the distinctions between ==, === and ==?, and between
// logical and arithmetic shifts. An operator added to the binder's enumeration needs a case of its
// own here.
ir::BinaryOp binary_op(BinaryOperator op) {
    switch (op) {
        case BinaryOperator::Add: return ir::BinaryOp::Add;
        case BinaryOperator::Subtract: return ir::BinaryOp::Sub;
        case BinaryOperator::Multiply: return ir::BinaryOp::Mul;
        case BinaryOperator::Divide: return ir::BinaryOp::Div;
        case BinaryOperator::Mod: return ir::BinaryOp::Mod;
        case BinaryOperator::BinaryAnd: return ir::BinaryOp::And;
        case BinaryOperator::BinaryOr: return ir::BinaryOp::Or;
        case BinaryOperator::BinaryXor: return ir::BinaryOp::Xor;
        case BinaryOperator::BinaryXnor: return ir::BinaryOp::Xnor;
        case BinaryOperator::Equality: return ir::BinaryOp::Eq;
        case BinaryOperator::Inequality: return ir::BinaryOp::Ne;
        case BinaryOperator::CaseEquality: return ir::BinaryOp::CaseEq;
        case BinaryOperator::CaseInequality: return ir::BinaryOp::CaseNe;
        case BinaryOperator::GreaterThanEqual: return ir::BinaryOp::Ge;
        case BinaryOperator::GreaterThan: return ir::BinaryOp::Gt;
        case BinaryOperator::LessThanEqual: return ir::BinaryOp::Le;
        case BinaryOperator::LessThan: return ir::BinaryOp::Lt;
        case BinaryOperator::WildcardEquality: return ir::BinaryOp::WildEq;
        case BinaryOperator::WildcardInequality: return ir::BinaryOp::WildNe;
        case BinaryOperator::LogicalAnd: return ir::BinaryOp::LogicalAnd;
        case BinaryOperator::LogicalOr: return ir::BinaryOp::LogicalOr;
        case BinaryOperator::LogicalImplication: return ir::BinaryOp::Implies;
        case BinaryOperator::LogicalEquivalence: return ir::BinaryOp::Equiv;
        case BinaryOperator::LogicalShiftLeft: return ir::BinaryOp::Shl;
        case BinaryOperator::LogicalShiftRight: return ir::BinaryOp::Shr;
        case BinaryOperator::ArithmeticShiftLeft: return ir::BinaryOp::AShl;
        case BinaryOperator::ArithmeticShiftRight: return ir::BinaryOp::AShr;
        case BinaryOperator::Power: return ir::BinaryOp::Power;
    }
    return ir::BinaryOp::Add;
}

// Integer value of a constant operand (replication counts, select bounds and widths).
std::optional<int64_t> constant_int(const Expression& expr) {
    // Three sources are tried in order: the folded value, the literal itself, and the value of a
    // named symbol such as a parameter. A value with x or z bits yields nothing, as it cannot
    // serve as a count or bound.
    const ConstantValue* value = expr.get_constant();
    if (!value && expr.kind == ExpressionKind::IntegerLiteral) return expr.as<IntegerLiteral>().value().as_int64();
    if (!value) {
        if (auto* named = expr.as_if<NamedValueExpression>()) value = named->symbol_value();
    }
    if (!value || !value->is_integer() || value->integer().has_unknown()) return std::nullopt;
    return value->integer().as_int64();
}

void set_range(ir::Expr& e, const Type& selected);

// Locals and arguments named like C++ words carry the name their declarations got.
std::string symbol_name(ConversionContext& context, const NamedValueExpression& named) {
    return referenced_name(context, named);
}

// The language library attaches folded values only where a whole subtree is constant
// (literals, parameters, constant system functions), in the node's final type.
ir::ExprPtr TreeBuilder::folded(const Expression& expr) {
    // Null means either that there is no folded value or that its type has no constant node. In
    // both cases build goes on with the operation itself.
    const ConstantValue* value = expr.get_constant();
    return value ? constant_node(*value, expr.type()) : nullptr;
}

// Names with a compile-time value become constants and the others become Signal nodes, with no
// separate node kind for parameters.
ir::ExprPtr TreeBuilder::named(const NamedValueExpression& named) {
    switch (named.value_kind()) {
        case ValueSymbolKind::Parameter:
        case ValueSymbolKind::EnumValue:
        case ValueSymbolKind::Genvar:
            if (named.symbol_value())
                return with_form(constant_node(*named.symbol_value(), named.type()),
                                 named.value_kind() == ValueSymbolKind::EnumValue ? ir::TextForm::Folded
                                                                                  : ir::TextForm::Parameter);
            // A genvar without a value is treated as a signal of that name. A parameter or
            // enumeration value without one has nothing to refer to, so the expression is given
            // up.
            if (named.value_kind() != ValueSymbolKind::Genvar) return nullptr;
            break;
        case ValueSymbolKind::Variable:
        case ValueSymbolKind::Net:
        case ValueSymbolKind::Port:
        case ValueSymbolKind::FormalArgument:
        case ValueSymbolKind::Iterator:  // a foreach loop variable, an int of the generated loop
            break;
        default:
            return nullptr;
    }
    const std::optional<Shape> shape = shape_of(named.type());
    if (!shape) return nullptr;
    auto e = node(ir::ExprKind::Signal, *shape);
    // The name goes through referenced_name, so that the reference matches the declaration when
    // that was renamed.
    e->name = symbol_name(context_, named);
    // Whole unpacked arrays keep their declared range: copies and compares pair elements
    // left to right.
    if (shape->type == ir::ValueType::Other) set_range(*e, named.type());
    return e;
}

// Increments are split off before the operand is built, because they need it as an assignable
// target and not as a value.
ir::ExprPtr TreeBuilder::unary(const UnaryExpression& unary) {
    switch (unary.op()) {
        case UnaryOperator::Preincrement:
        case UnaryOperator::Predecrement:
        case UnaryOperator::Postincrement:
        case UnaryOperator::Postdecrement:
            return increment(unary);
        default:
            break;
    }
    const std::optional<ir::UnaryOp> op = unary_op(unary.op());
    const std::optional<Shape> shape = shape_of(unary.type());
    ir::ExprPtr operand = build(unary.operand());
    // Only integral results are accepted, so the negation of a real gives null here unless it was
    // already folded by build.
    if (!op || !shape || !operand || shape->type != ir::ValueType::Integral) return nullptr;
    auto e = node(ir::ExprKind::Unary, *shape);
    e->unary_op = *op;
    e->operands.push_back(std::move(operand));
    return e;
}

// `i++`, `++i`, `i--`, `--i` as values (IEEE 1800 11.4.2): the target gets itself plus or
// minus one in its own type; a postfix form's value is the target's value before.
ir::ExprPtr TreeBuilder::increment(const UnaryExpression& unary) {
    // The operand is built as a target, which refuses anything that cannot be written to. For an
    // 8-bit i, i++ becomes an assignment of i + 8'd1 to i with the postfix flag set; --i becomes i
    // - 8'd1 without it.
    ir::ExprPtr target = build_target_tree(context_, unary.operand());
    if (!target || (target->type != ir::ValueType::Integral && target->type != ir::ValueType::Real)) return nullptr;
    const bool up = unary.op() == UnaryOperator::Preincrement || unary.op() == UnaryOperator::Postincrement;
    const bool postfix = unary.op() == UnaryOperator::Postincrement || unary.op() == UnaryOperator::Postdecrement;
    // The one is written as a literal of the target's type: "1", "8'd1", "1.0".
    ir::ExprPtr one = with_form(target->type == ir::ValueType::Real ? ir::make_real(1.0)
                                                                     : ir::make_constant(target->width, 1, target->is_signed),
                                ir::TextForm::Literal);
    // The result of make_binary is copied so that its type and state count can be set from the
    // target; the call takes only a width and a sign. The target is not moved here, as it is read
    // in the same call and is needed again as the destination.
    auto value = std::make_shared<ir::Expr>(*ir::make_binary(up ? ir::BinaryOp::Add : ir::BinaryOp::Sub, target,
                                                             std::move(one), target->width, target->is_signed));
    value->type = target->type;
    value->two_state = target->two_state;
    // The Increment form tells the IR text that this assignment was written as an increment or
    // decrement.
    return with_form(ir::make_assign(std::move(target), std::move(value), postfix), ir::TextForm::Increment);
}

// `(a = b)` and `(a += b)` as values (IEEE 1800 11.4.1): the value is the one written.
ir::ExprPtr TreeBuilder::assignment(const AssignmentExpression& assignment) {
    // A non-blocking or delayed assignment does not take effect at once, so it cannot supply a
    // value to the surrounding expression.
    if (assignment.is_non_blocking() || assignment.timing()) return nullptr;
    ir::ExprPtr target = build_target_tree(context_, assignment.left());
    if (!target || (target->type != ir::ValueType::Integral && target->type != ir::ValueType::Real)) return nullptr;
    // A separate builder is used because the right side has its own target. In (a += b) the right
    // side is an operation on an LValueReference, which resolves to the tree of a and gives an
    // assignment of a + b to a. Nested assignments each get their own builder in the same way.
    TreeBuilder right(context_, target);
    ir::ExprPtr value = right.build(assignment.right());
    // The two sides must already agree in value class and width. No conversion is inserted here;
    // the binder's Conversion nodes are expected to have done it.
    if (!value || value->type != target->type || value->width != target->width) return nullptr;
    return ir::make_assign(std::move(target), std::move(value), false);
}

// The node takes its shape from the binary expression and not from the operands: a comparison of
// two 32-bit values is as wide as its own result type.
ir::ExprPtr TreeBuilder::binary(const BinaryExpression& binary) {
    const std::optional<Shape> shape = shape_of(binary.type());
    ir::ExprPtr left = build(binary.left());
    ir::ExprPtr right = build(binary.right());
    if (!shape || !left || !right) return nullptr;
    auto e = node(ir::ExprKind::Binary, *shape);
    e->binary_op = binary_op(binary.op());
    e->operands = {std::move(left), std::move(right)};
    return e;
}

ir::ExprPtr TreeBuilder::conditional(const ConditionalExpression& conditional) {
    // Conditions joined by &&& and conditions that match a pattern have no counterpart in a node
    // with exactly three operands.
    if (conditional.conditions().size() != 1 || conditional.conditions()[0].pattern) return nullptr;
    const std::optional<Shape> shape = shape_of(conditional.type());
    ir::ExprPtr condition = build(*conditional.conditions()[0].expr);
    ir::ExprPtr left = build(conditional.left());
    ir::ExprPtr right = build(conditional.right());
    // Selecting between whole unpacked arrays is refused, although each arm may have built.
    if (!shape || !condition || !left || !right || shape->type == ir::ValueType::Other) return nullptr;
    auto e = node(ir::ExprKind::Ternary, *shape);
    // The operand order is condition, value when true, value when false.
    e->operands = {std::move(condition), std::move(left), std::move(right)};
    return e;
}

// Operand 0 is the tested value and the rest are the members of the set in source order. For a
// inside {1, [4:7]} the operands are a, the constant 1 and a Range of 4 and 7.
ir::ExprPtr TreeBuilder::inside(const InsideExpression& inside) {
    const std::optional<Shape> shape = shape_of(inside.type());
    ir::ExprPtr left = build(inside.left());
    if (!shape || !left || left->type != ir::ValueType::Integral) return nullptr;
    auto e = node(ir::ExprKind::Inside, *shape);
    e->operands.push_back(std::move(left));
    for (const Expression* item : inside.range_list()) {
        if (auto* range = item->as_if<ValueRangeExpression>()) {
            ir::ExprPtr low = build(range->left());
            ir::ExprPtr high = build(range->right());
            if (!low || !high) return nullptr;
            // The shape is read from the lower bound before the next line moves that pointer away,
            // so these two statements cannot be swapped.
            auto r = node(ir::ExprKind::Range, Shape{ir::ValueType::Integral, low->width, low->is_signed, false});
            r->operands = {std::move(low), std::move(high)};
            e->operands.push_back(std::move(r));
            continue;
        }
        ir::ExprPtr value = build(*item);
        if (!value || value->type != ir::ValueType::Integral) return nullptr;
        e->operands.push_back(std::move(value));
    }
    return e;
}

ir::ExprPtr TreeBuilder::concatenation(const ConcatenationExpression& concat) {
    const std::optional<Shape> shape = shape_of(concat.type());
    // A string result is handled first, since its pieces are characters and not bit vectors.
    if (shape && shape->type == ir::ValueType::String) return build_string_concat(context_, concat, subtrees());
    if (!shape || shape->type != ir::ValueType::Integral) return nullptr;
    // Operands are kept in source order, so the first one supplies the most significant bits.
    auto e = node(ir::ExprKind::Concat, *shape);
    for (const Expression* operand : concat.operands()) {
        // A zero-width replication ({0{x}}) adds nothing (IEEE 1800 11.4.12.1).
        if (operand->type().get_bit_width() == 0 && operand->kind == ExpressionKind::Replication) continue;
        ir::ExprPtr built = build(*operand);
        if (!built || built->type != ir::ValueType::Integral) return nullptr;
        e->operands.push_back(std::move(built));
    }
    // Reached when the operand list is empty or when nothing but zero-width replications was in
    // it.
    if (e->operands.empty()) return nullptr;
    return e;
}

// The count must be constant. For strings it is passed on as it is, including zero; for vectors it
// must be positive.
ir::ExprPtr TreeBuilder::replication(const ReplicationExpression& replication) {
    const std::optional<Shape> shape = shape_of(replication.type());
    const std::optional<int64_t> count = constant_int(replication.count());
    if (shape && count && shape->type == ir::ValueType::String) {
        ir::ExprPtr operand = build(replication.concat());
        // A concatenation around a single operand is only the inner braces of the replication, so
        // the operand itself is repeated.
        if (operand && operand->kind == ir::ExprKind::Concat && operand->operands.size() == 1) operand = operand->operands[0];
        return build_string_replication(operand, *count);
    }
    if (!shape || !count || *count <= 0 || shape->type != ir::ValueType::Integral) return nullptr;
    ir::ExprPtr operand = build(replication.concat());
    if (!operand) return nullptr;
    // {n{a}}: the inner braces hold one operand, which is the replicated value itself.
    bool nested = false;
    // In {3{a}} the inner braces build a Concat of one, which is replaced by a. In {2{{a, b}}} the
    // single operand is itself a Concat, so it is unwrapped one level and nested is set. In {2{a,
    // b}} the Concat has two operands and stays as it is.
    if (operand->kind == ir::ExprKind::Concat && operand->operands.size() == 1) {
        operand = operand->operands[0];
        nested = operand->kind == ir::ExprKind::Concat;
    }
    auto e = node(ir::ExprKind::Replicate, *shape);
    // {n{{a, b}}} keeps its inner braces in the IR text, which the node no longer has.
    if (nested) e->text_form = ir::TextForm::Braced;
    e->count = static_cast<uint32_t>(*count);
    e->operands.push_back(std::move(operand));
    return e;
}

// Records the declared bounds unchanged, direction included: [0:15] and [15:0] remain different.
// The type must have a fixed range, which callers check or know from its shape.
void set_range(ir::Expr& e, const Type& selected) {
    const ConstantRange range = selected.get_canonical_type().get_fixed_range();
    e.range_left = range.left;
    e.range_right = range.right;
}

// The order of the first tests matters. Strings have no declared range, and elements inside a
// struct vector are addressed by bit offset, so both leave before the general range check.
ir::ExprPtr TreeBuilder::element_select(const ElementSelectExpression& select) {
    const Type& selected = select.value().type().get_canonical_type();
    const std::optional<Shape> shape = shape_of(select.type());
    if (selected.is_string()) return string_character(select);
    if (lies_in_struct(select.value())) return build_struct_element(select, subtrees());
    if (!shape || !selected.has_fixed_range()) return nullptr;
    ir::ExprPtr value = build(select.value());
    ir::ExprPtr index = build(select.selector());
    if (!value || !index || index->type != ir::ValueType::Integral) return nullptr;
    const bool unpacked = selected.is_unpacked_array();
    if (!unpacked && !selected.is_integral()) return nullptr;
    // An unpacked array selects a stored element, a packed value selects bits of one vector. In
    // both cases the index stays in declared numbering and the range recorded below is what
    // relates it to a position.
    auto e = node(unpacked ? ir::ExprKind::ElementSelect : ir::ExprKind::BitSelect, *shape);
    set_range(*e, selected);
    if (shape->type == ir::ValueType::Other) {
        // A sub-array keeps its own declared range for whole-array copies and compares.
        const ConstantRange range = select.type().get_canonical_type().get_fixed_range();
        e->msb = range.left;
        e->lsb = range.right;
    }
    e->operands = {std::move(value), std::move(index)};
    return e;
}

// Three cases are told apart: slices of unpacked arrays, constant [l:r] selects and the indexed +:
// and -: selects. The bounds of packed selects stay in declared numbering and are counted in
// elements.
ir::ExprPtr TreeBuilder::range_select(const RangeSelectExpression& select) {
    const Type& selected = select.value().type().get_canonical_type();
    const std::optional<Shape> shape = shape_of(select.type());
    if (shape && selected.is_fixed_size_unpacked_array()) return array_slice(select);
    if (!shape || !selected.is_integral() || shape->type != ir::ValueType::Integral) return nullptr;
    ir::ExprPtr value = build(select.value());
    if (!value) return nullptr;
    // Element width of the selected dimension (packed multi-dimensional arrays select whole elements).
    const Type* element = selected.get_array_element_type();
    // For a value declared logic [3:0][7:0] the element width is 8, so the select [2:1] has msb 2
    // and lsb 1 and covers 16 bits. A plain vector has no element type and counts single bits.
    const uint32_t element_width = element ? element->get_bit_width() : 1;
    if (select.selection_kind() == RangeSelectionKind::Simple) {
        const std::optional<int64_t> left = constant_int(select.left());
        const std::optional<int64_t> right = constant_int(select.right());
        if (!left || !right || element_width == 0) return nullptr;
        auto e = node(ir::ExprKind::PartSelect, *shape);
        set_range(*e, selected);
        e->msb = static_cast<int32_t>(*left);
        e->lsb = static_cast<int32_t>(*right);
        e->element_width = element_width;
        e->operands.push_back(std::move(value));
        return e;
    }
    ir::ExprPtr base = build(select.left());
    // The width is only checked to be constant. The node has no field set from it, because the
    // result type already gives the total number of bits.
    const std::optional<int64_t> width = constant_int(select.right());
    if (!base || !width || element_width == 0 || base->type != ir::ValueType::Integral) return nullptr;
    auto e = node(ir::ExprKind::IndexedSelect, *shape);
    set_range(*e, selected);
    e->element_width = element_width;
    e->up = select.selection_kind() == RangeSelectionKind::IndexedUp;
    e->operands = {std::move(value), std::move(base)};
    return e;
}

// Unpacked structs and the unions inside them are sent to the struct builder before the general
// checks. What remains must be an integral member of a packed struct or union.
ir::ExprPtr TreeBuilder::member(const MemberAccessExpression& access) {
    const StructField* field = access.field();
    const Type& container = access.value().type().get_canonical_type();
    if (container.is_unpacked_struct() && is_vector_struct(container)) return build_struct_member(access, subtrees());
    // A union member of such a struct lies in the struct's vector too.
    if (container.is_unpacked_union() && lies_in_struct(access.value())) return build_struct_member(access, subtrees());
    const std::optional<Shape> shape = shape_of(access.type());
    if (!field || !shape || shape->type != ir::ValueType::Integral) return nullptr;
    // Members of a packed union all start at its lowest bit.
    if (!container.is_packed_struct() && !container.is_packed_union()) return nullptr;
    ir::ExprPtr value = build(access.value());
    if (!value) return nullptr;
    auto e = node(ir::ExprKind::Member, *shape);
    e->name = std::string(field->name);
    // The bit offset of the member within its container; together with the node's width it fixes
    // the bits covered. An 8-bit member at offset 4 occupies bits 11 to 4.
    e->lsb = static_cast<int32_t>(field->bit_offset);
    e->operands.push_back(std::move(value));
    return e;
}

// s[i] of a string: one character, 8 bits (IEEE 1800 6.16), read and written.
ir::ExprPtr TreeBuilder::string_character(const ElementSelectExpression& select) {
    const std::optional<Shape> shape = shape_of(select.type());
    ir::ExprPtr value = build(select.value());
    ir::ExprPtr index = build(select.selector());
    if (!shape || shape->type != ir::ValueType::Integral || !value || !index || index->type != ir::ValueType::Integral)
        return nullptr;
    // Uses the same node kind as an array element but sets no declared range, since a string has
    // none.
    auto e = node(ir::ExprKind::ElementSelect, *shape);
    e->operands = {std::move(value), std::move(index)};
    return e;
}

// A slice of an unpacked array with constant bounds (`m[1:2]`): a PartSelect whose value is
// an array, used in whole-array copies.
ir::ExprPtr TreeBuilder::array_slice(const RangeSelectExpression& select) {
    // The node keeps two ranges: the declared one of the whole array and, in msb and lsb, the
    // bounds of the slice. For m[1:2] of an array declared [0:3] these are 0 and 3, and 1 and 2.
    const std::optional<int64_t> left = constant_int(select.left());
    const std::optional<int64_t> right = constant_int(select.right());
    ir::ExprPtr value = build(select.value());
    if (select.selection_kind() != RangeSelectionKind::Simple || !left || !right || !value ||
        value->type != ir::ValueType::Other)
        return nullptr;
    auto e = node(ir::ExprKind::PartSelect, Shape{ir::ValueType::Other, 0, false, false});
    set_range(*e, select.value().type());
    e->msb = static_cast<int32_t>(*left);
    e->lsb = static_cast<int32_t>(*right);
    e->operands.push_back(std::move(value));
    return e;
}

// A child's signal or parameter, or a signal of an interface reached through a port.
ir::ExprPtr TreeBuilder::hierarchical(const HierarchicalValueExpression& hier) {
    // A known compile-time value is preferred over a path, so that a parameter of another instance
    // becomes a constant.
    if (hier.symbol_value()) return constant_node(*hier.symbol_value(), hier.type());
    const Symbol* symbol = hier.symbol();
    const std::optional<Shape> shape = shape_of(hier.type());
    if (!symbol || !shape || !is_value_kind(symbol->kind)) return nullptr;
    if (const auto* parameter = symbol->as_if<ParameterSymbol>()) {
        const ConstantValue& value = parameter->get_value();
        // A parameter whose value failed to evaluate gives null rather than a reference to a
        // signal that would not exist.
        return value.bad() ? nullptr : constant_node(value, hier.type());
    }
    // An enumeration value is a constant, and without its value there is no signal to name in its
    // place.
    if (symbol->kind == SymbolKind::EnumValue) return nullptr;
    auto e = node(ir::ExprKind::Signal, *shape);
    e->name = hierarchical_path_text(context_, hier);
    if (shape->type == ir::ValueType::Other) set_range(*e, hier.type());
    return e;
}

// User routines, methods and system functions take separate paths. Arguments are built with this
// builder, so an lvalue or formal placeholder inside an argument is still resolved.
ir::ExprPtr TreeBuilder::call(const CallExpression& call) {
    if (!call.is_system_call()) {
        const std::optional<Shape> shape = shape_of(call.type());
        // A function of an interface is called on the port or instance that reaches it (`bus.f(x)`).
        const std::string instance = called_instance_text(call);
        // Accepts only a simple name such as "second"; a path with a dot or an index, such as
        // "a.b" or "g[0]", gives null. An empty text passes, since all_of holds for an empty
        // range, and that is the case of a routine in the calling scope.
        const bool plain = std::all_of(instance.begin(), instance.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        });
        if (!shape || shape->type == ir::ValueType::Other || !plain) return nullptr;
        auto e = node(ir::ExprKind::Call, *shape);
        ir::ExprPtr built =
            build_user_call(context_, call, e, [this](const Expression& argument) { return build(argument); });
        // The instance is put in front after build_user_call has run on the node, giving a name of
        // the form "second.sum8".
        if (built && !instance.empty()) e->name = instance + "." + e->name;
        return built;
    }
    const std::string_view name = call.get_subroutine_name();
    if (call.is_method()) {
        // Enumeration methods are tried first, and a call that the enumeration builder does not
        // take is offered to the string methods.
        if (ir::ExprPtr method = build_enum_method(call, subtrees())) return with_form(method, ir::TextForm::Lowered);
        return build_string_method(context_, call, subtrees());
    }
    if (name == "$sformatf") return build_sformatf(context_, call, subtrees());
    if ((name == "$signed" || name == "$unsigned") && call.arguments().size() == 1) {
        const std::optional<Shape> shape = shape_of(call.type());
        ir::ExprPtr operand = build(*call.arguments()[0]);
        if (!shape || !operand || operand->type != ir::ValueType::Integral) return nullptr;
        // The bits are kept and only the interpretation changes. The form records which of the two
        // functions was written, as a plain conversion node would not show it.
        return with_form(ir::make_convert(std::move(operand), shape->width, shape->is_signed),
                         name == "$signed" ? ir::TextForm::SignedCall : ir::TextForm::UnsignedCall);
    }
    return build_system_call(context_, call, [this](const Expression& argument) { return build(argument); });
}

// Most conversions become a Convert node that changes width, sign or value class. The cases before
// it are those where the operand can be used as it is, or where a plain Convert would give another
// result.
ir::ExprPtr TreeBuilder::conversion(const ConversionExpression& conversion) {
    const std::optional<Shape> shape = shape_of(conversion.type());
    // A string literal converted to a string keeps its characters as written (a zero byte too).
    if (shape && shape->type == ir::ValueType::String)
        if (const auto* literal = conversion.operand().as_if<StringLiteral>()) return make_string_constant(literal->value());
    ir::ExprPtr operand = build(conversion.operand());
    // An unpacked array assigned to one of other bounds pairs the elements left to right: the
    // value itself, as the copy reads it.
    if (shape && operand && shape->type == ir::ValueType::Other && operand->type == ir::ValueType::Other &&
        conversion.is_implicit() && conversion.operand().type().is_fixed_size_unpacked_array())
        return operand;
    if (!shape || !operand || shape->type == ir::ValueType::Other || operand->type == ir::ValueType::Other)
        return nullptr;
    // A chandle converts only from a chandle or null, which it keeps as it is.
    if (shape->type == ir::ValueType::Chandle || operand->type == ir::ValueType::Chandle)
        return shape->type == operand->type ? operand : nullptr;
    if (conversion.conversion_kind() == ConversionKind::BitstreamCast) return nullptr;
    // A stream assigned to a wider target is aligned within it by its own rule, which ordinary
    // widening in a Convert node would not apply.
    if (operand->kind == ir::ExprKind::Streaming && shape->type == ir::ValueType::Integral &&
        operand->width < shape->width)
        return justify_stream(operand, shape->width);
    auto e = node(ir::ExprKind::Convert, *shape);
    e->operands.push_back(std::move(operand));
    return e;
}

ir::ExprPtr TreeBuilder::build(const Expression& expr) {
    // The bad check comes first so that neither folding nor the per-kind methods see an expression
    // the binder rejected.
    if (expr.bad()) return nullptr;
    // A folded value is used whenever it has a node; annotate_folded then adds what the IR text
    // needs. Folding is skipped without failure when the value has no node, and the operation is
    // built instead.
    if (ir::ExprPtr constant = folded(expr)) return annotate_folded(expr, std::move(constant));
    return build_kind(expr);
}

// A string literal used as a vector keeps the literal as written for its IR text.
ir::ExprPtr quoted(const ir::ExprPtr& constant, const Expression& literal) {
    // Without syntax there is no source text to keep, and the plain constant is returned.
    if (!constant || !literal.syntax()) return constant;
    std::string text = literal.syntax()->to_string();
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Syntax text can include surrounding blanks and line breaks, which are cut off at both ends.
    // The name field of the copied constant then holds the literal as written, quotes included.
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    auto copy = std::make_shared<ir::Expr>(*constant);
    copy->text_form = ir::TextForm::Quoted;
    copy->name = std::move(text);
    return copy;
}

// $dimensions of a plain vector: its one dimension where the folded value says none. Null for
// other expressions.
ir::ExprPtr vector_dimensions(const Expression& expr, const ir::Expr& folded) {
    const auto* call = expr.as_if<CallExpression>();
    if (!call || call->get_subroutine_name() != "$dimensions" || call->arguments().empty()) return nullptr;
    std::uint64_t value = 0;
    // Only a folded value of exactly 0 is replaced; another count is left as it was.
    if (folded.kind != ir::ExprKind::Constant || !folded.constant_value(value) || value != 0) return nullptr;
    const Type& type = call->arguments().front()->type().get_canonical_type();
    if (!type.is_integral() || type.is_unpacked_array()) return nullptr;
    auto one = std::make_shared<ir::Expr>(folded);
    // Builds the value 1 at the folded width, most significant bit first: for 32 bits, 31 zeros
    // and a one.
    one->bits = std::string(folded.width - 1, '0') + "1";
    return one;
}

// A folded constant keeps, for its IR text, the form of what it was folded from.
ir::ExprPtr TreeBuilder::annotate_folded(const Expression& expr, ir::ExprPtr constant) {
    // The dimension count is corrected first, so that the form chosen on the next line is put on
    // the corrected constant.
    if (ir::ExprPtr dimensions = vector_dimensions(expr, *constant)) constant = std::move(dimensions);
    if (std::optional<ir::TextForm> form = folded_form(expr)) return with_form(constant, *form);
    // This calls build_kind and not build: build would find the same folded value and come back
    // here without end. Operands still go through build and may be folded in turn.
    ir::ExprPtr written = build_kind(expr);
    // If the operation cannot be built, the constant alone is still a valid result. Array patterns
    // are returned without a written tree, since only scalar constants carry one.
    if (!written || (constant->kind != ir::ExprKind::Constant && constant->kind != ir::ExprKind::RealConstant))
        return constant;
    // For {4'd1, 4'd2} the result is the constant 00010010 with a Concat of the two literals in
    // written: the value comes from the first, the text from the second.
    auto copy = std::make_shared<ir::Expr>(*constant);
    copy->written = std::move(written);
    return copy;
}

// A kind without a case yields null, so a new expression kind stays unsupported until it is added
// here. Literals are handled here as well, for when they carry no folded value.
ir::ExprPtr TreeBuilder::build_kind(const Expression& expr) {
    switch (expr.kind) {
        case ExpressionKind::IntegerLiteral:
            return with_form(constant_node(ConstantValue(expr.as<IntegerLiteral>().value()), expr.type()),
                             ir::TextForm::Literal);
        case ExpressionKind::UnbasedUnsizedIntegerLiteral:
            return with_form(constant_node(ConstantValue(expr.as<UnbasedUnsizedIntegerLiteral>().value()), expr.type()),
                             ir::TextForm::Unbased);
        case ExpressionKind::NullLiteral:
            // The null handle is a Constant of chandle type with no bits set in the node.
            return node(ir::ExprKind::Constant, Shape{ir::ValueType::Chandle, 64, false, true});
        case ExpressionKind::RealLiteral:
            return with_form(ir::make_real(expr.as<RealLiteral>().value()), ir::TextForm::Literal);
        case ExpressionKind::StringLiteral:
            // The same literal has two readings: with a string type it keeps its characters, with
            // an integral type it becomes a bit vector that remembers its source text.
            if (expr.type().get_canonical_type().is_string()) return make_string_constant(expr.as<StringLiteral>().value());
            if (!expr.type().is_integral()) return nullptr;
            return quoted(constant_node(ConstantValue(expr.as<StringLiteral>().int_value()), expr.type()), expr);
        case ExpressionKind::NamedValue:
            return named(expr.as<NamedValueExpression>());
        case ExpressionKind::HierarchicalValue:
            return hierarchical(expr.as<HierarchicalValueExpression>());
        case ExpressionKind::LValueReference:
            return lvalue_;
        case ExpressionKind::Assignment:
            return assignment(expr.as<AssignmentExpression>());
        case ExpressionKind::EmptyArgument: {
            const std::optional<Shape> shape = shape_of(expr.type());
            // Empty arguments have a meaning only while a copy-out tree is built; elsewhere they
            // give null, and so do formals that are whole arrays.
            if (!formal_placeholder_ || !shape || shape->type == ir::ValueType::Other) return nullptr;
            auto e = node(ir::ExprKind::Signal, *shape);
            e->name = ir::kFormalArgument;
            return e;
        }
        case ExpressionKind::UnaryOp:
            return unary(expr.as<UnaryExpression>());
        case ExpressionKind::BinaryOp:
            return binary(expr.as<BinaryExpression>());
        case ExpressionKind::ConditionalOp:
            return conditional(expr.as<ConditionalExpression>());
        case ExpressionKind::Inside:
            return inside(expr.as<InsideExpression>());
        case ExpressionKind::Concatenation:
            return concatenation(expr.as<ConcatenationExpression>());
        case ExpressionKind::Replication:
            return replication(expr.as<ReplicationExpression>());
        case ExpressionKind::ElementSelect:
            return element_select(expr.as<ElementSelectExpression>());
        case ExpressionKind::RangeSelect:
            return range_select(expr.as<RangeSelectExpression>());
        case ExpressionKind::MemberAccess:
            return member(expr.as<MemberAccessExpression>());
        case ExpressionKind::Call:
            return call(expr.as<CallExpression>());
        case ExpressionKind::Conversion:
            return conversion(expr.as<ConversionExpression>());
        case ExpressionKind::Streaming:
            return build_streaming_tree(context_, expr.as<StreamingConcatenationExpression>(), subtrees());
        case ExpressionKind::SimpleAssignmentPattern:
        case ExpressionKind::StructuredAssignmentPattern:
        case ExpressionKind::ReplicatedAssignmentPattern:
            return build_pattern_tree(context_, expr, subtrees());
        default:
            return nullptr;
    }
}

// A select is assignable when the value it selects from is, so only operand 0 is followed and an
// index may be any expression. A concatenation needs every part to be assignable: {a, b[3]}
// passes, {a, 4'd0} does not.
bool is_target_kind(const ir::Expr& e) {
    switch (e.kind) {
        case ir::ExprKind::Signal:
            return true;
        case ir::ExprKind::BitSelect:
        case ir::ExprKind::PartSelect:
        case ir::ExprKind::IndexedSelect:
        case ir::ExprKind::ElementSelect:
        case ir::ExprKind::Member:
            return is_target_kind(*e.operands[0]);
        case ir::ExprKind::Concat:
        case ir::ExprKind::Streaming:
            for (const ir::ExprPtr& operand : e.operands)
                if (!is_target_kind(*operand)) return false;
            return true;
        default:
            return false;
    }
}

}  // namespace

// The lvalue is the tree of the assignment's target when expr is the right side of a compound
// assignment; it may be null for expressions without an LValueReference.
ir::ExprPtr build_expression_tree(ConversionContext& context, const Expression& expr, const ir::ExprPtr& lvalue) {
    TreeBuilder builder(context, lvalue);
    return builder.build(expr);
}

// Builds what is assigned to the actual argument after a call. EmptyArgument becomes a signal with
// the formal's reserved name, and conversions around it are built as usual.
ir::ExprPtr build_copy_out_tree(ConversionContext& context, const Expression& value) {
    TreeBuilder builder(context, nullptr, true);
    return builder.build(value);
}

// Gives the same node that an EmptyArgument of this type gets in a copy-out tree, so the two can
// stand for one formal.
ir::ExprPtr build_formal_tree(const Type& type) { return build_signal_tree(ir::kFormalArgument, type); }

// For names that do not come from a bound expression. Whole arrays are refused;
// build_whole_signal_tree accepts them.
ir::ExprPtr build_signal_tree(std::string name, const Type& type) {
    const std::optional<Shape> shape = shape_of(type);
    if (!shape || shape->type == ir::ValueType::Other) return nullptr;
    auto e = node(ir::ExprKind::Signal, *shape);
    e->name = std::move(name);
    return e;
}

ir::ExprPtr build_whole_signal_tree(std::string name, const Type& type) {
    const std::optional<Shape> shape = shape_of(type);
    if (!shape) return nullptr;
    auto e = node(ir::ExprKind::Signal, *shape);
    e->name = std::move(name);
    // Like a named whole array: copies pair elements left to right over the declared range.
    if (shape->type == ir::ValueType::Other) set_range(*e, type);
    return e;
}

// Builds the target like any value and then checks that the result can be written to. A name that
// folds to a constant, such as a parameter, is refused by that check because it arrives as a
// Constant node. The builder has no lvalue, as a target does not refer to itself.
ir::ExprPtr build_target_tree(ConversionContext& context, const Expression& target) {
    TreeBuilder builder(context, nullptr);
    ir::ExprPtr tree = builder.build(target);
    if (!tree || !is_target_kind(*tree)) return nullptr;
    return tree;
}

}  // namespace korvel::frontend
