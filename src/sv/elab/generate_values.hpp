// Constant values of generate constructs: conditions, case matches and genvar values.
//
// Usage:
//   auto v = evaluate_generate_expression(expr, scope, location);   // nullopt: reported
//   generate_condition(*v);            // if-generate truth: nonzero and known
//   generate_case_matches(sel, item);  // IEEE 1800 12.5.1 comparison (widths extended, ===)
//   auto g = to_genvar_value(*v, expr, comp);   // 32-bit signed integer; nullopt after reporting
#pragma once

#include <optional>

#include "sv/numeric/constant_value.hpp"
#include "sv/symbols/symbol.hpp"

namespace korvel::sv {

class CompilationBase;

std::optional<ConstantValue> evaluate_generate_expression(const SyntaxNode& expr, const Scope& scope,
                                                          LookupLocation location);

// True for a known nonzero value; x/z, zero and values that are not numbers are false.
bool generate_condition(const ConstantValue& value);

bool generate_case_matches(const ConstantValue& selector, const ConstantValue& item);

// The value as a genvar holds it (integer: 32 bits, signed). Reports values with x or z bits
// and values that are not numbers, at `expr`.
std::optional<SvInt> to_genvar_value(const ConstantValue& value, const SyntaxNode& expr, CompilationBase& comp);

}  // namespace korvel::sv
