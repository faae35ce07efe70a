#pragma once

// The interface of the strategies that run a callback over the regions of a
// region manager.

#include <cstdint>
#include <functional>
#include <string_view>

#include "korvel/ir/region.hpp"

namespace korvel::kernel {

class RegionManager;

using RegionCallback = std::function<void(ir::Region*)>;

class ExecutionStrategy {
public:
    virtual ~ExecutionStrategy() = default;
    // 0 single-threaded, 1 multi-threaded.
    virtual std::uint32_t mode() const = 0;
    virtual std::string_view name() const = 0;
    // Calls the callback once for every region, each after the regions it depends
    // on, and marks the regions executed. Throws RegionCycleError, before running
    // anything, when the regions depend on each other in a cycle; a failure of the
    // callback leaves at once, its region (or batch) not marked.
    virtual void execute_regions(RegionManager& manager, RegionCallback callback) = 0;
    virtual bool is_deterministic() const = 0;
};

}  // namespace korvel::kernel
