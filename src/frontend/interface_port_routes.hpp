#pragma once

#include <memory>
#include <vector>

#include "korvel/ir/module.hpp"

namespace korvel::frontend {

// A routine of an interface called through an interface port writes the port's
// copy of the interface's members. For each member so written, the parents copy
// the writing port's copy out to the interface and the interface into every other
// port's copy (one way each), where nothing else writes the member too; the code
// generator reports the rest.
void route_interface_port_writes(std::vector<std::unique_ptr<ir::Module>>& modules);

}  // namespace korvel::frontend
