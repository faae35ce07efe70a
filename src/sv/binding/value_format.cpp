/*
 * Turns evaluated constants into display-style text. The entry point walks the value list, takes a
 * string value as a format, scans it character by character and hands each converting specifier,
 * with the next value, to one dispatcher that chooses the conversion by the specifier letter.
 * Integers then pass through a digit builder that also settles the default field width, and a
 * common padding step right-aligns the result. Nothing is kept between calls; values and types are
 * tied together by a running index alone.
 */
#include "sv/binding/value_format.hpp"

#include <cctype>
#include <cstdio>

#include "sv/binding/value_helpers.hpp"
#include "sv/types/type.hpp"

namespace korvel::sv {

using namespace value_detail;

namespace {

std::string pad(std::string text, int width, bool zero_pad) {
    // Pads on the left and never cuts: "7" at width 3 becomes "  7" or "007", while a text already
    // wider comes back unchanged. Width 0 means no padding.
    if (width > 0 && int(text.size()) < width) text.insert(0, size_t(width) - text.size(), zero_pad ? '0' : ' ');
    return text;
}

// Digits needed to print any value of `bits` bits in `base` (for default field widths).
int default_width(uint32_t bits, LiteralBase base, bool is_signed) {
    switch (base) {
    case LiteralBase::Binary: return int(bits);
    // Octal and hex round up to whole digits: 8 bits need (8 + 2) / 3 = 3 octal digits and (8 + 3)
    // / 4 = 2 hex digits.
    case LiteralBase::Octal: return int((bits + 2) / 3);
    case LiteralBase::Hex: return int((bits + 3) / 4);
    case LiteralBase::Decimal: {
        // The decimal width is measured on the largest value: 8 unsigned bits give 255, so 3
        // columns; 8 signed bits are shifted down to 127, so 3 columns plus 1 for a minus sign.
        SvInt max = SvInt::filled(bits, Logic::One, false);
        if (is_signed) max = max.lshr(1);
        return int(max.to_string(LiteralBase::Decimal).size()) + (is_signed ? 1 : 0);
    }
    }
    return 0;
}

std::string integer_text(const SvInt& v, LiteralBase base, bool is_signed, std::optional<int> width) {
    // Signedness matters for decimal alone; the other bases print the bit pattern, from the top
    // digit down.
    SvInt value = v.with_signed(base == LiteralBase::Decimal && is_signed);
    std::string digits;
    if (base == LiteralBase::Decimal) {
        digits = value.to_string(LiteralBase::Decimal);
    } else {
        // Every digit of the value, leading zeros included (IEEE 21.2.1.3), unless width 0.
        int n = default_width(v.get_bit_width(), base, false);
        uint32_t per = base == LiteralBase::Binary ? 1 : base == LiteralBase::Octal ? 3 : 4;
        for (int d = n - 1; d >= 0; --d) {
            int value_bits = 0;
            bool x = false, z = true, any_unknown = false;
            for (uint32_t b = 0; b < per; ++b) {
                uint32_t i = uint32_t(d) * per + b;
                // The top digit can reach past the value's width; the bits beyond it read as 0.
                Logic l = i < v.get_bit_width() ? v.bit(i) : Logic::Zero;
                if (l == Logic::One) value_bits |= 1 << b;
                if (l == Logic::X) x = true;
                if (l != Logic::Z) z = false;
                if (is_unknown(l)) any_unknown = true;
            }
            if (z) digits += 'z';
            else if (x || any_unknown) digits += 'x';
            else digits += "0123456789abcdef"[value_bits];
        }
        if (width && *width == 0) {
            // Width 0 drops leading zeros, so 000f prints as f; an all-zero value keeps a single
            // 0.
            size_t first = digits.find_first_not_of('0');
            digits = first == std::string::npos ? "0" : digits.substr(first);
        }
        return width && *width > 0 ? pad(digits, *width, true) : digits;
    }
    if (width) return pad(digits, *width, false);
    // Without a width, decimals fill the column count of the type, so values of one type line up.
    return pad(digits, default_width(v.get_bit_width(), LiteralBase::Decimal, is_signed), false);
}

std::string value_text(const ConstantValue& v, const Type* type, char spec, std::optional<int> width) {
    bool is_signed = type && type->is_signed();
    switch (spec) {
    case 'd': case 'D':
        if (v.is_integer()) return integer_text(v.integer(), LiteralBase::Decimal, is_signed, width);
        if (auto d = as_real(v)) return pad(std::to_string(int64_t(*d)), width.value_or(0), false);
        break;
    case 'h': case 'H': case 'x': case 'X':
        if (v.is_integer()) return integer_text(v.integer(), LiteralBase::Hex, false, width);
        break;
    case 'o': case 'O':
        if (v.is_integer()) return integer_text(v.integer(), LiteralBase::Octal, false, width);
        break;
    case 'b': case 'B':
        if (v.is_integer()) return integer_text(v.integer(), LiteralBase::Binary, false, width);
        break;
    case 's': case 'S':
        if (v.is_string()) return pad(v.str(), width.value_or(0), false);
        if (v.is_integer()) return pad(int_to_string(v.integer()), width.value_or(0), false);
        break;
    case 'c': case 'C':
        if (v.is_integer()) return std::string(1, char(v.integer().trunc(8).as_uint64().value_or(0)));
        break;
    case 'e': case 'f': case 'g': case 'E': case 'F': case 'G':
        if (auto d = as_real(v)) {
            char fmt[8] = {'%', char(std::tolower(spec)), 0};
            char buf[128];
            std::snprintf(buf, sizeof buf, fmt, *d);
            return pad(buf, width.value_or(0), false);
        }
        break;
    case 't': case 'T':
        if (v.is_integer()) return integer_text(v.integer(), LiteralBase::Decimal, false, width.value_or(20));
        break;
    default:
        break;
    }
    // Reached when the specifier does not suit the kind of value: it then prints in its own text
    // form instead of failing.
    if (v.is_string()) return v.str();
    return v.to_string();
}

}  // namespace

std::string format_values(std::span<const ConstantValue> values, std::span<const Type* const> types) {
    std::string out;
    size_t next = 0;
    // The type list may be shorter than the value list; a missing type is null, which value_text
    // treats as unsigned.
    auto type_at = [&](size_t i) -> const Type* { return i < types.size() ? types[i] : nullptr; };
    while (next < values.size()) {
        const ConstantValue& first = values[next];
        const Type* first_type = type_at(next);
        bool is_format = first.is_string() || (first_type && first_type->is_string());
        // The index moves on before formatting, so the specifiers below take the values after the
        // format. Once a format is used up, the outer loop may meet another: "a=%0d", 5, " b=%0d",
        // 6 gives "a=5 b=6".
        ++next;
        if (!is_format) {
            out += value_text(first, first_type, 'd', std::nullopt);
            continue;
        }
        const std::string& fmt = first.is_string() ? first.str() : std::string();
        for (size_t i = 0; i < fmt.size(); ++i) {
            char c = fmt[i];
            // A percent sign that is the last character has no specifier and is copied as it
            // stands.
            if (c != '%' || i + 1 >= fmt.size()) {
                out += c;
                continue;
            }
            ++i;
            // Empty unless digits follow, which keeps %d (default column count) apart from %0d
            // (width 0, no padding).
            std::optional<int> width;
            while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) {
                width = width.value_or(0) * 10 + (fmt[i] - '0');
                ++i;
            }
            if (i < fmt.size() && fmt[i] == '.') {  // precision: kept only for reals
                ++i;
                while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) ++i;
            }
            if (i >= fmt.size()) break;
            char spec = fmt[i];
            if (spec == '%') {
                out += '%';
                continue;
            }
            // These specifiers print nothing and take no value, so the next specifier still gets
            // the value it expects.
            if (spec == 'm' || spec == 'M' || spec == 'l' || spec == 'L') continue;  // no hierarchy at elaboration
            if (next >= values.size()) break;
            out += value_text(values[next], type_at(next), spec, width);
            ++next;
        }
    }
    return out;
}

}  // namespace korvel::sv
