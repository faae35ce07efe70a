#pragma once

// Array types: packed arrays, the four unpacked array kinds (fixed-size, dynamic,
// associative, queue) and the open arrays of DPI formal arguments.
//
// A multidimensional array is an array whose element type is itself an array: the
// outermost (leftmost) dimension is the array, the rest is its element type.

#include <optional>

#include "sv/types/type.hpp"

namespace korvel::sv {

class TypeFactory;

// A packed dimension over an integral element: `logic [7:0]`, `bit signed [3:0][7:0]`.
// The signed flag applies to the array seen as one vector (IEEE 1800 7.4.1).
class PackedArrayType final : public Type {
public:
    static bool is_kind(TypeKind k) { return k == TypeKind::PackedArrayType; }
    const Type& element_type() const { return element_; }
    const ConstantRange& range() const { return range_; }
    bool declared_signed() const { return signed_; }
    uint32_t width() const { return width_; }
    bool four_state() const { return four_state_; }

private:
    friend class TypeFactory;
    PackedArrayType(const Type& element, ConstantRange range, bool is_signed, uint32_t width);
    const Type& element_;
    ConstantRange range_;
    bool signed_;
    bool four_state_;
    uint32_t width_;
};

// `int a [0:3]` or `int a [4]` (whose range is [0:3]).
class FixedSizeUnpackedArrayType final : public Type {
public:
    static bool is_kind(TypeKind k) { return k == TypeKind::FixedSizeUnpackedArrayType; }
    const Type& element_type() const { return element_; }
    const ConstantRange& range() const { return range_; }

private:
    friend class TypeFactory;
    FixedSizeUnpackedArrayType(const Type& element, ConstantRange range);
    const Type& element_;
    ConstantRange range_;
};

// `int a []`.
class DynamicArrayType final : public Type {
public:
    static bool is_kind(TypeKind k) { return k == TypeKind::DynamicArrayType; }
    const Type& element_type() const { return element_; }

private:
    friend class TypeFactory;
    explicit DynamicArrayType(const Type& element);
    const Type& element_;
};

// `int a [string]`; the index type is null for the wildcard index `[*]`.
class AssociativeArrayType final : public Type {
public:
    static bool is_kind(TypeKind k) { return k == TypeKind::AssociativeArrayType; }
    const Type& element_type() const { return element_; }
    const Type* index_type() const { return index_; }
    bool has_wildcard_index() const { return index_ == nullptr; }

private:
    friend class TypeFactory;
    AssociativeArrayType(const Type& element, const Type* index);
    const Type& element_;
    const Type* index_;
};

// `int q [$]`, or bounded `int q [$:15]` (highest index 15).
class QueueType final : public Type {
public:
    static bool is_kind(TypeKind k) { return k == TypeKind::QueueType; }
    const Type& element_type() const { return element_; }
    std::optional<uint32_t> max_bound() const { return max_bound_; }

private:
    friend class TypeFactory;
    QueueType(const Type& element, std::optional<uint32_t> max_bound);
    const Type& element_;
    std::optional<uint32_t> max_bound_;
};

// One open dimension `[]` of a DPI import's formal argument (IEEE 1800 35.5.6.1).
// Packed: the open dimension is packed (`bit [] a`); otherwise it is unpacked
// (`bit [7:0] a []`). Several open dimensions nest: the element is again open.
class DpiOpenArrayType final : public Type {
public:
    static bool is_kind(TypeKind k) { return k == TypeKind::DpiOpenArrayType; }
    const Type& element_type() const { return element_; }
    bool is_packed() const { return packed_; }

private:
    friend class TypeFactory;
    DpiOpenArrayType(const Type& element, bool packed);
    const Type& element_;
    bool packed_;
};

}  // namespace korvel::sv
