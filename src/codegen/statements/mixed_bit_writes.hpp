#pragma once
// Variables whose non-blocking writes of some bits meet blocking writes of the
// same variable: their next-state buffer must remember which bits the
// non-blocking writes chose (core::NextStateBits, core::NextStateBitsArray,
// core::NextStateBitsSubarrays), because a commit of the whole
// buffer would undo a blocking write made after them in the same time step.

#include <set>
#include <string>

#include "korvel/ir/module.hpp"

namespace korvel::codegen {

// The module's four-state vector variables (wider than one bit) that a
// non-blocking assignment writes in part (a bit, a range, a member) and that a
// blocking write may reach too (a blocking assignment, an argument of a task,
// function or system task, a loop's initialisation or step); and the arrays of
// one to three unpacked dimensions of such vectors of which non-blocking
// assignments write within elements (or, with several dimensions, within
// sub-arrays) but never the whole array.
std::set<std::string> bit_buffered_variables(const ir::Module& module);

}  // namespace korvel::codegen
