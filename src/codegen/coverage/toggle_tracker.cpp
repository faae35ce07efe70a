/*
 * Keeps a list of signals to watch for bit toggles and renders C++ text for them. register_signal
 * filters names through the exclusion patterns and numbers the accepted ones; the generators then
 * look signals up by name and return empty text for unknown ones, so registration has to come
 * first. The declaration, the check and the update all refer to the same "_prev" variable, and in
 * the generated code the check must run before the update.
 */
#include "codegen/coverage/toggle_tracker.hpp"

#include <cctype>

namespace korvel::codegen {

const std::vector<std::string> ToggleTracker::kDefaultExcludePatterns = {
    "clk", "clock", "*clk", "*clock", "rst", "reset", "areset", "aresetn", "*rst*", "*reset*"};

// Each tracker starts with its own copy, so adding or clearing patterns leaves the defaults
// unchanged.
ToggleTracker::ToggleTracker() : exclude_patterns(kDefaultExcludePatterns) {}

uint32_t ToggleTracker::register_signal(const std::string& name, uint32_t width) {
    // An excluded signal returns the index that the next accepted one will receive, so the result
    // alone does not show whether the signal was recorded; find_signal does.
    if (is_signal_excluded(name)) return next_index;
    tracked_signals.push_back({name, width, next_index});
    return next_index++;
}

bool ToggleTracker::is_signal_excluded(const std::string& name) const {
    // Lowering both sides makes exclusion ignore case although matches_pattern itself respects it.
    const std::string lowered = to_lower(name);
    for (const auto& pattern : exclude_patterns)
        if (matches_pattern(lowered, to_lower(pattern))) return true;
    return false;
}

const ToggleTracker::TrackedSignal* ToggleTracker::find_signal(const std::string& name) const {
    for (const auto& s : tracked_signals)
        if (s.name == name) return &s;
    return nullptr;
}

void ToggleTracker::reset() {
    tracked_signals.clear();
    next_index = 0;
}

std::string ToggleTracker::to_lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool ToggleTracker::matches_pattern(const std::string& name, const std::string& pattern) {
    // An empty pattern matches nothing; this also protects the front and back calls below.
    if (pattern.empty()) return false;
    const bool leading = pattern.front() == '*';
    const bool trailing = pattern.back() == '*';
    std::string core = leading ? pattern.substr(1) : pattern;
    if (trailing) {
        // For "*" the same character is both leading and trailing, so nothing is left to pop.
        if (core.empty()) return true;  // "*"
        core.pop_back();
    }
    if (core.empty()) return true;
    if (leading && trailing) return name.find(core) != std::string::npos;
    // The size test keeps the subtraction from wrapping. For "sys_clk" and "*clk" the comparison
    // starts at 7 - 3 = 4 and finds "clk".
    if (leading) return name.size() >= core.size() && name.compare(name.size() - core.size(), core.size(), core) == 0;
    if (trailing) return name.compare(0, core.size(), core) == 0;
    return name == core;
}

std::string ToggleTracker::get_cpp_type_for_width(uint32_t width) {
    if (width <= 8) return "uint8_t";
    if (width <= 16) return "uint16_t";
    if (width <= 32) return "uint32_t";
    return "uint64_t";
}

std::string ToggleTracker::generate_prev_declarations() const {
    std::string out;
    for (const auto& s : tracked_signals)
        out += "    " + get_cpp_type_for_width(s.width) + " " + s.name + "_prev = 0;\n";
    return out;
}

// The caller must reserve 2 * width consecutive ids from base_id. With base 100 and width 4 that
// is 100 to 107, and bit 3 uses 106 for its rise and 107 for its fall.
std::string ToggleTracker::generate_toggle_check(const std::string& name, uint32_t base_id) const {
    const TrackedSignal* signal = find_signal(name);
    if (signal == nullptr) return {};
    const std::string b = std::to_string(base_id);
    std::string out = "    // Toggle coverage check for " + name + "\n    {\n";
    out += "        auto changed = " + name + " ^ " + name + "_prev;\n";
    // One-bit signals are tested directly, without shifting. Both branches leave three braces
    // open, which the shared line at the end closes.
    if (signal->width == 1) {
        out += "        if (changed.is_one()) {\n";
        out += "            if (" + name + ".is_one()) {\n";
        out += "                // 0 -> 1 transition\n";
        out += "                CoverageCollector::instance().increment(" + b + ");\n";
        out += "            } else {\n";
        out += "                // 1 -> 0 transition\n";
        out += "                CoverageCollector::instance().increment(" + std::to_string(base_id + 1u) + ");\n";
    } else {
        out += "        for (uint32_t bit = 0; bit < " + std::to_string(signal->width) + "; ++bit) {\n";
        out += "            if (((changed >> bit) & 1).is_one()) {\n";
        out += "                bool prev_bit = ((" + name + "_prev >> bit) & 1).is_one();\n";
        out += "                bool curr_bit = ((" + name + " >> bit) & 1).is_one();\n";
        out += "                if (!prev_bit && curr_bit) {\n";
        out += "                    // 0 -> 1 transition\n";
        out += "                    CoverageCollector::instance().increment(" + b + " + bit * 2);\n";
        out += "                } else {\n";
        out += "                    // 1 -> 0 transition\n";
        out += "                    CoverageCollector::instance().increment(" + b + " + bit * 2 + 1);\n";
        out += "                }\n";
    }
    out += "            }\n        }\n    }\n";
    return out;
}

std::string ToggleTracker::generate_prev_update(const std::string& name) const {
    if (find_signal(name) == nullptr) return {};
    return "    " + name + "_prev = " + name + ";\n";
}

}  // namespace korvel::codegen
