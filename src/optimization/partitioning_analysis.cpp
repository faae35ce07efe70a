/*
 * Derives a dependency view of a set of regions and uses it to group coupled regions, measure
 * fan-in and fan-out and mark GPU candidates. PartitioningAnalysis::of builds the name index and
 * the reverse edges that the grouper and the fan-out count look up. Regions are held by raw
 * pointer and not freed here, so they must outlive the analysis and the analysers that keep them.
 * The GPU test reads the fan-out that FanoutAnalyzer stores in each region, so that analysis has
 * to run first.
 */
#include "optimization/partitioning_analysis.hpp"

#include <algorithm>

namespace korvel::ir {

namespace {

bool contains(const std::vector<Region*>& regions, const Region* region) {
    return std::find(regions.begin(), regions.end(), region) != regions.end();
}

std::uint64_t group_cost(const RegionGroup& group) {
    std::uint64_t cost = 0;
    for (const Region* region : group) cost += region->cost;
    return cost;
}

}  // namespace

PartitioningAnalysis PartitioningAnalysis::of(const std::vector<Region*>& regions) {
    PartitioningAnalysis analysis;
    analysis.regions = regions;
    for (Region* region : regions) {
        // A repeated name keeps the last region, so lookups by name then find that one.
        analysis.region_by_name[region->name] = region;
        // Reverses the edges: if top lists core as a dependency, top is filed under core. A
        // dependency listed twice is filed twice.
        for (Region* dependency : region->dependencies) analysis.dependents[dependency].push_back(region);
    }
    return analysis;
}

std::vector<Region*> PartitioningAnalysis::get_dependents_of(const std::string& name) const {
    const auto named = region_by_name.find(name);
    if (named == region_by_name.end() || named->second == nullptr) return {};
    const auto found = dependents.find(named->second);
    return found == dependents.end() ? std::vector<Region*>{} : found->second;
}

double LocalityGrouper::calculate_coupling(const PartitioningAnalysis& analysis, const Region& first,
                                           const Region& second) const {
    if (&first == &second) return 1.0;
    double score = 0.1;
    // A direct dependency in either direction outranks the weaker links, which are then not looked
    // up. With the bonus for equal types, a direct pair scores up to 0.75, an indirect one 0.45
    // and an unrelated one 0.15.
    if (contains(first.dependencies, &second) || contains(second.dependencies, &first)) {
        score = 0.7;
    } else {
        const auto dependents = analysis.get_dependents_of(first.name);
        // True when second depends on a region that itself depends on first.
        const bool two_step = std::any_of(dependents.begin(), dependents.end(),
                                          [&](const Region* d) { return contains(second.dependencies, d); });
        const bool shared = std::any_of(first.dependencies.begin(), first.dependencies.end(),
                                        [&](const Region* d) { return contains(second.dependencies, d); });
        if (two_step || shared) score = 0.4;
    }
    if (first.type == second.type) score += 0.05;
    return std::min(score, 1.0);
}

bool LocalityGrouper::can_merge_groups(const RegionGroup& first, const RegionGroup& second) const {
    return first.size() + second.size() <= max_group_size_ && group_cost(first) + group_cost(second) <= max_group_cost_;
}

double LocalityGrouper::average_coupling(const PartitioningAnalysis& analysis, const RegionGroup& first,
                                         const RegionGroup& second) const {
    // An empty side has no pairs, and the division below would be 0 / 0.
    if (first.empty() || second.empty()) return 0.0;
    double sum = 0.0;
    for (const Region* a : first)
        for (const Region* b : second) sum += calculate_coupling(analysis, *a, *b);
    return sum / static_cast<double>(first.size() * second.size());
}

std::vector<RegionGroup> LocalityGrouper::compute_groups(PartitioningAnalysis& analysis) {
    group_of_.clear();
    std::vector<RegionGroup> groups;
    for (Region* region : analysis.regions) groups.push_back({region});
    // Each round merges the best-scoring allowed pair and so removes one group, which bounds the
    // loop. A pair has to beat the threshold strictly, and on a tie the first pair found wins.
    while (!groups.empty()) {
        double best = coupling_threshold_;
        std::optional<std::pair<std::size_t, std::size_t>> best_pair;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            for (std::size_t j = i + 1; j < groups.size(); ++j) {
                if (!can_merge_groups(groups[i], groups[j])) continue;
                const double score = average_coupling(analysis, groups[i], groups[j]);
                if (score > best) {
                    best = score;
                    best_pair = {i, j};
                }
            }
        }
        if (!best_pair) break;
        const auto [i, j] = *best_pair;
        groups[i].insert(groups[i].end(), groups[j].begin(), groups[j].end());
        // Fills the gap with the last group; i is less than j, so group i does not move. The check
        // avoids moving a group onto itself.
        if (j != groups.size() - 1) groups[j] = std::move(groups.back());
        groups.pop_back();
    }
    // Indexes are recorded only now, since merging moves groups about; they match the returned
    // vector.
    for (std::size_t k = 0; k < groups.size(); ++k)
        for (const Region* region : groups[k]) group_of_[region] = k;
    return groups;
}

std::optional<std::uint64_t> LocalityGrouper::get_group_index(const Region* region) const {
    const auto found = group_of_.find(region);
    if (found == group_of_.end()) return std::nullopt;
    return found->second;
}

void FanoutAnalyzer::analyze(PartitioningAnalysis& analysis) {
    max_fanout_ = max_fanin_ = total_fanin_ = 0;
    avg_fanout_ = avg_fanin_ = 0.0;
    regions_.clear();
    // Leaves the figures at zero and avoids dividing by a zero count below.
    if (analysis.regions.empty()) return;
    for (Region* region : analysis.regions) {
        regions_.push_back(region);
        region->fan_in = region->dependencies.size();
        max_fanin_ = std::max(max_fanin_, region->fan_in);
        total_fanin_ += region->fan_in;
    }
    std::uint64_t total_fanout = 0;
    for (Region* region : analysis.regions) {
        region->fan_out = analysis.get_dependents_of(region->name).size();
        max_fanout_ = std::max(max_fanout_, region->fan_out);
        total_fanout += region->fan_out;
    }
    const auto count = static_cast<double>(analysis.regions.size());
    avg_fanout_ = static_cast<double>(total_fanout) / count;
    avg_fanin_ = static_cast<double>(total_fanin_) / count;
}

std::vector<Region*> FanoutAnalyzer::get_high_fanout_regions(std::uint64_t threshold) const {
    std::vector<Region*> result;
    // Reads the count stored in the region at the time of the call, so a later change to the
    // region changes the answer.
    std::copy_if(regions_.begin(), regions_.end(), std::back_inserter(result),
                 [&](const Region* r) { return r->fan_out >= threshold; });
    return result;
}

std::vector<Region*> FanoutAnalyzer::get_high_fanin_regions(std::uint64_t threshold) const {
    std::vector<Region*> result;
    std::copy_if(regions_.begin(), regions_.end(), std::back_inserter(result),
                 [&](const Region* r) { return r->fan_in >= threshold; });
    return result;
}

bool GpuCandidateAnalyzer::is_gpu_candidate(const Region& region) const {
    if (region.fan_out > max_fanout_ || region.primary_size < min_first_size_ ||
        region.secondary_size < min_second_size_)
        return false;
    std::uint64_t effective_cost = region.cost;
    if (region.type == RegionType::Sequential) {
        // The conversion drops the fraction: cost 101 with a factor of 0.5 counts as 50.
        effective_cost = static_cast<std::uint64_t>(static_cast<double>(region.cost) * sequential_cost_factor_);
    }
    return effective_cost >= min_cost_;
}

std::uint64_t GpuCandidateAnalyzer::analyze(PartitioningAnalysis& analysis) const {
    std::uint64_t candidates = 0;
    for (Region* region : analysis.regions) {
        // Written for rejected regions too, so a true value from an earlier run is cleared when
        // the region no longer qualifies.
        region->gpu_candidate = is_gpu_candidate(*region);
        if (region->gpu_candidate) ++candidates;
    }
    return candidates;
}

}  // namespace korvel::ir
