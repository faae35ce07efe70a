#pragma once

#include <string>
#include <unordered_set>

#include "korvel/ir/design.hpp"

namespace korvel::cli {

// Adds the module's definition name and, recursively, those of all its child
// instances.
void collect_reachable_definitions(const ir::Module& module, std::unordered_set<std::string>& reachable);

// Adds the interfaces that reachable modules use through interface ports and
// interface instances (without any modport part), until nothing new is found.
void expand_reachable_with_interfaces(const ir::Design& design, std::unordered_set<std::string>& reachable);

}  // namespace korvel::cli
