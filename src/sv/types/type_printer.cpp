// Type::to_string: the readable text of a type, used in messages.

#include <utility>

#include <fmt/format.h>

#include "sv/types/array_types.hpp"
#include "sv/types/builtin_types.hpp"
#include "sv/types/enum_type.hpp"
#include "sv/types/handle_types.hpp"
#include "sv/types/struct_types.hpp"
#include "sv/types/type.hpp"

namespace korvel::sv {

namespace {

std::string predefined_integer_text(const PredefinedIntegerType& type) {
    std::string text(type.name());
    if (!type.has_default_signedness())
        text += type.declared_signed() ? " signed" : " unsigned";
    return text;
}

// `logic signed[3:0][7:0]`: the innermost non-array element, the signing of the
// whole vector, then the dimensions from the outermost inwards.
std::string packed_array_text(const PackedArrayType& array) {
    std::string dims;
    const Type* element = &array;
    while (element->kind() == TypeKind::PackedArrayType) {
        const auto& dim = element->as<PackedArrayType>();
        dims += dim.range().to_string();
        element = &dim.element_type();
    }
    std::string text = element->to_string();
    if (array.declared_signed())
        text += " signed";
    return text + dims;
}

bool is_unpacked_array_kind(TypeKind kind) {
    return kind == TypeKind::FixedSizeUnpackedArrayType || kind == TypeKind::DynamicArrayType ||
           kind == TypeKind::AssociativeArrayType || kind == TypeKind::QueueType;
}

std::string unpacked_dimension_text(const Type& array) {
    switch (array.kind()) {
        case TypeKind::FixedSizeUnpackedArrayType:
            return array.as<FixedSizeUnpackedArrayType>().range().to_string();
        case TypeKind::DynamicArrayType:
            return "[]";
        case TypeKind::QueueType: {
            auto bound = array.as<QueueType>().max_bound();
            return bound ? fmt::format("[$:{}]", *bound) : std::string("[$]");
        }
        case TypeKind::AssociativeArrayType: {
            const Type* index = array.as<AssociativeArrayType>().index_type();
            return index ? fmt::format("[{}]", index->to_string()) : std::string("[*]");
        }
        default:
            return "";
    }
}

// The element text and the unpacked dimensions of a type, outermost first
// ("int", "[0:3][$]"); no dimensions for any other type.
std::pair<std::string, std::string> split_unpacked_dimensions(const Type& type) {
    std::string dims;
    const Type* element = &type;
    while (is_unpacked_array_kind(element->kind())) {
        dims += unpacked_dimension_text(*element);
        element = element->get_array_element_type();
    }
    return {element->to_string(), dims};
}

// `int [0:3][$]`: element text, a blank, the dimensions.
std::string unpacked_array_text(const Type& array) {
    auto [element, dims] = split_unpacked_dimensions(array);
    return element + " " + dims;
}

std::string struct_union_text(const StructUnionType& type) {
    std::string text = type.is_union() ? "union" : "struct";
    if (type.is_packed())
        text += " packed";
    if (type.declared_signed())
        text += " signed";
    text += "{";
    for (const StructField& field : type.fields()) {
        if (field.field_index != 0)
            text += " ";
        // Written as declared: `int a [0:3];`.
        auto [element, dims] = split_unpacked_dimensions(*field.type);
        text += fmt::format("{} {}{}{};", element, field.name, dims.empty() ? "" : " ", dims);
    }
    return text + "}";
}

std::string enum_text(const EnumType& type) {
    std::string text = "enum";
    const Type& base = type.base_type();
    bool plain_int = base.kind() == TypeKind::PredefinedIntegerType &&
                     base.as<PredefinedIntegerType>().integer_kind() == PredefinedIntegerKind::Int &&
                     base.as<PredefinedIntegerType>().has_default_signedness();
    if (!plain_int)
        text += fmt::format(" {}", base.to_string());
    text += "{";
    bool first = true;
    for (const EnumValue& value : type.values()) {
        if (!first)
            text += ",";
        text += value.name;
        first = false;
    }
    return text + "}";
}

std::string virtual_interface_text(const VirtualInterfaceType& type) {
    std::string text = fmt::format("virtual {}", type.interface_name());
    if (!type.modport_name().empty())
        text += fmt::format(".{}", type.modport_name());
    return text;
}

}  // namespace

std::string Type::to_string() const {
    switch (kind()) {
        case TypeKind::TypeAlias:
        case TypeKind::ClassType:
        case TypeKind::FloatingType:
        case TypeKind::StringType:
        case TypeKind::CHandleType:
        case TypeKind::EventType:
        case TypeKind::VoidType:
            return std::string(name());
        case TypeKind::ScalarType:
            return std::string(name()) + (as<ScalarType>().declared_signed() ? " signed" : "");
        case TypeKind::PredefinedIntegerType:
            return predefined_integer_text(as<PredefinedIntegerType>());
        case TypeKind::PackedArrayType:
            return packed_array_text(as<PackedArrayType>());
        case TypeKind::FixedSizeUnpackedArrayType:
        case TypeKind::DynamicArrayType:
        case TypeKind::AssociativeArrayType:
        case TypeKind::QueueType:
            return unpacked_array_text(*this);
        case TypeKind::DpiOpenArrayType: {
            const auto& open = as<DpiOpenArrayType>();
            return open.element_type().to_string() + (open.is_packed() ? "[]" : " []");
        }
        case TypeKind::PackedStructType:
        case TypeKind::UnpackedStructType:
        case TypeKind::PackedUnionType:
        case TypeKind::UnpackedUnionType:
            return struct_union_text(as<StructUnionType>());
        case TypeKind::EnumType:
            return enum_text(as<EnumType>());
        case TypeKind::VirtualInterfaceType:
            return virtual_interface_text(as<VirtualInterfaceType>());
        case TypeKind::NullType:
            return "null";
        case TypeKind::UnboundedType:
            return "$";
        case TypeKind::ErrorType:
            return "<error>";
    }
    return "";
}

}  // namespace korvel::sv
