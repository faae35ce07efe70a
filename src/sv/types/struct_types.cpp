/*
 * Builds struct and union types from members laid out beforehand and finds members by name.
 */
#include "sv/types/struct_types.hpp"

#include <algorithm>

namespace korvel::sv {

// fields_ is declared before four_state_, so the scan reads the moved-in vector, not the emptied
// parameter. Each field type must be non-null; no fields gives two-state.
StructUnionType::StructUnionType(TypeKind kind, std::vector<StructField> fields, bool is_signed,
                                 uint32_t packed_width)
    : Type(kind, ""),
      fields_(std::move(fields)),
      signed_(is_signed),
      four_state_(std::any_of(fields_.begin(), fields_.end(),
                              [](const StructField& f) { return f.type->is_four_state(); })),
      packed_width_(packed_width) {}

const StructField* StructUnionType::find_field(std::string_view name) const {
    for (const StructField& field : fields_) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

}  // namespace korvel::sv
