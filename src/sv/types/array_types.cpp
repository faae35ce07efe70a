/*
 * Constructs the array type nodes, each tagging its base with a kind and an empty name. Elements
 * are held by reference, so an element type must outlive every array built over it.
 */
#include "sv/types/array_types.hpp"

namespace korvel::sv {

// The width is stored as given, with no check against range and element. The four-state flag is
// read from the element once, here, so the element must already be complete.
PackedArrayType::PackedArrayType(const Type& element, ConstantRange range, bool is_signed, uint32_t width)
    : Type(TypeKind::PackedArrayType, ""),
      element_(element),
      range_(range),
      signed_(is_signed),
      four_state_(element.is_four_state()),
      width_(width) {}

FixedSizeUnpackedArrayType::FixedSizeUnpackedArrayType(const Type& element, ConstantRange range)
    : Type(TypeKind::FixedSizeUnpackedArrayType, ""), element_(element), range_(range) {}

DynamicArrayType::DynamicArrayType(const Type& element) : Type(TypeKind::DynamicArrayType, ""), element_(element) {}

AssociativeArrayType::AssociativeArrayType(const Type& element, const Type* index)
    : Type(TypeKind::AssociativeArrayType, ""), element_(element), index_(index) {}

QueueType::QueueType(const Type& element, std::optional<uint32_t> max_bound)
    : Type(TypeKind::QueueType, ""), element_(element), max_bound_(max_bound) {}

DpiOpenArrayType::DpiOpenArrayType(const Type& element, bool packed)
    : Type(TypeKind::DpiOpenArrayType, ""), element_(element), packed_(packed) {}

}  // namespace korvel::sv
