// Sized-literal conversion and the literal and value predicates.

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "codegen/modules/dpi_code_generator.hpp"
#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

namespace {

using text::contains;

enum class BitState { Zero, One, X, Z };

// "([&]() -> core::Value4 { core::Value4 v(N, 0ULL); v.set_bit(j, ...); ... return v; }())"
// over bits given least significant first; zero bits get no entry.
std::string bit_lambda(int32_t width, const std::vector<BitState>& bits_lsb_first) {
    std::string out = "([&]() -> core::Value4 { core::Value4 v(" + std::to_string(width) + ", 0ULL); ";
    for (size_t j = 0; j < bits_lsb_first.size() && static_cast<int64_t>(j) < width; ++j) {
        const char* state = nullptr;
        switch (bits_lsb_first[j]) {
            case BitState::One: state = "ONE"; break;
            case BitState::X: state = "X"; break;
            case BitState::Z: state = "Z"; break;
            case BitState::Zero: break;
        }
        if (state) out += "v.set_bit(" + std::to_string(j) + ", core::Logic4State::" + state + "); ";
    }
    return out + "return v; }())";
}

// Bits of a digit string, most significant first, bits_per_digit per character;
// x and z digits give unknown bits, other non-digits give nothing.
std::vector<BitState> unknown_digit_bits(const std::string& digits, int bits_per_digit) {
    std::vector<BitState> msb_first;
    for (char c : digits) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == 'x' || lower == 'z') {
            msb_first.insert(msb_first.end(), bits_per_digit, lower == 'x' ? BitState::X : BitState::Z);
            continue;
        }
        int value = -1;
        if (text::is_digit(c)) value = c - '0';
        else if (lower >= 'a' && lower <= 'f') value = lower - 'a' + 10;
        if (value < 0 || value >= (1 << bits_per_digit)) continue;
        for (int b = bits_per_digit - 1; b >= 0; --b)
            msb_first.push_back(((value >> b) & 1) ? BitState::One : BitState::Zero);
    }
    std::reverse(msb_first.begin(), msb_first.end());
    return msb_first;
}

// Exact binary form of a decimal digit string by repeated halving, most
// significant first; "0" gives an empty string.
// The binary digits of a decimal number, most significant first (empty for zero). The
// value is built in 32-bit words from groups of nine decimal digits, so that a literal of
// many thousand digits takes a fraction of a second rather than minutes.
std::string decimal_to_binary(const std::string& decimal) {
    std::vector<uint32_t> words;  // least significant first
    auto multiply_add = [&words](uint32_t factor, uint32_t addend) {
        uint64_t carry = addend;
        for (uint32_t& word : words) {
            const uint64_t product = uint64_t{word} * factor + carry;
            word = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) words.push_back(static_cast<uint32_t>(carry));
    };
    size_t pos = 0;
    while (pos < decimal.size()) {
        uint32_t factor = 1;
        uint32_t group = 0;
        for (int k = 0; k < 9 && pos < decimal.size(); ++k, ++pos) {
            factor *= 10;
            group = group * 10 + static_cast<uint32_t>(text::is_digit(decimal[pos]) ? decimal[pos] - '0' : 0);
        }
        multiply_add(factor, group);
    }
    while (!words.empty() && words.back() == 0) words.pop_back();
    std::string bits;
    bits.reserve(words.size() * 32);
    for (size_t w = words.size(); w-- > 0;) {
        for (int b = 31; b >= 0; --b) bits += ((words[w] >> b) & 1) ? '1' : '0';
    }
    const size_t first = bits.find('1');
    return first == std::string::npos ? std::string() : bits.substr(first);
}

std::string wide_bit_string(char base, const std::string& digits) {
    std::string bits;
    switch (base) {
        case 'h':
            for (char c : digits) {
                int v = 0;
                if (text::is_digit(c)) v = c - '0';
                else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
                for (int b = 3; b >= 0; --b) bits += ((v >> b) & 1) ? '1' : '0';
            }
            return bits;
        case 'b': return digits;
        case 'd': return decimal_to_binary(digits);
        case 'o':
            for (char c : digits)
                for (int b = 2; b >= 0; --b) bits += ((static_cast<unsigned char>(c) >> b) & 1) ? '1' : '0';
            return bits;
        default: return bits;
    }
}

// A literal without unknown digits built bit by bit (wider than 64 bits, or whose
// digits do not fit 64 bits); a negative value in two's complement at width W.
std::string wide_literal(int32_t width, char base, const std::string& digits, bool negative) {
    std::string bits = wide_bit_string(base, digits);
    if (negative) {
        const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
        if (bits.size() > w) bits = bits.substr(bits.size() - w);
        else bits = std::string(w - bits.size(), '0') + bits;
        for (char& c : bits) c = c == '1' ? '0' : '1';
        for (size_t k = bits.size(); k-- > 0;) {
            if (bits[k] == '0') {
                bits[k] = '1';
                break;
            }
            bits[k] = '0';
        }
    }
    std::vector<BitState> lsb_first;
    for (size_t k = bits.size(); k-- > 0;) lsb_first.push_back(bits[k] == '1' ? BitState::One : BitState::Zero);
    return bit_lambda(width, lsb_first);
}

int base_radix(char base) {
    switch (base) {
        case 'b': return 2;
        case 'o': return 8;
        case 'h': return 16;
        default: return 10;
    }
}

}  // namespace

std::string StatementCodeGenerator::convert_sv_literal_to_cpp(const std::string& literal) {
    const size_t apostrophe = literal.find('\'');
    if (literal.empty() || apostrophe == std::string::npos || apostrophe + 1 >= literal.size()) return literal;
    const std::string width_text = literal.substr(0, apostrophe);
    size_t pos = apostrophe + 1;
    if ((literal[pos] == 's' || literal[pos] == 'S') && pos + 1 < literal.size()) ++pos;
    const char base = static_cast<char>(std::tolower(static_cast<unsigned char>(literal[pos])));
    std::string digits;
    for (char c : literal.substr(pos + 1))
        if (c != '_') digits += c == '?' ? 'z' : c;  // "?" is the z digit

    const auto width_value = text::read_int32(width_text);
    if (!width_value) return literal;
    const int32_t width = *width_value;

    bool negative = false;
    if (!digits.empty() && digits[0] == '-') {
        negative = true;
        digits.erase(0, 1);
    }

    bool has_x = false, has_z = false, all_unknown = true;
    for (char c : digits) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        has_x = has_x || lower == 'x';
        has_z = has_z || lower == 'z';
        all_unknown = all_unknown && (lower == 'x' || lower == 'z');
    }

    if (has_x || has_z) {
        if (all_unknown && !has_x) {
            if (width == 1) return "core::Logic4(core::Logic4State::Z)";
            return bit_lambda(width, std::vector<BitState>(width > 0 ? static_cast<size_t>(width) : 0, BitState::Z));
        }
        if (all_unknown && !has_z) {
            if (width == 1) return "core::Logic4(core::Logic4State::X)";
            return "core::Value4(" + width_text + ")";
        }
        if (base == 'h') return bit_lambda(width, unknown_digit_bits(digits, 4));
        if (base == 'b') return bit_lambda(width, unknown_digit_bits(digits, 1));
        if (base == 'o') return bit_lambda(width, unknown_digit_bits(digits, 3));
        // A decimal value with an unknown digit among known ones has no known bits.
        if (width == 1) return "core::Logic4(core::Logic4State::X)";
        return "core::Value4(" + width_text + ")";
    }

    if (width > 64) return wide_literal(width, base, digits, negative);
    if (base != 'b' && base != 'd' && base != 'h' && base != 'o') return literal;

    std::string cpp_digits;
    switch (base) {
        case 'b': cpp_digits = "0b" + digits; break;
        case 'h': cpp_digits = "0x" + digits; break;
        case 'o': cpp_digits = "0" + digits; break;
        default: {
            const size_t first = digits.find_first_not_of('0');
            cpp_digits = first == std::string::npos ? (digits.empty() ? std::string() : "0") : digits.substr(first);
        }
    }
    const auto parsed = text::read_uint64(digits, base_radix(base));
    const int radix = base_radix(base);
    const bool digits_valid = !digits.empty() && std::all_of(digits.begin(), digits.end(), [&](char c) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const int v = text::is_digit(c) ? c - '0' : (lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : 99);
        return v < radix;
    });
    if (digits_valid && !parsed && width > 1) {
        // Digits beyond 64 bits: keep the low W bits of the exact value.
        return wide_literal(width, base, digits, negative);
    }
    const uint64_t value = parsed.value_or(0);
    if (negative) cpp_digits = "-" + cpp_digits;
    if (width == 1) return value != 0 ? "core::Logic4(true)" : "core::Logic4(false)";
    std::string suffix;
    if (base != 'd') suffix = "ULL";
    else if (!negative && value >= 2147483648ULL) suffix = "ULL";
    return "core::Value4(" + width_text + ", " + cpp_digits + suffix + ")";
}

bool StatementCodeGenerator::is_numeric_literal(const std::string& t) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t int_digits = 0, frac_digits = 0;
    while (i < t.size() && text::is_digit(t[i])) ++i, ++int_digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && text::is_digit(t[i])) ++i, ++frac_digits;
    }
    if (int_digits == 0 && frac_digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t exp_digits = 0;
        while (i < t.size() && text::is_digit(t[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    while (i < t.size() && std::string_view("fFlLuU").find(t[i]) != std::string_view::npos) ++i;
    return i == t.size();
}

bool StatementCodeGenerator::is_sv_literal(const std::string& t) {
    if (t.size() < 3) return false;
    const size_t apostrophe = t.find('\'');
    if (apostrophe == std::string::npos || apostrophe == 0) return false;
    for (size_t i = 0; i < apostrophe; ++i)
        if (!text::is_digit(t[i])) return false;
    if (apostrophe + 2 >= t.size()) return false;
    const char base = static_cast<char>(std::tolower(static_cast<unsigned char>(t[apostrophe + 1])));
    if (base != 'b' && base != 'd' && base != 'h' && base != 'o') return false;
    auto value_char = [](char c) {
        return text::is_hex_digit(c) || c == '?' || c == 'x' || c == 'X' || c == 'z' || c == 'Z' || c == '_';
    };
    for (size_t i = apostrophe + 2; i < t.size(); ++i) {
        if (i == apostrophe + 2 && t[i] == '-') continue;
        if (!value_char(t[i])) return false;
    }
    return true;
}

bool StatementCodeGenerator::is_cpp_literal(const std::string& t) {
    if (t.size() < 3 || t[0] != '0') return false;
    if (t[1] == 'b' || t[1] == 'B')
        return std::all_of(t.begin() + 2, t.end(), [](char c) { return c == '0' || c == '1'; });
    if (t[1] == 'x' || t[1] == 'X') return std::all_of(t.begin() + 2, t.end(), text::is_hex_digit);
    return false;
}

bool is_value4_expression(const std::string& input) {
    size_t start = 0, end = input.size();
    auto trimmable = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (start < end && trimmable(input[start])) ++start;
    while (end > start && trimmable(input[end - 1])) --end;
    const std::string t = input.substr(start, end - start);
    if (t.empty()) return false;
    if (t.back() == '_') return true;
    if (contains(t, ".to_uint64()") || contains(t, ".to_svLogic()")) return false;
    for (const char* marker : {"core::Value4(", "core::Logic4(", "Value4::concat(", ".slice(", ".slice_up(", ".slice_down("})
        if (contains(t, marker)) return true;
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i] != '_' || !text::is_alnum(t[i - 1])) continue;
        if (i + 1 == t.size() || !text::is_ident_char(t[i + 1])) return true;
    }
    return false;
}

std::string convert_value4_to_dpi_type(const std::string& expr, const std::string& dpi_type, uint32_t width) {
    // Reals, strings and chandles are passed as they are.
    if (dpi_type == "real" || dpi_type == "shortreal" || dpi_type == "realtime" || dpi_type == "string" ||
        dpi_type == "chandle")
        return expr;
    // Packed vectors go as svBitVecVal or svLogicVecVal units held for the call.
    if (DPICodeGenerator::is_packed_vector(dpi_type, width)) {
        // The value itself, not an integer read of it, so that x and z bits reach C.
        const std::string read = ".to_uint64()";
        const bool integer_read = expr.size() > read.size() && text::ends_with(expr, read);
        return "korvel::dpi::PackedArgument(" + (integer_read ? expr.substr(0, expr.size() - read.size()) : expr) + ", " + std::to_string(width) + ", " +
               (DPICodeGenerator::is_four_state(dpi_type) ? "true).logic()" : "false).bits()");
    }
    // An argument of unknown type or width goes as the 32-bit int of an untyped argument.
    const std::string c_type =
        dpi_type.empty() ? "int32_t" : DPICodeGenerator::get_c_type(dpi_type, width == 0 ? 32 : width);
    // Vectors wider than 64 bits are passed by reference, not as a C integer.
    if (c_type == "void*" || c_type == "void") return expr;
    // A one-bit four-state argument carries its bit in the svLogic encoding (0, 1, z = 2, x = 3).
    const bool four_state = dpi_type == "logic" || dpi_type == "reg";
    const char* read = width == 1 && four_state ? ".to_svLogic()" : ".to_uint64()";
    return "static_cast<" + c_type + ">((" + expr + ")" + read + ")";
}

}  // namespace korvel::codegen
