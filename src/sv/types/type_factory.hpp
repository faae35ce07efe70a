#pragma once

// TypeFactory: makes and owns types. The predefined types exist once per factory;
// every call that builds a type makes a new object (anonymous structs, unions and
// enums are distinct types, IEEE 1800 6.22.1).
//
// A builder given parts that do not form a legal type returns the error type and
// keeps the reason in last_error(); an error-type part gives the error type without a
// new reason (it was reported where it arose).

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sv/numeric/sv_int.hpp"
#include "sv/types/array_types.hpp"
#include "sv/types/builtin_types.hpp"
#include "sv/types/enum_type.hpp"
#include "sv/types/handle_types.hpp"
#include "sv/types/struct_types.hpp"
#include "sv/types/type_alias_type.hpp"

namespace korvel::sv {

struct EnumValueSpec {
    std::string_view name;
    SvInt value;
};

class TypeFactory {
public:
    TypeFactory();
    ~TypeFactory();
    TypeFactory(const TypeFactory&) = delete;
    TypeFactory& operator=(const TypeFactory&) = delete;

    // ---- predefined types ----
    const ScalarType& scalar(ScalarKind kind, bool is_signed = false) const;
    const ScalarType& bit_type() const { return scalar(ScalarKind::Bit); }
    const ScalarType& logic_type() const { return scalar(ScalarKind::Logic); }
    const ScalarType& reg_type() const { return scalar(ScalarKind::Reg); }
    // With the type's default signing, or the one given (`int unsigned`).
    const PredefinedIntegerType& predefined_integer(PredefinedIntegerKind kind) const;
    const PredefinedIntegerType& predefined_integer(PredefinedIntegerKind kind, bool is_signed) const;
    const PredefinedIntegerType& byte_type() const { return predefined_integer(PredefinedIntegerKind::Byte); }
    const PredefinedIntegerType& shortint_type() const { return predefined_integer(PredefinedIntegerKind::ShortInt); }
    const PredefinedIntegerType& int_type() const { return predefined_integer(PredefinedIntegerKind::Int); }
    const PredefinedIntegerType& longint_type() const { return predefined_integer(PredefinedIntegerKind::LongInt); }
    const PredefinedIntegerType& integer_type() const { return predefined_integer(PredefinedIntegerKind::Integer); }
    const PredefinedIntegerType& time_type() const { return predefined_integer(PredefinedIntegerKind::Time); }
    const FloatingType& floating(FloatingKind kind) const;
    const FloatingType& real_type() const { return floating(FloatingKind::Real); }
    const FloatingType& shortreal_type() const { return floating(FloatingKind::ShortReal); }
    const FloatingType& realtime_type() const { return floating(FloatingKind::RealTime); }
    const StringType& string_type() const { return *string_; }
    const CHandleType& chandle_type() const { return *chandle_; }
    const EventType& event_type() const { return *event_; }
    const VoidType& void_type() const { return *void_; }
    const NullType& null_type() const { return *null_; }
    const UnboundedType& unbounded_type() const { return *unbounded_; }
    const ErrorType& error_type() const { return *error_; }

    // ---- built types ----
    // Element: bit/logic/reg, a packed array, packed struct or union, or an enum
    // (IEEE 1800 7.4.1); total width at most kMaxIntegralWidth.
    const Type& packed_array(const Type& element, ConstantRange range, bool is_signed = false);
    // `logic [7:0]` and friends.
    const Type& vector(ScalarKind kind, ConstantRange range, bool is_signed = false);
    // Element: any data type (not void, null or `$`).
    const Type& fixed_unpacked_array(const Type& element, ConstantRange range);
    const Type& dynamic_array(const Type& element);
    // `index` null for the wildcard index `[*]`.
    const Type& associative_array(const Type& element, const Type* index);
    const Type& queue(const Type& element, std::optional<uint32_t> max_bound = std::nullopt);
    // Packed: the open dimension is packed and the element a bit/logic scalar or vector.
    const Type& dpi_open_array(const Type& element, bool packed);
    // At least one member. Packed: integral members, total width at most
    // kMaxIntegralWidth; packed union members all of one width.
    const Type& packed_struct(std::span<const FieldSpec> fields, bool is_signed = false);
    const Type& unpacked_struct(std::span<const FieldSpec> fields);
    const Type& packed_union(std::span<const FieldSpec> fields, bool is_signed = false);
    const Type& unpacked_union(std::span<const FieldSpec> fields);
    // Base: an integer atom or bit/logic/reg vector type (IEEE 1800 6.19). Values are
    // given in declaration order, already checked by the caller; each is brought to
    // the base's width and signedness.
    const Type& enum_type(const Type& base, std::span<const EnumValueSpec> values);
    const TypeAliasType& type_alias(std::string_view name, const Type& target);
    const VirtualInterfaceType& virtual_interface(const VirtualInterfaceSpec& spec);
    const ClassType& class_type(std::string_view name, const Symbol* symbol = nullptr);

    // Why the most recent builder call returned the error type ("" when it did not,
    // or when a part was already the error type).
    const std::string& last_error() const { return last_error_; }

private:
    template <class T, class... Args>
    T& make(Args&&... args);
    std::string_view intern(std::string_view text);
    const Type& fail(std::string message);
    // A member, element or index type that is not a value type; sets the error.
    bool reject_non_data(const Type& type, std::string_view role);
    std::vector<StructField> layout_fields(std::span<const FieldSpec> fields);
    bool check_packed_fields(std::span<const FieldSpec> fields);

    std::vector<std::unique_ptr<Type>> owned_;
    std::deque<std::string> names_;
    std::string last_error_;
    const ScalarType* scalars_[3][2] = {};
    const PredefinedIntegerType* integers_[6][2] = {};
    const FloatingType* floats_[3] = {};
    const StringType* string_ = nullptr;
    const CHandleType* chandle_ = nullptr;
    const EventType* event_ = nullptr;
    const VoidType* void_ = nullptr;
    const NullType* null_ = nullptr;
    const UnboundedType* unbounded_ = nullptr;
    const ErrorType* error_ = nullptr;
};

}  // namespace korvel::sv
