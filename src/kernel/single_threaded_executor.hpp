#pragma once

#include <cstdint>

#include "kernel/execution_strategy.hpp"

namespace korvel::kernel {

// Runs the regions one by one on the calling thread in dependency order.
class SingleThreadedExecutor final : public ExecutionStrategy {
public:
    std::uint32_t mode() const override { return 0; }
    std::string_view name() const override { return "single-threaded"; }
    // Runs every region of the order, including regions marked before the call.
    void execute_regions(RegionManager& manager, RegionCallback callback) override;
    bool is_deterministic() const override { return true; }

    // Regions run by the last execute_regions.
    std::uint64_t executed_count() const { return executed_count_; }

private:
    std::uint64_t executed_count_ = 0;
};

}  // namespace korvel::kernel
