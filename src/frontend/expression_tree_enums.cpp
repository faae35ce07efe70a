/*
 * Lowers `next` and `prev` on an enumeration to a chain of ternaries that compares the value with
 * each member and picks the member a fixed distance away. The distance is reduced to a constant
 * shift while the tree is built, so no call is left in the result.
 */
#include "frontend/expression_tree_enums.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/expression_text.hpp"
#include "sv/types/enum_type.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// Each member adds a comparison and a nested ternary, so this limits the depth of the tree.
constexpr std::size_t kMaxMembers = 64;

// The text is written most significant bit first: for width 3 and value 6, bit 0 goes to the last
// place, giving "110".
ir::ExprPtr member_constant(const SvInt& value, uint32_t width, bool is_signed) {
    const SvInt sized = value.get_bit_width() == width ? value : value.resize(width);
    std::string bits(width, '0');
    for (uint32_t i = 0; i < width; ++i) bits[width - 1 - i] = to_char(sized.bit(i));
    return ir::make_constant(std::move(bits), is_signed);
}

}  // namespace

ir::ExprPtr build_enum_method(const CallExpression& call, const BuildTree& build) {
    const std::string_view name = call.get_subroutine_name();
    if (!call.is_method() || (name != "next" && name != "prev")) return nullptr;
    const auto arguments = call.arguments();
    const Expression* object = call.this_object();
    // Without a separate object, the first argument is the enumeration value, and a second one is
    // the step count.
    if (!object && !arguments.empty()) object = arguments.front();
    if (!object) return nullptr;
    const auto* type = object->type().get_canonical_type().as_if<EnumType>();
    if (!type || type->values().empty() || type->values().size() > kMaxMembers) return nullptr;
    int64_t steps = 1;
    if (arguments.size() == 2) {
        const std::string count = try_get_constant_int(*arguments[1]);
        if (count.empty()) return nullptr;
        steps = std::stoll(count);
    } else if (arguments.size() > 2) {
        return nullptr;
    }
    ir::ExprPtr value = build(*object);
    const uint32_t width = type->get_bit_width();
    if (!value || value->type != ir::ValueType::Integral || value->width != width) return nullptr;
    const bool is_signed = type->is_signed();
    std::vector<ir::ExprPtr> members;
    for (const EnumValue& member : type->values()) members.push_back(member_constant(member.value, width, is_signed));
    const auto count = static_cast<int64_t>(members.size());
    // The remainder of a negative number is negative in C++, so the count is added before reducing
    // again: with 3 members, `prev(4)` gives -4 % 3 = -1, then a shift of 2.
    const int64_t shift = ((name == "next" ? steps : -steps) % count + count) % count;
    // A value that is no member gives the default initial value: x for a four-state base, else 0.
    ir::ExprPtr result = ir::make_constant(std::string(width, type->is_four_state() ? 'x' : '0'), is_signed);
    // Built from the last member back, so the first member's test ends up outermost and the
    // default innermost. With three members and a shift of 1, the last one (i = 2) selects member
    // 0. All comparisons share the one `value` tree.
    for (int64_t i = count - 1; i >= 0; --i) {
        ir::ExprPtr match = ir::make_binary(ir::BinaryOp::CaseEq, value, members[static_cast<size_t>(i)], 1, false);
        result = ir::make_ternary(std::move(match), members[static_cast<size_t>((i + shift) % count)], std::move(result));
    }
    return result;
}

}  // namespace korvel::frontend
