// Small helpers on constant values (the constant evaluator and the built-in subroutines).
#pragma once

#include <optional>
#include <string>

#include "sv/numeric/constant_value.hpp"
#include "sv/types/type.hpp"

namespace korvel::sv::value_detail {

// x and z bits become 0 (conversion to a two-state type).
SvInt to_two_state(const SvInt& v);
// `v` brought to the width, signedness and state count of integral type `t`; extension is a
// sign extension when `sign_extend`.
SvInt fit(const SvInt& v, const Type& t, bool sign_extend);
// The value as a real (integers by their own signedness); nothing for other kinds.
std::optional<double> as_real(const ConstantValue& v);
// Truth value: One, Zero or X.
Logic truth(const ConstantValue& v);
// Characters of a packed string value (first character in the most significant byte); NUL
// bytes are left out.
std::string int_to_string(const SvInt& v);
SvInt string_to_int(const std::string& s);
// Bit offset, from the least significant end, of index `i` of a dimension `r`.
int64_t bit_position(const ConstantRange& r, int64_t i);
// Element position (0 = first element in declaration order) of index `i` of an unpacked
// dimension `r`, or nothing when out of range.
std::optional<size_t> element_position(const ConstantRange& r, int64_t i);
// `value` as a constant of the integral type `t`.
ConstantValue int_result(int64_t value, const Type& t);
// Index as a signed 64-bit number; nothing for x/z or too wide.
std::optional<int64_t> as_index(const ConstantValue& v);

}  // namespace korvel::sv::value_detail
