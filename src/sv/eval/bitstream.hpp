// Bit-stream packing and unpacking of constant values (IEEE 1800 6.24.3): the value of a
// fixed-size type as one stream of bits (first element, first member and first character at
// the most significant end) and the value of a fixed-size type read back from such a stream.
//
// Usage:
//   std::optional<SvInt> bits = pack_bitstream(value, from_type);   // nothing if not packable
//   ConstantValue v = unpack_bitstream(*bits, to_type);              // bad if widths differ
#pragma once

#include <optional>

#include "sv/numeric/constant_value.hpp"
#include "sv/types/type.hpp"

namespace korvel::sv {

// The stream of `value` seen as type `type` (integral, real, shortreal, string, fixed-size
// unpacked arrays and unpacked structs of those). Nothing for other types or value shapes.
std::optional<SvInt> pack_bitstream(const ConstantValue& value, const Type& type);

// The value of `type` whose stream is `bits` (most significant bit first). Bad when the type
// is not a fixed-size bit-stream type or its stream width differs from the width of `bits`.
ConstantValue unpack_bitstream(const SvInt& bits, const Type& type);

}  // namespace korvel::sv
