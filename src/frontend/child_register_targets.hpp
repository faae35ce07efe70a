#pragma once

#include <memory>
#include <vector>

#include "korvel/ir/module.hpp"

namespace korvel::frontend {

// A non-blocking write from a parent into a child's variable (`c.r <= v`) goes to the
// child's next-state buffer and is committed with the child's own registers. The child's
// body alone does not show that the variable is written that way, so the variable is marked
// a register in every body of the child's definition.
void mark_child_register_targets(std::vector<std::unique_ptr<ir::Module>>& modules);

}  // namespace korvel::frontend
