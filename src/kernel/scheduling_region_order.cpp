/*
 * Keeps the event regions of one time slot in a list and answers position, neighbour and ordering
 * questions from it. The constructor fills the list for the chosen mode. Later lookups go through
 * region_index, which returns a position in that list and not the enumerator's value, so a region
 * the order lacks gives nullopt or false. Names come from a fixed table that does not depend on
 * the mode.
 */
#include "kernel/scheduling_region_order.hpp"

#include <algorithm>
#include <array>

namespace korvel::kernel {

namespace {

// Slot i names the enumerator with value i, so the table must keep the enum's order. Its size also
// bounds the loop that fills the full order.
constexpr std::array<std::string_view, 16> kRegionNames = {
    "Preponed",      "Active",      "Inactive",  "Pre-NBA",  "NBA",        "Post-NBA",    "Pre-Observed",  "Observed",
    "Post-Observed", "Reactive",    "Re-Inactive", "Pre-Re-NBA", "Re-NBA", "Post-Re-NBA", "Pre-Postponed", "Postponed"};

// The IEEE 1800 active region set in time-slot order; a function-local constant is
// built once even when the first callers run on several threads.
const std::vector<SchedulingRegion>& active_region_set() {
    static const std::vector<SchedulingRegion> regions = {SchedulingRegion::Active, SchedulingRegion::Inactive,
                                                          SchedulingRegion::PreNBA, SchedulingRegion::NBA,
                                                          SchedulingRegion::PostNBA};
    return regions;
}

}  // namespace

SchedulingRegionOrder::SchedulingRegionOrder(Mode mode) : mode_(mode) { initialize_regions(); }

void SchedulingRegionOrder::initialize_regions() {
    // The full order is appended below, so without this a second call would double the list.
    regions_.clear();
    if (mode_ == Mode::Reduced) {
        // Positions stand for time here: NBA sits at index 2 although its value is 4.
        regions_ = {SchedulingRegion::Preponed, SchedulingRegion::Active, SchedulingRegion::NBA,
                    SchedulingRegion::Postponed};
        return;
    }
    for (std::uint32_t value = 0; value < kRegionNames.size(); ++value)
        regions_.push_back(static_cast<SchedulingRegion>(value));
}

std::optional<std::size_t> SchedulingRegionOrder::region_index(SchedulingRegion region) const {
    const auto found = std::find(regions_.begin(), regions_.end(), region);
    if (found == regions_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - regions_.begin());
}

std::optional<SchedulingRegion> SchedulingRegionOrder::region_at(std::size_t position) const {
    if (position >= regions_.size()) return std::nullopt;
    return regions_[position];
}

bool SchedulingRegionOrder::comes_before(SchedulingRegion a, SchedulingRegion b) const {
    const auto first = region_index(a);
    const auto second = region_index(b);
    // An absent region makes the answer false both ways round: in the reduced order Inactive comes
    // neither before nor after NBA.
    return first && second && *first < *second;
}

std::optional<SchedulingRegion> SchedulingRegionOrder::next_region(SchedulingRegion region) const {
    const auto index = region_index(region);
    if (!index) return std::nullopt;
    // For the last region the position equals the list size, which region_at turns into nullopt.
    return region_at(*index + 1);
}

std::optional<SchedulingRegion> SchedulingRegionOrder::previous_region(SchedulingRegion region) const {
    const auto index = region_index(region);
    // Index 0 must be caught first, because the unsigned subtraction below would wrap around.
    if (!index || *index == 0) return std::nullopt;
    return regions_[*index - 1];
}

// Filters the fixed set by what this order holds, so the reduced order gives Active and NBA.
std::vector<SchedulingRegion> SchedulingRegionOrder::get_active_region_set() const {
    std::vector<SchedulingRegion> result;
    for (SchedulingRegion region : active_region_set())
        if (has_region(region)) result.push_back(region);
    return result;
}

std::string_view SchedulingRegionOrder::region_name(SchedulingRegion region) {
    const auto value = static_cast<std::uint32_t>(region);
    return value < kRegionNames.size() ? kRegionNames[value] : "Unknown";
}

}  // namespace korvel::kernel
