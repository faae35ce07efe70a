#pragma once

// A type declared by `typedef <target> <name>;`. Its canonical type is the target's.

#include "sv/types/type.hpp"

namespace korvel::sv {

class TypeFactory;

class TypeAliasType final : public Type {
public:
    static bool is_kind(TypeKind k) { return k == TypeKind::TypeAlias; }
    // The type as written after `typedef` (may itself be an alias).
    const Type& target_type() const { return target_; }

private:
    friend class TypeFactory;
    TypeAliasType(std::string_view name, const Type& target) : Type(TypeKind::TypeAlias, name), target_(target) {}
    const Type& target_;
};

}  // namespace korvel::sv
