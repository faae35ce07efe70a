#pragma once

// Evaluation order of a module's combinational logic.
//
// The combinational part of a module is made of units: always_comb,
// always_latch and level-sensitive always processes, continuous-assignment
// methods and child instances. Each unit reads and writes signals; a unit that
// reads what another writes runs after it. The units are put in that order, so
// that one pass settles logic without loops. Units that depend on each other in
// a circle form a loop group, which eval() repeats until the values it writes
// stop changing. Among units that do not depend on each other the source order
// is kept.

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "korvel/ir/module.hpp"

namespace korvel::codegen {

struct CombinationalUnit {
    std::string call;   // the C++ call statement, e.g. "eval_proc_1();"
    std::string label;  // what the unit is, for comments and messages
    std::set<std::string> reads;
    std::set<std::string> writes;
    // The unit reads or writes what the analysis cannot see (a DPI or system
    // call with effects, a task): the module keeps the fixed evaluation passes.
    bool opaque = false;
    // The unit reads what it writes and must be repeated until that settles (a
    // continuous assignment such as v[1] = v[0]); a process reading its own
    // variables is no loop.
    bool self_loop = false;
    // The unit's results depend on the values it reads alone and running it has
    // no other effect (no system task or function with effects), so it may be
    // skipped while those values are unchanged.
    bool pure = true;
    // Variables a process assigns whole at its top level before reading them
    // (x = 0; then x = x ^ y in a loop): their reads see this run's values only.
    std::set<std::string> defined_first;
    // The signals whose values decide whether the unit runs on its own (see
    // eval()); empty when it runs every time.
    std::set<std::string> gate_inputs;
};

// Names a text of IR expression refers to: identifiers, with the first two
// segments kept for dotted names ("u0.y", "bus.data"), without numbers, based
// literals, system names ($signed) and C++ keywords. Called names (followed by
// "(") are returned in `calls` instead.
void expression_names(const std::string& text, std::set<std::string>& names, std::set<std::string>* calls = nullptr);

// Reads and writes of a procedural body; functions of the module it calls are
// followed. Marks the unit opaque for statements it cannot follow. Notes the
// variables the body defines first (see CombinationalUnit::defined_first).
void collect_body_names(const ir::StatementList& body, const ir::Module& module, CombinationalUnit& unit);

// Reads and writes of one continuous assignment.
void collect_assignment_names(const std::string& lhs, const std::string& rhs, const ir::Module& module,
                              CombinationalUnit& unit);

// The units in evaluation order: each group holds indices into `units`, in
// ascending order. A group of more than one unit is a loop: its units depend
// on each other in a circle. A unit reading its own writes is no loop (a
// process reads its own variables).
std::vector<std::vector<size_t>> order_units(const std::vector<CombinationalUnit>& units);

// The member expression of a signal or instance member name: clk -> clk_,
// bus.clk -> bus_.clk_, clks[1] -> clks_[1].
std::string member_access(const std::string& name);

}  // namespace korvel::codegen
