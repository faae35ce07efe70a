/*
 * Names generate constructs and finds them by those names. A written name is used as it stands;
 * otherwise the construct number yields a generated one, which is checked against the enclosing
 * scope and then cached in the symbol. The number must therefore be set, and the enclosing scope
 * filled, before the first request for a name. Lookup compares these same external names.
 */
#include "sv/symbols/generate_symbols.hpp"

#include <string>
#include <utility>

#include "sv/symbols/compilation_base.hpp"

namespace korvel::sv {

namespace {

// "genblkN" for construct number N, with zeros put in front of N while the name would equal a
// name declared in the enclosing scope (IEEE 1800 27.6).
std::string_view unnamed_block_name(const Symbol& self, const Scope& self_scope, uint32_t number) {
    std::string digits = std::to_string(number);
    const Scope* parent = self.get_parent_scope();
    for (;;) {
        std::string candidate = "genblk" + digits;
        const Symbol* clash = parent ? parent->find(candidate) : nullptr;
        // With number 2 and another symbol already called genblk2, the next candidate is genblk02,
        // then genblk002. Finding the symbol itself is no clash. The result is interned because
        // the local string dies on return while callers keep a view.
        if (!clash || clash == &self) return self_scope.compilation().intern(std::move(candidate));
        digits.insert(digits.begin(), '0');
    }
}

}  // namespace

GenerateBlockSymbol::GenerateBlockSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location,
                                         uint32_t construct_index, bool uninstantiated)
    : Symbol(SymbolKind::GenerateBlock, name, location),
      Scope(compilation, *this),
      construct_index_(construct_index),
      uninstantiated_(uninstantiated) {}

std::string_view GenerateBlockSymbol::external_name() const {
    // Number 0 means no number was assigned, so the empty name is returned and nothing is cached.
    if (!name.empty() || construct_number_ == 0) return name;
    if (external_name_.empty()) external_name_ = unnamed_block_name(*this, *this, construct_number_);
    return external_name_;
}

GenerateBlockArraySymbol::GenerateBlockArraySymbol(CompilationBase& compilation, std::string_view name,
                                                   SourceLocation location)
    : Symbol(SymbolKind::GenerateBlockArray, name, location), Scope(compilation, *this) {}

std::string_view GenerateBlockArraySymbol::external_name() const {
    if (!name.empty() || construct_number_ == 0) return name;
    if (external_name_.empty()) external_name_ = unnamed_block_name(*this, *this, construct_number_);
    return external_name_;
}

void GenerateBlockArraySymbol::add_entry(GenerateBlockSymbol& entry) {
    add_unnamed_member(entry);
    entries_.push_back(&entry);
}

const Symbol* find_generate_scope(const Scope& scope, std::string_view name) {
    // Loop entries have an empty external name, so an empty request must not reach the comparison.
    if (name.empty()) return nullptr;
    const Symbol* untaken = nullptr;
    for (const Symbol* m : scope.members()) {
        if (auto* block = m->as_if<GenerateBlockSymbol>()) {
            if (block->external_name() != name) continue;
            if (!block->is_uninstantiated()) return block;
            // Both branches of an if may share a name. The first untaken match is only remembered,
            // so a later instantiated block or array still wins.
            if (!untaken) untaken = block;
        } else if (auto* array = m->as_if<GenerateBlockArraySymbol>()) {
            if (array->external_name() == name) return array;
        }
    }
    return untaken;
}

}  // namespace korvel::sv
