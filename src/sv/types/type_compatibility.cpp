// Type compatibility per IEEE 1800 6.22: matching, equivalent and
// assignment-compatible types. Anonymous enums, structs, unions and classes are
// distinct type objects, so identity decides for them; structural rules apply to the
// built-in types and to arrays.

#include "sv/types/array_types.hpp"
#include "sv/types/builtin_types.hpp"
#include "sv/types/handle_types.hpp"
#include "sv/types/struct_types.hpp"
#include "sv/types/type.hpp"

namespace korvel::sv {

namespace {

// A packed array of one dimension over bit/logic/reg: a simple bit vector type
// without a predefined width.
bool is_plain_bit_vector(const Type& t) {
    return t.kind() == TypeKind::PackedArrayType && t.as<PackedArrayType>().element_type().is_scalar();
}

// 6.22.1 e: `bit signed [7:0]` matches `byte`, `logic signed [31:0]` matches `integer`.
bool vector_matches_predefined(const Type& vector, const Type& predefined) {
    if (!is_plain_bit_vector(vector) || predefined.kind() != TypeKind::PredefinedIntegerType)
        return false;
    uint32_t width = predefined.get_bit_width();
    return vector.is_four_state() == predefined.is_four_state() && vector.is_signed() == predefined.is_signed() &&
           vector.get_bit_width() == width &&
           vector.as<PackedArrayType>().range() == ConstantRange{static_cast<int32_t>(width) - 1, 0};
}

bool real_like(FloatingKind kind) { return kind != FloatingKind::ShortReal; }

// Same kind of array with the given relation between element (and index) types.
template <class Relation>
bool arrays_related(const Type& l, const Type& r, Relation related) {
    if (!related(*l.get_array_element_type(), *r.get_array_element_type()))
        return false;
    if (l.kind() == TypeKind::AssociativeArrayType) {
        const Type* li = l.as<AssociativeArrayType>().index_type();
        const Type* ri = r.as<AssociativeArrayType>().index_type();
        if (!li || !ri)
            return li == ri;
        return related(*li, *ri);
    }
    return true;
}

bool matching_same_kind(const Type& l, const Type& r) {
    auto match = [](const Type& a, const Type& b) { return a.is_matching(b); };
    switch (l.kind()) {
        case TypeKind::ScalarType:
            // reg and logic are the same type.
            return l.is_four_state() == r.is_four_state() && l.is_signed() == r.is_signed();
        case TypeKind::PredefinedIntegerType:
            return l.as<PredefinedIntegerType>().integer_kind() == r.as<PredefinedIntegerType>().integer_kind() &&
                   l.is_signed() == r.is_signed();
        case TypeKind::FloatingType: {
            // realtime is a synonym of real.
            FloatingKind lk = l.as<FloatingType>().floating_kind();
            FloatingKind rk = r.as<FloatingType>().floating_kind();
            return real_like(lk) == real_like(rk);
        }
        case TypeKind::PackedArrayType:
            return l.is_signed() == r.is_signed() &&
                   l.as<PackedArrayType>().range() == r.as<PackedArrayType>().range() && arrays_related(l, r, match);
        case TypeKind::FixedSizeUnpackedArrayType:
            return l.as<FixedSizeUnpackedArrayType>().range() == r.as<FixedSizeUnpackedArrayType>().range() &&
                   arrays_related(l, r, match);
        case TypeKind::QueueType:
            return l.as<QueueType>().max_bound() == r.as<QueueType>().max_bound() && arrays_related(l, r, match);
        case TypeKind::DynamicArrayType:
        case TypeKind::AssociativeArrayType:
            return arrays_related(l, r, match);
        case TypeKind::DpiOpenArrayType:
            return l.as<DpiOpenArrayType>().is_packed() == r.as<DpiOpenArrayType>().is_packed() &&
                   arrays_related(l, r, match);
        case TypeKind::StringType:
        case TypeKind::CHandleType:
        case TypeKind::EventType:
        case TypeKind::VoidType:
        case TypeKind::NullType:
        case TypeKind::UnboundedType:
            return true;
        case TypeKind::VirtualInterfaceType: {
            const auto& lv = l.as<VirtualInterfaceType>();
            const auto& rv = r.as<VirtualInterfaceType>();
            return lv.same_interface(rv) && lv.modport_name() == rv.modport_name();
        }
        default:
            // Enums, structs, unions and classes match only themselves.
            return false;
    }
}

// Packed arrays, packed structs and unions, and built-in integral types (6.22.2 c);
// enums are not in the list.
bool is_bit_pattern_type(const Type& t) {
    switch (t.kind()) {
        case TypeKind::ScalarType:
        case TypeKind::PredefinedIntegerType:
        case TypeKind::PackedArrayType:
        case TypeKind::PackedStructType:
        case TypeKind::PackedUnionType:
            return true;
        default:
            return false;
    }
}

// Source arrays an unpacked array of kind `target` can be assigned from (7.6).
bool unpacked_array_source(TypeKind target, TypeKind source) {
    bool source_list = source == TypeKind::FixedSizeUnpackedArrayType || source == TypeKind::DynamicArrayType ||
                       source == TypeKind::QueueType;
    switch (target) {
        case TypeKind::FixedSizeUnpackedArrayType:
        case TypeKind::DynamicArrayType:
        case TypeKind::QueueType:
            return source_list;
        default:
            return false;
    }
}

bool holds_handle(TypeKind kind) {
    return kind == TypeKind::CHandleType || kind == TypeKind::EventType || kind == TypeKind::ClassType ||
           kind == TypeKind::VirtualInterfaceType;
}

// An actual argument of type `source` for a DPI open-array formal `target`.
bool open_array_accepts(const DpiOpenArrayType& target, const Type& source) {
    if (target.is_packed())
        return source.is_integral();
    if (!unpacked_array_source(TypeKind::DynamicArrayType, source.kind()))
        return false;
    const Type& element = target.element_type();
    const Type& actual = *source.get_array_element_type();
    // A further open dimension accepts what it would accept on its own.
    return element.is_dpi_open_array() ? element.is_assignment_compatible(actual) : element.is_equivalent(actual);
}

}  // namespace

bool Type::is_matching(const Type& other) const {
    const Type& l = get_canonical_type();
    const Type& r = other.get_canonical_type();
    if (&l == &r || l.is_error() || r.is_error())
        return true;
    if (l.kind() != r.kind())
        return vector_matches_predefined(l, r) || vector_matches_predefined(r, l);
    return matching_same_kind(l, r);
}

bool Type::is_equivalent(const Type& other) const {
    if (is_matching(other))
        return true;
    const Type& l = get_canonical_type();
    const Type& r = other.get_canonical_type();
    if (is_bit_pattern_type(l) && is_bit_pattern_type(r)) {
        return l.get_bit_width() == r.get_bit_width() && l.is_four_state() == r.is_four_state() &&
               l.is_signed() == r.is_signed();
    }
    if (l.kind() != r.kind())
        return false;
    auto equivalent = [](const Type& a, const Type& b) { return a.is_equivalent(b); };
    switch (l.kind()) {
        case TypeKind::FixedSizeUnpackedArrayType:
            // The bounds may differ; the element count may not.
            return l.as<FixedSizeUnpackedArrayType>().range().width() ==
                       r.as<FixedSizeUnpackedArrayType>().range().width() &&
                   arrays_related(l, r, equivalent);
        case TypeKind::DynamicArrayType:
        case TypeKind::AssociativeArrayType:
        case TypeKind::QueueType:
            return arrays_related(l, r, equivalent);
        case TypeKind::DpiOpenArrayType:
            return l.as<DpiOpenArrayType>().is_packed() == r.as<DpiOpenArrayType>().is_packed() &&
                   arrays_related(l, r, equivalent);
        default:
            return false;
    }
}

bool Type::is_assignment_compatible(const Type& source) const {
    if (is_equivalent(source))
        return true;
    const Type& l = get_canonical_type();
    const Type& r = source.get_canonical_type();
    // An enum variable takes only values of its own type (6.19.3): matching, above.
    if (l.is_integral() && !l.is_enum())
        return r.is_integral() || r.is_floating();
    if (l.is_floating())
        return r.is_integral() || r.is_floating();
    if (r.is_null())
        return holds_handle(l.kind());
    switch (l.kind()) {
        case TypeKind::VirtualInterfaceType: {
            // A virtual interface without a modport may go where a modport is expected.
            if (r.kind() != TypeKind::VirtualInterfaceType)
                return false;
            const auto& lv = l.as<VirtualInterfaceType>();
            const auto& rv = r.as<VirtualInterfaceType>();
            return lv.same_interface(rv) && (rv.modport_name().empty() || rv.modport_name() == lv.modport_name());
        }
        case TypeKind::FixedSizeUnpackedArrayType:
            // A fixed-size source must have as many elements: equivalence, above.
            if (r.kind() == TypeKind::FixedSizeUnpackedArrayType)
                return false;
            [[fallthrough]];
        case TypeKind::DynamicArrayType:
        case TypeKind::QueueType:
            return unpacked_array_source(l.kind(), r.kind()) &&
                   l.get_array_element_type()->is_equivalent(*r.get_array_element_type());
        case TypeKind::DpiOpenArrayType:
            return open_array_accepts(l.as<DpiOpenArrayType>(), r);
        default:
            return false;
    }
}

}  // namespace korvel::sv
