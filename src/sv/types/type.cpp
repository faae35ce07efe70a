/*
 * Answers queries about a type by resolving aliases first and then switching on the kind of what
 * remains, so a typedef behaves like the type it names. Downcasts with as<> follow a test of that
 * kind. Where the answer depends on a part, such as an enum's base, an array's element or a
 * struct's members, the query recurses into that part, which resolves its own aliases in turn. The
 * width queries build on each other: the bit-stream width handles unpacked composites and leaves
 * the rest to the plain bit width.
 */
#include "sv/types/type.hpp"

#include <algorithm>
#include <limits>

#include "sv/types/array_types.hpp"
#include "sv/types/builtin_types.hpp"
#include "sv/types/enum_type.hpp"
#include "sv/types/struct_types.hpp"
#include "sv/types/type_alias_type.hpp"

namespace korvel::sv {

namespace {

// Marks a width too large for 64 bits. Once reached it persists through further additions and
// through multiplication by a non-zero count.
constexpr uint64_t kSaturated = std::numeric_limits<uint64_t>::max();

// Dividing first detects overflow without causing it, and the a != 0 test guards that division.
// With a and b both 2^32, the limit divided by a is 2^32 - 1, which b exceeds, so the result
// saturates.
uint64_t saturating_mul(uint64_t a, uint64_t b) {
    if (a != 0 && b > kSaturated / a)
        return kSaturated;
    return a * b;
}

// The subtraction cannot wrap because a never exceeds the maximum, whereas testing a + b
// afterwards would see an already wrapped sum.
uint64_t saturating_add(uint64_t a, uint64_t b) {
    return b > kSaturated - a ? kSaturated : a + b;
}

}  // namespace

// Follows aliases of aliases until another kind appears, so the chain must be finite and each
// target resolved before the call. A type that is not an alias returns itself.
const Type& Type::get_canonical_type() const {
    const Type* type = this;
    while (type->kind() == TypeKind::TypeAlias)
        type = &type->as<TypeAliasType>().target_type();
    return *type;
}

// Unpacked structs and unions are left out, as are floating types; is_numeric adds the latter.
bool Type::is_integral() const {
    switch (get_canonical_type().kind()) {
        case TypeKind::ScalarType:
        case TypeKind::PredefinedIntegerType:
        case TypeKind::PackedArrayType:
        case TypeKind::PackedStructType:
        case TypeKind::PackedUnionType:
        case TypeKind::EnumType:
            return true;
        default:
            return false;
    }
}

bool Type::is_signed() const {
    const Type& c = get_canonical_type();
    switch (c.kind()) {
        case TypeKind::ScalarType:
            return c.as<ScalarType>().declared_signed();
        case TypeKind::PredefinedIntegerType:
            return c.as<PredefinedIntegerType>().declared_signed();
        // An array's own flag decides, not its element's: an unsigned array over signed elements
        // is unsigned as a whole.
        case TypeKind::PackedArrayType:
            return c.as<PackedArrayType>().declared_signed();
        case TypeKind::PackedStructType:
        case TypeKind::PackedUnionType:
            return c.as<StructUnionType>().declared_signed();
        case TypeKind::EnumType:
            // An enum has no sign flag of its own; its base may be an alias, which the nested call
            // resolves.
            return c.as<EnumType>().base_type().is_signed();
        case TypeKind::FloatingType:
            return true;
        default:
            return false;
    }
}

// One four-state part makes the whole four-state. Packed arrays, structs and unions answer from a
// flag fixed at construction, while enums and the other arrays ask their base or element on each
// call.
bool Type::is_four_state() const {
    const Type& c = get_canonical_type();
    switch (c.kind()) {
        case TypeKind::ScalarType:
            return c.as<ScalarType>().declared_four_state();
        case TypeKind::PredefinedIntegerType:
            return predefined_integer_four_state(c.as<PredefinedIntegerType>().integer_kind());
        case TypeKind::PackedArrayType:
            return c.as<PackedArrayType>().four_state();
        case TypeKind::PackedStructType:
        case TypeKind::PackedUnionType:
        case TypeKind::UnpackedStructType:
        case TypeKind::UnpackedUnionType:
            return c.as<StructUnionType>().four_state();
        case TypeKind::EnumType:
            return c.as<EnumType>().base_type().is_four_state();
        case TypeKind::FixedSizeUnpackedArrayType:
        case TypeKind::DynamicArrayType:
        case TypeKind::AssociativeArrayType:
        case TypeKind::QueueType:
        case TypeKind::DpiOpenArrayType:
            // The pointer is non-null here, since get_array_element_type handles each of the five
            // kinds listed above.
            return c.get_array_element_type()->is_four_state();
        default:
            return false;
    }
}

bool Type::is_scalar() const { return get_canonical_type().kind() == TypeKind::ScalarType; }
bool Type::is_predefined_integer() const { return get_canonical_type().kind() == TypeKind::PredefinedIntegerType; }

// True for predefined integers and for one packed dimension over a scalar: `logic [7:0]`
// qualifies, but `logic [3:0][7:0]` does not because its element is itself a packed array. A lone
// scalar does not qualify either.
bool Type::is_simple_bit_vector() const {
    const Type& c = get_canonical_type();
    if (c.kind() == TypeKind::PredefinedIntegerType)
        return true;
    return c.kind() == TypeKind::PackedArrayType && c.as<PackedArrayType>().element_type().is_scalar();
}

bool Type::is_floating() const { return get_canonical_type().kind() == TypeKind::FloatingType; }
bool Type::is_numeric() const { return is_integral() || is_floating(); }
bool Type::is_packed_array() const { return get_canonical_type().kind() == TypeKind::PackedArrayType; }

// DPI open arrays are not counted here, whether packed or not; is_dpi_open_array identifies them.
bool Type::is_unpacked_array() const {
    switch (get_canonical_type().kind()) {
        case TypeKind::FixedSizeUnpackedArrayType:
        case TypeKind::DynamicArrayType:
        case TypeKind::AssociativeArrayType:
        case TypeKind::QueueType:
            return true;
        default:
            return false;
    }
}

bool Type::is_fixed_size_unpacked_array() const {
    return get_canonical_type().kind() == TypeKind::FixedSizeUnpackedArrayType;
}

// Looks at the outermost kind only, so a fixed-size array whose elements are queues still counts
// as fixed-size.
bool Type::is_fixed_size() const {
    switch (get_canonical_type().kind()) {
        case TypeKind::DynamicArrayType:
        case TypeKind::AssociativeArrayType:
        case TypeKind::QueueType:
        case TypeKind::DpiOpenArrayType:
            return false;
        default:
            return true;
    }
}

bool Type::is_dynamic_array() const { return get_canonical_type().kind() == TypeKind::DynamicArrayType; }
bool Type::is_associative_array() const { return get_canonical_type().kind() == TypeKind::AssociativeArrayType; }
bool Type::is_queue() const { return get_canonical_type().kind() == TypeKind::QueueType; }
bool Type::is_dpi_open_array() const { return get_canonical_type().kind() == TypeKind::DpiOpenArrayType; }
bool Type::is_struct() const { return is_packed_struct() || is_unpacked_struct(); }
bool Type::is_packed_struct() const { return get_canonical_type().kind() == TypeKind::PackedStructType; }
bool Type::is_unpacked_struct() const { return get_canonical_type().kind() == TypeKind::UnpackedStructType; }
bool Type::is_union() const { return is_packed_union() || is_unpacked_union(); }
bool Type::is_packed_union() const { return get_canonical_type().kind() == TypeKind::PackedUnionType; }
bool Type::is_unpacked_union() const { return get_canonical_type().kind() == TypeKind::UnpackedUnionType; }
bool Type::is_enum() const { return get_canonical_type().kind() == TypeKind::EnumType; }
bool Type::is_string() const { return get_canonical_type().kind() == TypeKind::StringType; }
bool Type::is_chandle() const { return get_canonical_type().kind() == TypeKind::CHandleType; }
bool Type::is_event() const { return get_canonical_type().kind() == TypeKind::EventType; }
bool Type::is_void() const { return get_canonical_type().kind() == TypeKind::VoidType; }
bool Type::is_null() const { return get_canonical_type().kind() == TypeKind::NullType; }
bool Type::is_unbounded() const { return get_canonical_type().kind() == TypeKind::UnboundedType; }
bool Type::is_virtual_interface() const { return get_canonical_type().kind() == TypeKind::VirtualInterfaceType; }
bool Type::is_class() const { return get_canonical_type().kind() == TypeKind::ClassType; }
bool Type::is_error() const { return get_canonical_type().kind() == TypeKind::ErrorType; }

bool Type::is_aggregate() const { return is_unpacked_array() || is_unpacked_struct() || is_unpacked_union(); }
bool Type::is_singular() const { return !is_aggregate(); }

// Width of a value held as a single vector or floating number. Unpacked composites, strings and
// handles give 0, so 0 means that no such width exists; get_bitstream_width covers fixed-size
// unpacked arrays, structs and unions.
uint32_t Type::get_bit_width() const {
    const Type& c = get_canonical_type();
    switch (c.kind()) {
        case TypeKind::ScalarType:
            return 1;
        case TypeKind::PredefinedIntegerType:
            return c.as<PredefinedIntegerType>().width();
        case TypeKind::FloatingType:
            return c.as<FloatingType>().width();
        case TypeKind::PackedArrayType:
            return c.as<PackedArrayType>().width();
        case TypeKind::PackedStructType:
        case TypeKind::PackedUnionType:
            return c.as<StructUnionType>().packed_width();
        case TypeKind::EnumType:
            return c.as<EnumType>().base_type().get_bit_width();
        default:
            return 0;
    }
}

// Total bits when the value is flattened, in 64 bits because nested dimensions multiply quickly.
// Dynamically sized arrays fall through to get_bit_width and contribute 0, so a struct of an int
// and a queue yields 32.
uint64_t Type::get_bitstream_width() const {
    const Type& c = get_canonical_type();
    switch (c.kind()) {
        case TypeKind::FixedSizeUnpackedArrayType: {
            const auto& array = c.as<FixedSizeUnpackedArrayType>();
            // For `byte a [0:3]` this is 4 * 8 = 32; further unpacked dimensions multiply in
            // through the recursion.
            return saturating_mul(array.range().width(), array.element_type().get_bitstream_width());
        }
        case TypeKind::UnpackedStructType: {
            uint64_t total = 0;
            for (const StructField& field : c.as<StructUnionType>().fields())
                total = saturating_add(total, field.type->get_bitstream_width());
            return total;
        }
        case TypeKind::UnpackedUnionType: {
            // Union members overlap, so the widest one sets the size: an int beside a byte gives
            // 32, not 40. A union without members gives 0.
            uint64_t widest = 0;
            for (const StructField& field : c.as<StructUnionType>().fields())
                widest = std::max(widest, field.type->get_bitstream_width());
            return widest;
        }
        default:
            return c.get_bit_width();
    }
}

// Check this before relying on get_fixed_range, whose fallback value looks like a real range.
bool Type::has_fixed_range() const {
    return is_integral() || is_fixed_size_unpacked_array();
}

ConstantRange Type::get_fixed_range() const {
    const Type& c = get_canonical_type();
    switch (c.kind()) {
        case TypeKind::PackedArrayType:
            return c.as<PackedArrayType>().range();
        case TypeKind::FixedSizeUnpackedArrayType:
            return c.as<FixedSizeUnpackedArrayType>().range();
        case TypeKind::EnumType:
            // The base's declared bounds are kept: an enum over `logic [4:1]` reports [4:1], not
            // [3:0].
            return c.as<EnumType>().base_type().get_fixed_range();
        case TypeKind::PredefinedIntegerType:
        case TypeKind::PackedStructType:
        case TypeKind::PackedUnionType:
            // These kinds have no written range, so a descending one ending at 0 is derived from
            // the width: int gives [31:0].
            return ConstantRange{static_cast<int32_t>(c.get_bit_width()) - 1, 0};
        default:
            // For a scalar this is its real one-bit range; for types without a fixed range it is
            // only a placeholder.
            return ConstantRange{0, 0};
    }
}

// Strips one dimension, the outermost, so callers repeat the call to walk a multidimensional
// array. The element is returned as declared, possibly still an alias, and null means the type is
// not an array.
const Type* Type::get_array_element_type() const {
    const Type& c = get_canonical_type();
    switch (c.kind()) {
        case TypeKind::PackedArrayType:
            return &c.as<PackedArrayType>().element_type();
        case TypeKind::FixedSizeUnpackedArrayType:
            return &c.as<FixedSizeUnpackedArrayType>().element_type();
        case TypeKind::DynamicArrayType:
            return &c.as<DynamicArrayType>().element_type();
        case TypeKind::AssociativeArrayType:
            return &c.as<AssociativeArrayType>().element_type();
        case TypeKind::QueueType:
            return &c.as<QueueType>().element_type();
        case TypeKind::DpiOpenArrayType:
            return &c.as<DpiOpenArrayType>().element_type();
        default:
            return nullptr;
    }
}

}  // namespace korvel::sv
