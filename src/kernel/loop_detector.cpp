/*
 * Finds combinational loops among signals with a depth-first search. The public methods build the
 * graph; has_loop and get_loops each run a fresh Search over it, so no search state outlives a
 * query. Sequential signals keep their edges, but the search does not follow them, which cuts a
 * loop passing through a register.
 */
#include "kernel/loop_detector.hpp"

#include <algorithm>
#include <iterator>

namespace korvel::kernel {

// One depth-first search over the whole graph: each signal is visited once.
class LoopDetector::Search {
public:
    explicit Search(const LoopDetector& graph) : graph_(graph) {}

    // Visits every unvisited signal in set order; stops after the first starting
    // visit that found a loop when `first_only` is set.
    void run(bool first_only) {
        for (const std::string& signal : graph_.signals_)
            if (!visited_.contains(signal) && visit(signal) && first_only) return;
    }

    std::vector<std::vector<std::string>> loops;

private:
    bool visit(const std::string& signal) {
        visited_.insert(signal);
        on_path_.insert(signal);
        path_.push_back(signal);
        bool found = false;
        const auto edges = graph_.dependencies_.find(signal);
        // A sequential signal is visited but not expanded: with a on r and r on a, marking r
        // sequential leaves no loop to report.
        if (!graph_.sequential_.contains(signal) && edges != graph_.dependencies_.end()) {
            for (const std::string& next : edges->second) {
                if (on_path_.contains(next)) {
                    // The loop is the tail of the path from the repeated signal on. With a on b, b
                    // on c and c on b, the path is a, b, c and the loop becomes b, c, b. A signal
                    // depending on itself gives a, a.
                    std::vector<std::string> loop(std::find(path_.begin(), path_.end(), next), path_.end());
                    loop.push_back(next);
                    loops.push_back(std::move(loop));
                    found = true;
                } else if (!visited_.contains(next)) {
                    // The visit stands first so that it runs even when found is already true;
                    // swapped, the short circuit would skip branches and lose their loops.
                    found = visit(next) || found;
                }
            }
        }
        // Leaving the path matters when two signals share a dependency: reaching it the second
        // time must not look like a loop.
        on_path_.erase(signal);
        path_.pop_back();
        return found;
    }

    const LoopDetector& graph_;
    std::unordered_set<std::string> visited_;
    std::unordered_set<std::string> on_path_;
    std::vector<std::string> path_;
};

void LoopDetector::add_signal(const std::string& name) {
    signals_.insert(name);
    // An existing dependency list is kept, so adding a signal again loses nothing.
    dependencies_.try_emplace(name);
}

void LoopDetector::add_combinational_dependency(const std::string& from, const std::string& to) {
    add_signal(from);
    add_signal(to);
    auto& list = dependencies_[from];
    if (std::find(list.begin(), list.end(), to) == list.end()) list.push_back(to);
}

void LoopDetector::mark_as_sequential(const std::string& name) {
    add_signal(name);
    sequential_.insert(name);
}

bool LoopDetector::has_dependency(const std::string& from, const std::string& to) const {
    const auto found = dependencies_.find(from);
    return found != dependencies_.end() && std::find(found->second.begin(), found->second.end(), to) != found->second.end();
}

bool LoopDetector::has_loop() const {
    Search search(*this);
    search.run(true);
    return !search.loops.empty();
}

std::vector<std::vector<std::string>> LoopDetector::get_loops() const {
    Search search(*this);
    search.run(false);
    // The move is explicit because loops is a member of a local object, which a return statement
    // would otherwise copy.
    return std::move(search.loops);
}

void LoopDetector::clear() {
    signals_.clear();
    dependencies_.clear();
    sequential_.clear();
}

// Counts along an unordered set, so the cost is linear and adding a signal may change the index of
// others.
std::size_t LoopDetector::get_signal_index(const std::string& name) const {
    const auto found = signals_.find(name);
    return found == signals_.end() ? signals_.size()
                                   : static_cast<std::size_t>(std::distance(signals_.begin(), found));
}

}  // namespace korvel::kernel
