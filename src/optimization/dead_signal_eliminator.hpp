#pragma once
// Removes from a module the internal signals that nothing references. Liveness
// is read from the module's set of referenced names, filled by whoever builds
// the module; the pass changes only the signal list.

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/ir/module.hpp"

namespace korvel::codegen {

class DeadSignalEliminator {
public:
    explicit DeadSignalEliminator(bool enabled) : enabled_(enabled) {}

    // Signals that a VPI client can reach in the built simulator are kept by
    // default, because removing them changes what a testbench can see. A caller
    // that builds a model without VPI access to internal signals turns this off.
    void set_keep_vpi_visible(bool keep) { keep_vpi_visible_ = keep; }
    bool keep_vpi_visible() const { return keep_vpi_visible_; }

    // Names of the dead signals in signal-list order: internal signals whose
    // name is not referenced. A module without reference information (an empty
    // set) has none, since nothing is then known to be unread.
    std::vector<std::string> find_dead_signals(const ir::Module& module) const;
    // Removes the dead signals when enabled; returns how many were removed.
    std::uint64_t eliminate(ir::Module& module);

    bool enabled() const { return enabled_; }
    std::uint64_t signals_examined() const { return signals_examined_; }
    std::uint64_t eliminated_count() const { return eliminated_count_; }

private:
    bool enabled_;
    bool keep_vpi_visible_ = true;
    std::uint64_t signals_examined_ = 0;
    std::uint64_t eliminated_count_ = 0;
};

}  // namespace korvel::codegen
