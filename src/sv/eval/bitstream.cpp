/*
 * Converts constant values to one flat bit vector and back, both ways by recursion over the
 * canonical type. Packing appends the bits of the leaves to a shared list in declaration order and
 * joins the list at the end. Unpacking visits the leaves in the same order, with a shared offset
 * counted down from the most significant bit. The two walks must keep the same order and leaf
 * widths, or a round trip breaks. Failure is passed back as false, nothing or a bad value, and no
 * diagnostic is issued here.
 */
#include "sv/eval/bitstream.hpp"

#include <cstring>
#include <vector>

#include "sv/binding/value_helpers.hpp"
#include "sv/types/array_types.hpp"
#include "sv/types/struct_types.hpp"

namespace korvel::sv {

namespace {

using value_detail::fit;
using value_detail::int_to_string;
using value_detail::string_to_int;

// Copies the bit pattern instead of converting the number: 1.0 gives 64'h3FF0000000000000, not 1.
SvInt real_bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return SvInt(64, bits, false);
}

SvInt shortreal_bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return SvInt(32, bits, false);
}

// Appends the stream of `value` (as `type`) to `parts`; false when it cannot be packed.
bool pack_into(const ConstantValue& value, const Type& type, std::vector<SvInt>& parts) {
    const Type& t = type.get_canonical_type();
    if (t.is_integral()) {
        if (!value.is_integer()) return false;
        // The leaf is brought to its declared type first, because its width decides where all
        // later leaves land in the stream.
        SvInt v = fit(value.integer(), t, t.is_signed());
        parts.push_back(v.with_signed(false));
        return true;
    }
    if (t.kind() == TypeKind::FloatingType) {
        // Either real kind is accepted for either floating type. The value is converted to the
        // precision of the type first, so the part has the 32 or 64 bits the type declares.
        if (t.get_bit_width() == 32) {
            if (value.is_shortreal()) parts.push_back(shortreal_bits(value.shortreal()));
            else if (value.is_real()) parts.push_back(shortreal_bits(float(value.real())));
            else return false;
            return true;
        }
        if (value.is_real()) parts.push_back(real_bits(value.real()));
        else if (value.is_shortreal()) parts.push_back(real_bits(double(value.shortreal())));
        else return false;
        return true;
    }
    if (t.is_string()) {
        if (!value.is_string()) return false;
        // An empty string adds no part at all, so packing it alone ends with an empty list and
        // yields nothing.
        if (!value.str().empty()) parts.push_back(string_to_int(value.str()));
        return true;
    }
    if (t.is_fixed_size_unpacked_array()) {
        const Type& element = t.as<FixedSizeUnpackedArrayType>().element_type();
        if (!value.is_unpacked()) return false;
        for (const ConstantValue& el : value.elements())
            if (!pack_into(el, element, parts)) return false;
        return true;
    }
    if (t.is_unpacked_struct()) {
        const auto fields = t.as<StructUnionType>().fields();
        // Members are paired with fields by position, so the counts must agree before indexing.
        if (!value.is_unpacked() || value.elements().size() != fields.size()) return false;
        for (size_t i = 0; i < fields.size(); ++i)
            if (!pack_into(value.elements()[i], *fields[i].type, parts)) return false;
        return true;
    }
    return false;
}

// Reads the value of `type` from `bits`, starting `msb_offset` bits below the most
// significant end, and advances the offset.
ConstantValue unpack_from(const SvInt& bits, uint32_t& msb_offset, const Type& type) {
    const Type& t = type.get_canonical_type();
    const uint64_t width = t.get_bitstream_width();
    // Refuses types with no stream width and reads past the low end. The sum is formed in 64 bits,
    // so it cannot wrap.
    if (width == 0 || msb_offset + width > bits.get_bit_width()) return ConstantValue();
    // Takes the next `w` bits from the top. With a 16-bit stream and offset 0, an 8-bit take has
    // lsb 8 and reads bits 15 to 8; the next one has lsb 0.
    auto take = [&](uint32_t w) {
        int64_t lsb = int64_t(bits.get_bit_width()) - int64_t(msb_offset) - int64_t(w);
        msb_offset += w;
        return bits.select(lsb, w);
    };
    if (t.is_integral()) return ConstantValue(fit(take(uint32_t(width)), t, false));
    if (t.kind() == TypeKind::FloatingType) {
        SvInt raw = take(uint32_t(width));
        // A floating-point pattern has no x or z, so unknown bits are removed before it is read as
        // a number.
        if (raw.has_unknown()) raw = value_detail::to_two_state(raw);
        if (width == 32) {
            uint32_t b = uint32_t(raw.as_uint64().value_or(0));
            float f;
            std::memcpy(&f, &b, sizeof f);
            return ConstantValue(ShortReal{f});
        }
        uint64_t b = raw.as_uint64().value_or(0);
        double d;
        std::memcpy(&d, &b, sizeof d);
        return ConstantValue(d);
    }
    if (t.is_fixed_size_unpacked_array()) {
        const auto& array = t.as<FixedSizeUnpackedArrayType>();
        std::vector<ConstantValue> elements;
        for (uint32_t i = 0; i < array.range().width(); ++i) {
            // The offset is passed by reference, so each element starts where the one before it
            // ended.
            elements.push_back(unpack_from(bits, msb_offset, array.element_type()));
            if (elements.back().bad()) return ConstantValue();
        }
        return ConstantValue(UnpackedElements{std::move(elements)});
    }
    if (t.is_unpacked_struct()) {
        std::vector<ConstantValue> members;
        for (const StructField& f : t.as<StructUnionType>().fields()) {
            members.push_back(unpack_from(bits, msb_offset, *f.type));
            if (members.back().bad()) return ConstantValue();
        }
        return ConstantValue(UnpackedElements{std::move(members)});
    }
    return ConstantValue();
}

}  // namespace

std::optional<SvInt> pack_bitstream(const ConstantValue& value, const Type& type) {
    std::vector<SvInt> parts;
    if (!pack_into(value, type, parts)) return std::nullopt;
    if (parts.empty()) return std::nullopt;
    return SvInt::concat(parts);
}

ConstantValue unpack_bitstream(const SvInt& bits, const Type& type) {
    // The widths must match exactly: unpack_from alone would notice a stream that is too short,
    // but not leftover bits.
    if (type.get_canonical_type().get_bitstream_width() != bits.get_bit_width()) return ConstantValue();
    uint32_t offset = 0;
    return unpack_from(bits, offset, type);
}

}  // namespace korvel::sv
