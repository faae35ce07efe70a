#pragma once

// The event regions of an IEEE 1800 time slot and the order in which a scheduler
// visits them: a reduced order of four regions or the full order of sixteen.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace korvel::kernel {

enum class SchedulingRegion : std::uint32_t {
    Preponed = 0,
    Active = 1,
    Inactive = 2,
    PreNBA = 3,
    NBA = 4,
    PostNBA = 5,
    PreObserved = 6,
    Observed = 7,
    PostObserved = 8,
    Reactive = 9,
    ReInactive = 10,
    PreReNBA = 11,
    ReNBA = 12,
    PostReNBA = 13,
    PrePostponed = 14,
    Postponed = 15,
};

class SchedulingRegionOrder {
public:
    // 0 selects the reduced order (Preponed, Active, NBA, Postponed); any other
    // value the full order.
    enum class Mode : std::uint32_t { Reduced = 0, Full = 1 };

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SchedulingRegion;
        using difference_type = std::ptrdiff_t;
        using pointer = const SchedulingRegion*;
        using reference = const SchedulingRegion&;

        Iterator(const std::vector<SchedulingRegion>& list, std::size_t position) : list_(&list), position_(position) {}
        reference operator*() const { return (*list_)[position_]; }
        Iterator& operator++() {
            ++position_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++position_;
            return before;
        }
        bool operator==(const Iterator& other) const { return list_ == other.list_ && position_ == other.position_; }

    private:
        const std::vector<SchedulingRegion>* list_;
        std::size_t position_;
    };

    SchedulingRegionOrder() : SchedulingRegionOrder(Mode::Reduced) {}
    explicit SchedulingRegionOrder(Mode mode);

    // Refills the list for the current mode.
    void initialize_regions();

    std::size_t region_count() const { return regions_.size(); }
    Mode mode() const { return mode_; }
    bool has_region(SchedulingRegion region) const { return region_index(region).has_value(); }
    Iterator begin() const { return Iterator(regions_, 0); }
    Iterator end() const { return Iterator(regions_, regions_.size()); }
    const std::vector<SchedulingRegion>& get_ordered_regions() const { return regions_; }

    std::optional<std::size_t> region_index(SchedulingRegion region) const;
    std::optional<SchedulingRegion> region_at(std::size_t position) const;
    // Both regions present and a strictly before b.
    bool comes_before(SchedulingRegion a, SchedulingRegion b) const;
    std::optional<SchedulingRegion> next_region(SchedulingRegion region) const;
    std::optional<SchedulingRegion> previous_region(SchedulingRegion region) const;
    // The regions of the IEEE 1800 active region set that this order holds, in
    // time-slot order.
    std::vector<SchedulingRegion> get_active_region_set() const;

    // "Preponed", "Active", ..., "Postponed"; "Unknown" for a value above 15.
    static std::string_view region_name(SchedulingRegion region);

private:
    Mode mode_;
    std::vector<SchedulingRegion> regions_;
};

}  // namespace korvel::kernel
