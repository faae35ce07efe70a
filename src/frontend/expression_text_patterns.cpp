// Assignment patterns in expression text: "'{a, b}", "'{default: 0, 1: a}" and "'{3{a}}". A
// struct pattern whose members the binder resolved is written as its values in member order.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "frontend/conversion_context.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_text_rules.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

std::string element_list(ConversionContext& context, std::span<const Expression* const> elements) {
    std::vector<std::string> texts;
    for (const Expression* element : elements) texts.push_back(expression_to_string(context, *element));
    return fmt::format("{}", fmt::join(texts, ", "));
}

}  // namespace

std::string simple_pattern_to_string(ConversionContext& context, const SimpleAssignmentPatternExpression& pattern) {
    return fmt::format("'{{{}}}", element_list(context, pattern.elements()));
}

std::string structured_pattern_to_string(ConversionContext& context,
                                         const StructuredAssignmentPatternExpression& pattern) {
    if (pattern.type().get_canonical_type().is_struct() && !pattern.elements().empty())
        return fmt::format("'{{{}}}", element_list(context, pattern.elements()));
    // Setters keyed by a type have no form of their own and are left out.
    std::vector<std::string> items;
    if (const Expression* default_value = pattern.default_setter())
        items.push_back("default: " + expression_to_string(context, *default_value));
    for (const auto& setter : pattern.index_setters()) {
        items.push_back(fmt::format("{}: {}", expression_to_string(context, *setter.index),
                                    expression_to_string(context, *setter.value)));
    }
    for (const auto& setter : pattern.member_setters()) {
        const std::string_view name = setter.field ? setter.field->name : std::string_view();
        items.push_back(fmt::format("{}: {}", name, expression_to_string(context, *setter.value)));
    }
    return fmt::format("'{{{}}}", fmt::join(items, ", "));
}

std::string replicated_pattern_to_string(ConversionContext& context,
                                         const ReplicatedAssignmentPatternExpression& pattern) {
    return fmt::format("'{{{}{{{}}}}}", expression_to_string(context, pattern.count()),
                       element_list(context, pattern.elements()));
}

}  // namespace korvel::frontend
