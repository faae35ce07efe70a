#include "frontend/expression_tree_structs.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "frontend/conversion_context.hpp"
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

std::optional<Place> place_of(ConversionContext& context, const Expression& value) {
    if (const auto* named = value.as_if<NamedValueExpression>()) {
        ir::ExprPtr vector = build_struct_variable(context, *named);
        if (!vector) return std::nullopt;
        return Place{std::move(vector), 0};
    }
    const auto* access = value.as_if<MemberAccessExpression>();
    if (!access || !access->field() || !access->value().type().get_canonical_type().is_unpacked_struct())
        return std::nullopt;
    std::optional<Place> outer = place_of(context, access->value());
    if (!outer) return std::nullopt;
    outer->offset += access->field()->bit_offset;
    return outer;
}

ir::ExprPtr member_node(const Place& place, uint64_t offset, uint32_t width, const Type& type, std::string name) {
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

ir::ExprPtr build_struct_variable(ConversionContext& context, const NamedValueExpression& named) {
    const Type& type = named.type().get_canonical_type();
    if (named.value_kind() != ValueSymbolKind::Variable || !is_vector_struct(type)) return nullptr;
    auto e = vector_node(ir::ExprKind::Signal, static_cast<uint32_t>(type.get_bitstream_width()), !type.is_four_state());
    e->name = referenced_name(context, named);
    return e;
}

ir::ExprPtr build_struct_member(ConversionContext& context, const MemberAccessExpression& access) {
    const StructField* field = access.field();
    std::optional<Place> place = place_of(context, access.value());
    if (!field || !field->type || !place) return nullptr;
    const Type& type = field->type->get_canonical_type();
    if (is_integral_array(type)) return nullptr;
    const uint64_t width = type.is_integral() ? type.get_bit_width() : type.get_bitstream_width();
    return member_node(*place, field->bit_offset, static_cast<uint32_t>(width), type, std::string(field->name));
}

ir::ExprPtr build_struct_element(ConversionContext& context, const ElementSelectExpression& select,
                                 std::optional<int64_t> k) {
    const auto* access = select.value().as_if<MemberAccessExpression>();
    if (!access || !k || !access->field()) return nullptr;
    std::optional<Place> place = place_of(context, access->value());
    const Type& array = select.value().type().get_canonical_type();
    if (!place || !is_integral_array(array)) return nullptr;
    const ConstantRange range = array.get_fixed_range();
    const int64_t lower = std::min(range.left, range.right);
    const int64_t upper = std::max(range.left, range.right);
    if (*k < lower || *k > upper) return nullptr;
    const Type& element = array.get_array_element_type()->get_canonical_type();
    const uint32_t width = element.get_bit_width();
    return member_node(*place, access->field()->bit_offset + static_cast<uint64_t>(*k - lower) * width, width, element,
                       std::string(access->field()->name) + "[" + std::to_string(*k) + "]");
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
        if (!value || value->type != ir::ValueType::Integral) return nullptr;
        total += value->width;
        e->operands.push_back(std::move(value));
    }
    return total == e->width ? e : nullptr;
}

}  // namespace korvel::frontend
