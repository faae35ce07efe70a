/*
 * Turns changes of clock values into a set of triggered clock domains. Domains are registered
 * first and indexed by unique id and by clock name; each set_clock_state then shifts the current
 * value to previous and checks the pair for an edge. Matching domains gather in triggered_ by id
 * and stay there across further changes until the set is cleared, so a caller reads them and then
 * calls clear_triggered.
 */
#include "kernel/clock_domain_tracker.hpp"

#include <utility>

namespace korvel::kernel {

namespace {

const core::Logic4 kUnknown{core::Logic4State::X};

core::Logic4 state_or_unknown(const std::unordered_map<std::string, core::Logic4>& states, const std::string& clock) {
    const auto found = states.find(clock);
    return found == states.end() ? kUnknown : found->second;
}

// Moves `from` into `to` and leaves `from` empty, as the moved-from tracker must be.
template <typename T>
void take(T& to, T& from) {
    to = std::exchange(from, T{});
}

}  // namespace

ClockDomainTracker::ClockDomainTracker(ClockDomainTracker&& other) noexcept { *this = std::move(other); }

ClockDomainTracker& ClockDomainTracker::operator=(ClockDomainTracker&& other) noexcept {
    if (this == &other) return *this;
    // The indexes hold raw pointers into domains_. They remain valid after the move because moving
    // a unique_ptr leaves the domain at its address, but the list and its indexes have to move
    // together.
    take(domains_, other.domains_);
    take(by_id_, other.by_id_);
    take(by_clock_, other.by_clock_);
    take(current_states_, other.current_states_);
    take(previous_states_, other.previous_states_);
    take(triggered_, other.triggered_);
    return *this;
}

void ClockDomainTracker::register_domain(std::unique_ptr<ir::ClockDomain> domain) {
    if (!domain) return;
    ir::ClockDomain* raw = domain.get();
    domains_.push_back(std::move(domain));
    by_id_[raw->unique_id()] = raw;
    // The key is the clock name at registration. Changing clock_signal on a domain afterwards does
    // not move it to another list.
    by_clock_[raw->clock_signal].push_back(raw);
}

void ClockDomainTracker::clear() { *this = ClockDomainTracker(); }

const ir::ClockDomain* ClockDomainTracker::find_domain(const std::string& unique_id) const {
    const auto found = by_id_.find(unique_id);
    return found == by_id_.end() ? nullptr : found->second;
}

ir::ClockDomain* ClockDomainTracker::find_domain(const std::string& unique_id) {
    const auto found = by_id_.find(unique_id);
    return found == by_id_.end() ? nullptr : found->second;
}

std::vector<ir::ClockDomain*> ClockDomainTracker::get_domains_by_clock(const std::string& clock) const {
    const auto found = by_clock_.find(clock);
    return found == by_clock_.end() ? std::vector<ir::ClockDomain*>{} : found->second;
}

void ClockDomainTracker::set_clock_state(const std::string& clock, const core::Logic4& value) {
    // The old value must be read before it is overwritten below. On the first call for a clock it
    // is X, so setting ONE at once counts as a rising edge.
    const core::Logic4 previous = state_or_unknown(current_states_, clock);
    previous_states_.insert_or_assign(clock, previous);
    current_states_.insert_or_assign(clock, value);
    check_edges(clock, previous, value);
}

void ClockDomainTracker::check_edges(const std::string& clock, const core::Logic4& previous,
                                     const core::Logic4& current) {
    const auto found = by_clock_.find(clock);
    if (found == by_clock_.end()) return;
    const bool rising = is_posedge(previous, current);
    const bool falling = is_negedge(previous, current);
    // A change that neither enters nor leaves ONE, such as ZERO to X, triggers nothing. This
    // return is also what lets the BothEdges test below do without looking at rising or falling.
    if (!rising && !falling) return;
    for (const ir::ClockDomain* domain : found->second) {
        const bool triggers = (domain->edge == ir::EdgeType::Posedge && rising) ||
                              (domain->edge == ir::EdgeType::Negedge && falling) ||
                              domain->edge == ir::EdgeType::BothEdges;
        if (triggers) triggered_.insert(domain->unique_id());
    }
}

core::Logic4 ClockDomainTracker::get_clock_state(const std::string& clock) const {
    return state_or_unknown(current_states_, clock);
}

core::Logic4 ClockDomainTracker::get_previous_clock_state(const std::string& clock) const {
    return state_or_unknown(previous_states_, clock);
}

bool ClockDomainTracker::is_posedge(const core::Logic4& previous, const core::Logic4& current) {
    return !previous.is_one() && current.is_one();
}

bool ClockDomainTracker::is_negedge(const core::Logic4& previous, const core::Logic4& current) {
    return previous.is_one() && !current.is_one();
}

std::vector<ir::ClockDomain*> ClockDomainTracker::get_triggered_domains() {
    std::vector<ir::ClockDomain*> result;
    // Ids are held once, so a domain that saw several edges appears once. Two domains sharing an
    // id also give one entry, the one registered later, since by_id_ points to it.
    for (const std::string& id : triggered_)
        if (ir::ClockDomain* domain = find_domain(id)) result.push_back(domain);
    return result;
}

}  // namespace korvel::kernel
