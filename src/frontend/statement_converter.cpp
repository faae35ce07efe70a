// Conversion of one bound procedural statement into at most one IR statement. Loops are built
// by the loop converters and calls by the call conversion; bodies are filled by the body
// collector, which flattens lists and blocks.
#include "frontend/statement_converter.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "frontend/assignment_target_text.hpp"
#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/cpp_names.hpp"
#include "frontend/expression_ir_text.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_tree.hpp"
#include "frontend/expression_tree_structs.hpp"
#include "frontend/expression_text_rules.hpp"
#include "frontend/initializer_text.hpp"
#include "frontend/loop_converter.hpp"
#include "korvel/ir/ir_text.hpp"
#include "sv/source/source_manager.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// Largest element width and element count that the packed width of a vector declaration holds.
constexpr uint64_t kMaxPackedField = 65535;

// Restores the compound-assignment target text when it leaves scope.
class LvalueNameScope {
public:
    // The constructor copies the text instead of taking it, so the outer target stays visible
    // until a new one is set. With nested compound assignments each scope puts back the text it
    // found.
    explicit LvalueNameScope(ConversionContext& context) : context_(context), saved_(context.current_lvalue_name) {}
    // Runs on every exit from the scope, including an exception thrown while the right side is
    // rendered, so a later assignment does not see a stale target.
    ~LvalueNameScope() { context_.current_lvalue_name = std::move(saved_); }
    // Copying is ruled out because the copy's destructor would write the saved text back while the
    // first scope is still in use.
    LvalueNameScope(const LvalueNameScope&) = delete;
    LvalueNameScope& operator=(const LvalueNameScope&) = delete;

private:
    // Held by reference: the context must outlive the scope object, since the destructor writes to
    // it.
    ConversionContext& context_;
    std::string saved_;
};

// The operation node of a compound assignment's right side (the bound binary operation below
// its conversions), when the tree spells its text.
const ir::Expr* compound_operation(const ir::ExprPtr& rhs_tree) {
    // This test stays ahead of the loop, which dereferences the tree: convert_assignment passes a
    // null tree when the target has none. The pointer returned is borrowed from `rhs_tree` and is
    // valid only while that tree lives.
    if (!prints_ir_text(rhs_tree)) return nullptr;
    const ir::Expr* e = rhs_tree.get();
    while (e->kind == ir::ExprKind::Convert) e = e->operands[0].get();
    // Null tells compound_rhs to render the operands from the bound expression instead, so a tree
    // whose root is not a binary operation costs nothing but the shortcut.
    return e->kind == ir::ExprKind::Binary ? e : nullptr;
}

// Right side of `lhs op= value`, written as "lhs op value": its operands printed from the
// tree when it has one, else rendered from the bound expression.
std::string compound_rhs(ConversionContext& context, const AssignmentExpression& assignment, const std::string& lhs,
                         const ir::ExprPtr& rhs_tree) {
    // The conversions around the whole operation are left out of the text; only the operands and
    // the operator between them are spelled.
    const Expression& right = strip_conversions(assignment.right());
    auto* binary = right.as_if<BinaryExpression>();
    // Without a binary operation there are no operands to take apart, so the whole right side is
    // rendered as it stands and `lhs` is not put in front of it.
    if (!binary) return value_text(context, assignment.right(), rhs_tree);
    const ir::Expr* operation = compound_operation(rhs_tree);
    const Expression& left_operand = binary->left();
    std::string left_text = lhs;
    // An LValueReference stands for the target itself, so the target text already in `left_text`
    // serves as the left operand: "count" for `count += 1`. Any other left operand is rendered on
    // its own and replaces it.
    if (strip_conversions(left_operand).kind != ExpressionKind::LValueReference)
        left_text = operation ? ir::to_ir_text(*operation->operands[0]) : value_text(context, left_operand);
    const std::string right_text =
        operation ? ir::to_ir_text(*operation->operands[1]) : value_text(context, binary->right());
    // The sign is read from the operand as bound, with its conversions still on, because that is
    // the type the operation works in. Only `>>>=` depends on it.
    const bool signed_left = left_operand.type().is_signed();
    return left_text + compound_operator_text(*assignment.op(), signed_left) + right_text;
}

// Builds the target tree first, because the right side's tree is built against it, then both texts
// from the trees, and moves the trees into the statement last. Text and tree of a side thus
// describe the same expression, and a missing tree still leaves usable text.
std::unique_ptr<ir::Statement> convert_assignment(ConversionContext& context, const AssignmentExpression& assignment) {
    ir::ExprPtr lhs_tree = build_target_tree(context, assignment.left());
    // No target tree means no right side tree either, so a statement never carries `rhs_tree`
    // without `lhs_tree`. The reverse can happen when only the right side has no tree.
    ir::ExprPtr rhs_tree = lhs_tree ? build_expression_tree(context, assignment.right(), lhs_tree) : nullptr;
    std::string lhs = target_text(context, assignment.left(), lhs_tree);
    std::string rhs;
    {
        LvalueNameScope scope(context);
        if (assignment.is_compound()) {
            // Copied, not moved: `lhs` is still needed as the left operand and then as the
            // statement's target. It has to be set before compound_rhs renders anything, and the
            // scope object above takes it back at the closing brace.
            context.current_lvalue_name = lhs;
            rhs = compound_rhs(context, assignment, lhs, rhs_tree);
        } else {
            rhs = value_text(context, assignment.right(), rhs_tree);
        }
    }
    if (assignment.is_non_blocking()) {
        // The texts are complete by now, so they and the trees can be moved out; neither branch
        // reads them afterwards. The two branches differ only in the statement class.
        auto statement = std::make_unique<ir::NonblockingAssignment>(std::move(lhs), std::move(rhs));
        statement->lhs_tree = std::move(lhs_tree);
        statement->rhs_tree = std::move(rhs_tree);
        return statement;
    }
    auto statement = std::make_unique<ir::BlockingAssignment>(std::move(lhs), std::move(rhs));
    statement->lhs_tree = std::move(lhs_tree);
    statement->rhs_tree = std::move(rhs_tree);
    return statement;
}

// The one that `++` and `--` add to or take from a value of the operand's type.
std::string increment_literal(const Type& type) {
    // A 32-bit operand gives a plain "1", an 8-bit one "8'd1". Types that are neither real nor
    // integral are treated as 32 bits wide and also give "1".
    if (type.is_floating()) return "1.0";
    const uint32_t width = type.is_integral() ? type.get_bit_width() : 32;
    return width == 32 ? std::string("1") : fmt::format("{}'d1", width);
}

// `i++`, `++i`, `i--` and `--i` as statements: the value is not used, so each is the blocking
// assignment "i = (i + 1)" or "i = (i - 1)". Nothing for other unary operators.
std::unique_ptr<ir::Statement> convert_increment(ConversionContext& context, const UnaryExpression& unary) {
    const char* op = nullptr;
    switch (unary.op()) {
        case UnaryOperator::Preincrement:
        case UnaryOperator::Postincrement:
            op = " + ";
            break;
        case UnaryOperator::Predecrement:
        case UnaryOperator::Postdecrement:
            op = " - ";
            break;
        // A unary expression such as `-a` or `!a` has no effect as a statement; the null passes
        // through convert_expression_statement, and the statement is dropped.
        default:
            return nullptr;
    }
    const Expression& operand = unary.operand();
    // The tree of `i++` as a value is the assignment itself: its target and the value written.
    ir::ExprPtr tree = build_expression_tree(context, unary);
    // Only an Assign node has the target and new value as its operands. Any other tree is
    // discarded, so both trees below become null and the text is built by hand.
    if (tree && tree->kind != ir::ExprKind::Assign) tree = nullptr;
    // The operand pointers are copied out, so the nodes stay owned by `tree` as well until the
    // function returns.
    ir::ExprPtr lhs_tree = tree ? tree->operands[0] : nullptr;
    ir::ExprPtr rhs_tree = tree ? tree->operands[1] : nullptr;
    // The tree's own text is preferred. The fallback spells the same shape: an 8-bit `i++` becomes
    // "(i + 8'd1)" and a real `r--` becomes "(r - 1.0)".
    std::string value = prints_ir_text(rhs_tree) ? ir::to_ir_text(*rhs_tree)
                                                 : "(" + value_text(context, operand) + op +
                                                       increment_literal(operand.type()) + ")";
    // target_text reads `lhs_tree`, so it has to run before the tree is moved into the statement
    // below.
    auto statement = std::make_unique<ir::BlockingAssignment>(target_text(context, operand, lhs_tree), std::move(value));
    statement->lhs_tree = std::move(lhs_tree);
    statement->rhs_tree = std::move(rhs_tree);
    return statement;
}

// An expression that is not an assignment, a unary operation or a call gives null. The two latter
// converters can return null too, so a result is not certain even for these kinds.
std::unique_ptr<ir::Statement> convert_expression_statement(ConversionContext& context,
                                                            const ExpressionStatement& statement) {
    const Expression& expr = statement.expr();
    if (auto* assignment = expr.as_if<AssignmentExpression>()) return convert_assignment(context, *assignment);
    if (auto* unary = expr.as_if<UnaryExpression>()) return convert_increment(context, *unary);
    if (auto* call = expr.as_if<CallExpression>()) return convert_call_statement(context, *call);
    return nullptr;
}

// The meaning of `width` depends on `type`: bits for a scalar or struct, the element count for
// vectors of Logic4, the packed width and count for vectors of Value4, and 0 for double and
// std::string. Code that reads it must look at the type first.
struct DeclaredType {
    std::string type;
    int32_t width = 0;
    // Sizes of the unpacked dimensions of an array of more than one (outermost first).
    std::vector<uint32_t> dims;
};

// Element width W and element count N of a local unpacked array, packed as W + N * 65536.
DeclaredType vector_declaration(std::string_view name, uint64_t element_width, uint64_t count) {
    // Single-bit elements need no width beside them, so the whole field holds the count: 256
    // elements give 256. The limit is therefore that of int32_t and not 65535.
    if (element_width == 1) {
        if (count > static_cast<uint64_t>(INT32_MAX))
            throw std::runtime_error(fmt::format("local array '{}' has too many elements ({})", name, count));
        return {"std::vector<core::Logic4>", static_cast<int32_t>(count)};
    }
    // A width above 65535 would spill into the bits of the count, and a count above 65535 would
    // not fit in the upper half of 32 bits. Both would decode to a different array, so the
    // conversion stops with an exception.
    if (element_width > kMaxPackedField || count > kMaxPackedField) {
        throw std::runtime_error(fmt::format(
            "local array '{}' is too large: element width {} and element count {} must each be at most 65535", name,
            element_width, count));
    }
    // For 256 elements of 8 bits: 8 + 256 * 65536 = 16777224. The low 16 bits give back the width
    // and the high 16 bits the count.
    const uint64_t packed = element_width + count * 65536;
    // From 32768 elements on the top bit is set and the stored value is negative: 32768 elements
    // of 8 bits give -2147483640. Whoever unpacks it must go through uint32_t before shifting.
    return {"std::vector<core::Value4>", static_cast<int32_t>(static_cast<uint32_t>(packed))};
}

// Works on the canonical type, so a typedef is declared like the type it names. `name` is used
// only in the messages of the size errors.
DeclaredType declared_type(std::string_view name, const Type* declared) {
    if (!declared) return {"core::Value4", 32};
    const Type& type = declared->get_canonical_type();
    if (type.is_integral()) {
        const uint32_t width = type.get_bit_width();
        // Needs both the sign and exactly 32 bits. Four-state types pass this test as well;
        // convert_variable_declaration records that property separately in `four_state`.
        if (width == 32 && type.is_signed()) return {"int", 32};
        if (width == 1) return {"core::Logic4", 1};
        return {"core::Value4", static_cast<int32_t>(width)};
    }
    if (type.is_unpacked_array()) {
        uint64_t count = 1;
        std::vector<uint32_t> dims;
        const Type* element = &type;
        // Walks from the outermost dimension inwards and multiplies the sizes, so `count` is the
        // total number of leaf elements: dimensions of 2 and 3 give `dims` {2, 3} and a count of
        // 6.
        while (element->is_fixed_size_unpacked_array()) {
            dims.push_back(static_cast<uint32_t>(element->get_fixed_range().width()));
            count *= dims.back();
            element = &element->get_array_element_type()->get_canonical_type();
        }
        DeclaredType declared;
        // Struct elements are measured by their bitstream width, the others by their bit width. An
        // element type outside these three groups falls back to a 32-bit Value4 and its dimensions
        // are dropped.
        if (is_vector_struct(*element)) declared = vector_declaration(name, element->get_bitstream_width(), count);
        else if (element->is_integral()) declared = vector_declaration(name, element->get_bit_width(), count);
        // Reals are kept as their IEEE 754 patterns: 64 bits, 32 for shortreal.
        else if (element->is_floating()) declared = vector_declaration(name, element->get_bit_width(), count);
        else return {"core::Value4", 32};
        // Each further dimension is one more level of vectors, so that an element select of
        // the array is a sub-array.
        if (dims.size() > 1) {
            // Starts at 1 because vector_declaration already supplied one level. An array of 2 by
            // 3 bytes becomes "std::vector<std::vector<core::Value4>>" with width 8 + 6 * 65536 =
            // 393224: the width still holds the total count, and only `dims` tells the split.
            for (size_t k = 1; k < dims.size(); ++k) declared.type = "std::vector<" + declared.type + ">";
            declared.dims = std::move(dims);
        }
        return declared;
    }
    if (type.is_floating()) return {"double", 0};
    if (type.is_string()) return {"std::string", 0};
    if (is_vector_struct(type)) return {"core::Value4", static_cast<int32_t>(type.get_bitstream_width())};
    return {"core::Value4", 32};
}

// The declaration gets either an initialiser's text and tree, or just a start value tree when
// there is no initialiser but a type is known. With neither, both stay unset.
std::unique_ptr<ir::Statement> convert_variable_declaration(ConversionContext& context,
                                                            const VariableDeclStatement& statement) {
    const LocalVariable& variable = statement.variable();
    auto decl = std::make_unique<ir::VariableDeclStatement>();
    // The IR carries the C++-safe name, while declared_type below gets the source name so that its
    // errors name the variable as the user wrote it.
    decl->name = cpp_safe_name(variable.name);
    DeclaredType type = declared_type(variable.name, variable.type);
    decl->type = std::move(type.type);
    decl->width = type.width;
    decl->dims = std::move(type.dims);
        // A local array's pattern comes in storage order: the declaration keeps no range.
    if (variable.initializer) {
        decl->init = initializer_text(context, *variable.initializer, ElementOrder::Storage);
        decl->init_tree = build_expression_tree(context, *variable.initializer);
    } else if (variable.type) {
        // A struct, or each element of an array of structs, starts at the struct's start value.
        const Type* element = variable.type;
        while (element->is_fixed_size_unpacked_array() && element->get_array_element_type())
            element = element->get_array_element_type();
        decl->init_tree = build_struct_start_value(*element);
    }
    decl->is_static = !variable.is_automatic;
    // A variable without a type counts as two-state here, although declared_type gives it a
    // Value4.
    decl->four_state = variable.type != nullptr && variable.type->is_four_state();
    return decl;
}

// A `return` without an expression still gives a statement, with its value and tree left at their
// defaults.
std::unique_ptr<ir::Statement> convert_return(ConversionContext& context, const sv::ReturnStatement& statement) {
    auto result = std::make_unique<ir::ReturnStatement>();
    if (statement.expr()) {
        result->value_tree = build_expression_tree(context, *statement.expr());
        result->value = value_text(context, *statement.expr(), result->value_tree);
    }
    return result;
}

// A block handed over directly: its body, or the first statement of its body list.
std::unique_ptr<ir::Statement> convert_block(ConversionContext& context, const BlockStatement& block) {
    const Statement& body = block.body();
    const Statement* first = &body;
    if (auto* list = body.as_if<sv::StatementList>()) {
        // An empty list gives null before `front()` is touched.
        if (list->list().empty() || !list->list().front()) return nullptr;
        first = list->list().front();
    }
    std::unique_ptr<ir::Statement> converted = convert_statement_impl(context, *first);
    // The line comes from the inner statement, not from the block around it. The check is needed
    // because the inner statement may be of a kind that is not converted.
    if (converted) apply_source_line(context, *converted, *first);
    return converted;
}

ir::CaseForm case_form(CaseStatementCondition condition) {
    switch (condition) {
        case CaseStatementCondition::WildcardJustZ:
            return ir::CaseForm::Casez;
        case CaseStatementCondition::WildcardXOrZ:
            return ir::CaseForm::Casex;
        // `case inside` shares the plain form; convert_case_statement marks it through the
        // separate `inside` flag.
        case CaseStatementCondition::Normal:
        case CaseStatementCondition::Inside:
            break;
    }
    return ir::CaseForm::Case;
}

}  // namespace

// Each text includes its surrounding spaces, so compound_rhs can join the operands to it directly.
std::string compound_operator_text(BinaryOperator op, bool signed_left) {
    switch (op) {
        case BinaryOperator::Add:
            return " + ";
        case BinaryOperator::Subtract:
            return " - ";
        case BinaryOperator::Multiply:
            return " * ";
        case BinaryOperator::Divide:
            return " / ";
        case BinaryOperator::Mod:
            return " % ";
        case BinaryOperator::BinaryAnd:
            return " & ";
        case BinaryOperator::BinaryOr:
            return " | ";
        case BinaryOperator::BinaryXor:
            return " ^ ";
        case BinaryOperator::LogicalShiftLeft:
            return " << ";
        case BinaryOperator::LogicalShiftRight:
            return " >> ";
        case BinaryOperator::ArithmeticShiftLeft:
            return " <<< ";
        case BinaryOperator::ArithmeticShiftRight:
            // On an unsigned left operand an arithmetic right shift fills with zeros just like a
            // logical one: 8'h80 shifted by 1 gives 8'h40. Only a signed operand copies the sign
            // bit, giving 8'hC0.
            return signed_left ? " >>> " : " >> ";
        default:
            break;
    }
    // No other operator forms a compound assignment; keep its own spelling.
    return fmt::format(" {} ", operator_text(op));
}

void apply_source_line(ConversionContext& context, ir::Statement& ir_statement, const Statement& statement) {
    const SourceLocation start = statement.source_range().start;
    const sv::SourceManager* source_manager = context.source_manager();
    if (source_manager && start.valid()) ir_statement.line = source_manager->get_line_number(start);
}

std::unique_ptr<ir::Statement> convert_if_statement(ConversionContext& context, const ConditionalStatement& statement) {
    auto result = std::make_unique<ir::IfStatement>();
    // A condition tree stands for the complete condition, so it is built only for a single
    // expression without a `matches` pattern. In the other cases it stays null and only the text
    // is set.
    if (statement.conditions().size() == 1 && statement.conditions().front().expr &&
        !statement.conditions().front().pattern)
        result->condition_tree = build_expression_tree(context, *statement.conditions().front().expr);
    if (!statement.conditions().empty() && statement.conditions().front().expr)
        result->condition = value_text(context, *statement.conditions().front().expr, result->condition_tree);
    // The loop variable names of both branches are gathered before either body is filled, so each
    // collect_body call sees the full set and not just the names of its own branch.
    std::set<std::string> skip;
    collect_for_loop_var_names(statement.if_true(), skip);
    if (statement.if_false()) collect_for_loop_var_names(*statement.if_false(), skip);
    collect_body(context, statement.if_true(), skip, result->then_body);
    if (statement.if_false()) collect_body(context, *statement.if_false(), skip, result->else_body);
    return result;
}

std::unique_ptr<ir::Statement> convert_case_statement(ConversionContext& context, const sv::CaseStatement& statement) {
    auto result = std::make_unique<ir::CaseStatement>();
    result->form = case_form(statement.condition());
    // `case inside` items hold their whole match conditions instead of values to compare.
    result->inside = statement.condition() == CaseStatementCondition::Inside;
    // With `case inside` each label tree is a match condition built from the selector itself, so a
    // separate selector tree is not needed; the selector text is still set.
    if (!result->inside) result->selector_tree = build_expression_tree(context, statement.expr());
    result->selector = value_text(context, statement.expr(), result->selector_tree);
    // As in convert_if_statement, the names from all items and the default are collected in a
    // first pass, so the bodies converted in the second pass do not depend on the order of the
    // items.
    std::set<std::string> skip;
    for (const auto& item : statement.items()) {
        if (item.stmt) collect_for_loop_var_names(*item.stmt, skip);
    }
    if (statement.default_case()) collect_for_loop_var_names(*statement.default_case(), skip);
    for (const auto& item : statement.items()) {
        ir::CaseItem converted;
        for (const Expression* label : item.expressions) {
            // A null label adds neither text nor tree, which keeps the two lists aligned.
            if (!label) continue;
            // A `case inside` item's tree is its match condition, not the label's value.
            ir::ExprPtr value = result->inside ? nullptr : build_expression_tree(context, *label);
            // The text is taken before the tree is moved into `label_trees` below. Without a
            // selector tree the label's tree is used for its text only.
            converted.labels.push_back(value_text(context, *label, value));
            if (result->inside)
                converted.label_trees.push_back(build_case_inside_match(context, statement.expr(), *label));
            else if (result->selector_tree)
                converted.label_trees.push_back(std::move(value));
        }
        // Label trees are kept all or none: if one of three labels has no tree, the list is
        // cleared and the three texts remain. Code that finds trees can then pair them with the
        // labels by index.
        const bool all_trees = converted.label_trees.size() == converted.labels.size() &&
                               std::all_of(converted.label_trees.begin(), converted.label_trees.end(),
                                           [](const ir::ExprPtr& tree) { return tree != nullptr; });
        if (!all_trees) converted.label_trees.clear();
        if (item.stmt) collect_body(context, *item.stmt, skip, converted.body);
        result->items.push_back(std::move(converted));
    }
    if (statement.default_case()) collect_body(context, *statement.default_case(), skip, result->default_body);
    return result;
}

// Picks the converter by kind, which also guarantees that each `as` cast matches the node. Null
// means that nothing is emitted, so callers must test the result before using it. Apart from the
// block case, no source line is set here.
std::unique_ptr<ir::Statement> convert_statement_impl(ConversionContext& context, const Statement& statement) {
    switch (statement.kind) {
        case StatementKind::Block:
            return convert_block(context, statement.as<BlockStatement>());
        case StatementKind::ExpressionStatement:
            return convert_expression_statement(context, statement.as<ExpressionStatement>());
        case StatementKind::VariableDeclaration:
            return convert_variable_declaration(context, statement.as<VariableDeclStatement>());
        case StatementKind::Return:
            return convert_return(context, statement.as<sv::ReturnStatement>());
        case StatementKind::Continue:
            return std::make_unique<ir::ContinueStatement>();
        case StatementKind::Break:
            return std::make_unique<ir::BreakStatement>();
        case StatementKind::Conditional:
            return convert_if_statement(context, statement.as<ConditionalStatement>());
        case StatementKind::Case:
            return convert_case_statement(context, statement.as<sv::CaseStatement>());
        case StatementKind::ForLoop:
            return convert_for_loop_statement(context, statement.as<sv::ForLoopStatement>());
        case StatementKind::RepeatLoop:
            return convert_repeat_loop_statement(context, statement.as<sv::RepeatLoopStatement>());
        case StatementKind::ForeachLoop:
            return convert_foreach_loop_statement(context, statement.as<sv::ForeachLoopStatement>());
        case StatementKind::WhileLoop:
            return convert_while_loop_statement(context, statement.as<sv::WhileLoopStatement>());
        case StatementKind::DoWhileLoop:
            return convert_do_while_loop_statement(context, statement.as<sv::DoWhileLoopStatement>());
        case StatementKind::ForeverLoop:
            return convert_forever_loop_statement(context, statement.as<sv::ForeverLoopStatement>());
        default:
            // Empty statements, lists (flattened by the callers), disable, pattern case, timed
            // statements, assertions, waits, event triggers, procedural assign/deassign and the
            // randomisation statements are not converted.
            return nullptr;
    }
}

}  // namespace korvel::frontend
