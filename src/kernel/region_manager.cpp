/*
 * Owns the regions and works out the order in which their dependencies let them run.
 * get_execution_order gives the full sequence at once, while get_ready_regions and
 * mark_region_executed let a caller advance in batches. Dependencies on regions outside the
 * manager do not block anything in either way. A caller of the batch methods should check
 * find_dependency_cycle first, because regions on a cycle never become ready.
 */
#include "kernel/region_manager.hpp"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <utility>

namespace korvel::kernel {

namespace {

std::string describe_cycle(const std::vector<std::string>& cycle) {
    std::string text = "region dependency cycle: ";
    // The separator goes before each name but the first: "a -> b -> a".
    for (std::size_t i = 0; i < cycle.size(); ++i) text += (i ? " -> " : "") + cycle[i];
    return text;
}

}  // namespace

// The base class is initialised before cycle_, so the message is built while the names are still
// in the parameter.
RegionCycleError::RegionCycleError(std::vector<std::string> cycle)
    : std::runtime_error(describe_cycle(cycle)), cycle_(std::move(cycle)) {}

void RegionManager::add_region(std::unique_ptr<ir::Region> region) {
    if (region) regions_.push_back(std::move(region));
}

void RegionManager::clear() {
    regions_.clear();
    executed_.clear();
}

const ir::Region* RegionManager::find_region(const std::string& name) const {
    for (const auto& region : regions_)
        if (region->name == name) return region.get();
    return nullptr;
}

ir::Region* RegionManager::find_region(const std::string& name) {
    // Shares the const lookup; the cast only restores access to a region that regions_ holds as
    // non-const.
    return const_cast<ir::Region*>(std::as_const(*this).find_region(name));
}

bool RegionManager::is_managed(const ir::Region* region) const {
    return std::any_of(regions_.begin(), regions_.end(), [&](const auto& owned) { return owned.get() == region; });
}

std::vector<ir::Region*> RegionManager::get_execution_order() const {
    // Kahn's algorithm: in_degree holds what a region still waits for, and a region joins the
    // queue when that reaches zero. Regions free from the start are queued in the order they were
    // added.
    std::unordered_map<const ir::Region*, std::size_t> in_degree;
    for (const auto& region : regions_) in_degree[region.get()] = 0;
    for (const auto& region : regions_)
        for (const ir::Region* dependency : region->dependencies)
            if (in_degree.contains(dependency)) ++in_degree[region.get()];

    std::deque<ir::Region*> queue;
    for (const auto& region : regions_)
        if (in_degree[region.get()] == 0) queue.push_back(region.get());

    std::vector<ir::Region*> order;
    while (!queue.empty()) {
        ir::Region* done = queue.front();
        queue.pop_front();
        order.push_back(done);
        for (const auto& region : regions_) {
            const auto& dependencies = region->dependencies;
            if (std::find(dependencies.begin(), dependencies.end(), done) == dependencies.end()) continue;
            if (--in_degree[region.get()] == 0) queue.push_back(region.get());
        }
    }
    // Regions on a cycle, or depending on one, never reach zero and so are absent from the order.
    if (order.size() < regions_.size()) throw RegionCycleError(find_dependency_cycle());
    return order;
}

std::vector<std::string> RegionManager::find_dependency_cycle() const {
    // Depth-first search over the managed dependencies: 1 while a region is on
    // the current path, 2 once it and everything below it are known to be free
    // of cycles.
    std::unordered_map<const ir::Region*, int> state;
    std::vector<const ir::Region*> path;
    std::vector<std::string> cycle;

    auto visit = [&](auto& self, const ir::Region* region) -> bool {
        state[region] = 1;
        path.push_back(region);
        for (const ir::Region* dependency : region->dependencies) {
            // Checked before the region is entered, so the search stays within the managed regions
            // and does not follow the dependencies of others.
            if (!is_managed(dependency)) continue;
            if (state[dependency] == 1) {
                // The path from the dependency to here, read backwards, is the cycle
                // in the order in which its regions would have to run.
                const auto start = std::find(path.begin(), path.end(), dependency);
                // If a depends on b, b on c and c on a, the path is a, b, c when a turns up again.
                // Read backwards it gives c, b, a, and the line below closes it with c.
                for (auto it = path.end(); it != start;) cycle.push_back((*--it)->name);
                cycle.push_back(region->name);
                // The path is not unwound here, since the whole search ends at the first cycle
                // found.
                return true;
            }
            if (state[dependency] == 0 && self(self, dependency)) return true;
        }
        path.pop_back();
        state[region] = 2;
        return false;
    };
    // Each region not yet reached is tried as a start, because one start covers only what it
    // depends on.
    for (const auto& region : regions_)
        if (state[region.get()] == 0 && visit(visit, region.get())) break;
    return cycle;
}

std::vector<ir::Region*> RegionManager::get_ready_regions() const {
    std::vector<ir::Region*> ready;
    for (const auto& region : regions_) {
        // Marks are kept by name, so regions that share a name count as executed together.
        if (executed_.contains(region->name)) continue;
        const bool unblocked = std::all_of(region->dependencies.begin(), region->dependencies.end(),
                                           [&](const ir::Region* dependency) {
                                               return !is_managed(dependency) || executed_.contains(dependency->name);
                                           });
        if (unblocked) ready.push_back(region.get());
    }
    // Empty both when everything has run and when the remaining regions wait on a cycle;
    // all_regions_executed tells the two apart.
    return ready;
}

void RegionManager::mark_region_executed(const std::string& name) {
    // A name that has_region does not know is ignored, so it leaves no mark behind.
    if (has_region(name)) executed_.insert(name);
}

bool RegionManager::all_regions_executed() const {
    return std::all_of(regions_.begin(), regions_.end(),
                       [&](const auto& region) { return executed_.contains(region->name); });
}

}  // namespace korvel::kernel
