// SymbolKind: the kind of every symbol of a compilation, with the type kinds spliced in.
//
// Usage:
//   if (sym.kind == SymbolKind::Variable) ...;
//   to_string(SymbolKind::InstanceBody) == "InstanceBody";
//   to_symbol_kind(TypeKind::PackedArrayType) == SymbolKind::PackedArrayType;
//   is_type_kind(kind) / to_type_kind(kind) go the other way.
// The type kinds occupy one contiguous block (same spellings and order as TypeKind), so the
// conversions are a constant offset.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sv/types/type_kind.hpp"

#define KORVEL_SV_SYMBOL_KINDS(X) \
    X(Unknown)                    \
    X(Root)                       \
    X(CompilationUnit)            \
    X(Definition)                 \
    X(Package)                    \
    X(Instance)                   \
    X(InstanceBody)               \
    X(InstanceArray)              \
    X(CheckerInstance)            \
    X(GenerateBlock)              \
    X(GenerateBlockArray)         \
    X(StatementBlock)             \
    X(Subroutine)                 \
    X(FormalArgument)             \
    X(Modport)                    \
    X(ModportPort)                \
    X(Variable)                   \
    X(Field)                      \
    X(ClassProperty)              \
    X(Iterator)                   \
    X(PatternVar)                 \
    X(ClockVar)                   \
    X(LocalAssertionVar)          \
    X(Net)                        \
    X(Parameter)                  \
    X(TypeParameter)              \
    X(Port)                       \
    X(MultiPort)                  \
    X(InterfacePort)              \
    X(Genvar)                     \
    X(ElabSystemTask)             \
    X(UninstantiatedDef)          \
    X(DefParam)                   \
    X(Specparam)                  \
    X(Primitive)                  \
    X(SpecifyBlock)               \
    X(Sequence)                   \
    X(Property)                   \
    X(ClockingBlock)              \
    X(ProceduralBlock)            \
    X(ContinuousAssign)           \
    X(PrimitiveInstance)          \
    X(ExplicitImport)             \
    X(WildcardImport)             \
    X(EnumValue)                  \
    X(NetType)                    \
    X(GenericClassDef)            \
    X(Covergroup)                 \
    X(Checker)                    \
    X(Let)

namespace korvel::sv {

enum class SymbolKind : uint8_t {
#define KORVEL_SV_SYMBOL_KIND_ENUMERATOR(name) name,
    KORVEL_SV_SYMBOL_KINDS(KORVEL_SV_SYMBOL_KIND_ENUMERATOR)
    // Type kinds, in TypeKind order. TypeAlias (the kind of a typedef's type) is also the
    // kind of the typedef's symbol (TypeAliasSymbol).
    KORVEL_SV_TYPE_KINDS(KORVEL_SV_SYMBOL_KIND_ENUMERATOR)
#undef KORVEL_SV_SYMBOL_KIND_ENUMERATOR
};

// The enumerator's own spelling.
std::string_view to_string(SymbolKind kind);

constexpr SymbolKind to_symbol_kind(TypeKind kind) {
    return static_cast<SymbolKind>(static_cast<unsigned>(SymbolKind::ScalarType) + static_cast<unsigned>(kind));
}
constexpr bool is_type_kind(SymbolKind kind) {
    return static_cast<unsigned>(kind) >= static_cast<unsigned>(SymbolKind::ScalarType);
}
constexpr std::optional<TypeKind> to_type_kind(SymbolKind kind) {
    if (!is_type_kind(kind)) return std::nullopt;
    return static_cast<TypeKind>(static_cast<unsigned>(kind) - static_cast<unsigned>(SymbolKind::ScalarType));
}

// Kinds whose symbols hold a value with a type (ValueSymbol and its subclasses).
bool is_value_kind(SymbolKind kind);
// Value kinds that are variables in the IEEE sense (can be procedurally assigned).
bool is_variable_kind(SymbolKind kind);

}  // namespace korvel::sv
