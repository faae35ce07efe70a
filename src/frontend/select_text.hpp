// Text forms of selects shared by the expression text and the assignment target text. Each
// takes the renderer of the selected value: expression_to_string for values, get_lhs_name for
// assignment targets (whose bases take no value rules).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sv/binding/expression.hpp"

namespace korvel::frontend {

class ConversionContext;

using BaseText = std::string (*)(ConversionContext&, const sv::Expression&);

// Leading blanks, an optional sign, then decimal digits; what follows is ignored. Nothing when
// there are no digits or the number does not fit into 32 signed bits.
std::optional<int32_t> read_int32(std::string_view text);

// An element of an unpacked-array field of a struct, as a bit range of the struct; empty when
// the case does not apply.
std::string array_field_text(ConversionContext& context, const sv::MemberAccessExpression& member,
                             const sv::Expression& selector, BaseText base);

// An element of a packed array that is several bits wide: an indexed part select of the
// innermost base, with the offsets of nested element selects summed; empty for other selects.
std::string packed_element_text(ConversionContext& context, const sv::ElementSelectExpression& select, BaseText base);

// `base[index]` with the index moved to a zero-based position when its range does not start at 0.
std::string plain_element_text(ConversionContext& context, const sv::ElementSelectExpression& select, BaseText base);

// `base[l:r]`, `base[l+:w]` or `base[l-:w]`; a constant range over several elements of a packed
// array becomes the bit range they cover.
std::string range_select_text(ConversionContext& context, const sv::RangeSelectExpression& select, BaseText base);

// A struct or union member: a bit range of the base (a union member as wide as the union is
// the base itself), or `base.name` when the member has no fixed bits.
std::string member_access_text(ConversionContext& context, const sv::MemberAccessExpression& member, BaseText base);

// Matches a "[h:l]" group of decimal numbers at the end of `base`: the position of its "[" and
// l, or nothing.
std::optional<std::pair<size_t, uint64_t>> trailing_constant_range(const std::string& base);

}  // namespace korvel::frontend
