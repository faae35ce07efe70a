/*
 * Checks the sequence of scheduling regions in its two modes, a default order of 4 regions and a
 * full order of 16, through the positions, neighbours and names it reports. Whole sequences are
 * compared as name strings, so one check covers order and naming together. Queries for a region
 * outside the chosen mode must give an empty or false answer. The last test shares one const
 * object between four threads without a lock.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kernel/scheduling_region_order.hpp"

namespace korvel::kernel {
namespace {

using R = SchedulingRegion;
using Order = SchedulingRegionOrder;

std::vector<std::string> names(const std::vector<R>& regions) {
    std::vector<std::string> result;
    for (R region : regions) result.emplace_back(Order::region_name(region));
    return result;
}

TEST(SchedulingRegionOrder, ReducedAndFullOrders) {
    const Order reduced;
    EXPECT_EQ(reduced.region_count(), 4u);
    EXPECT_EQ(names(reduced.get_ordered_regions()),
              (std::vector<std::string>{"Preponed", "Active", "NBA", "Postponed"}));
    const Order full(static_cast<Order::Mode>(7));  // any non-zero mode is the full order
    ASSERT_EQ(full.region_count(), 16u);
    std::vector<R> walked(full.begin(), full.end());
    EXPECT_EQ(names(walked),
              (std::vector<std::string>{"Preponed", "Active", "Inactive", "Pre-NBA", "NBA", "Post-NBA",
                                        "Pre-Observed", "Observed", "Post-Observed", "Reactive", "Re-Inactive",
                                        "Pre-Re-NBA", "Re-NBA", "Post-Re-NBA", "Pre-Postponed", "Postponed"}));
    // The constructor has already filled the order, so a second initialization must rebuild it: 16
    // regions again, not 32.
    Order again(Order::Mode::Full);
    again.initialize_regions();
    EXPECT_EQ(again.get_ordered_regions(), full.get_ordered_regions());
}

TEST(SchedulingRegionOrder, Queries) {
    const Order reduced;
    const Order full(Order::Mode::Full);
    EXPECT_EQ(reduced.region_index(R::NBA), std::optional<std::size_t>(2));
    EXPECT_EQ(reduced.region_index(R::Inactive), std::nullopt);
    EXPECT_FALSE(reduced.has_region(R::Inactive));
    EXPECT_EQ(reduced.next_region(R::Active), R::NBA);
    EXPECT_EQ(reduced.previous_region(R::Preponed), std::nullopt);
    EXPECT_EQ(reduced.next_region(R::Postponed), std::nullopt);
    EXPECT_EQ(reduced.next_region(R::Observed), std::nullopt);
    EXPECT_EQ(reduced.previous_region(R::Postponed), R::NBA);
    // Inactive precedes NBA in the full order, but the reduced order lacks it, so the comparison
    // is false.
    EXPECT_FALSE(reduced.comes_before(R::Inactive, R::NBA));
    EXPECT_TRUE(reduced.comes_before(R::Active, R::NBA));
    // The comparison is strict: a region does not come before itself.
    EXPECT_FALSE(reduced.comes_before(R::Active, R::Active));

    EXPECT_EQ(full.region_at(15), R::Postponed);
    // With 16 regions the last index is 15, so 16 is the first to give no region.
    EXPECT_EQ(full.region_at(16), std::nullopt);
    EXPECT_TRUE(full.comes_before(R::Observed, R::Reactive));
    EXPECT_FALSE(full.comes_before(R::Reactive, R::Observed));
}

TEST(SchedulingRegionOrder, ActiveRegionSetAndNames) {
    EXPECT_EQ(names(Order().get_active_region_set()), (std::vector<std::string>{"Active", "NBA"}));
    EXPECT_EQ(names(Order(Order::Mode::Full).get_active_region_set()),
              (std::vector<std::string>{"Active", "Inactive", "Pre-NBA", "NBA", "Post-NBA"}));
    EXPECT_EQ(Order::region_name(static_cast<R>(16)), "Unknown");
    EXPECT_EQ(Order::region_name(static_cast<R>(0xFFFFFFFFu)), "Unknown");
}

TEST(SchedulingRegionOrder, ConstQueriesFromSeveralThreads) {
    const Order full(Order::Mode::Full);
    // Sized before any thread starts, so the captured references stay valid and each thread writes
    // only its own element. The joins come before the results are read.
    std::vector<std::vector<R>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) threads.emplace_back([&full, &result] { result = full.get_active_region_set(); });
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) EXPECT_EQ(result.size(), 5u);
}

}  // namespace
}  // namespace korvel::kernel
