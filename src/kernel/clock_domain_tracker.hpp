#pragma once

// Owns clock domains, follows the four-state value of each clock signal and
// collects the domains whose edge occurred.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "korvel/ir/clock_domain.hpp"

namespace korvel::kernel {

class ClockDomainTracker {
public:
    ClockDomainTracker() = default;
    ClockDomainTracker(ClockDomainTracker&& other) noexcept;
    ClockDomainTracker& operator=(ClockDomainTracker&& other) noexcept;
    ClockDomainTracker(const ClockDomainTracker&) = delete;
    ClockDomainTracker& operator=(const ClockDomainTracker&) = delete;

    // Takes ownership; a null domain is ignored. A later domain with the same
    // unique id replaces the earlier one for lookups; both stay registered.
    void register_domain(std::unique_ptr<ir::ClockDomain> domain);
    void clear();

    std::size_t domain_count() const { return domains_.size(); }
    bool empty() const { return domains_.empty(); }
    const ir::ClockDomain* find_domain(const std::string& unique_id) const;
    ir::ClockDomain* find_domain(const std::string& unique_id);
    std::vector<ir::ClockDomain*> get_domains_by_clock(const std::string& clock) const;
    const std::vector<std::unique_ptr<ir::ClockDomain>>& domains() const { return domains_; }

    // Records the clock's new value and triggers the domains whose edge it makes.
    void set_clock_state(const std::string& clock, const core::Logic4& value);
    void check_edges(const std::string& clock, const core::Logic4& previous, const core::Logic4& current);
    // X for a clock never set.
    core::Logic4 get_clock_state(const std::string& clock) const;
    core::Logic4 get_previous_clock_state(const std::string& clock) const;

    // Only ONE counts as high: X to ONE rises, ONE to X or Z falls.
    static bool is_posedge(const core::Logic4& previous, const core::Logic4& current);
    static bool is_negedge(const core::Logic4& previous, const core::Logic4& current);

    // The domains triggered since the last clear_triggered(), in no defined order.
    std::vector<ir::ClockDomain*> get_triggered_domains();
    bool has_triggered_domains() const { return !triggered_.empty(); }
    void clear_triggered() { triggered_.clear(); }

private:
    std::vector<std::unique_ptr<ir::ClockDomain>> domains_;
    std::unordered_map<std::string, ir::ClockDomain*> by_id_;
    std::unordered_map<std::string, std::vector<ir::ClockDomain*>> by_clock_;
    std::unordered_map<std::string, core::Logic4> current_states_;
    std::unordered_map<std::string, core::Logic4> previous_states_;
    std::unordered_set<std::string> triggered_;
};

}  // namespace korvel::kernel
