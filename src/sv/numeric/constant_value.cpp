// ConstantValue alternatives, associative-array ordering and text renderings.

#include "sv/numeric/constant_value.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

namespace korvel::sv {

// ---- aggregates -----------------------------------------------------------------------------------

bool UnpackedElements::operator==(const UnpackedElements& rhs) const { return elements == rhs.elements; }
// Two unions without an active member compare equal, because empty optionals are equal and both
// value vectors are empty. Equal values under different member indices are unequal.
bool UnionValue::operator==(const UnionValue& rhs) const {
    return active_member == rhs.active_member && value == rhs.value;
}
bool QueueValue::operator==(const QueueValue& rhs) const { return elements == rhs.elements; }

// Binary search for the first position whose key is not less than `key`, or size() when there is
// none. It relies on keys_ being sorted by constant_key_less, which set() and erase() preserve.
size_t MapValue::lower_bound(const ConstantValue& key) const {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key, constant_key_less);
    return size_t(it - keys_.begin());
}

// keys_ and values_ are parallel vectors: values_[i] belongs to keys_[i], so an insertion or
// removal has to happen at the same index in both.
void MapValue::set(ConstantValue key, ConstantValue value) {
    size_t i = lower_bound(key);
    // lower_bound() already rules out keys_[i] < key, so a false result here means the two keys
    // are equivalent. The bounds test comes first because i may equal size(). On a match the
    // stored key stays as it is and the value alone is replaced.
    if (i < keys_.size() && !constant_key_less(key, keys_[i])) {
        values_[i] = std::move(value);
        return;
    }
    keys_.insert(keys_.begin() + ptrdiff_t(i), std::move(key));
    values_.insert(values_.begin() + ptrdiff_t(i), std::move(value));
}

// Returns null for a missing key without consulting the default, which a caller has to fetch
// through default_value(). The pointer refers into values_, so a later set() or erase() can
// invalidate it.
const ConstantValue* MapValue::find(const ConstantValue& key) const {
    size_t i = lower_bound(key);
    if (i < keys_.size() && !constant_key_less(key, keys_[i])) return &values_[i];
    return nullptr;
}

bool MapValue::erase(const ConstantValue& key) {
    size_t i = lower_bound(key);
    if (i >= keys_.size() || constant_key_less(key, keys_[i])) return false;
    keys_.erase(keys_.begin() + ptrdiff_t(i));
    values_.erase(values_.begin() + ptrdiff_t(i));
    return true;
}

void MapValue::set_default(ConstantValue value) {
    // Clearing first keeps default_ at no more than one element, so a second call replaces the
    // earlier default.
    default_.clear();
    default_.push_back(std::move(value));
}

const ConstantValue* MapValue::default_value() const { return default_.empty() ? nullptr : &default_[0]; }

// Comparing position by position is enough because both sides are sorted. Keys are matched here
// with operator==, which for integers also compares width and signedness.
bool MapValue::operator==(const MapValue& rhs) const {
    return keys_ == rhs.keys_ && values_ == rhs.values_ && default_ == rhs.default_;
}

// ---- key order ------------------------------------------------------------------------------------

static bool integer_less(const SvInt& a, const SvInt& b) {
    // Known values first, by number; values with x/z bits after them, by bit pattern.
    if (a.has_unknown() != b.has_unknown()) return !a.has_unknown();
    if (!a.has_unknown()) return a.lt(b) == Logic::One;
    // Zero-extending both to the wider width lines the bits up, so 2-bit x1 and 4-bit 00x1 come
    // out equivalent: neither is less than the other.
    uint32_t width = std::max(a.get_bit_width(), b.get_bit_width());
    SvInt wa = a.extend(width, false), wb = b.extend(width, false);
    // Walks down from the top bit; the first differing bit decides, by the order of the Logic
    // enumerators.
    for (uint32_t i = width; i-- > 0;) {
        auto ba = wa.bit(i), bb = wb.bit(i);
        if (ba != bb) return ba < bb;
    }
    return false;
}

bool constant_key_less(const ConstantValue& a, const ConstantValue& b) {
    // Keys of different kinds are ordered by the Kind enumerators, so the accessors below are
    // reached with matching alternatives and cannot throw.
    if (a.kind() != b.kind()) return a.kind() < b.kind();
    switch (a.kind()) {
        case ConstantValue::Kind::Integer: return integer_less(a.integer(), b.integer());
        case ConstantValue::Kind::Real: return a.real() < b.real();
        case ConstantValue::Kind::ShortReal: return a.shortreal() < b.shortreal();
        case ConstantValue::Kind::String: return a.str() < b.str();
        // The remaining kinds have no order among themselves, so two keys of the same such kind
        // count as equivalent.
        default: return false;
    }
}

// ---- ConstantValue --------------------------------------------------------------------------------

ConstantValue::ConstantValue(SvInt value) : value_(std::move(value)) {}
ConstantValue::ConstantValue(double value) : value_(value) {}
ConstantValue::ConstantValue(ShortReal value) : value_(value) {}
ConstantValue::ConstantValue(std::string value) : value_(std::move(value)) {}
ConstantValue::ConstantValue(NullValue value) : value_(value) {}
ConstantValue::ConstantValue(UnboundedValue value) : value_(value) {}
ConstantValue::ConstantValue(UnpackedElements value) : value_(std::move(value)) {}
ConstantValue::ConstantValue(UnionValue value) : value_(std::move(value)) {}
ConstantValue::ConstantValue(MapValue value) : value_(std::move(value)) {}
ConstantValue::ConstantValue(QueueValue value) : value_(std::move(value)) {}

ConstantValue::Kind ConstantValue::kind() const {
    // Indexed by value_.index(), so the entries must follow the order of the variant's
    // alternatives in the class. A new alternative needs its entry at the same position here.
    static constexpr Kind kinds[] = {Kind::Bad,    Kind::Integer,   Kind::Real,     Kind::ShortReal,
                                     Kind::String, Kind::Null,      Kind::Unbounded, Kind::Unpacked,
                                     Kind::Union,  Kind::Map,       Kind::Queue};
    return kinds[value_.index()];
}

const SvInt& ConstantValue::integer() const { return std::get<SvInt>(value_); }
SvInt& ConstantValue::integer() { return std::get<SvInt>(value_); }
double ConstantValue::real() const { return std::get<double>(value_); }
float ConstantValue::shortreal() const { return std::get<ShortReal>(value_).value; }
const std::string& ConstantValue::str() const { return std::get<std::string>(value_); }
const UnionValue& ConstantValue::union_value() const { return std::get<UnionValue>(value_); }
const MapValue& ConstantValue::map() const { return std::get<MapValue>(value_); }
MapValue& ConstantValue::map_mut() { return std::get<MapValue>(value_); }
const QueueValue& ConstantValue::queue() const { return std::get<QueueValue>(value_); }

// Queues and unpacked values share this view. For other kinds the std::get below throws
// std::bad_variant_access. The span points into this value and lasts no longer than its vector's
// storage.
std::span<const ConstantValue> ConstantValue::elements() const {
    if (auto* q = std::get_if<QueueValue>(&value_)) return q->elements;
    return std::get<UnpackedElements>(value_).elements;
}

std::vector<ConstantValue>& ConstantValue::elements_mut() {
    if (auto* q = std::get_if<QueueValue>(&value_)) return q->elements;
    return std::get<UnpackedElements>(value_).elements;
}

bool ConstantValue::operator==(const ConstantValue& rhs) const { return value_ == rhs.value_; }

// ---- text -----------------------------------------------------------------------------------------

std::string quote_string_literal(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\v': out += "\\v"; break;
            case '\f': out += "\\f"; break;
            case '\a': out += "\\a"; break;
            default: {
                // The cast matters where char is signed: bytes from 0x80 up would be negative,
                // pass the < 0x20 test and be escaped. As unsigned they are copied unchanged.
                auto byte = static_cast<unsigned char>(c);
                if (byte < 0x20 || byte == 0x7f) {
                    char buf[8];
                    // The fixed three digits keep a following digit out of the escape: byte 1
                    // followed by '2' gives \0012. The text takes four characters plus the
                    // terminator, which fits buf.
                    std::snprintf(buf, sizeof buf, "\\%03o", byte);
                    out += buf;
                } else {
                    out += c;
                }
            }
        }
    }
    out += '"';
    return out;
}

// The callers pass %.17g and %.9g, enough digits to read back the same double or float. Their
// longest output is far below 64 characters.
static std::string format_number(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// Calls to_string() on the elements, which comes back here for nested aggregates, so {{1, 2}, {3}}
// nests its braces and `threshold` reaches the innermost integers.
static std::string join(std::span<const ConstantValue> values, uint32_t threshold) {
    std::string out = "'{";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ", ";
        out += values[i].to_string(threshold);
    }
    return out + "}";
}

std::string ConstantValue::to_string(uint32_t threshold) const {
    switch (kind()) {
        case Kind::Bad: return "<bad>";
        case Kind::Integer: return integer().to_string(LiteralBase::Decimal, false, threshold);
        case Kind::Real: return format_number("%.17g", real());
        case Kind::ShortReal: return format_number("%.9g", double(shortreal()));
        case Kind::String: return quote_string_literal(str());
        case Kind::Null: return "null";
        case Kind::Unbounded: return "$";
        case Kind::Unpacked:
        case Kind::Queue: return join(elements(), threshold);
        case Kind::Union: {
            const UnionValue& u = union_value();
            return u.value.empty() ? "'{}" : u.value[0].to_string(threshold);
        }
        case Kind::Map: {
            const MapValue& m = map();
            std::string out = "'{";
            for (size_t i = 0; i < m.size(); ++i) {
                if (i > 0) out += ", ";
                out += m.keys()[i].to_string(threshold) + ": " + m.values()[i].to_string(threshold);
            }
            // The separator depends on there being entries before it: a map with just a default of
            // null prints '{default: null}, and one with the entry "a" as well prints '{"a": null,
            // default: null}.
            if (const ConstantValue* d = m.default_value()) {
                if (m.size() > 0) out += ", ";
                out += "default: " + d->to_string(threshold);
            }
            return out + "}";
        }
    }
    return "<bad>";
}

}  // namespace korvel::sv
