#pragma once

// The bodies of every module definition of a design, found in one pass over the
// design. Code generation asks for "all bodies of this definition" for every module
// it writes; scanning the whole design each time made generation quadratic in the
// number of instances.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvel/ir/design.hpp"
#include "korvel/ir/module.hpp"

namespace korvel::codegen {

class DefinitionBodies {
public:
    // `design` may be null: then every definition has no bodies.
    explicit DefinitionBodies(const ir::Design* design);

    // True when the index was built from this design in its current size.
    bool indexes(const ir::Design* design) const;
    const ir::Design* design() const { return design_; }
    // The design modules of the definition, in design order (empty when none).
    const std::vector<const ir::Module*>& of(const std::string& definition) const;
    // True when the definition, or a definition below it, has an initial block
    // (answered once per definition).
    bool has_initial_below(const std::string& definition) const;

private:
    bool find_initial_below(const std::string& definition) const;

    const ir::Design* design_;
    std::size_t module_count_ = 0;
    std::unordered_map<std::string, std::vector<const ir::Module*>> bodies_;
    mutable std::unordered_map<std::string, bool> initial_below_;
};

}  // namespace korvel::codegen
