// sv_helpers.hpp: run-time helpers that generated module code calls besides the
// four-state value types (arrays, array queries, enumerations, streaming,
// $clog2/$countones, extension markers, case matching, net resolution, memory
// file tasks).

#include "codegen/generated_text.hpp"
#include "codegen/main_generator.hpp"

namespace korvel::codegen {
namespace {

// The constants from here on are raw strings: this program only copies them, so a mistake in them
// shows up when the generated header is compiled, not here. The two korvel headers must come
// before the later blocks, which use Value4 and Logic4 throughout. The stream headers are not in
// this list, as the memory file block brings its own.
constexpr const char* kIncludes = R"(#include <vector>
#include <unordered_map>
#include <initializer_list>
#include <utility>  // std::declval
#include <bit>      // std::bit_cast for $realtobits / $bitstoreal
#include <cmath>    // math functions ($ln, $sqrt, $pow, ...)
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include "korvel/core/value4.hpp"
#include "korvel/core/logic4.hpp"

)";

// In both classes the non-const operator[] returns a reference and the const one a value, which
// decides how absent elements behave. AssociativeArray inserts a zero element to have something to
// refer to, so even a read through a non-const object adds the key; the const form leaves the map
// alone. SvArray never grows on access: index 9 of an 8-element array refers to the discard slot.
// That slot is one per thread for all SvArrays, and is rebuilt each time because element widths
// differ and an earlier lost write must not be read back.
constexpr const char* kArrays = R"(// SystemVerilog associative array with 64-bit keys; absent keys read as zero.
class AssociativeArray {
public:
    explicit AssociativeArray(uint32_t elem_width) : elem_width_(elem_width) {}

    korvel::core::Value4& operator[](uint64_t key) {
        auto it = data_.find(key);
        if (it == data_.end()) it = data_.emplace(key, korvel::core::Value4(elem_width_, 0)).first;
        return it->second;
    }
    korvel::core::Value4 operator[](uint64_t key) const {
        auto it = data_.find(key);
        return it == data_.end() ? korvel::core::Value4(elem_width_, 0) : it->second;
    }
    korvel::core::Value4& operator[](const korvel::core::Value4& key) { return (*this)[key.to_uint64()]; }
    korvel::core::Value4 operator[](const korvel::core::Value4& key) const { return (*this)[key.to_uint64()]; }
    korvel::core::Value4& operator[](const korvel::core::Logic4& key) { return (*this)[key.is_one() ? 1u : 0u]; }
    korvel::core::Value4 operator[](const korvel::core::Logic4& key) const { return (*this)[key.is_one() ? 1u : 0u]; }

    uint32_t elem_width_;
    std::unordered_map<uint64_t, korvel::core::Value4> data_;
};

// Bounds-safe unpacked array: out-of-range reads give zero, writes are lost.
class SvArray {
public:
    SvArray(uint32_t elem_width, size_t size) : elem_width_(elem_width), data_(size, korvel::core::Value4(elem_width, 0)) {}
    SvArray(uint32_t elem_width, size_t size, const korvel::core::Value4& init)
        : elem_width_(elem_width), data_(size, init) {}
    SvArray(uint32_t elem_width, std::initializer_list<korvel::core::Value4> init)
        : elem_width_(elem_width), data_(init) {}

    SvArray& operator=(std::initializer_list<korvel::core::Value4> init) {
        data_.assign(init);
        return *this;
    }

    korvel::core::Value4& operator[](uint64_t idx) {
        if (idx < data_.size()) return data_[idx];
        // Per-thread discard slot, fresh for every out-of-range access.
        thread_local std::optional<korvel::core::Value4> discard;
        discard.emplace(elem_width_, 0);
        return *discard;
    }
    korvel::core::Value4 operator[](uint64_t idx) const {
        return idx < data_.size() ? data_[idx] : korvel::core::Value4(elem_width_, 0);
    }
    korvel::core::Value4& operator[](const korvel::core::Value4& idx) {
        return idx.has_unknown() ? (*this)[uint64_t{data_.size()}] : (*this)[idx.to_uint64()];
    }
    korvel::core::Value4 operator[](const korvel::core::Value4& idx) const {
        return idx.has_unknown() ? korvel::core::Value4(elem_width_, 0) : (*this)[idx.to_uint64()];
    }
    korvel::core::Value4& operator[](const korvel::core::Logic4& idx) { return (*this)[idx.is_one() ? 1u : 0u]; }
    korvel::core::Value4 operator[](const korvel::core::Logic4& idx) const { return (*this)[idx.is_one() ? 1u : 0u]; }

    size_t size() const { return data_.size(); }

    uint32_t elem_width_;
    std::vector<korvel::core::Value4> data_;
};

)";

// The overloads sort their arguments into SvArray, std::vector and packed types, a packed type
// being one whose const object has width(). SvArray has size() but no width(), so it does not
// satisfy SvPacked and needs its own overloads. Dimension counts come from the type alone and
// recurse through nested vectors: a vector of vectors of Value4 has 2 unpacked dimensions and 3 in
// all. sv_high converts to signed before subtracting, so 8 elements give 7 and an empty array
// gives -1 instead of a huge unsigned number.
constexpr const char* kQueries = R"(// ---- Array queries ($high, $left, $size, $dimensions, $unpacked_dimensions, $bits)
// Bounds are index based: left and high are both the last index.

template <typename T>
concept SvPacked = requires(const T& t) { t.width(); };

template <typename T>
struct SvDimensionCount {
    static constexpr uint32_t all = 1;       // a packed element counts one dimension
    static constexpr uint32_t unpacked = 0;  // and no unpacked one
};
template <typename T, typename A>
struct SvDimensionCount<std::vector<T, A>> {
    static constexpr uint32_t all = 1 + SvDimensionCount<T>::all;
    static constexpr uint32_t unpacked = 1 + SvDimensionCount<T>::unpacked;
};
template <>
struct SvDimensionCount<SvArray> {
    static constexpr uint32_t all = 1;
    static constexpr uint32_t unpacked = 1;
};

inline int64_t sv_high(const SvArray& a) { return static_cast<int64_t>(a.size()) - 1; }
template <typename T>
int64_t sv_high(const std::vector<T>& v) { return static_cast<int64_t>(v.size()) - 1; }
template <SvPacked T>
int64_t sv_high(const T& v) { return static_cast<int64_t>(v.width()) - 1; }

inline int64_t sv_left(const SvArray& a) { return sv_high(a); }
template <typename T>
int64_t sv_left(const std::vector<T>& v) { return sv_high(v); }
template <SvPacked T>
int64_t sv_left(const T& v) { return sv_high(v); }

inline int64_t sv_size(const SvArray& a) { return static_cast<int64_t>(a.size()); }
template <typename T>
int64_t sv_size(const std::vector<T>& v) { return static_cast<int64_t>(v.size()); }
template <SvPacked T>
int64_t sv_size(const T& v) { return static_cast<int64_t>(v.width()); }

template <typename T>
uint32_t sv_dimensions(const T&) { return SvDimensionCount<T>::all; }
template <typename T>
uint32_t sv_unpacked_dimensions(const T&) { return SvDimensionCount<T>::unpacked; }

inline uint64_t sv_bits(const SvArray& a) {
    return a.size() == 0 ? 0 : static_cast<uint64_t>(a.size()) * a.data_[0].width();
}
template <SvPacked T>
uint64_t sv_bits(const T& v) { return v.width(); }
template <typename T>
uint64_t sv_bits(const std::vector<T>& v) {
    return v.empty() ? 0 : static_cast<uint64_t>(v.size()) * sv_bits(v[0]);
}

)";

// Enumeration stepping without a value list wraps by masking: in 3 bits, 7 + 1 = 8 masks to 0, and
// 0 - 1 masks to 7. The mask treats 64 bits and more apart because shifting a 64-bit value by 64
// is undefined. With a list such as {1, 4, 9}, next of 4 is 9 and next of 9 wraps to 1, while prev
// of 1 wraps to 9. A value outside the list moves to its neighbour: from 5, next gives 9 and prev
// gives 4. An empty list returns the value unchanged.
constexpr const char* kScalars = R"(// ---- Scalar helpers

// Case equality of two-state operands by value; an x or z bit makes it false.
inline bool sv_case_eq(const korvel::core::Value4& a, const korvel::core::Value4& b) {
    if (a.has_unknown() || b.has_unknown()) return false;
    return a.to_uint64() == b.to_uint64();
}
template <typename A, typename B>
bool sv_case_eq(const A& a, const B& b) { return static_cast<bool>(a == b); }

template <typename T>
    requires std::is_arithmetic_v<T>
double sv_to_real(T v) { return static_cast<double>(v); }
inline double sv_to_real(const korvel::core::Value4& v) { return static_cast<double>(static_cast<int64_t>(v.to_uint64())); }
inline double sv_to_real(const korvel::core::Logic4& v) { return v.is_one() ? 1.0 : 0.0; }

// Enumeration stepping for enumerations whose values run from 0 to 2^w - 1.
inline uint64_t sv_enum_mask(uint32_t w) { return w >= 64 ? ~uint64_t{0} : (uint64_t{1} << w) - 1; }
template <SvPacked T>
korvel::core::Value4 sv_enum_first(const T& x) { return korvel::core::Value4(x.width(), 0); }
template <SvPacked T>
korvel::core::Value4 sv_enum_last(const T& x) { return korvel::core::Value4(x.width(), sv_enum_mask(x.width())); }
// The member count 2^w, in a value wide enough to hold it.
template <SvPacked T>
korvel::core::Value4 sv_enum_num(const T& x) {
    const uint32_t w = x.width();
    if (w >= 64) return korvel::core::Value4(w + 1, 0);
    const uint32_t result_width = w + 1 > 32 ? w + 1 : 32;
    return korvel::core::Value4(result_width, uint64_t{1} << w);
}
template <SvPacked T>
korvel::core::Value4 sv_enum_next(const T& x) {
    return korvel::core::Value4(x.width(), (x.to_uint64() + 1) & sv_enum_mask(x.width()));
}
template <SvPacked T>
korvel::core::Value4 sv_enum_prev(const T& x) {
    return korvel::core::Value4(x.width(), (x.to_uint64() - 1) & sv_enum_mask(x.width()));
}
// Explicit-valued enumerations: `values` sorted ascending (compared as unsigned).
template <SvPacked T>
korvel::core::Value4 sv_enum_next(const T& x, const std::vector<int64_t>& values) {
    if (values.empty()) return korvel::core::Value4(x.width(), x.to_uint64());
    const uint64_t v = x.to_uint64();
    for (int64_t candidate : values) {
        if (static_cast<uint64_t>(candidate) > v) return korvel::core::Value4(x.width(), static_cast<uint64_t>(candidate));
    }
    return korvel::core::Value4(x.width(), static_cast<uint64_t>(values.front()));
}
template <SvPacked T>
korvel::core::Value4 sv_enum_prev(const T& x, const std::vector<int64_t>& values) {
    if (values.empty()) return korvel::core::Value4(x.width(), x.to_uint64());
    const uint64_t v = x.to_uint64();
    for (size_t i = 0; i < values.size(); ++i) {
        if (static_cast<uint64_t>(values[i]) >= v) {
            const int64_t chosen = i == 0 ? values.back() : values[i - 1];
            return korvel::core::Value4(x.width(), static_cast<uint64_t>(chosen));
        }
    }
    return korvel::core::Value4(x.width(), static_cast<uint64_t>(values.back()));
}

// Streaming operator {<<slice{value}}: slices taken from bit 0 upwards are
// placed in reverse order; bits that would land beyond the width are dropped.
inline korvel::core::Value4 sv_stream_reverse(const korvel::core::Value4& value, uint32_t slice) {
    const uint32_t w = value.width();
    if (slice == 0 || slice >= w) return value;
    const uint32_t n = (w + slice - 1) / slice;
    korvel::core::Value4 result(w, 0);
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t target = static_cast<uint64_t>(n - 1 - i) * slice;
        for (uint32_t b = 0; b < slice; ++b) {
            const uint64_t src = static_cast<uint64_t>(i) * slice + b;
            const uint64_t dst = target + b;
            if (src >= w || dst >= w) continue;
            result.set_bit(dst, value.get_bit(src));
        }
    }
    return result;
}
template <typename T>
T sv_stream_reverse(const T& value, uint32_t) { return value; }

inline uint32_t sv_clog2_uint64(uint64_t v) {
    return v <= 1 ? 0 : static_cast<uint32_t>(std::bit_width(v - 1));
}
inline uint32_t sv_clog2(const korvel::core::Value4& x) { return sv_clog2_uint64(x.to_uint64()); }
inline uint32_t sv_clog2(const korvel::core::Logic4& x) { return sv_clog2_uint64(x.to_uint64()); }
template <std::integral T>
uint32_t sv_clog2(T x) { return sv_clog2_uint64(static_cast<uint64_t>(x)); }

inline uint32_t sv_countones(const korvel::core::Value4& v) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < v.word_count(); ++i) count += std::popcount(v.aval_word(i) & ~v.bval_word(i));
    return count;
}
inline uint32_t sv_countones(const korvel::core::Logic4& v) { return v.is_one() ? 1u : 0u; }
// $onehot, $onehot0 (counting the bits that are 1) and $isunknown (any bit x or z).
template <typename T>
korvel::core::Logic4 sv_onehot(const T& v) { return korvel::core::Logic4(sv_countones(v) == 1u); }
template <typename T>
korvel::core::Logic4 sv_onehot0(const T& v) { return korvel::core::Logic4(sv_countones(v) <= 1u); }
template <typename T>
korvel::core::Logic4 sv_isunknown(const T& v) { return korvel::core::Logic4(v.has_unknown()); }

// Extension markers left by code generation: zero or sign extension to `width`.
inline korvel::core::Value4 __zext(const korvel::core::Value4& v, uint32_t width) { return v.zero_extend(width); }
inline korvel::core::Value4 __zext(const korvel::core::Logic4& v, uint32_t width) {
    return korvel::core::Value4(v).zero_extend(width);
}
inline korvel::core::Value4 __zext(int v, uint32_t width) {
    return korvel::core::Value4(32, static_cast<uint32_t>(v)).zero_extend(width);
}
inline korvel::core::Value4 __zext(uint64_t v, uint32_t width) { return korvel::core::Value4(64, v).zero_extend(width); }
inline korvel::core::Value4 __sext(const korvel::core::Value4& v, uint32_t width) { return v.sign_extend(width); }
inline korvel::core::Value4 __sext(const korvel::core::Logic4& v, uint32_t width) {
    return korvel::core::Value4(v).sign_extend(width);
}
inline korvel::core::Value4 __sext(int v, uint32_t width) {
    return korvel::core::Value4(32, static_cast<uint32_t>(v)).sign_extend(width);
}

)";

// match() compares 32 bits at a time: the differences of both planes are joined, and the ignored
// positions masked out. Take selector 1010 and item 1z10. The item's value plane is 1110 and its
// unknown plane 0100, so both planes differ in 0100. Identity ignores nothing and reports no
// match; IgnoreZ finds 0100 set in both planes of the item, masks it and reports a match. A
// changed encoding of x and z in Value4 would break the IgnoreZ mask, which relies on z having
// both planes set.
constexpr const char* kCaseMatching = R"(// ---- Case matching of case, casez and casex items (IEEE 1800 12.5)
// Both operands, of any width and of any four-state or integral type, are
// compared as four-state values zero-extended to the wider width. The forms
// differ only in the bit positions they ignore: case ignores none (x matches
// only x and z only z), casez ignores positions holding z on either side, casex
// positions holding x or z on either side.

namespace sv_case_detail {
enum class Form { Identity, IgnoreZ, IgnoreXZ };

template <typename T>
korvel::core::Value4 operand(const T& x) {
    korvel::core::Value4 v;  // width 0: takes the width of the assigned value
    v = x;
    return v;
}
inline const korvel::core::Value4& operand(const korvel::core::Value4& x) { return x; }

// Words above an operand's width read as zero, which is the zero extension.
// A bit is z when both of its planes are set and x when only the unknown one is.
inline bool match(const korvel::core::Value4& a, const korvel::core::Value4& b, Form form) {
    const uint32_t words = a.word_count() > b.word_count() ? a.word_count() : b.word_count();
    for (uint32_t i = 0; i < words; ++i) {
        const uint32_t a_value = a.aval_word(i), a_unknown = a.bval_word(i);
        const uint32_t b_value = b.aval_word(i), b_unknown = b.bval_word(i);
        uint32_t ignored = 0;
        if (form == Form::IgnoreZ) ignored = (a_value & a_unknown) | (b_value & b_unknown);
        if (form == Form::IgnoreXZ) ignored = a_unknown | b_unknown;
        if (((a_value ^ b_value) | (a_unknown ^ b_unknown)) & ~ignored) return false;
    }
    return true;
}
}  // namespace sv_case_detail

template <typename A, typename B>
bool sv_case_match(const A& a, const B& b) {
    return sv_case_detail::match(sv_case_detail::operand(a), sv_case_detail::operand(b),
                                 sv_case_detail::Form::Identity);
}
template <typename A, typename B>
bool sv_casez_match(const A& a, const B& b) {
    return sv_case_detail::match(sv_case_detail::operand(a), sv_case_detail::operand(b),
                                 sv_case_detail::Form::IgnoreZ);
}
template <typename A, typename B>
bool sv_casex_match(const A& a, const B& b) {
    return sv_case_detail::match(sv_case_detail::operand(a), sv_case_detail::operand(b),
                                 sv_case_detail::Form::IgnoreXZ);
}

)";

// Each two-driver rule first lets a z driver give way to the other one. After that, tri keeps
// equal values and turns a conflict such as 0 against 1 into x. In wired_and a 0 wins even against
// x, while 1 with x stays x; wired_or mirrors this with 1. pull replaces only a z that is left
// after tri, so a tri0 bit becomes 0 when both drivers are z but keeps a driven 1. Testing z first
// matters: otherwise an undriven side would reach the comparisons and turn a driven bit into x.
constexpr const char* kNets = R"(// ---- Net resolution of multiply driven nets (IEEE 1800 net types)

namespace sv_net_detail {
using State = korvel::core::Logic4State;
inline State tri(State a, State b) {
    if (a == State::Z) return b;
    if (b == State::Z) return a;
    return a == b ? a : State::X;
}
inline State wired_and(State a, State b) {
    if (a == State::Z) return b;
    if (b == State::Z) return a;
    if (a == State::ZERO || b == State::ZERO) return State::ZERO;
    if (a == State::ONE && b == State::ONE) return State::ONE;
    return State::X;
}
inline State wired_or(State a, State b) {
    if (a == State::Z) return b;
    if (b == State::Z) return a;
    if (a == State::ONE || b == State::ONE) return State::ONE;
    if (a == State::ZERO && b == State::ZERO) return State::ZERO;
    return State::X;
}
inline State pull(State s, State pulled) { return s == State::Z ? pulled : s; }

// Bit by bit over the width of the first operand; missing bits of the second are undriven.
template <typename F>
korvel::core::Value4 resolve_vector(const korvel::core::Value4& a, const korvel::core::Value4& b, F rule) {
    korvel::core::Value4 result(a.width(), 0);
    for (uint32_t i = 0; i < a.width(); ++i) {
        const State bb = i < b.width() ? b.get_bit(i) : State::Z;
        result.set_bit(i, rule(a.get_bit(i), bb));
    }
    return result;
}
}  // namespace sv_net_detail

// A net value of w bits that no driver drives: every bit z.
inline korvel::core::Value4 sv_undriven(uint32_t w) {
    korvel::core::Value4 v(w, 0ULL);
    for (uint32_t i = 0; i < w; ++i) v.set_bit(i, korvel::core::Logic4State::Z);
    return v;
}

inline korvel::core::Logic4 sv_tri_resolve(korvel::core::Logic4 a, korvel::core::Logic4 b) {
    return sv_net_detail::tri(a.state(), b.state());
}
inline korvel::core::Logic4 sv_tri0_resolve(korvel::core::Logic4 a, korvel::core::Logic4 b) {
    return sv_net_detail::pull(sv_net_detail::tri(a.state(), b.state()), korvel::core::Logic4State::ZERO);
}
inline korvel::core::Logic4 sv_tri1_resolve(korvel::core::Logic4 a, korvel::core::Logic4 b) {
    return sv_net_detail::pull(sv_net_detail::tri(a.state(), b.state()), korvel::core::Logic4State::ONE);
}
inline korvel::core::Logic4 sv_wand_resolve(korvel::core::Logic4 a, korvel::core::Logic4 b) {
    return sv_net_detail::wired_and(a.state(), b.state());
}
inline korvel::core::Logic4 sv_wor_resolve(korvel::core::Logic4 a, korvel::core::Logic4 b) {
    return sv_net_detail::wired_or(a.state(), b.state());
}
inline korvel::core::Value4 sv_tri_resolve(const korvel::core::Value4& a, const korvel::core::Value4& b) {
    return sv_net_detail::resolve_vector(a, b, sv_net_detail::tri);
}
inline korvel::core::Value4 sv_tri0_resolve(const korvel::core::Value4& a, const korvel::core::Value4& b) {
    return sv_net_detail::resolve_vector(a, b, [](sv_net_detail::State x, sv_net_detail::State y) {
        return sv_net_detail::pull(sv_net_detail::tri(x, y), korvel::core::Logic4State::ZERO);
    });
}
inline korvel::core::Value4 sv_tri1_resolve(const korvel::core::Value4& a, const korvel::core::Value4& b) {
    return sv_net_detail::resolve_vector(a, b, [](sv_net_detail::State x, sv_net_detail::State y) {
        return sv_net_detail::pull(sv_net_detail::tri(x, y), korvel::core::Logic4State::ONE);
    });
}
inline korvel::core::Value4 sv_wand_resolve(const korvel::core::Value4& a, const korvel::core::Value4& b) {
    return sv_net_detail::resolve_vector(a, b, sv_net_detail::wired_and);
}
inline korvel::core::Value4 sv_wor_resolve(const korvel::core::Value4& a, const korvel::core::Value4& b) {
    return sv_net_detail::resolve_vector(a, b, sv_net_detail::wired_or);
}

)";

// The #include lines inside this text work because the block is emitted at global scope; wrapped
// in a namespace they would pull the standard library into it. element_index maps addresses to
// storage for reading and writing alike: with an ascending upper bound of 7, address 0 is element
// 7 and address 2 is element 5. The default of -1 means address and element agree. Address 9 with
// bound 7 gives -2, which is why the callers check for a negative index before comparing with the
// size as unsigned.
constexpr const char* kMemoryFiles = R"(// ---- Memory file tasks ($readmemb, $readmemh, $writememb, $writememh)
#include <fstream>
#include <sstream>
#include <iostream>
#include <cinttypes>

namespace sv_mem_detail {
// Element index of an address: arrays declared with ascending bounds are stored reversed.
inline int64_t element_index(uint64_t address, int64_t ascending_upper) {
    if (ascending_upper >= 0) return ascending_upper - static_cast<int64_t>(address);
    return static_cast<int64_t>(address);
}

inline std::string trim(const std::string& line) {
    std::string text = line.substr(0, line.find("//"));
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

inline int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The hexadecimal address after "@"; false when no digit follows.
inline bool parse_address(const std::string& token, uint64_t& address) {
    uint64_t value = 0;
    size_t i = 1;
    for (; i < token.size() && hex_digit(token[i]) >= 0; ++i) value = (value << 4) | static_cast<uint64_t>(hex_digit(token[i]));
    if (i == 1) return false;
    address = value;
    return true;
}

// Reads the digits of one data token (binary or hexadecimal, x and z digits
// giving unknown and high-impedance bits) into a value of `width` bits, up to
// the first character that is no digit of the base. False when no digit leads.
inline bool parse_value(const std::string& token, bool hex, uint32_t width, korvel::core::Value4& out) {
    const uint32_t bits_per_digit = hex ? 4 : 1;
    size_t count = 0;
    for (char c : token) {
        const bool xz = c == 'x' || c == 'X' || c == 'z' || c == 'Z' || c == '?';
        const bool digit = hex ? hex_digit(c) >= 0 : (c == '0' || c == '1');
        if (!xz && !digit) break;
        ++count;
    }
    if (count == 0) return false;
    out = korvel::core::Value4(width, 0);
    for (size_t d = 0; d < count; ++d) {
        const char c = token[count - 1 - d];  // least significant digit first
        for (uint32_t b = 0; b < bits_per_digit; ++b) {
            const uint64_t bit = d * bits_per_digit + b;
            if (bit >= width) break;
            korvel::core::Logic4State state;
            if (c == 'x' || c == 'X') {
                state = korvel::core::Logic4State::X;
            } else if (c == 'z' || c == 'Z' || c == '?') {
                state = korvel::core::Logic4State::Z;
            } else {
                const int v = hex ? hex_digit(c) : c - '0';
                state = ((v >> b) & 1) ? korvel::core::Logic4State::ONE : korvel::core::Logic4State::ZERO;
            }
            out.set_bit(bit, state);
        }
    }
    return true;
}

inline void read_memory(const char* task, bool hex, const std::string& file, std::vector<korvel::core::Value4>& mem,
                        uint32_t width, int64_t ascending_upper) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << task << ": cannot open file: " << file << std::endl;
        return;
    }
    uint64_t address = 0;
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = trim(line);
        if (text.empty()) continue;
        if (!hex && text[0] == '@') {
            if (!parse_address(text, address)) std::cerr << task << ": bad address in " << file << ": " << text << std::endl;
            continue;
        }
        std::istringstream tokens(text);
        std::string token;
        while (tokens >> token) {
            if (token[0] == '@') {
                if (!parse_address(token, address)) std::cerr << task << ": bad address in " << file << ": " << token << std::endl;
                continue;
            }
            std::string digits;
            for (char c : token) {
                if (c != '_') digits += c;
            }
            if (digits.empty()) continue;
            korvel::core::Value4 value;
            if (!parse_value(digits, hex, width, value)) {
                std::cerr << task << ": bad value in " << file << ": " << token << std::endl;
                continue;
            }
            const int64_t index = element_index(address, ascending_upper);
            if (index >= 0 && static_cast<uint64_t>(index) < mem.size()) mem[static_cast<size_t>(index)] = value;
            ++address;
        }
    }
}

inline char hex_text_digit(const korvel::core::Value4& v, uint32_t low, uint32_t width) {
    unsigned value = 0;
    bool unknown = false;
    bool all_z = true;
    for (uint32_t b = 0; b < 4 && low + b < width; ++b) {
        const korvel::core::Logic4State s = v.get_bit(low + b);
        if (s == korvel::core::Logic4State::ONE) value |= 1u << b;
        if (s == korvel::core::Logic4State::X || s == korvel::core::Logic4State::Z) unknown = true;
        if (s != korvel::core::Logic4State::Z) all_z = false;
    }
    if (unknown) return all_z ? 'z' : 'x';
    return "0123456789abcdef"[value];
}

inline void write_memory(const char* task, bool hex, const std::string& file, const std::vector<korvel::core::Value4>& mem,
                         uint32_t width, size_t start, size_t end, int64_t ascending_upper) {
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        std::cerr << task << ": cannot open file: " << file << std::endl;
        return;
    }
    if (mem.empty()) return;
    if (end == SIZE_MAX || end >= mem.size()) end = mem.size() - 1;
    for (size_t address = start; address <= end; ++address) {
        const int64_t index = element_index(address, ascending_upper);
        if (index < 0 || static_cast<uint64_t>(index) >= mem.size()) break;
        const korvel::core::Value4& v = mem[static_cast<size_t>(index)];
        std::string text;
        if (hex) {
            for (uint32_t d = (width + 3) / 4; d-- > 0;) text += hex_text_digit(v, d * 4, width);
        } else {
            for (uint32_t b = width; b-- > 0;) text += "01xz"[static_cast<unsigned>(v.get_bit(b))];
        }
        out << text << '\n';
    }
}
}  // namespace sv_mem_detail

inline void sv_readmemb(const std::string& file, std::vector<korvel::core::Value4>& mem, uint32_t width,
                        int64_t ascending_upper = -1) {
    sv_mem_detail::read_memory("$readmemb", false, file, mem, width, ascending_upper);
}
inline void sv_readmemh(const std::string& file, std::vector<korvel::core::Value4>& mem, uint32_t width,
                        int64_t ascending_upper = -1) {
    sv_mem_detail::read_memory("$readmemh", true, file, mem, width, ascending_upper);
}
inline void sv_writememb(const std::string& file, const std::vector<korvel::core::Value4>& mem, uint32_t width,
                         size_t start = 0, size_t end = SIZE_MAX, int64_t ascending_upper = -1) {
    sv_mem_detail::write_memory("$writememb", false, file, mem, width, start, end, ascending_upper);
}
inline void sv_writememh(const std::string& file, const std::vector<korvel::core::Value4>& mem, uint32_t width,
                         size_t start = 0, size_t end = SIZE_MAX, int64_t ascending_upper = -1) {
    sv_mem_detail::write_memory("$writememh", true, file, mem, width, start, end, ascending_upper);
}
inline void sv_readmemb(const std::string& file, SvArray& mem, uint32_t width, int64_t ascending_upper = -1) {
    sv_readmemb(file, mem.data_, width, ascending_upper);
}
inline void sv_readmemh(const std::string& file, SvArray& mem, uint32_t width, int64_t ascending_upper = -1) {
    sv_readmemh(file, mem.data_, width, ascending_upper);
}
inline void sv_writememb(const std::string& file, const SvArray& mem, uint32_t width, size_t start = 0,
                         size_t end = SIZE_MAX, int64_t ascending_upper = -1) {
    sv_writememb(file, mem.data_, width, start, end, ascending_upper);
}
inline void sv_writememh(const std::string& file, const SvArray& mem, uint32_t width, size_t start = 0,
                         size_t end = SIZE_MAX, int64_t ascending_upper = -1) {
    sv_writememh(file, mem.data_, width, start, end, ascending_upper);
}
)";

}  // namespace

// Joins the constant blocks into one header; the text takes nothing from the design, so it is the
// same on every call. The order of the blocks is part of the result, since C++ needs a
// non-template name declared before its use. SvArray must precede the array queries and the memory
// tasks that take it, and the includes must precede everything. A new block belongs after those
// whose types or functions it uses.
std::string MainGenerator::generate_sv_helpers_header() const {
    // The guard comes first so that several generated files can include the header in one
    // translation unit without defining its classes twice.
    std::string out = "#pragma once\n\n";
    // The extra lines are passed with their " *" already in place, because they continue a block
    // comment; a line added here needs the same prefix.
    out += generated_text::file_header(
        "sv_helpers.hpp", "Helper templates for SystemVerilog system functions",
        {" *", " * These templates implement $dimensions, $size, $bits, $high, $left, etc.",
         " * They work with both packed types (Value4/Logic4) and unpacked arrays (std::vector)."});
    // The includes stand at global scope, ahead of the first class. SvArray holds a std::vector
    // and a std::optional, and AssociativeArray a std::unordered_map, so moving this append down
    // would leave those names undeclared.
    out += kIncludes;
    // Both classes keep their members public, and later blocks depend on that: sv_bits reads
    // data_[0] of an SvArray, and the SvArray overloads of the memory tasks hand data_ to the
    // vector versions. elem_width_ serves the zero values made for absent elements and the first
    // fill; elements given by an initializer list keep their own widths. Assigning such a list
    // also replaces the size, so 3 values leave an array of 3. An index with unknown bits is
    // redirected to size(), which is out of range by definition and so reaches the discard slot.
    out += kArrays;
    // sv_bits multiplies the element count by the bits of the first element, recursing through
    // nested vectors: 4 vectors of 8 values of 16 bits give 4 * 8 * 16 = 512. This presumes
    // elements of equal size. The empty check comes before element 0 is touched and gives 0.
    out += kQueries;
    // The scalar block relies on SvPacked from the queries, so it follows them. In
    // sv_clog2_uint64, 5 gives bit_width(4) = 3 and 8 gives bit_width(7) = 3, while 0 and 1 return
    // early because 0 - 1 would wrap to 64 set bits. sv_stream_reverse with 8 bits and slices of 4
    // swaps the halves, 0xA5 to 0x5A; a slice of 0 or of at least the full width changes nothing.
    // Extending an int goes through 32 bits first: -1 to 64 bits is 0xFFFFFFFF with __zext and all
    // ones with __sext.
    out += kScalars;
    // Operands reach match() through two overloads of operand(). A Value4 is passed on by
    // reference without a copy, as the non-template overload is preferred. Other types are
    // assigned to a fresh Value4 of width 0, and that temporary lives until the full expression
    // ends, long enough for the comparison. Starting from a width other than 0 would fix the width
    // before the operand's own is known.
    out += kCaseMatching;
    // The vector forms apply the same one-bit rules through resolve_vector, so scalar and vector
    // nets agree. The result has the first operand's width: with 4 bits against 2, bits 2 and 3
    // meet a z and keep the first operand's value under tri, while extra bits of a wider second
    // operand are not looked at.
    out += kNets;
    // This block comes last because its final overloads take an SvArray. In read_memory a token
    // that is no value is reported and skipped without moving the address, while a good value
    // beyond the array is dropped but still counts as one address. write_memory returns on an
    // empty memory before computing size() - 1, which would wrap. A 10-bit element is written as
    // (10 + 3) / 4 = 3 hexadecimal digits, and a digit is z only if all its bits are z, else x
    // when one is unknown. Binary output indexes "01xz" by state, so Logic4State must number its
    // states in that order.
    out += kMemoryFiles;
    return out;
}

}  // namespace korvel::codegen
