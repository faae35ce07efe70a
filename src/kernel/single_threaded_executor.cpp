/*
 * Runs the manager's regions in dependency order; a throwing callback ends the run before its
 * region is marked or counted.
 */
#include "kernel/single_threaded_executor.hpp"

#include "kernel/region_manager.hpp"

namespace korvel::kernel {

void SingleThreadedExecutor::execute_regions(RegionManager& manager, RegionCallback callback) {
    executed_count_ = 0;
    for (ir::Region* region : manager.get_execution_order()) {
        callback(region);
        manager.mark_region_executed(region->name);
        ++executed_count_;
    }
}

}  // namespace korvel::kernel
