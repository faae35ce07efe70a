// Test helper: binds an expression or statement written inside a small module against the
// module's declarations (variables, nets, parameters, typedefs, enums, functions, packages),
// declared in a LocalScope.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sv/binding/bind_context.hpp"
#include "sv/binding/binder.hpp"
#include "sv/binding/expression.hpp"
#include "sv/binding/statement.hpp"
#include "sv/eval/constant_evaluator.hpp"
#include "sv/parse/syntax_tree.hpp"

namespace korvel::sv::test {

class BindFixture {
public:
    BindFixture() : env_(types_, diags_, constant_evaluation()), scope_() {}

    // `decls`: module items; `expr`: the expression text. Binds the expression self-determined
    // (or into `target`), with `flags`.
    const Expression& bind(const std::string& decls, const std::string& expr, BindFlags flags = BindFlags::None,
                           const Type* target = nullptr);
    // Like bind, the expression into a variable declared in `decls` as `target_name`.
    const Expression& bind_into(const std::string& decls, const std::string& target_name, const std::string& expr);
    // A statement inside `initial`.
    const Statement& bind_stmt(const std::string& decls, const std::string& stmt);
    // The syntax of a module item written after `decls` (declarations entered in the scope).
    const SyntaxNode& parse_item(const std::string& decls, const std::string& item) { return parse(decls, item); }
    BindContext context(BindFlags flags = BindFlags::None) { return BindContext(env_, scope_, flags); }
    // A value reachable by hierarchical name (stands in for an instance below the module).
    void add_hierarchical(std::string_view path, const Type& type, std::optional<ConstantValue> value = std::nullopt) {
        LookupResult r;
        r.what = LookupResult::What::Value;
        r.type = &type;
        r.value_kind = value ? ValueSymbolKind::Parameter : ValueSymbolKind::Variable;
        if (value) r.value = &values_.emplace_back(std::move(*value));
        scope_.add_hierarchical(path, r);
    }
    // Package declarations placed before the module.
    void set_prelude(std::string text) { prelude_ = std::move(text); }

    // Value of a declared name (parameters) or null.
    LookupResult lookup(std::string_view name) const { return scope_.lookup(name, {}); }
    const Type& type_of(std::string_view name) const { return *scope_.lookup(name, {}).type; }

    Diagnostics& diags() { return diags_; }
    TypeFactory& types() { return types_; }
    BindEnvironment& env() { return env_; }
    bool has(DiagCode code) const { return diags_.contains(code); }
    // Diagnostics other than warnings, as "Code" names.
    std::vector<std::string> error_codes() const;
    std::string all_messages() const;

private:
    const SyntaxNode& parse(const std::string& decls, const std::string& item);
    void declare_members(const SyntaxListSyntax* members, LocalScope& scope);

    TypeFactory types_;
    Diagnostics diags_;
    BindEnvironment env_;
    LocalScope scope_;
    std::deque<LocalScope> packages_;
    std::deque<ConstantValue> values_;
    std::vector<std::shared_ptr<SyntaxTree>> trees_;
    std::string prelude_;
};

// Compact structural text of a bound tree, for asserting where conversions sit:
//   names as written, literals as "5" / "8'd255" (width'd value), conversions
//   "conv<W><s|u>[i|e](x)" (i: implicit, e: explicit), binary "(a + b)", unary "(-a)",
//   calls "$clog2(x)", "f(x)", "next(st)", selects "v[i]" "v[7:4]" "v[i+:4]", members "s.f",
//   assignments "a = b", "lref" for LValueReference, "empty" for EmptyArgument.
std::string tree(const Expression& e);
// "W" + "s"/"u" + "4"/"2": width, signedness, four-state (e.g. "8u4", "32s2").
std::string shape(const Type& t);
// Attached constant as decimal SvInt text (reals with %g), or "-" when none.
std::string constant(const Expression& e);

}  // namespace korvel::sv::test
