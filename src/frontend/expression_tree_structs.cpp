#include "frontend/expression_tree_structs.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "frontend/cpp_names.hpp"
#include "sv/symbols/value_symbol.hpp"
#include "sv/types/struct_types.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// A real (64 bits) or shortreal (32 bits) kept in a struct's vector as its IEEE 754 pattern.
bool is_stored_real(const Type& type) {
    return type.is_floating() && (type.get_bit_width() == 64 || type.get_bit_width() == 32);
}

// An unpacked struct or union: its members lie in one vector (a union's all at its bit 0).
bool holds_members(const Type& type) {
    const Type& canonical = type.get_canonical_type();
    return canonical.is_unpacked_struct() || canonical.is_unpacked_union();
}

bool is_vector_union(const Type& declared);

// The innermost element type of a (multi-dimensional) fixed-size unpacked array.
const Type& leaf_of(const Type& declared) {
    const Type* type = &declared.get_canonical_type();
    while (type->is_fixed_size_unpacked_array() && type->get_array_element_type())
        type = &type->get_array_element_type()->get_canonical_type();
    return *type;
}

// A fixed-size array member stored in the struct's vector: integral or struct elements.
bool is_stored_array(const Type& declared) {
    const Type& type = declared.get_canonical_type();
    if (!type.is_fixed_size_unpacked_array()) return false;
    const Type& leaf = leaf_of(type);
    return leaf.is_integral() || is_vector_struct(leaf) || is_vector_union(leaf);
}

// Bits of one element in the struct's vector.
uint64_t stored_width(const Type& type) {
    return type.is_integral() ? type.get_bit_width() : type.get_bitstream_width();
}

std::shared_ptr<ir::Expr> vector_node(ir::ExprKind kind, uint32_t width, bool two_state) {
    auto e = std::make_shared<ir::Expr>();
    e->kind = kind;
    e->width = width;
    e->two_state = two_state;
    return e;
}

// Where a struct value lies: the variable's vector and the value's lowest bit in it.
struct Place {
    ir::ExprPtr vector;
    uint64_t offset = 0;
};

std::optional<int64_t> constant_index(const ir::Expr& index);
std::shared_ptr<ir::Expr> member_node(const Place& place, uint64_t offset, uint32_t width, const Type& type,
                                      std::string name);

std::optional<Place> element_place(const ElementSelectExpression& select, const SubtreeBuilder& build);

std::optional<Place> place_of(const Expression& value, const SubtreeBuilder& build) {
    const auto* access = value.as_if<MemberAccessExpression>();
    if (access && access->field() && holds_members(access->value().type())) {
        std::optional<Place> outer = place_of(access->value(), build);
        if (!outer) return std::nullopt;
        outer->offset += access->field()->bit_offset;
        return outer;
    }
    const auto* select = value.as_if<ElementSelectExpression>();
    if (select && lies_in_struct(select->value())) return element_place(*select, build);
    // A whole struct: a variable, an argument, an element of an array of structs, a result.
    const Type& type = value.type().get_canonical_type();
    if (!is_vector_struct(type)) return std::nullopt;
    ir::ExprPtr vector = build(value);
    if (!vector || vector->type != ir::ValueType::Integral || vector->width != type.get_bitstream_width())
        return std::nullopt;
    return Place{std::move(vector), 0};
}

// An element of an array member: at a constant place for a constant index inside the range;
// for any other index, one element of the member's bits (the lowest index lowest), so that an
// index outside the range reads x and writes nothing (IEEE 1800 7.4.6) and never reaches the
// neighbouring members.
std::optional<Place> element_place(const ElementSelectExpression& select, const SubtreeBuilder& build) {
    const Type& array = select.value().type().get_canonical_type();
    std::optional<Place> place = place_of(select.value(), build);
    ir::ExprPtr index = build(select.selector());
    if (!place || !index || index->type != ir::ValueType::Integral || !is_stored_array(array)) return std::nullopt;
    const ConstantRange range = array.get_fixed_range();
    const int64_t lower = std::min(range.left, range.right);
    const int64_t upper = std::max(range.left, range.right);
    const Type& element = array.get_array_element_type()->get_canonical_type();
    const uint64_t width = stored_width(element);
    if (const std::optional<int64_t> k = constant_index(*index); k && *k >= lower && *k <= upper) {
        place->offset += static_cast<uint64_t>(*k - lower) * width;
        return place;
    }
    const uint64_t span = static_cast<uint64_t>(upper - lower + 1) * width;
    const auto* access = select.value().as_if<MemberAccessExpression>();
    auto bits = member_node(*place, 0, static_cast<uint32_t>(span), array,
                            access ? std::string(access->member_name()) : std::string());
    bits->is_signed = false;
    auto e = vector_node(ir::ExprKind::BitSelect, static_cast<uint32_t>(width), !element.is_four_state());
    e->range_left = static_cast<int32_t>(upper);
    e->range_right = static_cast<int32_t>(lower);
    e->operands = {std::move(bits), std::move(index)};
    // The IR text writes such an element as a bit range of the struct, not as this select.
    e->text_form = ir::TextForm::Lowered;
    return Place{std::move(e), 0};
}

// The node of a value at a place: the selected element itself when it is the whole vector of a
// variable-index place, else a Member node of the place's vector.
ir::ExprPtr value_at(const Place& place, uint32_t width, const Type& type, std::string name) {
    if (place.offset == 0 && place.vector->kind == ir::ExprKind::BitSelect && place.vector->width == width &&
        !is_stored_real(type)) {
        auto e = std::make_shared<ir::Expr>(*place.vector);
        e->is_signed = type.is_integral() && type.is_signed();
        e->two_state = !type.is_four_state();
        return e;
    }
    return member_node(place, 0, width, type, std::move(name));
}

std::shared_ptr<ir::Expr> member_node(const Place& place, uint64_t offset, uint32_t width, const Type& type, std::string name) {
    auto e = vector_node(ir::ExprKind::Member, width, !type.is_four_state());
    if (is_stored_real(type)) {
        e->type = ir::ValueType::Real;
        e->is_signed = true;
        e->two_state = true;
    } else {
        e->is_signed = type.is_integral() && type.is_signed();
    }
    e->name = std::move(name);
    e->lsb = static_cast<int32_t>(place.offset + offset);
    e->operands.push_back(place.vector);
    return e;
}

// The value of a constant index without x or z bits, read by its signedness.
std::optional<int64_t> constant_index(const ir::Expr& index) {
    uint64_t value = 0;
    if (!index.constant_value(value) || index.width > 63) return std::nullopt;
    if (index.is_signed && index.width > 0 && ((value >> (index.width - 1)) & 1) != 0)
        return static_cast<int64_t>(value) - (int64_t{1} << index.width);
    return static_cast<int64_t>(value);
}

// The bits of an array member given by a pattern: the element of the highest index most
// significant (the member's storage puts the lowest index lowest); null unless every element
// is integral.
ir::ExprPtr array_member_bits(const ir::Expr& pattern) {
    auto e = vector_node(ir::ExprKind::Pattern, 0, true);
    for (ir::ExprPtr element : pattern.operands) {
        // A sub-array of a multi-dimensional member: its own elements' bits in turn.
        if (element && element->kind == ir::ExprKind::Pattern && element->type == ir::ValueType::Other)
            element = array_member_bits(*element);
        if (!element || element->type != ir::ValueType::Integral) return nullptr;
        e->width += element->width;
        e->two_state = e->two_state && element->two_state;
        e->operands.push_back(element);
    }
    // Operands come leftmost index first: an ascending range lists the lowest index first.
    if (pattern.range_left < pattern.range_right) std::reverse(e->operands.begin(), e->operands.end());
    return e;
}

// Lays down the start value of each member of a struct at `low` in `bits` (least significant
// bit at the string's end): x for four-state integral bits, 0 for two-state and real ones.
void lay_start_bits(const Type& declared, uint64_t low, std::string& bits) {
    const Type& type = declared.get_canonical_type();
    if (type.is_unpacked_struct()) {
        for (const StructField& field : type.as<StructUnionType>().fields())
            lay_start_bits(*field.type, low + field.bit_offset, bits);
        return;
    }
    // A union starts with the start value of its first member (IEEE 1800 7.3).
    if (type.is_unpacked_union()) {
        const auto& fields = type.as<StructUnionType>().fields();
        if (!fields.empty()) lay_start_bits(*fields.front().type, low, bits);
        return;
    }
    if (type.is_fixed_size_unpacked_array()) {
        const Type& element = type.get_array_element_type()->get_canonical_type();
        const uint64_t width = stored_width(element);
        for (uint64_t k = 0; k < type.get_fixed_range().width(); ++k) lay_start_bits(element, low + k * width, bits);
        return;
    }
    if (!type.is_four_state()) return;
    for (uint64_t k = 0; k < type.get_bitstream_width(); ++k) bits[bits.size() - 1 - (low + k)] = 'x';
}

}  // namespace

namespace {

// Every member of an unpacked struct or union can be stored in its vector.
bool members_storable(const Type& type) {
    for (const StructField& field : type.as<StructUnionType>().fields()) {
        if (!field.type) return false;
        const Type& member = field.type->get_canonical_type();
        if (!member.is_integral() && !is_stored_real(member) && !is_stored_array(member) && !is_vector_struct(member) &&
            !is_vector_union(member))
            return false;
    }
    const uint64_t width = type.get_bitstream_width();
    return width > 0 && width <= INT32_MAX;
}

// An unpacked union (a member of a struct) held in the struct's vector: each member at the
// union's lowest bit, the union as wide as its widest member.
bool is_vector_union(const Type& declared) {
    const Type& type = declared.get_canonical_type();
    return type.is_unpacked_union() && members_storable(type);
}

}  // namespace

bool is_vector_struct(const Type& declared) {
    const Type& type = declared.get_canonical_type();
    return type.is_unpacked_struct() && members_storable(type);
}

ir::ExprPtr build_struct_start_value(const Type& declared) {
    const Type& type = declared.get_canonical_type();
    if (!is_vector_struct(type)) return nullptr;
    std::string bits(type.get_bitstream_width(), '0');
    lay_start_bits(type, 0, bits);
    return ir::make_constant(std::move(bits), false);
}

bool lies_in_struct(const Expression& value) {
    if (const auto* access = value.as_if<MemberAccessExpression>()) return holds_members(access->value().type());
    const auto* select = value.as_if<ElementSelectExpression>();
    return select && select->value().type().get_canonical_type().is_fixed_size_unpacked_array() &&
           lies_in_struct(select->value());
}

ir::ExprPtr build_struct_member(const MemberAccessExpression& access, const SubtreeBuilder& build) {
    const StructField* field = access.field();
    if (!field || !field->type) return nullptr;
    const Type& type = field->type->get_canonical_type();
    if (type.is_fixed_size_unpacked_array()) return nullptr;  // a whole array member is no vector value
    std::optional<Place> place = place_of(access, build);
    if (!place) return nullptr;
    return value_at(*place, static_cast<uint32_t>(stored_width(type)), type, std::string(field->name));
}

ir::ExprPtr build_struct_element(const ElementSelectExpression& select, const SubtreeBuilder& build) {
    const Type& element = select.type().get_canonical_type();
    if (element.is_fixed_size_unpacked_array() || !lies_in_struct(select.value())) return nullptr;
    std::optional<Place> place = place_of(select, build);
    if (!place) return nullptr;
    std::string name;
    if (const auto* access = select.value().as_if<MemberAccessExpression>()) name = std::string(access->member_name());
    if (place->vector->kind != ir::ExprKind::BitSelect || place->offset != 0)
        if (ir::ExprPtr index = build(select.selector()))
            if (const std::optional<int64_t> k = constant_index(*index)) name += "[" + std::to_string(*k) + "]";
    ir::ExprPtr value = value_at(*place, static_cast<uint32_t>(stored_width(element)), element, std::move(name));
    // The IR text writes an element of a member of a nested struct as a bit range of the
    // nested struct's own range ("n[75:28][39:32]"); the node holds the folded range.
    const auto* access = select.value().as_if<MemberAccessExpression>();
    if (!value || !access || access->value().kind == ExpressionKind::NamedValue) return value;
    auto lowered = std::make_shared<ir::Expr>(*value);
    lowered->text_form = ir::TextForm::Lowered;
    return lowered;
}

ir::ExprPtr build_struct_pattern(const Type& declared, std::vector<ir::ExprPtr> members) {
    const Type& type = declared.get_canonical_type();
    if (!is_vector_struct(type)) return nullptr;
    const auto& fields = type.as<StructUnionType>().fields();
    if (members.size() != fields.size()) return nullptr;
    auto e = vector_node(ir::ExprKind::Pattern, static_cast<uint32_t>(type.get_bitstream_width()), !type.is_four_state());
    uint64_t total = 0;
    for (std::size_t k = members.size(); k-- > 0;) {
        ir::ExprPtr value = std::move(members[k]);
        if (value && value->type == ir::ValueType::Real) {
            const bool single = fields[k].type && fields[k].type->get_canonical_type().get_bit_width() == 32;
            auto bits = vector_node(ir::ExprKind::Call, single ? 32 : 64, true);
            bits->name = single ? "$shortrealtobits" : "$realtobits";
            bits->operands.push_back(std::move(value));
            value = std::move(bits);
        }
        if (value && value->kind == ir::ExprKind::Pattern && value->type == ir::ValueType::Other)
            value = array_member_bits(*value);
        if (!value || value->type != ir::ValueType::Integral) return nullptr;
        total += value->width;
        e->operands.push_back(std::move(value));
    }
    return total == e->width ? e : nullptr;
}

}  // namespace korvel::frontend
