// Generate constructs (IEEE 1800 clause 27): generate blocks and generate-loop arrays.
//
// Usage:
//   const auto& blk = sym.as<GenerateBlockSymbol>();
//   blk.name;                  // "" for an unnamed block
//   blk.external_name();       // the name in hierarchical paths: the block name, or "genblkN"
//   blk.is_uninstantiated();   // an untaken if/case branch: no members
//   blk.array_index();         // generate-loop entries: the genvar's value; null elsewhere
//   blk.construct_index();     // position of the block among the branches of its construct
//                              // (loop entries: position in the array)
//   blk.construct_number();    // N of "genblkN": the construct's position among the generate
//                              // constructs of its scope, from 1 (0 for loop entries)
//   for (const Symbol* m : blk.members()) ...;   // declaration order; loop entries start
//                                                // with the genvar as a localparam
//   const auto& arr = sym.as<GenerateBlockArraySymbol>();
//   arr.name; arr.external_name(); for (const GenerateBlockSymbol* e : arr.entries()) ...;
//   find_generate_scope(body, "genblk2");   // a block or array by external name
// A generate-loop array's entries are also its members (in iteration order) and have empty names.
// "genblkN" gets leading zeros on N while it would equal a name declared in the enclosing scope
// (IEEE 1800 27.6); it is worked out on first use, once that scope is complete.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <string_view>
#include <vector>

#include "sv/numeric/sv_int.hpp"
#include "sv/symbols/scope.hpp"

namespace korvel::sv {

class GenerateBlockSymbol final : public Symbol, public Scope {
public:
    using Symbol::get_parent_scope;
    static bool is_kind(SymbolKind k) { return k == SymbolKind::GenerateBlock; }
    GenerateBlockSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location,
                        uint32_t construct_index, bool uninstantiated);

    // The written name, or "genblkN" for an unnamed block (the name used in hierarchical paths);
    // "" for generate-loop entries (named by their array and index).
    std::string_view external_name() const;
    // True for untaken alternatives of if/case generate constructs; such blocks have no
    // members (their contents are never elaborated).
    bool is_uninstantiated() const { return uninstantiated_; }
    // The genvar value of a generate-loop entry; null for other blocks.
    const SvInt* array_index() const { return array_index_ ? &*array_index_ : nullptr; }
    // Branch position within its if/case construct, or entry position within a loop array.
    uint32_t construct_index() const { return construct_index_; }
    uint32_t construct_number() const { return construct_number_; }

    void set_construct_number(uint32_t number) { construct_number_ = number; }
    void set_array_index(SvInt value) { array_index_ = std::move(value); }

private:
    mutable std::string_view external_name_;
    uint32_t construct_index_;
    uint32_t construct_number_ = 0;
    bool uninstantiated_;
    std::optional<SvInt> array_index_;
};

class GenerateBlockArraySymbol final : public Symbol, public Scope {
public:
    using Symbol::get_parent_scope;
    static bool is_kind(SymbolKind k) { return k == SymbolKind::GenerateBlockArray; }
    GenerateBlockArraySymbol(CompilationBase& compilation, std::string_view name, SourceLocation location);

    // The written name of the loop's block, or "genblkN" when unnamed.
    std::string_view external_name() const;
    // The entries in iteration order.
    std::span<const GenerateBlockSymbol* const> entries() const { return entries_; }
    uint32_t construct_number() const { return construct_number_; }

    void set_construct_number(uint32_t number) { construct_number_ = number; }
    // Appends `entry` as the next entry and member.
    void add_entry(GenerateBlockSymbol& entry);

private:
    mutable std::string_view external_name_;
    uint32_t construct_number_ = 0;
    std::vector<const GenerateBlockSymbol*> entries_;
};

// The generate block or generate-loop array of `scope` whose external name is `name` (so that
// "genblk2" finds an unnamed construct); instantiated blocks are preferred over untaken
// alternatives of the same name. Null when there is none.
const Symbol* find_generate_scope(const Scope& scope, std::string_view name);

}  // namespace korvel::sv
