#pragma once

// Structures and unions, packed and unpacked, with the bit offset of every member.
//
// Offsets: packed struct from the least significant bit, the last declared member at 0
// (IEEE 1800 7.2.1); unpacked struct the sum of the bit-stream widths of the members
// declared before it (first member 0); unions 0 for every member.

#include <span>
#include <string_view>
#include <vector>

#include "sv/types/type.hpp"

namespace korvel::sv {

class TypeFactory;

struct StructField {
    std::string_view name;
    const Type* type = nullptr;
    uint64_t bit_offset = 0;
    uint32_t field_index = 0;  // position in declaration order
};

// What a caller gives the factory for one member.
struct FieldSpec {
    std::string_view name;
    const Type* type = nullptr;
};

// Common base of the four struct and union kinds.
class StructUnionType : public Type {
public:
    static bool is_kind(TypeKind k) {
        return k == TypeKind::PackedStructType || k == TypeKind::UnpackedStructType ||
               k == TypeKind::PackedUnionType || k == TypeKind::UnpackedUnionType;
    }
    std::span<const StructField> fields() const { return fields_; }
    // The member of that name, or null.
    const StructField* find_field(std::string_view name) const;
    bool is_packed() const { return kind() == TypeKind::PackedStructType || kind() == TypeKind::PackedUnionType; }
    bool is_union() const { return kind() == TypeKind::PackedUnionType || kind() == TypeKind::UnpackedUnionType; }
    // Declared `signed` (packed only).
    bool declared_signed() const { return signed_; }
    // Any member four-state.
    bool four_state() const { return four_state_; }
    // Total width of a packed struct or union; 0 for unpacked ones.
    uint32_t packed_width() const { return packed_width_; }

protected:
    StructUnionType(TypeKind kind, std::vector<StructField> fields, bool is_signed, uint32_t packed_width);

private:
    std::vector<StructField> fields_;
    bool signed_;
    bool four_state_;
    uint32_t packed_width_;
};

template <TypeKind Kind>
class StructUnionTypeOf final : public StructUnionType {
public:
    static bool is_kind(TypeKind k) { return k == Kind; }

private:
    friend class TypeFactory;
    StructUnionTypeOf(std::vector<StructField> fields, bool is_signed, uint32_t packed_width)
        : StructUnionType(Kind, std::move(fields), is_signed, packed_width) {}
};

using PackedStructType = StructUnionTypeOf<TypeKind::PackedStructType>;
using UnpackedStructType = StructUnionTypeOf<TypeKind::UnpackedStructType>;
using PackedUnionType = StructUnionTypeOf<TypeKind::PackedUnionType>;
using UnpackedUnionType = StructUnionTypeOf<TypeKind::UnpackedUnionType>;

}  // namespace korvel::sv
