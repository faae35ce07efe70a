/*
 * Scores, groups and measures small hand-made region graphs, then compares the results with values
 * worked out by hand. Each test fills a local Regions fixture, turns it into an analysis holding
 * raw pointers to the same regions, and passes that to a grouper or analyzer. Groups and totals
 * come back from the calls, while fan-in, fan-out and the GPU flag are written into the regions
 * and read back through the fixture. The fixture therefore has to outlive the analysis.
 */
#include <gtest/gtest.h>

#include <memory>

#include "optimization/partitioning_analysis.hpp"

using namespace korvel::ir;

namespace {

// Regions owned by the fixture, handed to the analyses by pointer.
struct Regions {
    // Dependencies are looked up by name at once, so a region must be added after those it depends
    // on. An unknown name, or the region's own, is stored as a null pointer.
    Region& add(std::string name, RegionType type, std::vector<std::string> depends_on = {}, std::uint64_t cost = 1) {
        auto region = std::make_unique<Region>();
        region->name = std::move(name);
        region->type = type;
        region->cost = cost;
        for (const auto& dependency : depends_on) region->dependencies.push_back(find(dependency));
        owned.push_back(std::move(region));
        // The reference stays good after later calls: growth of the vector moves the unique_ptrs,
        // not the regions they point to.
        return *owned.back();
    }
    // Returns the first match in order of adding, so a second region of the same name can't be
    // reached here; null when there is none.
    Region* find(const std::string& name) {
        for (auto& r : owned)
            if (r->name == name) return r.get();
        return nullptr;
    }
    PartitioningAnalysis analysis() {
        std::vector<Region*> pointers;
        for (auto& r : owned) pointers.push_back(r.get());
        return PartitioningAnalysis::of(pointers);
    }
    std::vector<std::unique_ptr<Region>> owned;
};

std::vector<std::string> names(const RegionGroup& group) {
    std::vector<std::string> out;
    for (const Region* r : group) out.push_back(r->name);
    return out;
}

}  // namespace

TEST(LocalityGrouper, CouplingScores) {
    Regions r;
    auto& a = r.add("A", RegionType::Active);
    auto& b = r.add("B", RegionType::NBA, {"A"});
    auto& c = r.add("C", RegionType::Active, {"A"});
    auto& d = r.add("D", RegionType::Sequential, {"B"});
    auto& e = r.add("E", RegionType::Custom);
    const auto analysis = r.analysis();
    const LocalityGrouper grouper(100, 10, 0.3);
    // A direct dependency scores 0.7 and an equal type adds 0.05, which gives 0.75 for A and C.
    // The grouper's 0.3 threshold does not alter a score: A and E, with nothing in common, still
    // return 0.1.
    EXPECT_DOUBLE_EQ(grouper.calculate_coupling(analysis, a, b), 0.7);
    EXPECT_DOUBLE_EQ(grouper.calculate_coupling(analysis, a, c), 0.75);   // same type
    EXPECT_DOUBLE_EQ(grouper.calculate_coupling(analysis, a, a), 1.0);
    EXPECT_DOUBLE_EQ(grouper.calculate_coupling(analysis, b, c), 0.4);    // shared dependency
    EXPECT_DOUBLE_EQ(grouper.calculate_coupling(analysis, a, d), 0.4);    // a dependent of A feeds D
    // A's dependent B is a dependency of D, which gives 0.4 one way. Nothing depends on D, so the
    // swapped call falls back to 0.1.
    EXPECT_DOUBLE_EQ(grouper.calculate_coupling(analysis, d, a), 0.1);    // not symmetric
    EXPECT_DOUBLE_EQ(grouper.calculate_coupling(analysis, a, e), 0.1);
}

TEST(LocalityGrouper, ChainMergesStrongestPairFirstWithinTheSizeLimit) {
    for (std::uint64_t size_limit : {3U, 2U}) {
        Regions r;
        r.add("A", RegionType::Active);
        r.add("B", RegionType::NBA, {"A"});
        r.add("C", RegionType::Combinational, {"B"});
        auto analysis = r.analysis();
        // The arguments are the cost limit, the size limit and the coupling threshold. A cost
        // limit of 1000 is far above the chain's total of 3, so only the size limit separates the
        // two runs.
        LocalityGrouper grouper(1000, size_limit, 0.3);
        const auto groups = grouper.compute_groups(analysis);
        if (size_limit == 3) {
            ASSERT_EQ(groups.size(), 1U);
            EXPECT_EQ(names(groups[0]), (std::vector<std::string>{"A", "B", "C"}));
        } else {
            ASSERT_EQ(groups.size(), 2U);
            EXPECT_EQ(names(groups[0]), (std::vector<std::string>{"A", "B"}));
            EXPECT_EQ(names(groups[1]), std::vector<std::string>{"C"});
            // The index refers to the groups of the preceding compute_groups call and equals the
            // position in the returned list.
            EXPECT_EQ(grouper.get_group_index(r.find("A")), 0U);
            EXPECT_EQ(grouper.get_group_index(r.find("B")), 0U);
            EXPECT_EQ(grouper.get_group_index(r.find("C")), 1U);
        }
    }
}

TEST(LocalityGrouper, MergedGroupTakesTheLastGroupsPlace) {
    Regions r;
    // A and B together cost 2, just within the limit. Adding D would make 3, and C alone costs 5,
    // so no second merge fits. B joins A in slot 0, D moves from the end into B's old slot 1, and
    // C keeps slot 2.
    for (const char* name : {"A", "B", "C", "D"}) r.add(name, RegionType::Active, {}, name[0] == 'C' ? 5 : 1);
    auto analysis = r.analysis();
    LocalityGrouper one_merge(2, 4, 0.1);  // the cost limit allows one merge only
    const auto groups = one_merge.compute_groups(analysis);
    ASSERT_EQ(groups.size(), 3U);
    EXPECT_EQ(names(groups[0]), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(names(groups[1]), std::vector<std::string>{"D"});
    EXPECT_EQ(names(groups[2]), std::vector<std::string>{"C"});
}

TEST(LocalityGrouper, HighThresholdNeverMergesAndUnknownRegionHasNoGroup) {
    Regions r;
    r.add("A", RegionType::Active);
    r.add("B", RegionType::Active, {"A"});
    auto analysis = r.analysis();
    // A and B have the same type and a direct dependency, so they score 0.75. That only equals the
    // threshold, and they stay apart.
    LocalityGrouper grouper(100, 10, 0.75);
    EXPECT_EQ(grouper.compute_groups(analysis).size(), 2U);
    Region outsider;
    EXPECT_FALSE(grouper.get_group_index(&outsider).has_value());
    PartitioningAnalysis empty;
    EXPECT_TRUE(grouper.compute_groups(empty).empty());
}

TEST(FanoutAnalyzer, CountsStoresAndAverages) {
    Regions r;
    r.add("A", RegionType::Active);
    r.add("B", RegionType::Active, {"A"});
    r.add("C", RegionType::Active, {"A", "B"});
    auto analysis = r.analysis();
    analysis.region_by_name.erase("C");  // a region missing from the name map gets fan-out 0
    FanoutAnalyzer analyzer;
    analyzer.analyze(analysis);
    EXPECT_EQ(r.find("A")->fan_out, 2U);
    EXPECT_EQ(r.find("B")->fan_out, 1U);
    EXPECT_EQ(r.find("C")->fan_out, 0U);
    // C still gets its fan-in of 2, from A and B, without an entry in the name map.
    EXPECT_EQ(r.find("C")->fan_in, 2U);
    EXPECT_EQ(analyzer.max_fanout(), 2U);
    EXPECT_EQ(analyzer.max_fanin(), 2U);
    EXPECT_EQ(analyzer.total_fanin(), 3U);
    // Fan-in is 0 + 1 + 2 and fan-out 2 + 1 + 0, both 3 over three regions.
    EXPECT_DOUBLE_EQ(analyzer.avg_fanin(), 1.0);
    EXPECT_DOUBLE_EQ(analyzer.avg_fanout(), 1.0);
    // The bound is inclusive: with 0, A is listed too although its fan-in is 0.
    EXPECT_EQ(analyzer.get_high_fanin_regions(0).size(), 3U);
    ASSERT_EQ(analyzer.get_high_fanout_regions(2).size(), 1U);
    EXPECT_EQ(analyzer.get_high_fanout_regions(2)[0]->name, "A");
}

TEST(GpuCandidateAnalyzer, CostSizesAndFanoutDecide) {
    // Minimum cost 60, minimum sizes 4 and 4, maximum fan-out 2, and a factor of 0.5 on the cost
    // of sequential regions. The first two regions differ in type, and 100 * 0.5 = 50 misses the
    // minimum that a plain 100 meets.
    const GpuCandidateAnalyzer analyzer(60, 4, 4, 2, 0.5);
    Region sequential;
    sequential.type = RegionType::Sequential;
    sequential.cost = 100;
    sequential.primary_size = sequential.secondary_size = 4;
    Region combinational = Region{};
    combinational.type = RegionType::Combinational;
    combinational.cost = 100;
    combinational.primary_size = combinational.secondary_size = 4;
    combinational.fan_out = 2;  // equal to the maximum passes
    EXPECT_FALSE(analyzer.is_gpu_candidate(sequential));  // effective cost 50
    EXPECT_TRUE(analyzer.is_gpu_candidate(combinational));
    combinational.fan_out = 3;
    EXPECT_FALSE(analyzer.is_gpu_candidate(combinational));
    // Fan-out goes back within its limit so that the size of 3, one below the minimum, is the only
    // reason for refusal.
    combinational.fan_out = 0;
    combinational.secondary_size = 3;
    EXPECT_FALSE(analyzer.is_gpu_candidate(combinational));

    Regions r;
    r.add("big", RegionType::Active, {}, 80).primary_size = 9;
    r.find("big")->secondary_size = 9;
    r.add("small", RegionType::Active, {}, 10).gpu_candidate = true;  // cleared, not left
    auto analysis = r.analysis();
    // The return value counts the regions chosen: "big" passes with cost 80 and sizes 9, "small"
    // fails on its cost of 10.
    EXPECT_EQ(analyzer.analyze(analysis), 1U);
    EXPECT_TRUE(r.find("big")->gpu_candidate);
    EXPECT_FALSE(r.find("small")->gpu_candidate);
}
