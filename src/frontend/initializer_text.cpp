#include "frontend/initializer_text.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "frontend/constant_text.hpp"
#include "frontend/conversion_context.hpp"
#include "frontend/expression_ir_text.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend {

namespace {

// Operations whose folded value is worth writing instead of their text; a literal, a name or
// a conversion of one keeps the text the renderer gives it.
bool is_operation(const sv::Expression& expr) {
    const sv::Expression* e = &expr;
    while (const auto* conversion = e->as_if<sv::ConversionExpression>()) e = &conversion->operand();
    switch (e->kind) {
        case sv::ExpressionKind::Replication:
        case sv::ExpressionKind::Concatenation:
        case sv::ExpressionKind::UnaryOp:
        case sv::ExpressionKind::BinaryOp:
        case sv::ExpressionKind::ConditionalOp:
        case sv::ExpressionKind::RangeSelect:
        case sv::ExpressionKind::Call:
            return true;
        default:
            return false;
    }
}

// The element texts of a pattern of `type`, whose elements come left bound first.
std::string element_texts(ConversionContext& context, std::span<const sv::Expression* const> elements,
                          const sv::Type& type, ElementOrder order) {
    std::vector<std::string> texts;
    for (const sv::Expression* element : elements) texts.push_back(initializer_text(context, *element));
    const sv::Type& canonical = type.get_canonical_type();
    if (order == ElementOrder::Storage && canonical.is_fixed_size_unpacked_array()) {
        const sv::ConstantRange range = canonical.get_fixed_range();
        if (range.left > range.right) std::reverse(texts.begin(), texts.end());
    }
    return fmt::format("{}", fmt::join(texts, ", "));
}

// An assignment pattern of an unpacked array with every element written as an initialiser
// ("'{8'd51, 8'd51}", "'{default: 8'd51}"); nothing for other expressions.
std::optional<std::string> array_pattern_text(ConversionContext& context, const sv::Expression& expr,
                                              ElementOrder order) {
    if (!expr.type().is_unpacked_array()) return std::nullopt;
    if (const auto* simple = expr.as_if<sv::SimpleAssignmentPatternExpression>())
        return "'{" + element_texts(context, simple->elements(), expr.type(), order) + "}";
    const auto* structured = expr.as_if<sv::StructuredAssignmentPatternExpression>();
    if (!structured) return std::nullopt;
    const bool default_only = structured->index_setters().empty() && structured->member_setters().empty() &&
                              structured->type_setters().empty();
    if (const sv::Expression* value = structured->default_setter(); value && default_only) {
        // The resolved elements (converted to the element type and folded) all hold the default.
        if (!structured->elements().empty()) value = structured->elements().front();
        return "'{default: " + initializer_text(context, *value) + "}";
    }
    // Index and type setters: the value the binder resolved for each element, in index order.
    if (!structured->elements().empty())
        return "'{" + element_texts(context, structured->elements(), expr.type(), order) + "}";
    return std::nullopt;
}

}  // namespace

std::string initializer_text(ConversionContext& context, const sv::Expression& initializer, ElementOrder order) {
    if (auto pattern = array_pattern_text(context, initializer, order)) return *pattern;
    const sv::ConstantValue* value = initializer.get_constant();
    if (value && value->is_integer() && initializer.type().is_integral() && is_operation(initializer))
        return folded_integer_text(value->integer());
    return value_text(context, initializer);
}

}  // namespace korvel::frontend
