#pragma once
// Analyses over the evaluation regions of a design: locality groups of closely
// coupled regions, fan-in and fan-out per region, and the regions worth
// offloading. They never add, remove or reorder regions.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvel/ir/region.hpp"

namespace korvel::ir {

using RegionGroup = std::vector<Region*>;

// The regions of an analysis with their dependency relations. The regions are
// owned elsewhere.
struct PartitioningAnalysis {
    // Lists the regions in order and builds the name map and the reverse
    // dependency lists from their dependencies.
    static PartitioningAnalysis of(const std::vector<Region*>& regions);

    // The regions that depend on the region of that name; empty when no region
    // has the name or none depends on it.
    std::vector<Region*> get_dependents_of(const std::string& name) const;

    std::vector<Region*> regions;
    std::unordered_map<std::string, Region*> region_by_name;
    std::unordered_map<const Region*, std::vector<Region*>> dependents;
};

// Greedily merges the pair of groups with the strongest average coupling while
// the pair respects the size and cost limits and beats the threshold.
class LocalityGrouper {
public:
    LocalityGrouper(std::uint64_t max_group_cost, std::uint64_t max_group_size, double coupling_threshold)
        : max_group_cost_(max_group_cost), max_group_size_(max_group_size), coupling_threshold_(coupling_threshold) {}

    double calculate_coupling(const PartitioningAnalysis& analysis, const Region& first, const Region& second) const;
    bool can_merge_groups(const RegionGroup& first, const RegionGroup& second) const;
    double average_coupling(const PartitioningAnalysis& analysis, const RegionGroup& first,
                            const RegionGroup& second) const;
    std::vector<RegionGroup> compute_groups(PartitioningAnalysis& analysis);
    // The group of the region in the last result of compute_groups.
    std::optional<std::uint64_t> get_group_index(const Region* region) const;

private:
    std::uint64_t max_group_cost_;
    std::uint64_t max_group_size_;
    double coupling_threshold_;
    std::unordered_map<const Region*, std::uint64_t> group_of_;
};

// Fan-in (dependencies) and fan-out (dependents) per region, stored in the
// regions, with maxima and averages.
class FanoutAnalyzer {
public:
    void analyze(PartitioningAnalysis& analysis);
    std::vector<Region*> get_high_fanout_regions(std::uint64_t threshold) const;
    std::vector<Region*> get_high_fanin_regions(std::uint64_t threshold) const;

    std::uint64_t max_fanout() const { return max_fanout_; }
    std::uint64_t max_fanin() const { return max_fanin_; }
    double avg_fanout() const { return avg_fanout_; }
    double avg_fanin() const { return avg_fanin_; }
    std::uint64_t total_fanin() const { return total_fanin_; }

private:
    std::uint64_t max_fanout_ = 0;
    std::uint64_t max_fanin_ = 0;
    double avg_fanout_ = 0.0;
    double avg_fanin_ = 0.0;
    std::uint64_t total_fanin_ = 0;
    std::vector<Region*> regions_;
};

// Marks the regions whose cost, sizes and fan-out make them worth offloading.
class GpuCandidateAnalyzer {
public:
    GpuCandidateAnalyzer(std::uint64_t min_cost, std::uint64_t min_first_size, std::uint64_t min_second_size,
                         std::uint64_t max_fanout, double sequential_cost_factor)
        : min_cost_(min_cost), min_first_size_(min_first_size), min_second_size_(min_second_size),
          max_fanout_(max_fanout), sequential_cost_factor_(sequential_cost_factor) {}

    bool is_gpu_candidate(const Region& region) const;
    // Sets every region's flag; returns the number of candidates.
    std::uint64_t analyze(PartitioningAnalysis& analysis) const;

private:
    std::uint64_t min_cost_;
    std::uint64_t min_first_size_;
    std::uint64_t min_second_size_;
    std::uint64_t max_fanout_;
    double sequential_cost_factor_;
};

}  // namespace korvel::ir
