// Scope: a symbol that holds members (compilation units, packages, module bodies, subroutines,
// statement blocks, modports, ...), and the name lookup of IEEE 1800 23.9 and 26.3.
//
// Usage:
//   for (const Symbol* m : body.members()) ...;            // declaration order
//   const Symbol* s = scope.find("x");                      // direct member only, no imports
//   // Lookup of a simple name as written at `loc`: local members, then explicit imports, then
//   // wildcard imports, then the enclosing scope, up to $unit (packages do not look into $unit).
//   const Symbol* v = scope.lookup_name("x", LookupLocation::before(stmt_sym));
//   // Lookup of a name syntax (identifier, `pkg::x`, `$unit::x`) with diagnostics
//   // (UndeclaredIdentifier, UnknownPackage, UnknownImportItem, UsedBeforeDeclared, ...):
//   const Symbol* t = Lookup::name(name_syntax, scope, loc, LookupFlags::Type);
// Forward references: a member declared after the lookup location is visible only when it is a
// subroutine, parameter, type (typedef, type parameter) or definition-level item; a variable or
// net used before its declaration is reported as UsedBeforeDeclared.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sv/symbols/symbol.hpp"

namespace korvel::sv {

class WildcardImportSymbol;
class PackageSymbol;
class Diagnostic;

enum class LookupFlags : uint32_t {
    None = 0,
    // The name is expected to be a type (typedef, type parameter): diagnostics say "unknown type".
    Type = 1,
    // Ignore the location: every member of every scope is visible.
    NoLocation = 2,
    // Look in this scope only (no enclosing scopes, no $unit).
    NoUpward = 4,
    // Report nothing.
    NoDiagnostics = 8,
};
constexpr LookupFlags operator|(LookupFlags a, LookupFlags b) {
    return static_cast<LookupFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool has_flag(LookupFlags set, LookupFlags flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

class Scope {
public:
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    virtual ~Scope() = default;

    CompilationBase& compilation() const { return compilation_; }
    const Symbol& as_symbol() const { return symbol_; }
    const Scope* get_parent_scope() const { return symbol_.get_parent_scope(); }

    std::span<const Symbol* const> members() const { return members_; }
    // The direct member of that name (the first declaration when redeclared), or null.
    // Imports are not followed; the names of unnamed members are empty and never found.
    const Symbol* find(std::string_view name) const;
    // Wildcard imports of this scope, in declaration order.
    std::span<const WildcardImportSymbol* const> wildcard_imports() const { return wildcard_imports_; }

    // Simple-name lookup per IEEE 1800 23.9/26.3 from `location` (see the file comment).
    // Returns the symbol an explicit or wildcard import refers to, never the import itself.
    // Reports only ambiguities of wildcard imports (unless NoDiagnostics); null when not found.
    // `declared_later` (optional) is set when a value of that name is declared in a searched
    // scope after the location (a use before the declaration).
    const Symbol* lookup_name(std::string_view name, LookupLocation location = LookupLocation::max(),
                              LookupFlags flags = LookupFlags::None, bool* declared_later = nullptr) const;

    // The lookup location of source text at `location` inside this scope: just before the first
    // member declared after it (members written in other buffers count as before it).
    LookupLocation location_at(SourceLocation location) const;

    // The compilation unit ($unit) this scope belongs to, or null (root).
    const Scope* compilation_unit() const;

    // ---- building (used by the symbol builder, the binder and elaboration) ----
    // Appends `member` (setting its parent and index) and enters its name in the name table.
    // A name already declared in this scope is reported as Redefinition (with a note at the
    // previous declaration) and the new symbol stays a member that find() does not return.
    void add_member(Symbol& member);
    // Appends without entering the name (ports beside their internal symbol, forward typedefs).
    void add_unnamed_member(Symbol& member);
    // Replaces the entry of `name` in the name table (non-ANSI port declarations completed by a
    // later net or variable declaration).
    void rebind_name(std::string_view name, const Symbol& symbol);
    // Makes this scope the parent of `child` without making it a member (definitions and
    // packages in their unit, bodies under their instance's scope); `index` is its position for
    // lookups made from inside it.
    void adopt(Symbol& child, uint32_t index) const;

protected:
    Scope(CompilationBase& compilation, Symbol& symbol);

private:
    const Symbol* lookup_wildcards(std::string_view name, LookupLocation location, LookupFlags flags) const;
    // Where lookup continues after this scope, and from which location.
    const Scope* upward(LookupLocation& location) const;

    CompilationBase& compilation_;
    Symbol& symbol_;
    std::vector<const Symbol*> members_;
    std::unordered_map<std::string_view, const Symbol*> names_;
    std::vector<const WildcardImportSymbol*> wildcard_imports_;
};

// Name lookup of name syntax, with diagnostics.
class Lookup {
public:
    // `syntax`: IdentifierName, ScopedName (`pkg::x`, `$unit::x`), SystemName `$unit`, or a
    // NamedType's name. Returns null (after reporting) when nothing is found.
    static const Symbol* name(const SyntaxNode& syntax, const Scope& scope, LookupLocation location,
                              LookupFlags flags = LookupFlags::None);
    // Looks `name` up in package `package_name` (explicit import or `pkg::name`): reports
    // UnknownPackage / UnknownImportItem at `location` unless NoDiagnostics.
    static const Symbol* in_package(const CompilationBase& compilation, std::string_view package_name,
                                    std::string_view name, SourceLocation location,
                                    LookupFlags flags = LookupFlags::None);
    // The last identifier of a name syntax ("x" of `pkg::x`), or "".
    static std::string_view last_name(const SyntaxNode& syntax);
};

}  // namespace korvel::sv
