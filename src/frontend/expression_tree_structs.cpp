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

bool is_real64(const Type& type) { return type.is_floating() && type.get_bit_width() == 64; }

bool is_integral_array(const Type& type) {
    const Type* element = type.get_array_element_type();
    return type.is_fixed_size_unpacked_array() && element && element->get_canonical_type().is_integral();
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

std::optional<Place> place_of(const Expression& value, const SubtreeBuilder& build) {
    const auto* access = value.as_if<MemberAccessExpression>();
    if (access && access->field() && access->value().type().get_canonical_type().is_unpacked_struct()) {
        std::optional<Place> outer = place_of(access->value(), build);
        if (!outer) return std::nullopt;
        outer->offset += access->field()->bit_offset;
        return outer;
    }
    // A whole struct: a variable, an argument, an element of an array of structs, a result.
    const Type& type = value.type().get_canonical_type();
    if (!is_vector_struct(type)) return std::nullopt;
    ir::ExprPtr vector = build(value);
    if (!vector || vector->type != ir::ValueType::Integral || vector->width != type.get_bitstream_width())
        return std::nullopt;
    return Place{std::move(vector), 0};
}

std::shared_ptr<ir::Expr> member_node(const Place& place, uint64_t offset, uint32_t width, const Type& type, std::string name) {
    auto e = vector_node(ir::ExprKind::Member, width, !type.is_four_state());
    if (is_real64(type)) {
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
    for (const ir::ExprPtr& element : pattern.operands) {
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
    const uint64_t width = type.get_bitstream_width();
    const Type* element = type.is_fixed_size_unpacked_array() ? type.get_array_element_type() : &type;
    if (!element->get_canonical_type().is_four_state()) return;
    for (uint64_t k = 0; k < width; ++k) bits[bits.size() - 1 - (low + k)] = 'x';
}

}  // namespace

bool is_vector_struct(const Type& declared) {
    const Type& type = declared.get_canonical_type();
    if (!type.is_unpacked_struct()) return false;
    for (const StructField& field : type.as<StructUnionType>().fields()) {
        if (!field.type) return false;
        const Type& member = field.type->get_canonical_type();
        if (!member.is_integral() && !is_real64(member) && !is_integral_array(member) && !is_vector_struct(member))
            return false;
    }
    const uint64_t width = type.get_bitstream_width();
    return width > 0 && width <= INT32_MAX;
}

ir::ExprPtr build_struct_start_value(const Type& declared) {
    const Type& type = declared.get_canonical_type();
    if (!is_vector_struct(type)) return nullptr;
    std::string bits(type.get_bitstream_width(), '0');
    lay_start_bits(type, 0, bits);
    return ir::make_constant(std::move(bits), false);
}

ir::ExprPtr build_struct_member(const MemberAccessExpression& access, const SubtreeBuilder& build) {
    const StructField* field = access.field();
    std::optional<Place> place = place_of(access.value(), build);
    if (!field || !field->type || !place) return nullptr;
    const Type& type = field->type->get_canonical_type();
    if (is_integral_array(type)) return nullptr;
    const uint64_t width = type.is_integral() ? type.get_bit_width() : type.get_bitstream_width();
    return member_node(*place, field->bit_offset, static_cast<uint32_t>(width), type, std::string(field->name));
}

ir::ExprPtr build_struct_element(const ElementSelectExpression& select, const ir::ExprPtr& index,
                                 const SubtreeBuilder& build) {
    const auto* access = select.value().as_if<MemberAccessExpression>();
    if (!access || !index || index->type != ir::ValueType::Integral || !access->field()) return nullptr;
    std::optional<Place> place = place_of(access->value(), build);
    const Type& array = select.value().type().get_canonical_type();
    if (!place || !is_integral_array(array)) return nullptr;
    const ConstantRange range = array.get_fixed_range();
    const int64_t lower = std::min(range.left, range.right);
    const int64_t upper = std::max(range.left, range.right);
    const Type& element = array.get_array_element_type()->get_canonical_type();
    const uint32_t width = element.get_bit_width();
    const std::string name(access->field()->name);
    if (const std::optional<int64_t> k = constant_index(*index); k && *k >= lower && *k <= upper)
        return member_node(*place, access->field()->bit_offset + static_cast<uint64_t>(*k - lower) * width, width,
                           element, name + "[" + std::to_string(*k) + "]");
    // Any other index selects one element of the member's bits, the lowest index lowest; an
    // index outside the member's range reads x and writes nothing (IEEE 1800 7.4.6), so it
    // never reaches the neighbouring members.
    const uint64_t span = static_cast<uint64_t>(upper - lower + 1) * width;
    auto bits = member_node(*place, access->field()->bit_offset, static_cast<uint32_t>(span), element, name);
    bits->is_signed = false;
    auto e = vector_node(ir::ExprKind::BitSelect, width, !element.is_four_state());
    e->is_signed = element.is_integral() && element.is_signed();
    e->range_left = static_cast<int32_t>(upper);
    e->range_right = static_cast<int32_t>(lower);
    e->operands = {std::move(bits), index};
    return e;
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
            auto bits = vector_node(ir::ExprKind::Call, 64, true);
            bits->name = "$realtobits";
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
