/*
 * Writes a constant node as source text, choosing first by value type and then by the node's
 * text_form. constant_text answers null, real and string values directly and passes the rest to a
 * form helper, which puts a width prefix before digits unless the form is plain decimal. Digits
 * are computed from the bit string itself, most significant character first, so no machine integer
 * limits the width. The helpers negated and unsigned_decimal need known bits, and their callers
 * test has_unknown before reaching them.
 */
#include "ir/ir_text_constants.hpp"
#include "korvel/ir/ir_text.hpp"

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <vector>

namespace korvel::ir::text {

namespace {

bool has_unknown(const std::string& bits) { return bits.find_first_not_of("01") != std::string::npos; }

bool is_negative(const Expr& e) { return e.is_signed && !e.bits.empty() && e.bits.front() == '1'; }

// The two's complement negation of a pattern of known bits.
std::string negated(std::string bits) {
    for (char& c : bits) c = c == '1' ? '0' : '1';
    // Adds one to the inverted bits: trailing 1s turn to 0 until a 0 absorbs the carry. "1000"
    // inverts to "0111" and comes back as "1000", which reads unsigned as 8, so the lowest 4-bit
    // value still prints as -8.
    for (std::size_t i = bits.size(); i-- > 0;) {
        if (bits[i] == '0') {
            bits[i] = '1';
            break;
        }
        bits[i] = '0';
    }
    return bits;
}

// Decimal digits of a pattern of known bits read as an unsigned number.
std::string unsigned_decimal(const std::string& bits) {
    // Base 10^9 limbs, least significant first; each bit doubles the number and adds itself.
    constexpr std::uint32_t kLimb = 1000000000;
    std::vector<std::uint32_t> limbs{0};
    for (char c : bits) {
        std::uint64_t carry = c == '1' ? 1 : 0;
        for (std::uint32_t& limb : limbs) {
            // A limb is below 10^9 and the carry is 0 or 1, so v stays below 2 * 10^9 and the next
            // carry is again 0 or 1. For "1010" the number runs 1, 2, 5, 10.
            const std::uint64_t v = std::uint64_t{limb} * 2 + carry;
            limb = static_cast<std::uint32_t>(v % kLimb);
            carry = v / kLimb;
        }
        if (carry) limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    std::ostringstream out;
    out << limbs.back();
    // Lower limbs need their leading zeros: limbs 1 and 5 mean 1000000005, not 15.
    for (std::size_t i = limbs.size() - 1; i-- > 0;) out << std::setw(9) << std::setfill('0') << limbs[i];
    return out.str();
}

// Digits of a power-of-two base (1 or 4 bits per digit), most significant first: a digit of
// only z bits is "z", one with any x or z bit "x"; leading zero digits are dropped, except one
// before a leading x or z digit, and zero is "0".
std::string power_of_two_digits(const std::string& bits, std::size_t per_digit) {
    const std::size_t width = bits.size();
    const std::size_t count = (width + per_digit - 1) / per_digit;
    std::string digits;
    for (std::size_t d = count; d-- > 0;) {
        const std::size_t lo = d * per_digit;
        // The top digit may cover fewer bits. "101101" in hex splits into "10" and "1101", giving
        // "2d".
        const std::size_t hi = std::min(lo + per_digit, width);
        unsigned number = 0;
        bool any_unknown = false;
        bool all_z = true;
        for (std::size_t i = hi; i-- > lo;) {
            const char b = bits[width - 1 - i];
            number = number * 2 + (b == '1' ? 1 : 0);
            any_unknown |= b != '0' && b != '1';
            all_z &= b == 'z';
        }
        digits += all_z ? 'z' : any_unknown ? 'x' : "0123456789abcdef"[number];
    }
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    // A leading x or z digit would be extended to the full width by a reader, so one 0 stays
    // before it: "00x1" in binary digits becomes "0x1".
    if (first > 0 && (digits[first] == 'x' || digits[first] == 'z')) --first;
    return digits.substr(first);
}

std::string width_text(const Expr& e) { return std::to_string(e.bits.size()); }

std::string bit_form(const Expr& e) { return width_text(e) + "'b" + e.bits; }

std::string sized_hex_form(const Expr& e) { return width_text(e) + "'h" + power_of_two_digits(e.bits, 4); }

std::string signed_safe_form(const Expr& e) {
    if (is_negative(e)) return sized_hex_form(e);
    return width_text(e) + "'d" + decimal_text(e);
}

std::string literal_form(const Expr& e) {
    // Must come before the sign test, which looks at the first bit only and would send a signed
    // "1x" to hex.
    if (has_unknown(e.bits)) return bit_form(e);
    if (is_negative(e)) return sized_hex_form(e);
    // Only 32-bit values go without a prefix: 5 is "5" at 32 bits and "8'd5" at 8 bits.
    if (e.bits.size() == 32) return decimal_text(e);
    return width_text(e) + "'d" + decimal_text(e);
}

std::string parameter_form(const Expr& e) {
    // Leading zeros are dropped here, so "0011" becomes "4'b11".
    if (e.bits.size() <= 4) return width_text(e) + "'b" + power_of_two_digits(e.bits, 1);
    return sized_hex_form(e);
}

// '0, '1, 'x or 'z at the node's width.
std::string unbased_form(const Expr& e) {
    const std::string width = width_text(e);
    if (e.bits.empty()) return width + "'h0";
    switch (e.bits.front()) {
        case 'z': return width + "'bz";
        case 'x': return width + "'bx";
        // Eight bits give "8'hff"; above 64 bits the pattern is written bit by bit.
        case '1': return e.bits.size() <= 64 ? sized_hex_form(e) : bit_form(e);
        default: return width + "'h0";
    }
}

}  // namespace

std::string decimal_text(const Expr& e) {
    // A mix such as "z1" gives "x". An empty pattern counts as known and ends up as "0".
    if (has_unknown(e.bits)) return e.bits.find_first_not_of('z') == std::string::npos ? "z" : "x";
    if (is_negative(e)) return std::string(1, '-').append(unsigned_decimal(negated(e.bits)));
    return unsigned_decimal(e.bits);
}

std::string constant_text(const Expr& e) {
    // The type tests precede text_form because these values are not taken from bits.
    if (e.type == ValueType::Chandle) return "null";
    if (e.type == ValueType::Real || e.kind == ExprKind::RealConstant)
        return real_text(e.real_value, e.text_form == TextForm::Literal);
    if (e.type == ValueType::String) return std::string(1, '"').append(e.name).append(1, '"');
    switch (e.text_form) {
        case TextForm::Literal: return literal_form(e);
        case TextForm::Parameter: return parameter_form(e);
        case TextForm::Decimal: return decimal_text(e);
        case TextForm::Unbased: return unbased_form(e);
        case TextForm::Quoted: return e.name;
        default: return has_unknown(e.bits) ? bit_form(e) : signed_safe_form(e);
    }
}


}  // namespace korvel::ir::text

namespace korvel::ir {

std::string real_text(double value, bool complete) {
    std::ostringstream out;
    // 17 significant digits are enough to read the same double back. With `complete`, 3 becomes
    // "3.0" so that it reads as a real, while "1e+20" is left alone.
    out << std::setprecision(17) << value;
    std::string text = out.str();
    if (complete && (text.empty() || text.find_first_of(".e") == std::string::npos)) text += ".0";
    return text;
}

}  // namespace korvel::ir
