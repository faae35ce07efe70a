/*
 * Runs regions batch by batch: ask the manager for the ready ones, run them, mark them, and ask
 * again until none is left. The marks made after one batch are what make the next one ready.
 */
#include "kernel/multi_threaded_executor.hpp"

#include <utility>

#include "kernel/region_manager.hpp"

namespace korvel::kernel {

MultiThreadedExecutor::MultiThreadedExecutor() : pool_(std::make_unique<ThreadPool>()) {}

MultiThreadedExecutor::MultiThreadedExecutor(std::size_t threads) : pool_(std::make_unique<ThreadPool>(threads)) {}

// Atomics cannot be moved, so the count is carried over by hand. The source is left with a count
// of zero and no pool.
MultiThreadedExecutor::MultiThreadedExecutor(MultiThreadedExecutor&& other) noexcept
    : pool_(std::move(other.pool_)), executed_count_(other.executed_count_.exchange(0)) {}

MultiThreadedExecutor& MultiThreadedExecutor::operator=(MultiThreadedExecutor&& other) noexcept {
    if (this == &other) return *this;
    pool_ = std::move(other.pool_);
    executed_count_.store(other.executed_count_.exchange(0));
    return *this;
}

void MultiThreadedExecutor::shutdown() {
    if (pool_) pool_->shutdown();
}

void MultiThreadedExecutor::execute_regions(RegionManager& manager, RegionCallback callback) {
    executed_count_.exchange(0);
    // A cycle would leave its regions waiting for ever; refuse it before running
    // anything, as the single-threaded executor does.
    if (auto cycle = manager.find_dependency_cycle(); !cycle.empty()) throw RegionCycleError(std::move(cycle));

    for (auto batch = manager.get_ready_regions(); !batch.empty(); batch = manager.get_ready_regions()) {
        if (batch.size() >= 2 && is_running()) {
            // Tasks hold the callback by reference, so wait_all must return before this function
            // does.
            for (ir::Region* region : batch) pool_->submit([&callback, region] { callback(region); });
            pool_->wait_all();
        } else {
            for (ir::Region* region : batch) callback(region);
        }
        // Marking waits for the whole batch and happens on the calling thread. With c depending on
        // a and b, the batches are a and b, then c, and the count ends at 3.
        for (ir::Region* region : batch) manager.mark_region_executed(region->name);
        executed_count_.fetch_add(batch.size());
    }
}

}  // namespace korvel::kernel
