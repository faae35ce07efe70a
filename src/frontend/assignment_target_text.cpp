// Lvalue text of assignment targets. Selects and members use the forms of the rvalue text
// (bit ranges of the flat base for packed elements and struct members, zero-based indices),
// but the selected value is rendered as a target again, so a target's base never takes the
// rvalue rules (no constant folding, no parameter values).
#include "frontend/assignment_target_text.hpp"

#include <string>

#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/cpp_names.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_text_rules.hpp"
#include "frontend/select_text.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

std::string element_select_target(ConversionContext& context, const ElementSelectExpression& select) {
    if (auto* member = select.value().as_if<MemberAccessExpression>()) {
        if (std::string text = array_field_text(context, *member, select.selector(), &get_lhs_name); !text.empty())
            return text;
    }
    if (std::string text = packed_element_text(context, select, &get_lhs_name); !text.empty()) return text;
    return plain_element_text(context, select, &get_lhs_name);
}

std::string named_value_target(ConversionContext& context, const NamedValueExpression& named) {
    if (auto renamed = renamed_local(named)) return *renamed;
    if (const Symbol* symbol = named.symbol()) {
        auto it = context.gen_symbol_names.find(symbol);
        if (it != context.gen_symbol_names.end()) return it->second;
    }
    return std::string(named.name());
}

}  // namespace

std::string get_lhs_name(ConversionContext& context, const Expression& target) {
    const Expression& expr = strip_conversions(target);
    switch (expr.kind) {
        case ExpressionKind::NamedValue:
            return named_value_target(context, expr.as<NamedValueExpression>());
        case ExpressionKind::RangeSelect:
            return range_select_text(context, expr.as<RangeSelectExpression>(), &get_lhs_name);
        case ExpressionKind::ElementSelect:
            return element_select_target(context, expr.as<ElementSelectExpression>());
        case ExpressionKind::MemberAccess:
            return member_access_text(context, expr.as<MemberAccessExpression>(), &get_lhs_name);
        default:
            return expression_to_string(context, expr);
    }
}

}  // namespace korvel::frontend
