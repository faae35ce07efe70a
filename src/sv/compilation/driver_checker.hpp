// DriverChecker: the multiple-driver rules of IEEE 1800 9.2.2.2-9.2.2.4 and 6.5 for one
// instance body.
//
// Usage:
//   DriverChecker checker(compilation);
//   checker.check(body);    // reports into the compilation's semantic diagnostics
//
// Every process (procedural block) and continuous assignment of the body, its generate
// blocks included, contributes the longest static prefix of each target it writes: the
// variable or net followed by constant element, range and member selects. Two drivers of
// the same symbol conflict only when their prefixes overlap, so different constant bits of
// a vector may be written by different processes. Subroutine bodies are not walked: a task
// called from several processes does not make those processes drivers.
// Rules (first offending driver of a symbol reported, once per symbol, with a note at the
// earlier driver it conflicts with):
// - a variable written by always_comb/always_latch/always_ff and by any other process or
//   continuous assignment: MultipleAlwaysDrivers;
// - a variable written by a continuous assignment and by procedural code: MixedContinuousProcedural;
// - a variable with two continuous assignments: MultipleContinuousDrivers;
// - a uwire net with two continuous drivers (assignments or gate outputs): MultipleUWireDrivers.
// Other nets may have any number of continuous drivers.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sv/source/source_location.hpp"

namespace korvel::sv {

class Compilation;
class Expression;
class InstanceBodySymbol;
class Scope;
class Statement;
class Symbol;
class ValueSymbol;

class DriverChecker {
public:
    explicit DriverChecker(Compilation& compilation) : compilation_(compilation) {}

    // Checks `body` and, below it, the bodies of its child instances.
    void check(const InstanceBodySymbol& body);

private:
    // One step of a longest static prefix: a member name or a constant index range.
    struct PrefixStep {
        std::string_view member;  // empty for an index range
        int64_t low = 0;
        int64_t high = 0;
    };
    enum class SourceKind : uint8_t { Continuous, Procedural, AlwaysProcess };
    struct Driver {
        const Symbol* source = nullptr;  // the process, assignment or gate
        SourceKind kind = SourceKind::Procedural;
        std::string_view process_name;   // "always_comb", ... for AlwaysProcess
        std::vector<PrefixStep> prefix;
        SourceLocation location;
    };
    struct CurrentSource {
        const Symbol* symbol;
        SourceKind kind;
        std::string_view process_name;
    };

    void collect_scope(const Scope& scope);
    void collect_statement(const Statement& stmt, const CurrentSource& source);
    void collect_expression(const Expression& expr, const CurrentSource& source);
    void collect_lvalue(const Expression& lvalue, const CurrentSource& source);
    void report();
    void check_symbol(const ValueSymbol& symbol, const std::vector<Driver>& drivers);
    static bool overlaps(const std::vector<PrefixStep>& a, const std::vector<PrefixStep>& b);

    Compilation& compilation_;
    std::vector<const InstanceBodySymbol*> child_bodies_;
    std::vector<const ValueSymbol*> order_;
    std::unordered_map<const ValueSymbol*, std::vector<Driver>> drivers_;
};

}  // namespace korvel::sv
