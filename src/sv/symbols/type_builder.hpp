// TypeBuilder: data types from syntax (IEEE 1800 6, 7), through the compilation's TypeFactory.
//
// Usage:
//   TypeBuilder builder(scope, LookupLocation::before(sym));
//   const Type& t = builder.build(type_syntax, declarator_dims);   // error type after a report
//   std::optional<ConstantRange> r = builder.evaluate_range(range_select_syntax);
// Compilation::get_type wraps this (with a per-scope cache of the data type part).
// Dimension bounds are evaluated through CompilationBase::bind_constant.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "sv/symbols/symbol.hpp"
#include "sv/types/constant_range.hpp"

namespace korvel::sv {

class Type;
class Scope;
class CompilationBase;
class SyntaxListSyntax;
class DeclaratorSyntax;

// One name an enum member declarator declares: `A` or, for `A[2]`/`A[1:3]`, each "A<n>".
struct EnumNameEntry {
    std::string_view name;
    SourceLocation location;
    const SyntaxNode* value_syntax = nullptr;  // the explicit value (first name of a range only)
};

class TypeBuilder {
public:
    TypeBuilder(const Scope& scope, LookupLocation location);

    // Arguments of DPI imports: `[]` dimensions are open arrays (IEEE 1800 35.5.6.1).
    void set_dpi_open_arrays(bool value) { dpi_ = value; }

    // `type_syntax`: a data type node (null / ImplicitType: implicit logic), then the unpacked
    // dimensions of a declarator.
    const Type& build(const SyntaxNode* type_syntax, const SyntaxListSyntax* unpacked_dims);
    // The data type part only (cached per scope and syntax node).
    const Type& build_data_type(const SyntaxNode* type_syntax);
    const Type& apply_unpacked_dimensions(const Type& element, const SyntaxListSyntax* dims);

    // Constant integer of an expression (reported and empty when not a known integer).
    std::optional<int64_t> evaluate_integer(const SyntaxNode& expr);
    // `[a:b]` bounds.
    std::optional<ConstantRange> evaluate_range(const SyntaxNode& range_select);

    // The names an enum member declarator declares.
    static std::vector<EnumNameEntry> expand_enum_names(const DeclaratorSyntax& declarator, const Scope& scope,
                                                        LookupLocation location);

private:
    const Type& build_uncached(const SyntaxNode& syntax);
    const Type& build_packed(const Type& element, const SyntaxListSyntax* dims, bool is_signed);
    const Type& build_struct(const SyntaxNode& syntax);
    const Type& build_enum(const SyntaxNode& syntax);
    const Type& build_named(const SyntaxNode& syntax);

    const Scope& scope_;
    LookupLocation location_;
    CompilationBase& comp_;
    bool dpi_ = false;
};

}  // namespace korvel::sv
