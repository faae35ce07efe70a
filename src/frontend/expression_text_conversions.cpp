// Conversions in expression text: every widening and signedness change the binder inserted is
// made explicit by a pseudo-call ("__zext(x, 16)", "__sext(x, 16)", "$signed(x)",
// "__to_real(x)", "__to_int(r)").
#include "frontend/constant_text.hpp"
#include "frontend/conversion_context.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_text_rules.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

std::string unbased_unsized_text(Logic value, uint32_t width) {
    const std::string w = std::to_string(width);
    switch (value) {
        case Logic::Z: return w + "'bz";
        case Logic::X: return w + "'bx";
        case Logic::Zero: return w + "'h0";
        case Logic::One: break;
    }
    if (width == 0) return w + "'h0";
    if (width <= 64) return sized_hex_form(SvInt::filled(width, Logic::One));
    return bit_form(SvInt::filled(width, Logic::One));
}

std::string conversion_to_string(ConversionContext& context, const ConversionExpression& expr) {
    const Type& target = expr.type().get_canonical_type();
    if (auto* literal = expr.operand().as_if<UnbasedUnsizedIntegerLiteral>())
        return unbased_unsized_text(literal->literal_value(), target.get_bit_width());

    std::string text = expression_to_string(context, expr.operand());
    const Type& from = expr.operand().type().get_canonical_type();
    if (target.is_floating()) {
        if (from.is_floating()) return text;
        return (from.is_signed() ? "__to_real_s(" : "__to_real(") + text + ")";
    }
    if (from.is_floating()) return "__to_int(" + text + ")";

    const uint32_t to_width = target.get_bit_width();
    const uint32_t from_width = from.get_bit_width();
    if (to_width > from_width && from_width > 0) {
        // IEEE 1800 11.8.2: an operand is sign-extended only when both its own type and the
        // type it is converted to are signed; a signed operand in an unsigned context, and an
        // unsigned operand given to a signed target, are zero-extended.
        const char* extend = from.is_signed() && target.is_signed() ? "__sext(" : "__zext(";
        return extend + text + ", " + std::to_string(to_width) + ")";
    }
    if (to_width == from_width && target.is_signed() && !from.is_signed()) return "$signed(" + text + ")";
    return text;
}

}  // namespace korvel::frontend
