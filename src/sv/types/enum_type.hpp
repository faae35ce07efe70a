#pragma once

// Enumerated types (IEEE 1800 6.19): a base type and the named values in declaration
// order, each an integer of the base type's width and signedness.

#include <span>
#include <string_view>
#include <vector>

#include "sv/numeric/sv_int.hpp"
#include "sv/types/type.hpp"

namespace korvel::sv {

class TypeFactory;

struct EnumValue {
    std::string_view name;
    SvInt value;
};

class EnumType final : public Type {
public:
    static bool is_kind(TypeKind k) { return k == TypeKind::EnumType; }
    const Type& base_type() const { return base_; }
    std::span<const EnumValue> values() const { return values_; }
    // The value of that name, or null.
    const EnumValue* find_value(std::string_view name) const;

private:
    friend class TypeFactory;
    EnumType(const Type& base, std::vector<EnumValue> values);
    const Type& base_;
    std::vector<EnumValue> values_;
};

}  // namespace korvel::sv
