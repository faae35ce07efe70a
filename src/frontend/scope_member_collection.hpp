// Fills one IR module from the members of one elaborated scope: an instance body, a generate
// block or one entry of a generate array. Variables and nets become signals, module instances
// become child module records, interface instances and their connections become interface
// entries and member-wise continuous assignments, generate blocks are flattened into the same
// module under a longer name prefix ("gen_2__x"), procedural blocks become processes, and
// continuous assignments, gate primitives, subroutines and package imports become their records.
//
// Usage:
//   int process_counter = 0;
//   collect_members_from_scope(context, body, module, process_counter, "");
#pragma once

#include <cstdint>
#include <string>

#include "korvel/ir/module.hpp"

namespace korvel::sv {
class Symbol;
class Scope;
class SourceManager;
class Statement;
class Type;
enum class NetKind : uint8_t;
}  // namespace korvel::sv

namespace korvel::frontend {

class ConversionContext;

// Appends to `module` what the members of `scope` become, in declaration order. The process
// counter names processes ("proc_" + counter) and is shared by a module's own scope and its
// generate blocks; `name_prefix` is empty at module level and ends in "__" inside generate
// blocks. The context's source manager (may be null) is handed to process extraction; module
// instances whose bodies the context already converted take a copy of that conversion.
// Declarations that cannot be converted are dropped silently; an unhandled gate primitive
// prints a "WARNING: " line on standard error. Throws std::runtime_error when a generate entry's index has no 32-bit
// value, and with a located message when scopes nest deeper than kMaxScopeNestingDepth.
constexpr int kMaxScopeNestingDepth = 1024;
void collect_members_from_scope(ConversionContext& context, const sv::Scope& scope, ir::Module& module,
                                int& process_counter, const std::string& name_prefix);

// Named generate blocks nest at most this deep within one module. Their members take flattened
// names that grow with every level, and the generated C++ grows with the square of the depth
// (1000 levels took clang minutes).
constexpr int kMaxGenerateNestingDepth = 256;

// Counts one more named generate block around the members being collected for as long as it
// lives; throws std::runtime_error with the block's location when that passes the limit.
class GenerateNesting {
public:
    GenerateNesting(const sv::Symbol& block, const sv::SourceManager* source_manager);
    ~GenerateNesting();
    GenerateNesting(const GenerateNesting&) = delete;
    GenerateNesting& operator=(const GenerateNesting&) = delete;
};

// "file:line:column" of the symbol's location, or "<unknown>".
std::string symbol_place(const sv::Symbol& symbol, const sv::SourceManager* source_manager);

// Records the declared packed range of an integral `type` on `signal` when that range spans
// the signal's width (so a multi-dimensional packed type keeps the default [width-1:0]).
void record_packed_range(ir::Signal& signal, const sv::Type& type);

// IR net-kind code: 1 wire, 2 tri, 3 wand, 4 wor, 5 triand, 6 trior, 7 tri0, 8 tri1,
// 9 supply0, 10 supply1, 11 trireg, 12 uwire; 0 for interconnect, user-defined and unknown kinds.
int32_t slang_net_kind_to_ir(sv::NetKind kind);

// True when the statement starts a parallel block (fork-join, fork-join_any, fork-join_none)
// directly or through nested sequential blocks and statement lists; other statements (timing
// controls, conditionals, loops) are not looked into.
bool contains_fork(const sv::Statement& statement);

}  // namespace korvel::frontend
