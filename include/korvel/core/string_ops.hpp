#pragma once

// Operations of SystemVerilog `string` values (IEEE 1800 6.16) for the generated models:
// conversions to and from integral values, comparisons and the built-in methods. Strings are
// std::string; integral results are Value4 of the method's type (int: 32 bits, getc: 8 bits).

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "korvel/core/value4.hpp"
#include "korvel/core/value4_expression.hpp"

namespace korvel::core::str {

// An integral value as a string: its bytes from the most significant end, each a character;
// zero bytes are left out (IEEE 1800 6.16). x and z bits count as 0.
inline std::string from_bits(const Value4& value) {
    const Value4 v = ex::known_ones(value);
    std::string out;
    const uint32_t w = v.width();
    for (uint32_t k = (w + 7) / 8; k-- > 0;) {
        const uint32_t low = k * 8;
        const auto c = static_cast<unsigned char>(v.slice(std::min(w - 1, low + 7), low).to_uint64());
        if (c != 0) out += static_cast<char>(c);
    }
    return out;
}

// A string as an integral value of w bits: the last character in the lowest byte, characters
// beyond the width dropped from the left, zero-filled on the left.
inline Value4 to_bits(const std::string& s, uint32_t w) {
    Value4 r(w, 0u);
    const uint32_t n = static_cast<uint32_t>(std::min<std::size_t>(s.size(), (w + 7) / 8));
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t low = k * 8;
        const auto c = static_cast<unsigned char>(s[s.size() - 1 - k]);
        r.set_slice_up(low, std::min<uint32_t>(8, w - low), Value4(8, static_cast<uint64_t>(c)).slice(std::min<uint32_t>(7, w - low - 1), 0));
    }
    return r;
}

inline Value4 truth(bool b) { return Value4(1, b ? 1u : 0u); }

// Comparisons order the characters as unsigned bytes (std::string's order).
inline Value4 eq(const std::string& a, const std::string& b) { return truth(a == b); }
inline Value4 ne(const std::string& a, const std::string& b) { return truth(a != b); }
inline Value4 lt(const std::string& a, const std::string& b) { return truth(a < b); }
inline Value4 le(const std::string& a, const std::string& b) { return truth(a <= b); }
inline Value4 gt(const std::string& a, const std::string& b) { return truth(a > b); }
inline Value4 ge(const std::string& a, const std::string& b) { return truth(a >= b); }

inline Value4 int_value(int64_t v) { return Value4(32, static_cast<uint64_t>(v) & 0xffffffffu); }

inline Value4 len(const std::string& s) { return int_value(static_cast<int64_t>(s.size())); }

inline bool in_range(const std::string& s, std::optional<int64_t> i) {
    return i && *i >= 0 && *i < static_cast<int64_t>(s.size());
}

// s.getc(i) and s[i]: the character, or 0 when i is unknown or outside the string.
inline Value4 getc(const std::string& s, std::optional<int64_t> i) {
    if (!in_range(s, i)) return Value4(8, 0u);
    return Value4(8, static_cast<uint64_t>(static_cast<unsigned char>(s[static_cast<std::size_t>(*i)])));
}

// s.putc(i, c) and s[i] = c: nothing changes for an index outside the string or a zero
// character (IEEE 1800 6.16.2).
inline void putc(std::string& s, std::optional<int64_t> i, const Value4& c) {
    const auto ch = static_cast<unsigned char>(ex::known_ones(c).to_uint64() & 0xff);
    if (in_range(s, i) && ch != 0) s[static_cast<std::size_t>(*i)] = static_cast<char>(ch);
}

// The string after s.putc(i, c).
inline std::string with_char(std::string s, std::optional<int64_t> i, const Value4& c) {
    putc(s, i, c);
    return s;
}

inline std::string toupper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
inline std::string tolower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// s.compare(t), as C's strcmp: the difference of the first characters that differ (a string
// that ends first counting as a zero character), zero when the strings are equal.
inline Value4 compare(const std::string& a, const std::string& b) {
    for (std::size_t k = 0;; ++k) {
        const int x = k < a.size() ? static_cast<unsigned char>(a[k]) : 0;
        const int y = k < b.size() ? static_cast<unsigned char>(b[k]) : 0;
        if (x != y || x == 0) return int_value(x - y);
    }
}
inline Value4 icompare(const std::string& a, const std::string& b) { return compare(tolower(a), tolower(b)); }

// s.substr(i, j): characters i to j, or "" when they are not all inside the string.
inline std::string substr(const std::string& s, std::optional<int64_t> i, std::optional<int64_t> j) {
    if (!i || !j || *i < 0 || *j < *i || *j >= static_cast<int64_t>(s.size())) return {};
    return s.substr(static_cast<std::size_t>(*i), static_cast<std::size_t>(*j - *i + 1));
}

// s.atoi(), atohex, atooct, atobin: the leading digits of the base (underscores skipped, a
// leading minus sign for decimal), 0 when there are none.
inline Value4 to_integer(const std::string& s, int base) {
    std::string digits;
    for (char c : s) {
        if (c == '_') continue;
        const auto u = static_cast<unsigned char>(c);
        const int d = std::isdigit(u) ? c - '0' : std::isxdigit(u) ? std::tolower(u) - 'a' + 10 : 99;
        if (d >= base && !(digits.empty() && c == '-' && base == 10)) break;
        digits += c;
    }
    return int_value(std::strtoll(digits.c_str(), nullptr, base));
}

inline double atoreal(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

// s.itoa(i), hextoa, octtoa, bintoa: the digits of an integer (decimal signed).
inline std::string from_integer(const Value4& value, int base, bool is_signed) {
    const Value4 v = ex::known_ones(value);
    if (base == 10) {
        const int64_t n = is_signed ? v.to_int64() : static_cast<int64_t>(v.to_uint64());
        return std::to_string(n);
    }
    uint64_t n = v.to_uint64();
    if (n == 0) return "0";
    const unsigned bits = base == 16 ? 4 : base == 8 ? 3 : 1;
    std::string out;
    for (; n != 0; n >>= bits) out.insert(out.begin(), "0123456789abcdef"[n & ((1u << bits) - 1)]);
    return out;
}

inline std::string realtoa(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

inline std::string replicate(const std::string& s, uint32_t count) {
    std::string out;
    for (uint32_t k = 0; k < count; ++k) out += s;
    return out;
}

// ---- $sformatf ---------------------------------------------------------------------------

// One argument of a formatted string: an integral value with its signedness, a real or a string.
struct FormatArg {
    enum class Kind { Integral, Real, String };
    Kind kind = Kind::Integral;
    Value4 value;
    bool is_signed = false;
    double real = 0.0;
    std::string text;

    FormatArg(Value4 v, bool s) : kind(Kind::Integral), value(std::move(v)), is_signed(s) {}
    explicit FormatArg(double r) : kind(Kind::Real), real(r) {}
    explicit FormatArg(std::string t) : kind(Kind::String), text(std::move(t)) {}
};

namespace detail {

// The digit of `bits` consecutive bits from `low`: x or z when all of them are, X or Z when
// some are, else the value (IEEE 1800 21.2.1.3).
inline char radix_digit(const Value4& v, uint32_t low, uint32_t bits) {
    uint32_t x = 0, z = 0, value = 0;
    const uint32_t n = std::min(bits, v.width() - low);
    for (uint32_t k = 0; k < n; ++k) {
        const Logic4State b = v.get_bit(low + k);
        if (b == Logic4State::X) ++x;
        else if (b == Logic4State::Z) ++z;
        else if (b == Logic4State::ONE && k < 4) value |= 1u << k;
    }
    if (x == n) return 'x';
    if (z == n) return 'z';
    if (x != 0) return 'X';
    if (z != 0) return 'Z';
    return "0123456789abcdef"[value];
}

// Digits of base 2, 8 or 16, all of them (full width) or without leading zeros.
inline std::string radix_digits(const Value4& v, uint32_t bits, bool minimal) {
    std::string out;
    const uint32_t w = std::max<uint32_t>(v.width(), 1);
    for (uint32_t low = 0; low < w; low += bits) out.insert(out.begin(), radix_digit(v, low, bits));
    if (minimal) {
        const std::size_t first = out.find_first_not_of('0');
        out = first == std::string::npos ? "0" : out.substr(first);
    }
    return out;
}

// Unsigned decimal digits of a known value of any width.
inline std::string decimal_digits(const Value4& v) {
    std::vector<uint32_t> words;
    for (uint32_t low = 0; low < v.width(); low += 32)
        words.push_back(static_cast<uint32_t>(v.slice(std::min(v.width() - 1, low + 31), low).to_uint64()));
    std::string out;
    for (;;) {
        uint64_t rest = 0;
        bool zero = true;
        for (std::size_t k = words.size(); k-- > 0;) {
            const uint64_t cur = (rest << 32) | words[k];
            words[k] = static_cast<uint32_t>(cur / 10);
            rest = cur % 10;
            zero = zero && words[k] == 0;
        }
        out.insert(out.begin(), static_cast<char>('0' + rest));
        if (zero) return out;
    }
}

inline std::string decimal(const Value4& v, bool is_signed) {
    if (v.has_unknown()) {
        const std::string digits = radix_digits(v, std::max<uint32_t>(v.width(), 1), false);
        return digits;  // one digit for the whole value: x, z, X or Z
    }
    if (is_signed && v.width() > 0 && v.get_bit(v.width() - 1) == Logic4State::ONE)
        return "-" + decimal_digits(Value4::neg(v));
    return decimal_digits(v);
}

// Characters of the widest decimal value of w bits (a sign included for signed values):
// the width %d pads to.
inline std::size_t decimal_size(uint32_t w, bool is_signed) {
    if (w == 0) return 1;
    Value4 top(w, 0u);
    for (uint32_t k = 0; k < (is_signed ? w - 1 : w); ++k) top.set_bit(k, Logic4State::ONE);
    return decimal_digits(top).size() + (is_signed ? 1 : 0);
}

inline Value4 integral_of(const FormatArg& a) {
    if (a.kind == FormatArg::Kind::Integral) return a.value;
    if (a.kind == FormatArg::Kind::Real) return Value4(64, static_cast<uint64_t>(static_cast<int64_t>(a.real)));
    return to_bits(a.text, static_cast<uint32_t>(std::max<std::size_t>(a.text.size(), 1) * 8));
}

inline double real_of(const FormatArg& a) {
    if (a.kind == FormatArg::Kind::Real) return a.real;
    if (a.kind == FormatArg::Kind::Integral) return ex::to_real(a.value, a.is_signed);
    return 0.0;
}

inline std::string padded(std::string text, std::size_t width, bool left, char fill) {
    if (text.size() >= width) return text;
    const std::string pad(width - text.size(), fill);
    if (left) return text + std::string(width - text.size(), ' ');
    if (fill == '0' && !text.empty() && text[0] == '-') return "-" + pad + text.substr(1);
    return pad + text;
}

}  // namespace detail

// The text of a format with its arguments, as $sformatf and $display write it: %d %h %x %o
// %b %c %s %e %f %g %t and %%, a '-' flag, a width (a leading 0 fills with zeros), a precision
// for reals. %d
// without a width pads to the widest value of the argument's size; %h, %o and %b show every
// digit; a 0 width shows the fewest characters.
inline std::string format(const std::string& f, std::initializer_list<FormatArg> list) {
    const std::vector<FormatArg> args(list);
    std::size_t next = 0;
    std::string out;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%' || i + 1 >= f.size()) {
            out += f[i];
            continue;
        }
        std::size_t j = i + 1;
        const bool left = f[j] == '-';
        if (left) ++j;
        const bool zero_fill = j < f.size() && f[j] == '0';
        std::optional<std::size_t> width;
        for (; j < f.size() && std::isdigit(static_cast<unsigned char>(f[j])); ++j)
            width = width.value_or(0) * 10 + static_cast<std::size_t>(f[j] - '0');
        int precision = -1;
        if (j < f.size() && f[j] == '.') {
            precision = 0;
            for (++j; j < f.size() && std::isdigit(static_cast<unsigned char>(f[j])); ++j) precision = precision * 10 + (f[j] - '0');
        }
        if (j >= f.size()) {
            out += f.substr(i);
            break;
        }
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(f[j])));
        i = j;
        if (c == '%') {
            out += '%';
            continue;
        }
        if (c == 'm') continue;  // no hierarchical name inside a formatted string
        if (next >= args.size()) break;
        const FormatArg& a = args[next++];
        const bool minimal = width && *width == 0;
        std::string text;
        switch (c) {
            case 'd':
            case 't': {
                const Value4 v = detail::integral_of(a);
                const bool is_signed = a.kind == FormatArg::Kind::Real || a.is_signed;
                text = detail::decimal(v, is_signed);
                if (!width) width = detail::decimal_size(v.width(), is_signed);
                break;
            }
            case 'h': case 'x': case 'o': case 'b': {
                const uint32_t bits = c == 'b' ? 1 : c == 'o' ? 3 : 4;
                text = detail::radix_digits(detail::integral_of(a), bits, minimal);
                break;
            }
            case 'c':
                text = std::string(1, static_cast<char>(ex::known_ones(detail::integral_of(a)).to_uint64() & 0xff));
                break;
            case 's':
                text = a.kind == FormatArg::Kind::String ? a.text : from_bits(detail::integral_of(a));
                break;
            case 'e': case 'f': case 'g': {
                char buffer[512];
                const char spec[] = {'%', '.', '*', c, '\0'};
                std::snprintf(buffer, sizeof buffer, spec, precision < 0 ? 6 : precision, detail::real_of(a));
                text = buffer;
                break;
            }
            default:
                text = std::string("%") + f[j];
                --next;
                break;
        }
        out += detail::padded(std::move(text), width.value_or(0), left, zero_fill && !left ? '0' : ' ');
    }
    return out;
}

}  // namespace korvel::core::str
