// Clocking blocks (IEEE 1800 14): a scope whose members are clocking variables.
//
// Usage:
//   const auto& cb = scope.find("cb")->as<ClockingBlockSymbol>();
//   cb.is_default(); cb.is_global(); cb.event_syntax();     // `@(posedge clk)`
//   for (const Symbol* m : cb.members()) m->as<ClockVarSymbol>().direction();
//   var.get_type();      // the type of the signal of the same name (or of its `= expr` target)
#pragma once

#include <string_view>

#include "sv/symbols/scope.hpp"
#include "sv/symbols/value_symbol.hpp"

namespace korvel::sv {

class ClockVarSymbol final : public VariableSymbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::ClockVar; }
    ClockVarSymbol(std::string_view name, SourceLocation location, ArgumentDirection direction)
        : VariableSymbol(SymbolKind::ClockVar, name, location, VariableLifetime::Static), direction_(direction) {}
    // In (sampled), Out (driven) or InOut.
    ArgumentDirection direction() const { return direction_; }

private:
    ArgumentDirection direction_;
};

class ClockingBlockSymbol final : public Symbol, public Scope {
public:
    using Symbol::get_parent_scope;
    static bool is_kind(SymbolKind k) { return k == SymbolKind::ClockingBlock; }
    ClockingBlockSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location)
        : Symbol(SymbolKind::ClockingBlock, name, location), Scope(compilation, *this) {}

    bool is_default() const { return default_; }
    bool is_global() const { return global_; }
    // The clocking event as written (`@(posedge clk)`); null when missing.
    const SyntaxNode* event_syntax() const { return event_; }

    void set_flags(bool is_default, bool is_global) {
        default_ = is_default;
        global_ = is_global;
    }
    void set_event_syntax(const SyntaxNode* event) { event_ = event; }

private:
    bool default_ = false;
    bool global_ = false;
    const SyntaxNode* event_ = nullptr;
};

// Declares the clocking block written by `syntax` (a ClockingDeclaration) in `scope`, with one
// clocking variable per signal; a DefaultClockingReference declares nothing.
void declare_clocking_block(Scope& scope, const SyntaxNode& syntax);

}  // namespace korvel::sv
