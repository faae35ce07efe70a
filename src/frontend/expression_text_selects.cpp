// Expression text of bit, part and element selects and of struct member access. Packed values
// are flat bit vectors in the generated model, so elements of multi-dimensional packed arrays
// and members of packed structs become bit ranges of the base variable, and indices of ranges
// that do not start at 0 are moved to zero-based positions.
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "frontend/constant_text.hpp"
#include "frontend/conversion_context.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_text_rules.hpp"
#include "frontend/select_text.hpp"
#include "sv/numeric/constant_value.hpp"
#include "sv/types/struct_types.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend {

using namespace korvel::sv;


// Leading blanks, an optional sign, then decimal digits; what follows is ignored. Nothing when
// there are no digits or the number does not fit into 32 signed bits.
std::optional<int32_t> read_int32(std::string_view text) {
    size_t pos = text.find_first_not_of(" \t");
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

namespace {

const NamedValueExpression* as_parameter(const Expression& expr) {
    auto* named = expr.as_if<NamedValueExpression>();
    if (named && named->value_kind() == ValueSymbolKind::Parameter) return named;
    return nullptr;
}

// The integer value V has at compile time: a parameter's value, or the folded constant of any
// expression that is not a named value.
const SvInt* compile_time_integer(const Expression& value) {
    const ConstantValue* constant = nullptr;
    if (const NamedValueExpression* parameter = as_parameter(value)) {
        constant = parameter->symbol_value();
    } else if (value.kind != ExpressionKind::NamedValue) {
        constant = value.get_constant();
    }
    if (!constant || !constant->is_integer()) return nullptr;
    return &constant->integer();
}

// A constant slice of a constant value: width, "'d" and the decimal text of the bits.
std::string constant_slice_text(const RangeSelectExpression& select) {
    if (select.selection_kind() != RangeSelectionKind::Simple) return {};
    std::optional<int32_t> l = read_int32(try_get_constant_int(select.left()));
    std::optional<int32_t> r = read_int32(try_get_constant_int(select.right()));
    if (!l || !r) return {};
    const SvInt* value = compile_time_integer(select.value());
    if (!value) return {};
    const int32_t hi = std::max(*l, *r);
    const int32_t lo = std::min(*l, *r);
    // A slice outside the value has no bits to fold; it is written as a select instead.
    if (lo < 0 || static_cast<uint32_t>(hi) >= value->get_bit_width()) return {};
    return fmt::format("{}'d{}", static_cast<int64_t>(hi) - lo + 1,
                       decimal_text(value->slice(static_cast<uint32_t>(hi), static_cast<uint32_t>(lo))));
}

uint64_t field_width(const Type& type) {
    if (type.is_integral()) return type.get_bit_width();
    return type.get_bitstream_width();
}

// Elements of an array parameter: a vector literal indexed by the selector.
std::string array_parameter_text(ConversionContext& context, const ConstantValue& value, const Expression& selector) {
    std::vector<std::string> elements;
    for (const ConstantValue& element : value.elements()) {
        if (element.is_integer())
            elements.push_back(element.integer().to_string(LiteralBase::Decimal));
        else
            elements.push_back(element.to_string(128));
    }
    return fmt::format("std::vector<int>(std::initializer_list<int>{{{}}})[{}]", fmt::join(elements, ", "),
                       index_text(context, selector));
}

}  // namespace

// An element of an unpacked-array field of a struct, as a bit range of the struct; empty when
// the case does not apply.
std::string array_field_text(ConversionContext& context, const MemberAccessExpression& member,
                             const Expression& selector, BaseText base_text) {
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
    const std::string base = base_text(context, member.value());
    const std::string idx = index_text(context, selector);
    if (std::optional<int32_t> i = read_int32(idx)) {
        const int64_t start = (static_cast<int64_t>(*i) - lo) * static_cast<int64_t>(ew) + static_cast<int64_t>(off);
        return fmt::format("{}[{}:{}]", base, start + static_cast<int64_t>(ew) - 1, start);
    }
    if (lo != 0) return fmt::format("{}[{} + ({} - {}) * {} +: {}]", base, off, idx, lo, ew, ew);
    return fmt::format("{}[{} + {} * {} +: {}]", base, off, idx, ew, ew);
}

// An element of a packed array that is several bits wide: an indexed part select of the
// innermost base, with the offsets of nested element selects summed.
std::string packed_element_text(ConversionContext& context, const ElementSelectExpression& select, BaseText base_text) {
    const uint32_t width = select.type().get_bit_width();
    if (width < 2 || width >= select.value().type().get_bit_width()) return {};
    std::vector<std::pair<std::string, uint32_t>> pairs{{index_text(context, select.selector()), width}};
    const Expression* value = &select.value();
    while (auto* inner = value->as_if<ElementSelectExpression>()) {
        const uint32_t inner_width = inner->type().get_bit_width();
        if (inner_width < 2 || inner_width >= inner->value().type().get_bit_width()) break;
        pairs.emplace_back(index_text(context, inner->selector()), inner_width);
        value = &inner->value();
    }
    std::string offset;
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
        if (!offset.empty()) offset += " + ";
        offset += fmt::format("{} * {}", it->first, it->second);
    }
    return fmt::format("{}[{} +: {}]", base_text(context, *value), offset, width);
}

namespace {

// The index moved to a zero-based position for a range whose lower bound is `lo`.
std::string shifted_index(const std::string& idx, int64_t lo) {
    if (std::optional<int32_t> i = read_int32(idx)) return std::to_string(static_cast<int64_t>(*i) - lo);
    return fmt::format("(({}) - {})", idx, lo);
}

// The declared range of a packed value's outermost dimension when its positions are not
// already the storage positions (least significant bit 0): a range that does not end at 0
// ([8:1], [4:2]) or that ascends ([0:15]).
std::optional<ConstantRange> offset_range(const Type& type) {
    if (type.is_unpacked_array() || !type.is_integral()) return std::nullopt;
    const ConstantRange range = type.get_fixed_range();
    if (range.is_little_endian() && range.right == 0) return std::nullopt;
    return range;
}

// The storage position of index `idx` of the range: the rightmost bound is position 0, and
// positions grow towards the left bound.
std::string storage_index(const std::string& idx, const ConstantRange& range) {
    if (range.is_little_endian()) return shifted_index(idx, range.right);
    if (std::optional<int32_t> i = read_int32(idx)) return std::to_string(static_cast<int64_t>(range.right) - *i);
    return fmt::format("({} - ({}))", range.right, idx);
}

// The text of an index that is moved to a storage position: an index narrower than 32 bits
// is widened first, so that the arithmetic of the move cannot wrap around at its width.
std::string movable_index(ConversionContext& context, const Expression& index) {
    std::string text = index_text(context, index);
    const Type& type = index.type().get_canonical_type();
    if (read_int32(text) || !type.is_integral() || type.get_bit_width() >= 32) return text;
    return fmt::format("{}{}, 32)", type.is_signed() ? "__sext(" : "__zext(", text);
}

// `index` minus `count` elements, folded when constant.
std::string minus_elements(const std::string& index, int64_t count) {
    if (count == 0) return index;
    if (std::optional<int32_t> i = read_int32(index)) return std::to_string(static_cast<int64_t>(*i) - count);
    return fmt::format("({} - {})", index, count);
}

}  // namespace

std::string plain_element_text(ConversionContext& context, const ElementSelectExpression& select, BaseText base_text) {
    std::string idx = index_text(context, select.selector());
    const Type& type = select.value().type().get_canonical_type();
    if (type.is_fixed_size_unpacked_array()) {
        const int64_t lo = type.get_fixed_range().lower();
        if (lo != 0)
            idx = shifted_index(movable_index(context, select.selector()), lo);
        else if (read_int32(idx)) idx = shifted_index(idx, lo);
    } else if (std::optional<ConstantRange> range = offset_range(type)) {
        idx = storage_index(movable_index(context, select.selector()), *range);
    }
    return fmt::format("{}[{}]", base_text(context, select.value()), idx);
}

// Matches a "[h:l]" group of decimal numbers at the end of `base`; the position of its "[" and
// l, or nothing.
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

std::string index_text(ConversionContext& context, const Expression& expr) {
    if (std::string constant = try_get_constant_int(expr); !constant.empty()) return constant;
    return expression_to_string(context, expr);
}

namespace {

// A part-select of a packed value with a range that is not [N:0], or of a packed array,
// written over storage positions as "v[low +: width]" (in bits); empty when neither applies
// or the width is not constant.
std::string storage_part_select(ConversionContext& context, const RangeSelectExpression& select, const std::string& v,
                                const std::string& l, const std::string& r) {
    const Type& type = select.value().type().get_canonical_type();
    if (type.is_unpacked_array() || !type.is_integral()) return {};
    const ConstantRange range = type.get_fixed_range();
    const int64_t element_width = static_cast<int64_t>(type.get_bit_width() / range.width());
    const bool offset = offset_range(type).has_value();
    if (!offset && select.selection_kind() != RangeSelectionKind::Simple) return {};
    if (select.selection_kind() == RangeSelectionKind::Simple) {
        std::optional<int32_t> left = read_int32(l);
        std::optional<int32_t> right = read_int32(r);
        if (!left || !right) return {};
        const int64_t a = std::stoll(storage_index(l, range));
        const int64_t b = std::stoll(storage_index(r, range));
        const int64_t hi = std::max(a, b);
        const int64_t lo = std::min(a, b);
        // "[hi:lo]" in bits: the form later passes read back for member offsets.
        return fmt::format("{}[{}:{}]", v, (hi + 1) * element_width - 1, lo * element_width);
    }
    std::optional<int32_t> width = read_int32(r);
    if (!width || *width <= 0) return {};
    const int64_t count = *width;
    const std::string base = storage_index(offset ? movable_index(context, select.left()) : l, range);
    // The selected elements run from the base towards the left bound (+:) or the right
    // bound (-:); in storage positions the lowest one is the base or lies count - 1 below it.
    const bool up = select.selection_kind() == RangeSelectionKind::IndexedUp;
    const std::string low = up == range.is_little_endian() ? base : minus_elements(base, count - 1);
    if (element_width == 1) return fmt::format("{}[{}+:{}]", v, low, count);
    return fmt::format("{}[({}) * {} +: {}]", v, low, element_width, count * element_width);
}

}  // namespace

std::string range_select_text(ConversionContext& context, const RangeSelectExpression& select, BaseText base_text) {
    const std::string v = base_text(context, select.value());
    const std::string l = index_text(context, select.left());
    const std::string r = index_text(context, select.right());
    if (std::string text = storage_part_select(context, select, v, l, r); !text.empty()) return text;
    switch (select.selection_kind()) {
        case RangeSelectionKind::IndexedUp:
            return fmt::format("{}[{}+:{}]", v, l, r);
        case RangeSelectionKind::IndexedDown:
            return fmt::format("{}[{}-:{}]", v, l, r);
        case RangeSelectionKind::Simple:
            break;
    }
    return fmt::format("{}[{}:{}]", v, l, r);
}

std::string range_select_to_string(ConversionContext& context, const RangeSelectExpression& select) {
    if (std::string folded = constant_slice_text(select); !folded.empty()) return folded;
    return range_select_text(context, select, &expression_to_string);
}

std::string element_select_to_string(ConversionContext& context, const ElementSelectExpression& select) {
    if (const NamedValueExpression* parameter = as_parameter(select.value())) {
        const ConstantValue* value = parameter->symbol_value();
        if (value && value->is_unpacked()) return array_parameter_text(context, *value, select.selector());
    }
    if (auto* member = select.value().as_if<MemberAccessExpression>()) {
        if (std::string text = array_field_text(context, *member, select.selector(), &expression_to_string);
            !text.empty())
            return text;
    }
    if (std::string text = packed_element_text(context, select, &expression_to_string); !text.empty()) return text;
    return plain_element_text(context, select, &expression_to_string);
}

std::string member_access_to_string(ConversionContext& context, const MemberAccessExpression& member) {
    return member_access_text(context, member, &expression_to_string);
}

std::string member_access_text(ConversionContext& context, const MemberAccessExpression& member, BaseText base_text) {
    const std::string base = base_text(context, member.value());
    const StructField* field = member.field();
    if (!field || !field->type) return fmt::format("{}.{}", base, member.member_name());
    const uint64_t off = field->bit_offset;
    const uint64_t w = field_width(*field->type);
    if (w == 0) return fmt::format("{}.{}", base, member.member_name());
    const Type& value_type = member.value().type().get_canonical_type();
    if (off == 0 && value_type.is_packed_union() && w == value_type.get_bit_width()) return base;
    if (auto range = trailing_constant_range(base)) {
        const uint64_t lo = range->second;
        return fmt::format("{}[{}:{}]", base.substr(0, range->first), lo + off + w - 1, lo + off);
    }
    return fmt::format("{}[{}:{}]", base, off + w - 1, off);
}

}  // namespace korvel::frontend
