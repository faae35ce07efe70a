#pragma once

// Checks the invariants of a converted design that code generation relies on:
// the top module is one of the design's modules; names are unique in their
// scope (signals, processes, functions and child instances of a module,
// interfaces of the design); every child instance names a module definition of
// the design and every port connection a signal of that child; widths and array
// sizes are positive; edge-sensitive processes are triggered by signals or
// interfaces of their module; every called function, task or DPI import exists;
// non-blocking assignments write signals of their module; bodies hold no null
// statements; parallel lists have equal lengths.
//
// The verifier reads expression text only where the IR gives it a fixed form
// (port paths, sensitivity entries, assignment targets); it never parses
// general expressions.

#include <cstddef>
#include <string>
#include <vector>

#include "korvel/ir/design.hpp"

namespace korvel::ir {

// One broken invariant: where it was found ("module top.u_alu, process proc_2")
// and what is wrong.
struct IrViolation {
    std::string where;
    std::string what;
};

class IrVerifier {
public:
    // Stops collecting after `limit` violations (0: no limit).
    explicit IrVerifier(std::size_t limit = 20) : limit_(limit) {}

    // The violations of the design, in walk order: design-level checks first,
    // then every module of the design with its child instances depth first.
    std::vector<IrViolation> verify(const Design& design) const;

private:
    std::size_t limit_;
};

// "<where>: <what>".
std::string to_string(const IrViolation& violation);

}  // namespace korvel::ir
