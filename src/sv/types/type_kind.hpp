#pragma once

// Kinds of SystemVerilog data types.
//
// The kinds are listed once, in KORVEL_SV_TYPE_KINDS, so that the symbol layer can
// splice the very same enumerators (same spellings, same order) into its SymbolKind
// when Type becomes a Symbol: types are then symbols whose kind lies in that block,
// and `to_symbol_kind`/`to_type_kind` become a constant offset. Until then TypeKind is
// its own enumeration and Type::kind() returns it. The spelling of each enumerator
// is what to_string prints (it appears in warnings).

#include <cstdint>
#include <string_view>

#define KORVEL_SV_TYPE_KINDS(X) \
    X(ScalarType)                \
    X(PredefinedIntegerType)     \
    X(FloatingType)              \
    X(PackedArrayType)           \
    X(FixedSizeUnpackedArrayType) \
    X(DynamicArrayType)          \
    X(AssociativeArrayType)      \
    X(QueueType)                 \
    X(DpiOpenArrayType)          \
    X(PackedStructType)          \
    X(UnpackedStructType)        \
    X(PackedUnionType)           \
    X(UnpackedUnionType)         \
    X(EnumType)                  \
    X(StringType)                \
    X(CHandleType)               \
    X(EventType)                 \
    X(VoidType)                  \
    X(NullType)                  \
    X(UnboundedType)             \
    X(TypeAlias)                 \
    X(VirtualInterfaceType)      \
    X(ClassType)                 \
    X(ErrorType)

namespace korvel::sv {

enum class TypeKind : uint8_t {
#define KORVEL_SV_TYPE_KIND_ENUMERATOR(name) name,
    KORVEL_SV_TYPE_KINDS(KORVEL_SV_TYPE_KIND_ENUMERATOR)
#undef KORVEL_SV_TYPE_KIND_ENUMERATOR
};

// The enumerator's own spelling ("PackedArrayType", "TypeAlias", ...).
std::string_view to_string(TypeKind kind);

}  // namespace korvel::sv
