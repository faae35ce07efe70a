// Symbol: anything declared in a SystemVerilog design (module bodies, packages, variables,
// nets, parameters, subroutines, typedefs, imports, processes, ...).
//
// Usage:
//   const Symbol& s = *scope.find("count");
//   s.kind == SymbolKind::Variable; s.name == "count"; s.location;   // where the name is written
//   s.get_parent_scope();      // the scope it is a member of (null for the root)
//   s.get_syntax();            // the declaring syntax node (null for implicit symbols)
//   s.as<VariableSymbol>().get_type();  s.as_if<NetSymbol>();
//   s.is_scope() / s.as_scope();        // symbols that hold members (bodies, packages, ...)
// Symbols are owned by their Compilation and keep their address for its whole life.
#pragma once

#include <cassert>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "sv/source/source_location.hpp"
#include "sv/symbols/symbol_kind.hpp"

namespace korvel::sv {

class Scope;
class SyntaxNode;
class CompilationBase;

class Symbol {
public:
    Symbol(const Symbol&) = delete;
    Symbol& operator=(const Symbol&) = delete;
    virtual ~Symbol() = default;

    const SymbolKind kind;
    // Empty for unnamed symbols (processes, continuous assignments, unnamed blocks).
    std::string_view name;
    SourceLocation location;

    const Scope* get_parent_scope() const { return parent_; }
    const SyntaxNode* get_syntax() const { return syntax_; }
    // Position among the members of the parent scope (declaration order).
    uint32_t get_index() const { return index_; }

    bool is_scope() const { return scope_ != nullptr; }
    const Scope* as_scope() const { return scope_; }
    bool is_value() const { return is_value_kind(kind); }

    // The nearest enclosing symbol of one of the given kind (skipping this one), or null.
    const Symbol* find_ancestor(SymbolKind ancestor_kind) const;
    // Dotted path of names from the outermost named scope below the root ("pkg.f", "m.blk.x").
    std::string hierarchical_path() const;

    template <class T>
    const T& as() const {
        assert(T::is_kind(kind));
        return static_cast<const T&>(*this);
    }
    template <class T>
    T& as() {
        assert(T::is_kind(kind));
        return static_cast<T&>(*this);
    }
    template <class T>
    const T* as_if() const {
        return T::is_kind(kind) ? static_cast<const T*>(this) : nullptr;
    }

    void set_syntax(const SyntaxNode* syntax) { syntax_ = syntax; }

protected:
    Symbol(SymbolKind kind, std::string_view name, SourceLocation location)
        : kind(kind), name(name), location(location) {}
    // Called by scope-holding subclasses from their constructors.
    void set_scope(const Scope* scope) { scope_ = scope; }

private:
    friend class Scope;
    const Scope* parent_ = nullptr;
    const SyntaxNode* syntax_ = nullptr;
    const Scope* scope_ = nullptr;
    uint32_t index_ = 0;
};

// A place in a scope from which a name is looked up: names declared at or after `index`
// (members of `scope` in declaration order) are not yet visible there, except those that
// may be referenced before their declaration (subroutines, parameters, types).
struct LookupLocation {
    const Scope* scope = nullptr;
    uint32_t index = std::numeric_limits<uint32_t>::max();

    // Everything in any scope is visible.
    static LookupLocation max() { return {}; }
    // Just before `symbol` (a symbol sees what was declared before it).
    static LookupLocation before(const Symbol& symbol);
    // Just after `symbol`.
    static LookupLocation after(const Symbol& symbol);
};

}  // namespace korvel::sv
