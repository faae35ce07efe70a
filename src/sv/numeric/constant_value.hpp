#pragma once

// ConstantValue: the value of a constant expression: an integer (SvInt), a real, a shortreal, a
// string, null, the unbounded literal "$", or an aggregate (unpacked array or struct elements,
// a union member, an associative array, a queue). A default-constructed value is "bad": the
// result of an evaluation that failed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "sv/numeric/sv_int.hpp"

namespace korvel::sv {

class ConstantValue;

struct NullValue {
    bool operator==(const NullValue&) const = default;
};
struct UnboundedValue {
    bool operator==(const UnboundedValue&) const = default;
};
struct ShortReal {
    float value = 0;
    bool operator==(const ShortReal&) const = default;
};

// Elements of a fixed-size or dynamic unpacked array, or the members of an unpacked struct, in
// order (index 0 first, first declared member first).
struct UnpackedElements {
    std::vector<ConstantValue> elements;
    bool operator==(const UnpackedElements&) const;
};

// An unpacked union: the active member's index and value (no active member: both empty).
struct UnionValue {
    std::optional<uint32_t> active_member;
    std::vector<ConstantValue> value;  // zero or one element
    bool operator==(const UnionValue&) const;
};

// Queue contents, front first.
struct QueueValue {
    std::vector<ConstantValue> elements;
    bool operator==(const QueueValue&) const;
};

// An associative array: entries ordered by key (integers by numeric value, strings
// lexicographically), with an optional default value.
class MapValue {
public:
    // Inserts or replaces the entry of `key`.
    void set(ConstantValue key, ConstantValue value);
    const ConstantValue* find(const ConstantValue& key) const;
    bool erase(const ConstantValue& key);
    size_t size() const { return keys_.size(); }
    std::span<const ConstantValue> keys() const { return keys_; }
    std::span<const ConstantValue> values() const { return values_; }
    void set_default(ConstantValue value);
    const ConstantValue* default_value() const;
    bool operator==(const MapValue&) const;

private:
    size_t lower_bound(const ConstantValue& key) const;

    std::vector<ConstantValue> keys_;
    std::vector<ConstantValue> values_;
    std::vector<ConstantValue> default_;  // zero or one element
};

class ConstantValue {
public:
    enum class Kind { Bad, Integer, Real, ShortReal, String, Null, Unbounded, Unpacked, Union, Map, Queue };

    ConstantValue() = default;
    ConstantValue(SvInt value);
    ConstantValue(double value);
    ConstantValue(ShortReal value);
    ConstantValue(std::string value);
    ConstantValue(NullValue value);
    ConstantValue(UnboundedValue value);
    ConstantValue(UnpackedElements value);
    ConstantValue(UnionValue value);
    ConstantValue(MapValue value);
    ConstantValue(QueueValue value);

    Kind kind() const;
    bool bad() const { return kind() == Kind::Bad; }
    explicit operator bool() const { return !bad(); }

    bool is_integer() const { return kind() == Kind::Integer; }
    bool is_real() const { return kind() == Kind::Real; }
    bool is_shortreal() const { return kind() == Kind::ShortReal; }
    bool is_string() const { return kind() == Kind::String; }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_unbounded() const { return kind() == Kind::Unbounded; }
    // Unpacked array or unpacked struct elements.
    bool is_unpacked() const { return kind() == Kind::Unpacked; }
    bool is_union() const { return kind() == Kind::Union; }
    bool is_map() const { return kind() == Kind::Map; }
    bool is_queue() const { return kind() == Kind::Queue; }

    // Accessors throw std::bad_variant_access when the value holds another alternative.
    const SvInt& integer() const;
    SvInt& integer();
    double real() const;
    float shortreal() const;
    const std::string& str() const;
    // Elements of an unpacked value or of a queue.
    std::span<const ConstantValue> elements() const;
    std::vector<ConstantValue>& elements_mut();
    const UnionValue& union_value() const;
    const MapValue& map() const;
    MapValue& map_mut();
    const QueueValue& queue() const;

    // Text of the value: an integer as SvInt decimal (abbreviated above `threshold` bits); a real
    // with 17 significant digits, a shortreal with 9 ("%.17g", "%.9g"); a string as a quoted
    // literal with escapes; "null"; "$"; aggregates as "'{e1, e2}", maps as "'{k: v}" (with
    // "default: v" last when set); a union as its active member's value ("'{}" when none);
    // "<bad>" for a bad value.
    std::string to_string(uint32_t threshold = 128) const;

    // Same alternative and equal contents (integers compared with SvInt::operator==).
    bool operator==(const ConstantValue& rhs) const;
    bool operator!=(const ConstantValue& rhs) const { return !(*this == rhs); }

private:
    std::variant<std::monostate, SvInt, double, ShortReal, std::string, NullValue, UnboundedValue,
                 UnpackedElements, UnionValue, MapValue, QueueValue>
        value_;
};

// Order of associative-array keys: integers by numeric value (signed when both are signed; x/z
// bits order after known values), strings lexicographically, reals numerically; values of
// different kinds by kind.
bool constant_key_less(const ConstantValue& a, const ConstantValue& b);

// A string as a SystemVerilog string literal: quotes, and \\ \" \n \t \v \f \a escapes; other
// control bytes as three-digit octal escapes.
std::string quote_string_literal(std::string_view text);

}  // namespace korvel::sv
