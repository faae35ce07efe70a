/*
 * Picks the internal signals absent from the module's referenced names and erases them from the
 * signal list by name.
 */
#include "optimization/dead_signal_eliminator.hpp"

#include <algorithm>

namespace korvel::codegen {

std::vector<std::string> DeadSignalEliminator::find_dead_signals(const ir::Module& module) const {
    std::vector<std::string> dead;
    if (module.referenced_names.empty()) return dead;
    for (const auto& signal : module.signals) {
        if (signal.direction != ir::SignalDirection::Internal) continue;
        if (keep_vpi_visible_ && ir::is_vpi_visible(signal)) continue;
        if (!module.referenced_names.contains(signal.name)) dead.push_back(signal.name);
    }
    return dead;
}

std::uint64_t DeadSignalEliminator::eliminate(ir::Module& module) {
    // Counted before the enabled check, so a disabled pass still reports the signals it was given
    // while removing none.
    signals_examined_ = module.signals.size();
    eliminated_count_ = 0;
    if (!enabled_) return 0;
    // find_dead_signals returns copied names, so erasing from module.signals, which invalidates
    // iterators, does not disturb this loop.
    for (const auto& name : find_dead_signals(module)) {
        auto found = std::find_if(module.signals.begin(), module.signals.end(),
                                  [&](const ir::Signal& signal) { return signal.name == name; });
        if (found == module.signals.end()) continue;
        module.signals.erase(found);
        ++eliminated_count_;
    }
    return eliminated_count_;
}

}  // namespace korvel::codegen
