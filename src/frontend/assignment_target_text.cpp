// Lvalue text of assignment targets. Selects and members use the forms of the rvalue text
// (bit ranges of the flat base for packed elements and struct members, zero-based indices),
// but the selected value is rendered as a target again, so a target's base never takes the
// rvalue rules (no constant folding, no parameter values).
#include "frontend/assignment_target_text.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "frontend/conversion_state.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_text_rules.hpp"
#include "frontend/select_text.hpp"
#include "sv/types/struct_types.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

std::string range_select_target(const RangeSelectExpression& select) {
    const std::string base = get_lhs_name(select.value());
    const std::string l = index_text(select.left());
    const std::string r = index_text(select.right());
    switch (select.selection_kind()) {
        case RangeSelectionKind::IndexedUp:
            return fmt::format("{}[{}+:{}]", base, l, r);
        case RangeSelectionKind::IndexedDown:
            return fmt::format("{}[{}-:{}]", base, l, r);
        case RangeSelectionKind::Simple:
            break;
    }
    const std::optional<int32_t> left = read_int32(l);
    const std::optional<int32_t> right = read_int32(r);
    if (left && right) {
        const int64_t hi = std::max(*left, *right);
        const int64_t lo = std::min(*left, *right);
        const int64_t n = hi - lo + 1;
        const int64_t w = select.type().get_bit_width();
        // Several elements of a packed array: the bit range they cover.
        if (w > n) {
            const int64_t ew = w / n;
            return fmt::format("{}[{}:{}]", base, (hi + 1) * ew - 1, lo * ew);
        }
    }
    return fmt::format("{}[{}:{}]", base, l, r);
}

std::string element_select_target(const ElementSelectExpression& select) {
    if (auto* member = select.value().as_if<MemberAccessExpression>()) {
        if (std::string text = array_field_text(*member, select.selector(), &get_lhs_name); !text.empty()) return text;
    }
    if (std::string text = packed_element_text(select, &get_lhs_name); !text.empty()) return text;
    return plain_element_text(select, &get_lhs_name);
}

std::string member_access_target(const MemberAccessExpression& member) {
    const std::string base = get_lhs_name(member.value());
    const StructField* field = member.field();
    if (!field || !field->type) return fmt::format("{}.{}", base, member.member_name());
    const uint64_t off = field->bit_offset;
    const uint64_t w =
        field->type->is_integral() ? field->type->get_bit_width() : field->type->get_bitstream_width();
    if (w == 0) return fmt::format("{}.{}", base, member.member_name());
    const Type& value_type = member.value().type().get_canonical_type();
    if (off == 0 && value_type.is_packed_union() && w == value_type.get_bit_width()) return base;
    if (auto range = trailing_constant_range(base)) {
        const uint64_t lo = range->second;
        return fmt::format("{}[{}:{}]", base.substr(0, range->first), lo + off + w - 1, lo + off);
    }
    return fmt::format("{}[{}:{}]", base, off + w - 1, off);
}

std::string named_value_target(const NamedValueExpression& named) {
    if (const Symbol* symbol = named.symbol()) {
        auto it = g_gen_symbol_names.find(symbol);
        if (it != g_gen_symbol_names.end()) return it->second;
    }
    return std::string(named.name());
}

}  // namespace

std::string get_lhs_name(const Expression& target) {
    const Expression& expr = strip_conversions(target);
    switch (expr.kind) {
        case ExpressionKind::NamedValue:
            return named_value_target(expr.as<NamedValueExpression>());
        case ExpressionKind::RangeSelect:
            return range_select_target(expr.as<RangeSelectExpression>());
        case ExpressionKind::ElementSelect:
            return element_select_target(expr.as<ElementSelectExpression>());
        case ExpressionKind::MemberAccess:
            return member_access_target(expr.as<MemberAccessExpression>());
        default:
            return expression_to_string(expr);
    }
}

}  // namespace korvel::frontend
