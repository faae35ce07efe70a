#pragma once

// Evaluation regions of the scheduling library: named groups of processes that
// run after the regions they depend on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvel/ir/process.hpp"

namespace korvel::ir {

enum class RegionType : std::int32_t {
    Active = 0,
    NBA = 1,
    Combinational = 2,
    Sequential = 3,
    Custom = 4,
};

// One evaluation region. Its owner fills it before handing it to a region
// manager; the scheduling code only reads it.
struct Region {
    std::string name;
    RegionType type = RegionType::Active;
    std::vector<std::unique_ptr<Process>> processes;
    // Regions that must run before this one; not owned.
    std::vector<Region*> dependencies;
    // Size measures compared with minimums by the GPU-candidate analysis.
    std::uint64_t primary_size = 0;
    std::uint64_t secondary_size = 0;
    // Work estimate.
    std::uint64_t cost = 0;
    // Number of regions depending on this one, and size of `dependencies`, as the
    // fan-out analysis computes them.
    std::uint64_t fan_out = 0;
    std::uint64_t fan_in = 0;
    bool gpu_candidate = false;
    std::uint64_t reserved_first = 0;
    std::uint64_t reserved_second = 0;
};

}  // namespace korvel::ir
