// GenerateBuilder: elaborates the generate constructs of a scope (IEEE 1800 clause 27) into
// GenerateBlockSymbol and GenerateBlockArraySymbol members.
//
// Usage (from SymbolBuilder::add_member, one call per construct, in member order):
//   GenerateBuilder(scope, default_net_kind).add(construct_syntax);   // IfGenerate, CaseGenerate,
//                                                                       // LoopGenerate, GenerateBlock
// - if/case: the condition or selector is evaluated as a constant where the construct stands;
//   the taken branch's block is built with a SymbolBuilder, every other branch becomes an
//   uninstantiated block without members (its body is never looked at, so it reports nothing).
//   An if or case written directly as an alternative (no begin/end, e.g. `else if`) shares
//   the outer construct's number and adds its blocks to the same scope (IEEE 27.5).
// - loops: each iteration adds an entry to the array with the genvar as a localparam of type
//   integer holding the entry's value; the condition and step see that localparam. Errors
//   (non-constant bounds, x/z values, repeated values, more iterations than the compilation's
//   generate limit, an index that is not a genvar, a step that does not assign the genvar) are
//   reported and end the loop.
// - numbering: the construct gets the next "genblkN" number of the scope.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sv/numeric/sv_int.hpp"
#include "sv/symbols/scope.hpp"
#include "sv/symbols/value_symbol.hpp"

namespace korvel::sv {

class GenerateBlockSymbol;
class Token;
class IfGenerateSyntax;
class CaseGenerateSyntax;
class LoopGenerateSyntax;

class GenerateBuilder {
public:
    GenerateBuilder(Scope& scope, NetKind default_net_kind);

    // False when `construct` is not a generate construct.
    bool add(const SyntaxNode& construct);

    static bool is_generate_construct(const SyntaxNode& node);
    // The name token of a `[label :] begin [: name]` block (null when unnamed or not a block).
    static const Token* block_name(const SyntaxNode& item);

private:
    // `index` counts the blocks of the construct (directly nested constructs continue it).
    void add_if(const IfGenerateSyntax& syntax, uint32_t number, bool instantiated, uint32_t& index);
    void add_case(const CaseGenerateSyntax& syntax, uint32_t number, bool instantiated, uint32_t& index);
    void add_branch(const SyntaxNode* item, uint32_t number, bool taken, uint32_t& index);
    void add_loop(const LoopGenerateSyntax& syntax, uint32_t number);
    // Makes the block of one if/case alternative (or a standalone block) and builds it when taken.
    void add_block(const SyntaxNode& item, uint32_t number, uint32_t index, bool taken);

    // The genvar's next value from the loop's step expression, evaluated in `entry`.
    std::optional<SvInt> step_value(const LoopGenerateSyntax& syntax, std::string_view genvar, const SvInt& current,
                                    const Scope& entry);
    // Checks the loop index of a loop without `genvar` in its header; false after reporting.
    bool check_loop_index(const LoopGenerateSyntax& syntax);

    // Where a construct's expressions are looked up: after the members added so far.
    LookupLocation here() const;
    uint32_t next_construct_number() const;

    Scope& scope_;
    CompilationBase& comp_;
    NetKind net_kind_;
};

// Builds the members of a generate block from its syntax (a GenerateBlock node or a single
// generate item) with a SymbolBuilder.
void build_generate_block_members(GenerateBlockSymbol& block, const SyntaxNode& item, NetKind default_net_kind);

}  // namespace korvel::sv
