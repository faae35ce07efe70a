#include "frontend/initializer_text.hpp"

#include "frontend/constant_text.hpp"
#include "frontend/expression_text.hpp"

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

}  // namespace

std::string initializer_text(const sv::Expression& initializer) {
    const sv::ConstantValue* value = initializer.get_constant();
    if (value && value->is_integer() && initializer.type().is_integral() && is_operation(initializer))
        return folded_integer_text(value->integer());
    return expression_to_string(initializer);
}

}  // namespace korvel::frontend
