/*
 * Evaluates the constant expressions of generate constructs and turns the results into decisions
 * and genvar values. A value from evaluate_generate_expression() goes on to generate_condition(),
 * generate_case_matches() or to_genvar_value(). No state is kept between calls, and failure shows
 * as an empty optional or false.
 */
#include "sv/elab/generate_values.hpp"

#include <algorithm>

#include "sv/lex/token.hpp"
#include "sv/binding/symbol_binding.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/syntax/syntax_node.hpp"

namespace korvel::sv {

namespace {

// Empty for unknown bits and for non-numeric values, which makes a mixed comparison fail.
std::optional<double> as_number(const ConstantValue& v) {
    if (v.is_integer()) {
        if (v.integer().has_unknown()) return std::nullopt;
        return v.integer().to_double();
    }
    if (v.is_real()) return v.real();
    if (v.is_shortreal()) return static_cast<double>(v.shortreal());
    return std::nullopt;
}

}  // namespace

std::optional<ConstantValue> evaluate_generate_expression(const SyntaxNode& expr, const Scope& scope,
                                                          LookupLocation location) {
    ConstantResult result = bind_constant(expr, scope, location);
    if (result.value.bad()) return std::nullopt;
    return std::move(result.value);
}

bool generate_condition(const ConstantValue& value) {
    // An unknown truth value counts as false, so an if takes its else branch and a loop ends.
    if (value.is_integer()) return value.integer().truth() == Logic::One;
    if (value.is_real()) return value.real() != 0.0;
    if (value.is_shortreal()) return value.shortreal() != 0.0f;
    return false;
}

bool generate_case_matches(const ConstantValue& selector, const ConstantValue& item) {
    if (selector.is_integer() && item.is_integer()) {
        const SvInt& a = selector.integer();
        const SvInt& b = item.integer();
        const uint32_t width = std::max(a.get_bit_width(), b.get_bit_width());
        // Sign extension needs both sides signed: 4'sb1111 matches 8'shFF, but against unsigned
        // 8'hFF it becomes 8'h0F and does not.
        const bool is_signed = a.is_signed() && b.is_signed();
        return a.extend(width, is_signed).with_signed(is_signed).case_eq(b.extend(width, is_signed).with_signed(is_signed));
    }
    const bool real_compare = selector.is_real() || selector.is_shortreal() || item.is_real() || item.is_shortreal();
    if (real_compare) {
        auto a = as_number(selector);
        auto b = as_number(item);
        return a && b && *a == *b;
    }
    return selector == item;
}

std::optional<SvInt> to_genvar_value(const ConstantValue& value, const SyntaxNode& expr, CompilationBase& comp) {
    SvInt v;
    if (value.is_integer()) {
        v = value.integer();
    } else if (value.is_real() || value.is_shortreal()) {
        double d = value.is_real() ? value.real() : static_cast<double>(value.shortreal());
        v = SvInt::from_double(d, 32, true);
    } else {
        comp.add_diag(DiagCode::ExpressionNotConstant, location_of(expr));
        return std::nullopt;
    }
    if (v.has_unknown()) {
        comp.add_diag(DiagCode::ValueHasUnknownBits, location_of(expr));
        return std::nullopt;
    }
    // Brings every genvar value to 32-bit signed, so an unsigned 32'hFFFFFFFF becomes -1.
    return v.resize(32).with_signed(true);
}

}  // namespace korvel::sv
