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
#include "sv/types/struct_types.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// Leading blanks, an optional sign, then decimal digits; what follows is ignored. Nothing when
// there are no digits or the number does not fit into 32 signed bits.
std::optional<int32_t> read_int32(std::string_view text) {
    const size_t pos = text.find_first_not_of(" \t");
    if (pos == std::string_view::npos) return std::nullopt;
    text.remove_prefix(pos);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    if (magnitude > limit) return std::nullopt;
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
}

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

// An element of an unpacked-array field of a struct, as a bit range of the struct's target
// text; empty when the case does not apply.
std::string array_field_target(const MemberAccessExpression& member, const Expression& selector) {
    const StructField* field = member.field();
    if (!field || !field->type) return {};
    const Type* type = &field->type->get_canonical_type();
    if (!type->is_unpacked_array()) return {};
    int64_t lo = 0;
    while (type->is_fixed_size_unpacked_array()) {
        lo = type->get_fixed_range().lower();
        type = &type->get_array_element_type()->get_canonical_type();
    }
    const uint64_t ew = type->is_integral() ? type->get_bit_width() : type->get_bitstream_width();
    if (ew == 0) return {};
    const uint64_t off = field->bit_offset;
    const std::string base = get_lhs_name(member.value());
    const std::string idx = index_text(selector);
    if (const std::optional<int32_t> i = read_int32(idx)) {
        const int64_t start = (static_cast<int64_t>(*i) - lo) * static_cast<int64_t>(ew) + static_cast<int64_t>(off);
        return fmt::format("{}[{}:{}]", base, start + static_cast<int64_t>(ew) - 1, start);
    }
    if (lo != 0) return fmt::format("{}[{} + ({} - {}) * {} +: {}]", base, off, idx, lo, ew, ew);
    return fmt::format("{}[{} + {} * {} +: {}]", base, off, idx, ew, ew);
}

bool is_multibit_packed_element(const ElementSelectExpression& select) {
    const uint32_t width = select.type().get_bit_width();
    return width >= 2 && width < select.value().type().get_bit_width();
}

// A multi-bit element of a packed array: an indexed part select of the innermost base, the
// offsets of nested element selects joined from the outermost dimension inward.
std::string packed_element_target(const ElementSelectExpression& select) {
    const uint32_t width = select.type().get_bit_width();
    std::vector<std::pair<std::string, uint32_t>> pairs{{index_text(select.selector()), width}};
    const Expression* value = &select.value();
    while (auto* inner = value->as_if<ElementSelectExpression>()) {
        if (!is_multibit_packed_element(*inner)) break;
        pairs.emplace_back(index_text(inner->selector()), inner->type().get_bit_width());
        value = &inner->value();
    }
    std::string offset;
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
        if (!offset.empty()) offset += " + ";
        offset += fmt::format("{} * {}", it->first, it->second);
    }
    return fmt::format("{}[{} +: {}]", get_lhs_name(*value), offset, width);
}

std::string shifted_index(const std::string& idx, int64_t lo) {
    if (const std::optional<int32_t> i = read_int32(idx)) return std::to_string(static_cast<int64_t>(*i) - lo);
    return fmt::format("(({}) - {})", idx, lo);
}

std::string plain_element_target(const ElementSelectExpression& select) {
    std::string idx = index_text(select.selector());
    const Type& type = select.value().type().get_canonical_type();
    if (type.is_fixed_size_unpacked_array()) {
        const int64_t lo = type.get_fixed_range().lower();
        if (lo != 0 || read_int32(idx)) idx = shifted_index(idx, lo);
    } else if (!type.is_unpacked_array() && type.is_integral()) {
        const int64_t lo = type.get_fixed_range().lower();
        if (lo != 0) idx = shifted_index(idx, lo);
    }
    return fmt::format("{}[{}]", get_lhs_name(select.value()), idx);
}

std::string element_select_target(const ElementSelectExpression& select) {
    if (auto* member = select.value().as_if<MemberAccessExpression>()) {
        if (std::string text = array_field_target(*member, select.selector()); !text.empty()) return text;
    }
    if (is_multibit_packed_element(select)) return packed_element_target(select);
    return plain_element_target(select);
}

// Matches a "[h:l]" group of decimal numbers at the end of `base`: the position of its "[" and
// the value of l.
std::optional<std::pair<size_t, uint64_t>> trailing_constant_range(const std::string& base) {
    if (base.empty() || base.back() != ']') return std::nullopt;
    int depth = 0;
    size_t open = std::string::npos;
    for (size_t pos = base.size(); pos-- > 0;) {
        if (base[pos] == ']') ++depth;
        if (base[pos] == '[' && --depth == 0) {
            open = pos;
            break;
        }
    }
    if (open == std::string::npos) return std::nullopt;
    const std::string_view inner(base.data() + open + 1, base.size() - open - 2);
    const size_t colon = inner.find(':');
    if (colon == std::string_view::npos || inner.find_first_of("[+-") != std::string_view::npos)
        return std::nullopt;
    auto trim = [](std::string_view s) {
        const size_t first = s.find_first_not_of(" \t");
        if (first == std::string_view::npos) return std::string_view{};
        return s.substr(first, s.find_last_not_of(" \t") - first + 1);
    };
    auto all_digits = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const std::string_view high = trim(inner.substr(0, colon));
    const std::string_view low = trim(inner.substr(colon + 1));
    if (!all_digits(high) || !all_digits(low)) return std::nullopt;
    uint64_t lo = 0;
    auto [end, error] = std::from_chars(low.data(), low.data() + low.size(), lo);
    if (error != std::errc() || end != low.data() + low.size()) return std::nullopt;
    return std::make_pair(open, lo);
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
