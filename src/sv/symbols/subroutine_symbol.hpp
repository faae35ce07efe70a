// SubroutineSymbol: a function or task (IEEE 1800 13), including DPI imports (35.5).
//
// Usage:
//   const auto& f = scope.find("add")->as<SubroutineSymbol>();
//   f.subroutine_kind();                 // SubroutineKind::Function / Task
//   has_flag(f.flags(), MethodFlags::DPIImport); f.default_lifetime();
//   f.get_return_type();                 // void for tasks and void functions
//   for (const FormalArgumentSymbol* a : f.arguments()) a->direction();
//   f.get_body();                        // bound body statement (binding layer), or null
//   f.return_value_var();                // the implicit variable named after a function, or null
//   f.declared_in_package();             // the package it belongs to, or null
//   f.c_identifier();                    // DPI: the C name ("" = same as the name)
// A subroutine is a scope: its members are the formal arguments (in order), the return-value
// variable, then the body's declarations (made by the binder).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "sv/symbols/scope.hpp"
#include "sv/symbols/value_symbol.hpp"

namespace korvel::sv {

class Statement;  // bound statement, defined by the binding layer

enum class SubroutineKind : uint8_t { Function, Task };

enum class MethodFlags : uint32_t {
    None = 0,
    DPIImport = 1 << 0,
    DPIContext = 1 << 1,
    Pure = 1 << 2,
    Virtual = 1 << 3,
    Static = 1 << 4,
    Constructor = 1 << 5,
    // The subroutine is named as the target of a DPI export declaration in its scope.
    DPIExport = 1 << 6,
};
constexpr MethodFlags operator|(MethodFlags a, MethodFlags b) {
    return static_cast<MethodFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool has_flag(MethodFlags set, MethodFlags flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

class PackageSymbol;

class SubroutineSymbol final : public Symbol, public Scope {
public:
    using Symbol::get_parent_scope;
    static bool is_kind(SymbolKind k) { return k == SymbolKind::Subroutine; }
    SubroutineSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location, SubroutineKind kind,
                     VariableLifetime default_lifetime);

    SubroutineKind subroutine_kind() const { return kind_; }
    MethodFlags flags() const { return flags_; }
    bool is_dpi_import() const { return has_flag(flags_, MethodFlags::DPIImport); }
    VariableLifetime default_lifetime() const { return lifetime_; }
    const Type& get_return_type() const;
    std::span<const FormalArgumentSymbol* const> arguments() const { return arguments_; }
    const VariableSymbol* return_value_var() const { return return_var_; }
    // Bound on first use through the binder (null for DPI imports).
    const Statement* get_body() const;
    const PackageSymbol* declared_in_package() const;
    std::string_view c_identifier() const { return c_identifier_; }

    // ---- building ----
    void add_flags(MethodFlags flags) { flags_ = flags_ | flags; }
    void set_return_type_syntax(const SyntaxNode* syntax) { return_type_syntax_ = syntax; }
    void set_return_type(const Type& type) { return_type_ = &type; }
    void add_argument(FormalArgumentSymbol& argument);
    void set_return_value_var(VariableSymbol& var);
    void set_c_identifier(std::string_view name) { c_identifier_ = name; }
    // The statements/items of the body (FunctionDeclaration's items list).
    void set_body_syntax(const SyntaxNode* items) { body_syntax_ = items; }
    const SyntaxNode* get_body_syntax() const { return body_syntax_; }
    void set_body(const Statement* body) {
        body_ = body;
        body_bound_ = true;
    }

private:
    SubroutineKind kind_;
    VariableLifetime lifetime_;
    MethodFlags flags_ = MethodFlags::None;
    const SyntaxNode* return_type_syntax_ = nullptr;
    mutable const Type* return_type_ = nullptr;
    std::vector<const FormalArgumentSymbol*> arguments_;
    const VariableSymbol* return_var_ = nullptr;
    std::string_view c_identifier_;
    const SyntaxNode* body_syntax_ = nullptr;
    mutable const Statement* body_ = nullptr;
    mutable bool body_bound_ = false;
};

}  // namespace korvel::sv
