#pragma once

// Type: the common base of every SystemVerilog data type.
//
// Types are immutable and owned by a TypeFactory (later by the compilation's arena);
// they are referred to by address and never copied.
//
// Layout note: kind() and name() are the two facts a Symbol also carries, so that the
// symbol layer can make Type derive from Symbol (moving kind_ and name_ into it)
// without changing any query below. kind() returns TypeKind, whose enumerators the
// symbol layer splices into SymbolKind (see type_kind.hpp).
//
// kind() is the declared kind: an alias stays TypeAlias. Every query below except
// kind(), name() and as()/as_if() looks through aliases to the canonical type.

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

#include "sv/types/constant_range.hpp"
#include "sv/types/type_kind.hpp"

namespace korvel::sv {

class Symbol;  // defined by the symbol layer; types only keep opaque pointers

// Widest integral type the library represents (also the widest SvInt).
inline constexpr uint32_t kMaxIntegralWidth = 16'777'215;

class Type {
public:
    virtual ~Type() = default;
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    TypeKind kind() const { return kind_; }
    // Predefined types by keyword, aliases by their alias name, classes by the class
    // name; every anonymous type (packed arrays, enums, structs, unions, unpacked
    // arrays, ...) "".
    std::string_view name() const { return name_; }

    // The type behind any chain of aliases.
    const Type& get_canonical_type() const;
    bool is_alias() const { return kind_ == TypeKind::TypeAlias; }

    // Scalars, predefined integers, packed arrays, packed structs and unions, enums.
    bool is_integral() const;
    bool is_signed() const;
    bool is_four_state() const;
    bool is_scalar() const;
    bool is_predefined_integer() const;
    // A one-dimensional packed array of bit/logic/reg, or a predefined integer.
    bool is_simple_bit_vector() const;
    bool is_floating() const;
    // Integral or floating.
    bool is_numeric() const;
    bool is_packed_array() const;
    // Fixed-size, dynamic and associative arrays and queues.
    bool is_unpacked_array() const;
    bool is_fixed_size_unpacked_array() const;
    // False only for the variable-sized kinds: dynamic and associative arrays,
    // queues and DPI open arrays.
    bool is_fixed_size() const;
    bool is_dynamic_array() const;
    bool is_associative_array() const;
    bool is_queue() const;
    bool is_dpi_open_array() const;
    // Packed or unpacked struct.
    bool is_struct() const;
    bool is_packed_struct() const;
    bool is_unpacked_struct() const;
    bool is_union() const;
    bool is_packed_union() const;
    bool is_unpacked_union() const;
    bool is_enum() const;
    bool is_string() const;
    bool is_chandle() const;
    bool is_event() const;
    bool is_void() const;
    bool is_null() const;
    bool is_unbounded() const;
    bool is_virtual_interface() const;
    bool is_class() const;
    bool is_error() const;
    // Unpacked arrays, unpacked structs and unpacked unions (IEEE 1800 7.4).
    bool is_aggregate() const;
    // Everything but an aggregate (IEEE 1800 7.4).
    bool is_singular() const;

    // Integral width; 64 for real/realtime, 32 for shortreal; 0 otherwise.
    uint32_t get_bit_width() const;
    // Bit-stream width (IEEE 1800 6.24.3) of a fixed-size type: integral width,
    // floating 64/32, fixed unpacked array count x element, unpacked struct sum of
    // members, unpacked union widest member; 0 for everything else (dynamic arrays,
    // queues, strings, handles, events). Saturates at UINT64_MAX.
    uint64_t get_bitstream_width() const;

    // Packed arrays and fixed-size unpacked arrays: the outermost dimension as
    // declared; predefined integers, packed structs and unions [W-1:0]; scalars [0:0];
    // enums the range of their base type.
    bool has_fixed_range() const;
    // [0:0] when the type has no fixed range.
    ConstantRange get_fixed_range() const;

    // Element type of packed and unpacked arrays and DPI open arrays; null otherwise.
    const Type* get_array_element_type() const;

    // IEEE 1800 6.22.1 matching types.
    bool is_matching(const Type& other) const;
    // IEEE 1800 6.22.2 equivalent types.
    bool is_equivalent(const Type& other) const;
    // IEEE 1800 6.22.3: a value of type `source` may be assigned to this type
    // without a cast (unpacked arrays per 7.6; sizes of dynamically sized sources
    // are checked at run time). The error type is compatible with everything so that
    // one bad declaration does not produce a cascade of errors.
    bool is_assignment_compatible(const Type& source) const;

    // Readable text: alias name when aliased; keywords; "logic signed[7:0]",
    // "int [0:3]", "string [$]", "struct packed{logic[7:0] a; bit b;}",
    // "enum{A,B}", "virtual bus_if.mp".
    std::string to_string() const;

    template <class T>
    const T& as() const {
        assert(T::is_kind(kind_));
        return static_cast<const T&>(*this);
    }
    template <class T>
    const T* as_if() const {
        return T::is_kind(kind_) ? static_cast<const T*>(this) : nullptr;
    }

protected:
    Type(TypeKind kind, std::string_view name) : kind_(kind), name_(name) {}

private:
    TypeKind kind_;
    std::string_view name_;
};

}  // namespace korvel::sv
