#pragma once

// The predefined types: scalars (bit, logic, reg), the integer types with a
// predefined width, floating types, and the non-integral built-ins (string, chandle,
// event, void), plus the types of the `null` and `$` literals and the error type.

#include "sv/types/type.hpp"

namespace korvel::sv {

class TypeFactory;

enum class ScalarKind : uint8_t { Bit, Logic, Reg };

class ScalarType final : public Type {
public:
    static bool is_kind(TypeKind k) { return k == TypeKind::ScalarType; }
    ScalarKind scalar_kind() const { return scalar_kind_; }
    bool declared_signed() const { return signed_; }
    // logic and reg are four-state, bit two-state.
    bool declared_four_state() const { return scalar_kind_ != ScalarKind::Bit; }

private:
    friend class TypeFactory;
    ScalarType(ScalarKind kind, bool is_signed);
    ScalarKind scalar_kind_;
    bool signed_;
};

enum class PredefinedIntegerKind : uint8_t { ShortInt, Int, LongInt, Byte, Integer, Time };

// Width, default signedness and state count of a predefined integer type (IEEE 1800 6.11).
uint32_t predefined_integer_width(PredefinedIntegerKind kind);
bool predefined_integer_default_signed(PredefinedIntegerKind kind);
bool predefined_integer_four_state(PredefinedIntegerKind kind);

class PredefinedIntegerType final : public Type {
public:
    static bool is_kind(TypeKind k) { return k == TypeKind::PredefinedIntegerType; }
    PredefinedIntegerKind integer_kind() const { return integer_kind_; }
    bool declared_signed() const { return signed_; }
    // `int unsigned` is not default-signed; `int signed` is.
    bool has_default_signedness() const { return signed_ == predefined_integer_default_signed(integer_kind_); }
    uint32_t width() const { return predefined_integer_width(integer_kind_); }

private:
    friend class TypeFactory;
    PredefinedIntegerType(PredefinedIntegerKind kind, bool is_signed);
    PredefinedIntegerKind integer_kind_;
    bool signed_;
};

enum class FloatingKind : uint8_t { Real, ShortReal, RealTime };

class FloatingType final : public Type {
public:
    static bool is_kind(TypeKind k) { return k == TypeKind::FloatingType; }
    FloatingKind floating_kind() const { return floating_kind_; }
    // 64 for real and realtime, 32 for shortreal.
    uint32_t width() const { return floating_kind_ == FloatingKind::ShortReal ? 32 : 64; }

private:
    friend class TypeFactory;
    explicit FloatingType(FloatingKind kind);
    FloatingKind floating_kind_;
};

// A built-in type identified by its kind alone.
template <TypeKind Kind>
class SimpleBuiltinType final : public Type {
public:
    static bool is_kind(TypeKind k) { return k == Kind; }

private:
    friend class TypeFactory;
    explicit SimpleBuiltinType(std::string_view name) : Type(Kind, name) {}
};

using StringType = SimpleBuiltinType<TypeKind::StringType>;
using CHandleType = SimpleBuiltinType<TypeKind::CHandleType>;
using EventType = SimpleBuiltinType<TypeKind::EventType>;
using VoidType = SimpleBuiltinType<TypeKind::VoidType>;
// Type of the `null` literal.
using NullType = SimpleBuiltinType<TypeKind::NullType>;
// Type of the `$` literal (unbounded queue limits and range ends).
using UnboundedType = SimpleBuiltinType<TypeKind::UnboundedType>;
// Stands in for a type that could not be determined; the error was reported where
// it arose.
using ErrorType = SimpleBuiltinType<TypeKind::ErrorType>;

}  // namespace korvel::sv
