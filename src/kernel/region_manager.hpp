#pragma once

// Owns a set of evaluation regions, orders them by their dependencies and
// records which of them have run.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "korvel/ir/region.hpp"

namespace korvel::kernel {

// Raised when the managed regions depend on each other in a cycle; names the
// regions of one such cycle in dependency order, the first repeated at the end.
class RegionCycleError : public std::runtime_error {
public:
    explicit RegionCycleError(std::vector<std::string> cycle);
    const std::vector<std::string>& cycle() const { return cycle_; }

private:
    std::vector<std::string> cycle_;
};

class RegionManager {
public:
    // Takes ownership; a null region is ignored. Names may repeat.
    void add_region(std::unique_ptr<ir::Region> region);
    void clear();

    std::size_t region_count() const { return regions_.size(); }
    bool empty() const { return regions_.empty(); }
    bool has_region(const std::string& name) const { return find_region(name) != nullptr; }
    // The first region of that name in the order of adding, or null.
    const ir::Region* find_region(const std::string& name) const;
    ir::Region* find_region(const std::string& name);
    const std::vector<std::unique_ptr<ir::Region>>& regions() const { return regions_; }

    // Every region after the managed regions it depends on (dependencies on
    // regions outside the manager are ignored); ties keep the order of adding.
    // Throws RegionCycleError when the dependencies form a cycle.
    std::vector<ir::Region*> get_execution_order() const;
    // One dependency cycle among the managed regions (names as in
    // RegionCycleError); empty when there is none.
    std::vector<std::string> find_dependency_cycle() const;
    // Regions not yet executed whose managed dependencies have all executed.
    std::vector<ir::Region*> get_ready_regions() const;

    // Records the name when some region bears it.
    void mark_region_executed(const std::string& name);
    bool is_region_executed(const std::string& name) const { return executed_.contains(name); }
    void reset_region_states() { executed_.clear(); }
    bool all_regions_executed() const;

private:
    bool is_managed(const ir::Region* region) const;

    std::vector<std::unique_ptr<ir::Region>> regions_;
    std::unordered_set<std::string> executed_;
};

}  // namespace korvel::kernel
