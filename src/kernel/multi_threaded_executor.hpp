#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "kernel/execution_strategy.hpp"
#include "kernel/thread_pool.hpp"

namespace korvel::kernel {

// Runs the regions in batches: each batch is the set of regions ready to run,
// whose callbacks run concurrently on a worker pool; the next batch starts when
// the whole batch has finished. The callback must accept concurrent calls for
// different regions.
class MultiThreadedExecutor final : public ExecutionStrategy {
public:
    // A pool of one worker per hardware thread.
    MultiThreadedExecutor();
    explicit MultiThreadedExecutor(std::size_t threads);
    ~MultiThreadedExecutor() override = default;

    MultiThreadedExecutor(MultiThreadedExecutor&& other) noexcept;
    MultiThreadedExecutor& operator=(MultiThreadedExecutor&& other) noexcept;

    std::uint32_t mode() const override { return 1; }
    std::string_view name() const override { return "multi-threaded"; }
    // Skips regions already marked executed. Batches of one region, and all
    // batches once the pool is shut down or moved away, run on the calling thread.
    // A failure inside a pool task is rethrown here once its batch has finished.
    void execute_regions(RegionManager& manager, RegionCallback callback) override;
    bool is_deterministic() const override { return false; }

    std::size_t thread_count() const { return pool_ ? pool_->thread_count() : 0; }
    void shutdown();
    bool is_running() const { return pool_ && pool_->is_running(); }
    std::uint64_t executed_count() const { return executed_count_.load(); }

private:
    std::unique_ptr<ThreadPool> pool_;
    std::atomic<std::uint64_t> executed_count_{0};
};

}  // namespace korvel::kernel
