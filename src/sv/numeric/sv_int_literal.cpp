// Integer literal parsing (IEEE 1800 5.7.1).
//
// Typing: a decimal number without base is 32-bit signed; a based literal without size is 32-bit
// unsigned (signed with 's'). Either is widened when its value needs more bits (a plain decimal
// keeps a sign bit so that it stays positive), which the result reports. A sized literal whose
// value has more significant bits than its size is truncated (reported); a shorter one is
// extended with 0, or with x/z when its leftmost digit is x/z.

#include <array>
#include <cctype>
#include <algorithm>
#include <string>

#include "sv/numeric/sv_int.hpp"
#include "sv/numeric/sv_int_ops.hpp"

namespace korvel::sv {

namespace {

constexpr uint32_t unsized_width = 32;

LiteralParseResult failure(std::string message) {
    LiteralParseResult r;
    r.error = std::move(message);
    return r;
}

const char* base_name(LiteralBase base) {
    switch (base) {
        case LiteralBase::Binary: return "binary";
        case LiteralBase::Octal: return "octal";
        case LiteralBase::Decimal: return "decimal";
        case LiteralBase::Hex: return "hexadecimal";
    }
    return "decimal";
}

bool is_x_digit(char c) { return c == 'x' || c == 'X'; }
bool is_z_digit(char c) { return c == 'z' || c == 'Z' || c == '?'; }

std::string describe(char c) {
    if (std::isprint(static_cast<unsigned char>(c))) return std::string("'") + c + "'";
    return "byte " + std::to_string(static_cast<unsigned char>(c));
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The digit value for a power-of-two base, or -1.
int digit_value(char c, LiteralBase base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    int limit = base == LiteralBase::Binary ? 2 : base == LiteralBase::Octal ? 8 : base == LiteralBase::Hex ? 16 : 10;
    return v >= 0 && v < limit ? v : -1;
}

struct Digits {
    SvInt value;              // the digits' value at their natural width
    uint32_t width = 1;       // bits the digits occupy
    Logic leftmost = Logic::Zero;  // x or z when the leftmost digit is x or z
};

// Binary, octal or hex digits (underscores already removed).
LiteralParseResult power_of_two_value(std::string_view digits, LiteralBase base, Digits& out) {
    uint32_t bits = base == LiteralBase::Binary ? 1 : base == LiteralBase::Octal ? 3 : 4;
    uint64_t total = uint64_t(digits.size()) * bits;
    if (total > SvInt::max_width) return failure("literal has too many digits");
    out.width = uint32_t(total);
    out.value = SvInt(out.width, 0, false);
    std::vector<uint64_t> val(SvIntOps::words(out.width), 0), unk(val.size(), 0);
    for (size_t k = 0; k < digits.size(); ++k) {
        char c = digits[k];
        uint32_t lo = uint32_t((digits.size() - 1 - k) * bits);
        Logic fill = Logic::Zero;
        if (is_x_digit(c))
            fill = Logic::X;
        else if (is_z_digit(c))
            fill = Logic::Z;
        if (fill != Logic::Zero) {
            fill_bits(val.data(), unk.data(), lo, lo + bits, fill);
            if (k == 0) out.leftmost = fill;
            continue;
        }
        int v = digit_value(c, base);
        if (v < 0) return failure("invalid digit " + describe(c) + " in " + base_name(base) + " literal");
        for (uint32_t b = 0; b < bits; ++b)
            if ((v >> b) & 1) val[(lo + b) / 64] |= uint64_t(1) << ((lo + b) % 64);
    }
    out.value = SvInt::from_words(out.width, val, false, unk);
    return {};
}

// Decimal digits, or a single x/z digit (underscores already removed).
LiteralParseResult decimal_value(std::string_view digits, Digits& out) {
    if (digits.size() == 1 && (is_x_digit(digits[0]) || is_z_digit(digits[0]))) {
        out.leftmost = is_x_digit(digits[0]) ? Logic::X : Logic::Z;
        out.width = 1;
        out.value = SvInt::from_logic(out.leftmost);
        return {};
    }
    for (char c : digits) {
        if (is_x_digit(c) || is_z_digit(c)) return failure("an x or z digit must stand alone in a decimal literal");
        if (c < '0' || c > '9') return failure("invalid digit " + describe(c) + " in decimal literal");
    }
    // 16777215 bits hold at most 5050446 decimal digits; refuse longer texts before converting.
    size_t leading_zeros = std::min(digits.find_first_not_of('0'), digits.size());
    if (digits.size() - leading_zeros > 5050446) return failure("literal value needs more than 16777215 bits");
    // Converted 19 digits at a time.
    BigInt n = 0;
    for (size_t pos = 0; pos < digits.size(); pos += 19) {
        std::string_view chunk = digits.substr(pos, 19);
        uint64_t part = 0, scale = 1;
        for (char c : chunk) {
            part = part * 10 + uint64_t(c - '0');
            scale *= 10;
        }
        n = n * scale + part;
    }
    uint64_t bits = n == 0 ? 1 : msb(n) + 1;
    if (bits > SvInt::max_width) return failure("literal value needs more than 16777215 bits");
    out.width = uint32_t(bits);
    out.value = SvIntOps::from_big(n, out.width, false);
    return {};
}

// Position of the highest bit that is not a known 0, plus one (at least 1).
uint32_t significant_bits(const SvInt& v) {
    for (uint32_t i = v.get_bit_width(); i-- > 0;)
        if (v.bit(i) != Logic::Zero) return i + 1;
    return 1;
}

// `plain`: a decimal number written without size and base.
LiteralParseResult parse_parts(std::optional<uint64_t> size, bool is_signed, LiteralBase base,
                               std::string_view digits, bool plain) {
    constexpr uint32_t max_width = SvInt::max_width;
    if (size && *size == 0) return failure("literal size must be greater than zero");
    if (size && *size > max_width) return failure("literal size exceeds the maximum width of 16777215 bits");
    digits = trim(digits);
    if (digits.empty()) return failure("literal has no digits");
    if (digits.front() == '_') return failure("literal digits cannot begin with '_'");
    std::string clean;
    clean.reserve(digits.size());
    for (char c : digits)
        if (c != '_') clean += c;

    Digits d;
    LiteralParseResult r = base == LiteralBase::Decimal ? decimal_value(clean, d) : power_of_two_value(clean, base, d);
    if (!r.error.empty()) return r;

    r.unsized = !size;
    uint32_t width = 0;
    if (size) {
        width = uint32_t(*size);
        r.truncated = significant_bits(d.value) > width;
    } else {
        width = unsized_width;
        // A plain decimal number (signed, no base) keeps a sign bit so that it stays positive.
        uint32_t needed = significant_bits(d.value) + (plain ? 1 : 0);
        r.extends_unknown = d.leftmost != Logic::Zero;
        if (needed > width) {
            if (needed > max_width) return failure("literal value needs more than 16777215 bits");
            width = needed;
            r.widened = true;
        }
    }
    SvInt value = d.value;
    if (width <= d.width)
        value = d.value.trunc(width);
    else if (d.leftmost != Logic::Zero)
        value = SvInt::concat(std::array{SvInt::filled(width - d.width, d.leftmost), d.value});
    else
        value = d.value.extend(width, false);
    r.value = value.with_signed(is_signed);
    return r;
}

}  // namespace

LiteralParseResult SvInt::parse_literal_parts(std::optional<uint64_t> size, bool is_signed, LiteralBase base,
                                              std::string_view digits) {
    return parse_parts(size, is_signed, base, digits, false);
}

LiteralParseResult SvInt::parse_decimal_number(std::string_view digits) {
    return parse_parts(std::nullopt, true, LiteralBase::Decimal, digits, true);
}

LiteralParseResult SvInt::parse_literal(std::string_view text) {
    text = trim(text);
    if (text.empty()) return failure("empty literal");
    size_t quote = text.find('\'');
    if (quote == std::string_view::npos) {
        if (!std::isdigit(static_cast<unsigned char>(text.front())))
            return failure("literal must begin with a digit or '\\''");
        return parse_decimal_number(text);
    }

    std::optional<uint64_t> size;
    std::string_view size_text = trim(text.substr(0, quote));
    if (!size_text.empty()) {
        if (!std::isdigit(static_cast<unsigned char>(size_text.front())))
            return failure("literal size must be a decimal number");
        uint64_t n = 0;
        for (char c : size_text) {
            if (c == '_') continue;
            if (!std::isdigit(static_cast<unsigned char>(c))) return failure("literal size must be a decimal number");
            n = n * 10 + uint64_t(c - '0');
            if (n > max_width) return failure("literal size exceeds the maximum width of 16777215 bits");
        }
        size = n;
    }

    std::string_view rest = text.substr(quote + 1);
    if (rest.empty()) return failure("missing base after '\\''");
    // Unbased unsized literals: '0, '1, 'x, 'z.
    if (rest.size() == 1 && std::string_view("01xXzZ").find(rest[0]) != std::string_view::npos) {
        if (size) return failure("an unbased unsized literal cannot have a size");
        LiteralParseResult r;
        Logic bit = rest[0] == '0' ? Logic::Zero : rest[0] == '1' ? Logic::One : is_x_digit(rest[0]) ? Logic::X : Logic::Z;
        r.value = SvInt::from_logic(bit);
        r.unsized = true;
        r.unbased_unsized = true;
        return r;
    }
    bool is_signed = false;
    if (rest[0] == 's' || rest[0] == 'S') {
        is_signed = true;
        rest.remove_prefix(1);
        if (rest.empty()) return failure("missing base after '\\''");
    }
    LiteralBase base;
    switch (rest[0]) {
        case 'b': case 'B': base = LiteralBase::Binary; break;
        case 'o': case 'O': base = LiteralBase::Octal; break;
        case 'd': case 'D': base = LiteralBase::Decimal; break;
        case 'h': case 'H': base = LiteralBase::Hex; break;
        default: return failure("invalid base " + describe(rest[0]) + " in literal");
    }
    std::string_view digits = trim(rest.substr(1));
    for (char c : digits)
        if (std::isspace(static_cast<unsigned char>(c))) return failure("unexpected blank inside literal digits");
    return parse_literal_parts(size, is_signed, base, digits);
}

std::optional<SvInt> SvInt::from_literal_text(std::string_view text) { return parse_literal(text).value; }

}  // namespace korvel::sv
