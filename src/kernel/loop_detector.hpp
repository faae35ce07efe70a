#pragma once

// A combinational dependency graph over signal names, with sequential signals as
// cut points, searched depth-first for combinational loops.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korvel::kernel {

class LoopDetector {
public:
    void add_signal(const std::string& name);
    // `from` depends combinationally on `to`; repeats are recorded once.
    void add_combinational_dependency(const std::string& from, const std::string& to);
    void mark_as_sequential(const std::string& name);
    // Direct dependencies only.
    bool has_dependency(const std::string& from, const std::string& to) const;

    bool has_loop() const;
    // Every loop closed by a back edge of one depth-first search, each as the
    // names along the loop with the first name repeated at the end.
    std::vector<std::vector<std::string>> get_loops() const;
    void clear();
    // Position of the name in the iteration order of the signal set; the signal
    // count when absent.
    std::size_t get_signal_index(const std::string& name) const;

private:
    class Search;

    std::unordered_set<std::string> signals_;
    std::unordered_map<std::string, std::vector<std::string>> dependencies_;
    std::unordered_set<std::string> sequential_;
};

}  // namespace korvel::kernel
