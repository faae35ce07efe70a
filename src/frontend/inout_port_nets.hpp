#pragma once

#include <memory>
#include <vector>

#include "korvel/ir/module.hpp"

namespace korvel::frontend {

// Makes a net shared through inout ports one net with a driver per child. A port connection
// copies the net into the child's port and the child's port back onto the net; when the child
// drives the port itself, that copy back would return the resolved value (and with it the other
// children's drivers) as the child's own driver. So a child module that drives an inout port
// `p` drives `p__drv` instead, which holds only its own drivers, resolved; the parent takes
// `p__drv` as the child's driver of the net and keeps writing the net's value into `p`, which
// the child reads. A child that does not drive the port contributes no driver at all.
// Modules never instantiated (the tops) keep their ports as they are.
void join_inout_port_nets(std::vector<std::unique_ptr<ir::Module>>& modules);

}  // namespace korvel::frontend
