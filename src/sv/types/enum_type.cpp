/*
 * Stores an enum's base type by reference and looks up its values by name.
 */
#include "sv/types/enum_type.hpp"

namespace korvel::sv {

EnumType::EnumType(const Type& base, std::vector<EnumValue> values)
    : Type(TypeKind::EnumType, ""), base_(base), values_(std::move(values)) {}

// Linear scan where the first match wins; the pointer refers into values_ and lives as long as
// this type.
const EnumValue* EnumType::find_value(std::string_view name) const {
    for (const EnumValue& value : values_) {
        if (value.name == name)
            return &value;
    }
    return nullptr;
}

}  // namespace korvel::sv
