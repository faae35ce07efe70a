#pragma once

// A clock domain: the processes triggered by one edge kind of one clock signal.

#include <memory>
#include <string>
#include <vector>

#include "korvel/ir/process.hpp"
#include "korvel/ir/types.hpp"

namespace korvel::ir {

struct ClockDomain {
    std::string clock_signal;
    EdgeType edge = EdgeType::Posedge;
    // Free text for the domain's owner; nothing in the library reads it.
    std::string description;
    std::vector<std::unique_ptr<Process>> processes;

    // The domain's key: the clock name, ":" and "level", "posedge", "negedge" or
    // "bothedges"; nothing follows the colon for an edge value outside 0 to 3.
    std::string unique_id() const;
};

}  // namespace korvel::ir
