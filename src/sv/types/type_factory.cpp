/*
 * Builds type objects on the heap and keeps them for the factory's lifetime. A builder clears
 * last_error_, checks its parts, computes any width or member offsets, and then hands the result
 * to make(), which takes ownership. Rejected parts lead to the single error_ object, with the
 * reason left in last_error_ until the next builder call. The checks look through aliases, while
 * the new type stores the part as the caller passed it, so alias names survive. Name text is
 * copied into names_, because types hold only views of it.
 */
#include "sv/types/type_factory.hpp"

#include <fmt/format.h>

namespace korvel::sv {

namespace {

// Predefined integers are absent from the list, so `int [3:0]` is rejected even though int is
// integral. Enums pass whatever their base type is.
bool is_packed_element(const Type& type) {
    switch (type.get_canonical_type().kind()) {
        case TypeKind::ScalarType:
        case TypeKind::PackedArrayType:
        case TypeKind::PackedStructType:
        case TypeKind::PackedUnionType:
        case TypeKind::EnumType:
            return true;
        default:
            return false;
    }
}

// bit/logic/reg, possibly with packed dimensions.
bool is_bit_vector(const Type& type) {
    // Aliases are stripped at each level, not just the outermost. With `typedef logic [7:0] b8`,
    // the type `b8 [3:0]` steps from the outer array to the inner one to logic, and passes. An
    // array whose innermost element is an enum or packed struct does not.
    const Type* t = &type.get_canonical_type();
    while (t->kind() == TypeKind::PackedArrayType)
        t = &t->as<PackedArrayType>().element_type().get_canonical_type();
    return t->kind() == TypeKind::ScalarType;
}

}  // namespace

// The table slots are enumerator values, so the three kind enums must stay numbered from 0 without
// gaps, and a new enumerator needs a larger table and loop bound. The literal names need no
// interning because string literals outlive the factory.
TypeFactory::TypeFactory() {
    for (int kind = 0; kind < 3; ++kind) {
        for (int is_signed = 0; is_signed < 2; ++is_signed)
            scalars_[kind][is_signed] = &make<ScalarType>(static_cast<ScalarKind>(kind), is_signed != 0);
    }
    for (int kind = 0; kind < 6; ++kind) {
        for (int is_signed = 0; is_signed < 2; ++is_signed) {
            integers_[kind][is_signed] =
                &make<PredefinedIntegerType>(static_cast<PredefinedIntegerKind>(kind), is_signed != 0);
        }
    }
    for (int kind = 0; kind < 3; ++kind)
        floats_[kind] = &make<FloatingType>(static_cast<FloatingKind>(kind));
    string_ = &make<StringType>("string");
    chandle_ = &make<CHandleType>("chandle");
    event_ = &make<EventType>("event");
    void_ = &make<VoidType>("void");
    null_ = &make<NullType>("");
    unbounded_ = &make<UnboundedType>("");
    error_ = &make<ErrorType>("");
}

// Frees the predefined and built types along with the interned names, so no type reference or name
// view may be used after the factory is gone.
TypeFactory::~TypeFactory() = default;

template <class T, class... Args>
T& TypeFactory::make(Args&&... args) {
    // The constructors are private to the factory, which rules out make_unique.
    T* type = new T(std::forward<Args>(args)...);
    // Only the pointer is stored in the vector, so growth of owned_ does not move the types, and
    // references already handed out stay valid.
    owned_.emplace_back(type);
    return *type;
}

// Adding at the end of a deque leaves existing strings in place. In a vector, growth would move
// them, and views of short strings stored inside the string object would dangle. Equal texts are
// not merged; each call adds an entry.
std::string_view TypeFactory::intern(std::string_view text) {
    return names_.emplace_back(text);
}

const Type& TypeFactory::fail(std::string message) {
    last_error_ = std::move(message);
    return *error_;
}

// Returns true when the caller must give back *error_. An error-type part leaves the reason empty,
// so the caller can tell a repeated failure from a new one. The test uses the canonical type, so
// an alias of void is caught too.
bool TypeFactory::reject_non_data(const Type& type, std::string_view role) {
    const Type& c = type.get_canonical_type();
    if (c.is_error()) {
        last_error_.clear();
        return true;
    }
    if (c.is_void() || c.is_null() || c.is_unbounded()) {
        last_error_ = fmt::format("{} cannot be of type '{}'", role, c.to_string());
        return true;
    }
    return false;
}

const ScalarType& TypeFactory::scalar(ScalarKind kind, bool is_signed) const {
    return *scalars_[static_cast<int>(kind)][is_signed ? 1 : 0];
}

const PredefinedIntegerType& TypeFactory::predefined_integer(PredefinedIntegerKind kind) const {
    return predefined_integer(kind, predefined_integer_default_signed(kind));
}

const PredefinedIntegerType& TypeFactory::predefined_integer(PredefinedIntegerKind kind, bool is_signed) const {
    return *integers_[static_cast<int>(kind)][is_signed ? 1 : 0];
}

const FloatingType& TypeFactory::floating(FloatingKind kind) const {
    return *floats_[static_cast<int>(kind)];
}

const Type& TypeFactory::packed_array(const Type& element, ConstantRange range, bool is_signed) {
    last_error_.clear();
    if (element.is_error())
        return *error_;
    if (!is_packed_element(element)) {
        return fail(fmt::format("packed dimensions are not allowed on type '{}'", element.to_string()));
    }
    uint64_t width = range.width() * element.get_bit_width();
    if (width > kMaxIntegralWidth) {
        return fail(fmt::format("packed array of {} bits exceeds the maximum of {} bits", width, kMaxIntegralWidth));
    }
    // Narrowing to 32 bits is lossless only because the limit was checked first. As an example,
    // range [3:0] over an 8-bit element gives 4 x 8 = 32 bits.
    return make<PackedArrayType>(element, range, is_signed, static_cast<uint32_t>(width));
}

const Type& TypeFactory::vector(ScalarKind kind, ConstantRange range, bool is_signed) {
    // The sign goes on the array and the element stays the unsigned scalar. Matching compares
    // element signs as well, so a signed element here would keep otherwise equal vectors from
    // matching.
    return packed_array(scalar(kind), range, is_signed);
}

const Type& TypeFactory::fixed_unpacked_array(const Type& element, ConstantRange range) {
    last_error_.clear();
    if (reject_non_data(element, "an array element"))
        return *error_;
    return make<FixedSizeUnpackedArrayType>(element, range);
}

const Type& TypeFactory::dynamic_array(const Type& element) {
    last_error_.clear();
    if (reject_non_data(element, "an array element"))
        return *error_;
    return make<DynamicArrayType>(element);
}

const Type& TypeFactory::associative_array(const Type& element, const Type* index) {
    last_error_.clear();
    // The element is checked first and short-circuits, so its reason wins when both parts are bad.
    // A null index means the wildcard and must not be dereferenced.
    if (reject_non_data(element, "an array element") || (index && reject_non_data(*index, "an array index")))
        return *error_;
    return make<AssociativeArrayType>(element, index);
}

const Type& TypeFactory::queue(const Type& element, std::optional<uint32_t> max_bound) {
    last_error_.clear();
    if (reject_non_data(element, "a queue element"))
        return *error_;
    return make<QueueType>(element, max_bound);
}

const Type& TypeFactory::dpi_open_array(const Type& element, bool packed) {
    last_error_.clear();
    if (reject_non_data(element, "an open array element"))
        return *error_;
    // Only a packed open dimension restricts the element further. An unpacked one takes any data
    // type, including another open array.
    if (packed && !is_bit_vector(element)) {
        return fail(fmt::format("an open packed dimension is not allowed on type '{}'", element.to_string()));
    }
    return make<DpiOpenArrayType>(element, packed);
}

std::vector<StructField> TypeFactory::layout_fields(std::span<const FieldSpec> fields) {
    std::vector<StructField> result;
    result.reserve(fields.size());
    // Offset 0 is a starting value that the struct builders overwrite; in unions it stays, since
    // all members begin at bit 0. The last value is the member's position in declaration order.
    for (size_t i = 0; i < fields.size(); ++i)
        result.push_back(StructField{intern(fields[i].name), fields[i].type, 0, static_cast<uint32_t>(i)});
    return result;
}

bool TypeFactory::check_packed_fields(std::span<const FieldSpec> fields) {
    // Rejecting the empty list here is also what lets packed_union() read fields.front(). The
    // caller must have cleared last_error_ already, and the first offending member decides the
    // outcome.
    if (fields.empty()) {
        last_error_ = "a packed struct or union needs at least one member";
        return false;
    }
    for (const FieldSpec& field : fields) {
        if (field.type->is_error()) {
            last_error_.clear();
            return false;
        }
        if (!field.type->is_integral()) {
            last_error_ = fmt::format("member '{}' of type '{}' is not allowed in a packed struct or union",
                                      field.name, field.type->to_string());
            return false;
        }
    }
    return true;
}

const Type& TypeFactory::packed_struct(std::span<const FieldSpec> fields, bool is_signed) {
    last_error_.clear();
    if (!check_packed_fields(fields))
        return *error_;
    std::vector<StructField> laid_out = layout_fields(fields);
    // The last member sits at bit 0.
    uint64_t offset = 0;
    // Walking backwards gives the first member the most significant bits. For `logic [7:0] a; bit
    // b;` b gets offset 0, a gets offset 1, and the final offset, 9, is the total width.
    for (auto it = laid_out.rbegin(); it != laid_out.rend(); ++it) {
        it->bit_offset = offset;
        offset += it->type->get_bit_width();
    }
    if (offset > kMaxIntegralWidth) {
        return fail(fmt::format("packed struct of {} bits exceeds the maximum of {} bits", offset, kMaxIntegralWidth));
    }
    return make<PackedStructType>(std::move(laid_out), is_signed, static_cast<uint32_t>(offset));
}

const Type& TypeFactory::packed_union(std::span<const FieldSpec> fields, bool is_signed) {
    last_error_.clear();
    if (!check_packed_fields(fields))
        return *error_;
    // The first member sets the width the others must equal. No limit check is needed, since the
    // union is no wider than a member that already exists.
    uint32_t width = fields.front().type->get_bit_width();
    for (const FieldSpec& field : fields) {
        if (field.type->get_bit_width() != width) {
            return fail(fmt::format("member '{}' of a packed union has {} bits where the first member has {}",
                                    field.name, field.type->get_bit_width(), width));
        }
    }
    return make<PackedUnionType>(layout_fields(fields), is_signed, width);
}

const Type& TypeFactory::unpacked_struct(std::span<const FieldSpec> fields) {
    last_error_.clear();
    if (fields.empty())
        return fail("a struct needs at least one member");
    for (const FieldSpec& field : fields) {
        if (reject_non_data(*field.type, "a struct member"))
            return *error_;
    }
    std::vector<StructField> laid_out = layout_fields(fields);
    // Each member follows the bit streams of the members before it.
    uint64_t offset = 0;
    // Unlike the packed case, offsets grow in declaration order. Members without a fixed
    // bit-stream width count as 0: for `int a; string s; byte b;` the offsets are 0, 32 and 32.
    // The sum sticks at UINT64_MAX instead of wrapping, so a huge member cannot give later ones
    // small offsets.
    for (StructField& field : laid_out) {
        field.bit_offset = offset;
        uint64_t width = field.type->get_bitstream_width();
        offset = width > UINT64_MAX - offset ? UINT64_MAX : offset + width;
    }
    return make<UnpackedStructType>(std::move(laid_out), false, 0);
}

const Type& TypeFactory::unpacked_union(std::span<const FieldSpec> fields) {
    last_error_.clear();
    if (fields.empty())
        return fail("a union needs at least one member");
    for (const FieldSpec& field : fields) {
        if (reject_non_data(*field.type, "a union member"))
            return *error_;
    }
    return make<UnpackedUnionType>(layout_fields(fields), false, 0);
}

const Type& TypeFactory::enum_type(const Type& base, std::span<const EnumValueSpec> values) {
    last_error_.clear();
    if (base.is_error())
        return *error_;
    const Type& c = base.get_canonical_type();
    // Predefined integers need their own test because is_bit_vector() accepts only types that end
    // in a scalar.
    if (!c.is_predefined_integer() && !is_bit_vector(c))
        return fail(fmt::format("'{}' is not a valid enum base type", base.to_string()));
    uint32_t width = base.get_bit_width();
    bool is_signed = base.is_signed();
    std::vector<EnumValue> converted;
    converted.reserve(values.size());
    for (const EnumValueSpec& spec : values)
        converted.push_back(EnumValue{intern(spec.name), spec.value.resize(width).with_signed(is_signed)});
    // The base is stored as given, not as its canonical type, so an alias used as the base stays
    // visible.
    return make<EnumType>(base, std::move(converted));
}

// This cannot fail, hence the precise return type. An alias of the error type is still made, and
// later builders treat it as an error because is_error() looks through it. The target is held by
// reference and must live as long as the alias.
const TypeAliasType& TypeFactory::type_alias(std::string_view name, const Type& target) {
    last_error_.clear();
    return make<TypeAliasType>(intern(name), target);
}

const VirtualInterfaceType& TypeFactory::virtual_interface(const VirtualInterfaceSpec& spec) {
    last_error_.clear();
    // The copy keeps the caller's other settings while both names are redirected to interned text.
    // An empty modport name stays empty, which assignment checks read as "no modport".
    VirtualInterfaceSpec owned = spec;
    owned.interface_name = intern(spec.interface_name);
    owned.modport_name = intern(spec.modport_name);
    return make<VirtualInterfaceType>(owned);
}

// Classes match by identity, so calling this twice for one class yields two types that do not
// match. Make the type once and reuse it. The symbol is passed on as an opaque pointer, and the
// factory does not own it.
const ClassType& TypeFactory::class_type(std::string_view name, const Symbol* symbol) {
    last_error_.clear();
    return make<ClassType>(intern(name), symbol);
}

}  // namespace korvel::sv
