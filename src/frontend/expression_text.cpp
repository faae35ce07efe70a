/*
 * Turns a bound expression into text by switching on its kind; operators, selects, concatenations,
 * calls and the like go to per-kind functions, which come back to expression_to_string for their
 * operands, so the text grows from the leaves up. Literals and named values are finished here.
 * Constants known at compile time replace the operation or name that produced them. The context
 * supplies the names: gen_symbol_names for renamed symbols, and current_lvalue_name, which has to
 * be set before an expression that refers back to its assignment target is rendered.
 */
#include "frontend/expression_text.hpp"

#include <iostream>

#include <fmt/format.h>

#include "frontend/constant_text.hpp"
#include "frontend/conversion_context.hpp"
#include "frontend/cpp_names.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/expression_text_rules.hpp"
#include "frontend/hierarchical_path.hpp"
#include "sv/symbols/symbol.hpp"
#include "sv/symbols/symbol_kind.hpp"
#include "sv/syntax/syntax_node.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// Folded constant of a unary, binary or range-select expression; empty when it has none that
// is written as a number.
std::string folded_text(const Expression& expr) {
    const ConstantValue* value = expr.get_constant();
    if (!value) return {};
    if (value->is_real()) return real_text(value->real(), false);
    if (value->is_shortreal()) return real_text(value->shortreal(), false);
    if (value->is_integer()) return folded_integer_text(value->integer());
    // Other constants, such as strings, also give the empty text, which callers read as "not
    // folded" and then write the operation out.
    return {};
}

// The order of the tests matters. Unknown bits are handled first, so the decimal forms below only
// see known values. The sign test precedes the width test, so a negative 32-bit value takes the
// sized hex form and not the bare decimal one. Only a non-negative 32-bit literal is written
// without its width, so 7 stays "7", while an 8-bit 7 goes to sized_decimal_form.
std::string integer_literal_text(const IntegerLiteral& literal) {
    const SvInt& value = literal.value();
    if (value.has_unknown()) return bit_form(value);
    std::string decimal = decimal_text(value);
    if (!decimal.empty() && decimal.front() == '-') return sized_hex_form(value);
    if (value.get_bit_width() == 32) return decimal;
    return sized_decimal_form(value);
}

// The lookup goes by symbol identity and not by spelling, so two symbols that share a source name
// can have different generated names. A null or unregistered symbol keeps the name it was given.
std::string symbol_name(ConversionContext& context, const Symbol* symbol, std::string_view name) {
    if (symbol) {
        auto it = context.gen_symbol_names.find(symbol);
        if (it != context.gen_symbol_names.end()) return it->second;
    }
    return std::string(name);
}

std::string enum_value_text(const ConstantValue& value) {
    if (value.is_integer()) return signed_safe_form(value.integer());
    return value.to_string(128);
}

std::string parameter_text(const ConstantValue& value) {
    if (value.is_real()) return real_text(value.real(), false);
    if (value.is_shortreal()) return real_text(value.shortreal(), false);
    if (!value.is_integer()) return value.to_string(128);
    const SvInt& bits = value.integer();
    // Up to four bits the value is written in binary, so a 3-bit 5 becomes "3'b101"; from five
    // bits on it is sized hex. The signedness is dropped first so that a negative value prints as
    // its bit pattern and no minus sign follows the base.
    if (bits.get_bit_width() <= 4)
        return fmt::format("{}'b{}", bits.get_bit_width(), bits.with_signed(false).to_string(LiteralBase::Binary));
    return sized_hex_form(bits);
}

// Enumeration members, parameters and genvars are written as their value. When the value is
// missing they leave the switch and are named like any variable, where a name from renamed_local
// takes precedence over one in gen_symbol_names.
std::string named_value_text(ConversionContext& context, const NamedValueExpression& named) {
    const ConstantValue* value = named.symbol_value();
    switch (named.value_kind()) {
        case ValueSymbolKind::EnumValue:
            if (value) return enum_value_text(*value);
            break;
        case ValueSymbolKind::Parameter:
        case ValueSymbolKind::Genvar:
            if (value) return parameter_text(*value);
            break;
        default:
            break;
    }
    if (auto renamed = renamed_local(named)) return *renamed;
    return symbol_name(context, named.symbol(), named.name());
}

std::string lvalue_reference_text(ConversionContext& context, const Expression& expr) {
    // The name in the context wins over the source text; the placeholder is left for a node that
    // has neither.
    if (!context.current_lvalue_name.empty()) return context.current_lvalue_name;
    if (expr.syntax()) return expr.syntax()->to_string();
    return "<lvalue_ref>";
}

}  // namespace

// Returns a reference to a node inside the given tree, not a copy, so it lives only as long as
// that tree. The type of the result is the one before any widening: a 4-bit variable converted to
// 8 and then 16 bits comes back as the 4-bit node.
const Expression& strip_conversions(const Expression& expr) {
    const Expression* e = &expr;
    while (auto* conversion = e->as_if<ConversionExpression>()) e = &conversion->operand();
    return *e;
}

std::string fallback_text(const Expression& expr) {
    // Source text is returned without a warning, so a kind that lacks a rule shows up on standard
    // error only when it has no syntax either.
    if (expr.syntax()) return expr.syntax()->to_string();
    std::cerr << "WARNING: expression_to_string: unhandled expression kind " << to_string(expr.kind) << " (type: "
              << expr.type().to_string() << ")" << std::endl;
    return "<expr>";
}

std::string assignment_value_to_string(ConversionContext& context, const AssignmentExpression& assignment) {
    // An empty right side marks an assignment that only names its target, as for an output
    // argument, so the left side is the text wanted. Conversions are stripped first because the
    // empty argument may be wrapped in one.
    if (strip_conversions(assignment.right()).kind == ExpressionKind::EmptyArgument)
        return expression_to_string(context, assignment.left());
    return expression_to_string(context, assignment.right());
}

std::string expression_to_string(ConversionContext& context, const Expression& expr) {
    switch (expr.kind) {
        case ExpressionKind::IntegerLiteral:
            return integer_literal_text(expr.as<IntegerLiteral>());
        case ExpressionKind::RealLiteral:
            return real_text(expr.as<RealLiteral>().value(), true);
        case ExpressionKind::UnbasedUnsizedIntegerLiteral:
            // The width comes from the expression's type, since a literal such as '1 has none of
            // its own.
            return unbased_unsized_text(expr.as<UnbasedUnsizedIntegerLiteral>().literal_value(),
                                        expr.type().get_bit_width());
        case ExpressionKind::NamedValue:
            return named_value_text(context, expr.as<NamedValueExpression>());
        case ExpressionKind::HierarchicalValue: {
            // A parameter of another scope (c.INNER) is written as its value.
            const auto& hier = expr.as<HierarchicalValueExpression>();
            // Only integer constants are replaced; a real or string value falls through and is
            // written as its path.
            if (const ConstantValue* value = hier.symbol_value(); value && value->is_integer())
                return folded_integer_text(value->integer());
            return hierarchical_path_text(context, hier);
        }
        case ExpressionKind::LValueReference:
            return lvalue_reference_text(context, expr);
        case ExpressionKind::UnaryOp:
            // Folding is tried before the operands are rendered, so a constant subtree becomes a
            // single number and its operators never reach the text. The same holds for binary
            // operators and range selects below.
            if (std::string folded = folded_text(expr); !folded.empty()) return folded;
            return unary_to_string(context, expr.as<UnaryExpression>());
        case ExpressionKind::BinaryOp:
            if (std::string folded = folded_text(expr); !folded.empty()) return folded;
            return binary_to_string(context, expr.as<BinaryExpression>());
        case ExpressionKind::RangeSelect:
            if (std::string folded = folded_text(expr); !folded.empty()) return folded;
            return range_select_to_string(context, expr.as<RangeSelectExpression>());
        // From here on no folded constant is looked up in this switch; the function called for
        // each kind decides how constants are written.
        case ExpressionKind::ElementSelect:
            return element_select_to_string(context, expr.as<ElementSelectExpression>());
        case ExpressionKind::MemberAccess:
            return member_access_to_string(context, expr.as<MemberAccessExpression>());
        case ExpressionKind::Concatenation:
            return concatenation_to_string(context, expr.as<ConcatenationExpression>());
        case ExpressionKind::Replication:
            return replication_to_string(context, expr.as<ReplicationExpression>());
        case ExpressionKind::Streaming:
            return streaming_to_string(context, expr.as<StreamingConcatenationExpression>());
        case ExpressionKind::ConditionalOp:
            return conditional_to_string(context, expr.as<ConditionalExpression>());
        case ExpressionKind::Inside:
            return inside_to_string(context, expr.as<InsideExpression>());
        case ExpressionKind::Assignment:
            return assignment_value_to_string(context, expr.as<AssignmentExpression>());
        case ExpressionKind::Conversion:
            return conversion_to_string(context, expr.as<ConversionExpression>());
        case ExpressionKind::Call:
            return call_to_string(context, expr.as<CallExpression>());
        case ExpressionKind::SimpleAssignmentPattern:
            return simple_pattern_to_string(context, expr.as<SimpleAssignmentPatternExpression>());
        case ExpressionKind::StructuredAssignmentPattern:
            return structured_pattern_to_string(context, expr.as<StructuredAssignmentPatternExpression>());
        case ExpressionKind::ReplicatedAssignmentPattern:
            return replicated_pattern_to_string(context, expr.as<ReplicatedAssignmentPatternExpression>());
        default:
            return fallback_text(expr);
    }
}

}  // namespace korvel::frontend
