#pragma once
// The signals whose bit toggles one process generator tracks, with the name
// patterns that keep clock and reset signals out, and an alternative rendering
// of the previous-value shadows and the toggle check over a block of ids.

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::codegen {

class ToggleTracker {
public:
    struct TrackedSignal {
        std::string name;
        uint32_t width = 0;
        uint32_t index = 0;
    };

    // Clock and reset names: exact, suffix ("*clk") or contained ("*rst*").
    static const std::vector<std::string> kDefaultExcludePatterns;

    ToggleTracker();

    // Records the signal under the next index unless a pattern excludes it;
    // returns the index it got (or would have got).
    uint32_t register_signal(const std::string& name, uint32_t width);
    bool is_signal_excluded(const std::string& name) const;

    void add_exclude_pattern(const std::string& pattern) { exclude_patterns.push_back(pattern); }
    const std::vector<std::string>& get_exclude_patterns() const { return exclude_patterns; }
    void clear_exclude_patterns() { exclude_patterns.clear(); }

    const std::vector<TrackedSignal>& get_tracked_signals() const { return tracked_signals; }
    // The first tracked signal of exactly this name, or null.
    const TrackedSignal* find_signal(const std::string& name) const;
    // Forgets the tracked signals; the patterns stay.
    void reset();

    static std::string to_lower(const std::string& s);
    // Case-sensitive match with one optional leading and one optional trailing "*".
    static bool matches_pattern(const std::string& name, const std::string& pattern);
    static std::string get_cpp_type_for_width(uint32_t width);

    std::string generate_prev_declarations() const;
    // Bit b of the signal counts its rise at base_id + 2b and its fall at base_id + 2b + 1.
    std::string generate_toggle_check(const std::string& name, uint32_t base_id) const;
    std::string generate_prev_update(const std::string& name) const;

private:
    std::vector<TrackedSignal> tracked_signals;
    std::vector<std::string> exclude_patterns;
    uint32_t next_index = 0;
};

}  // namespace korvel::codegen
