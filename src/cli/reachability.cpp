/*
 * Collects the names of the definitions a design uses. The first function walks the instance tree;
 * the second then grows the same set with interface types, so it needs the set already seeded.
 */
#include "cli/reachability.hpp"

#include <utility>
#include <vector>

namespace korvel::cli {

namespace {

using TypedNames = std::vector<std::pair<std::string, std::string>>;

// Inserts each interface type without its modport; true when one was new.
bool insert_interface_types(const TypedNames& entries, std::unordered_set<std::string>& reachable) {
    bool added = false;
    for (const auto& entry : entries) {
        const std::string& type = entry.second;
        // "bus.master" is cut at index 3 and inserts "bus"; without a dot, `find` returns npos and
        // the whole name is kept.
        added |= reachable.insert(type.substr(0, type.find('.'))).second;
    }
    return added;
}

}  // namespace

void collect_reachable_definitions(const ir::Module& module, std::unordered_set<std::string>& reachable) {
    reachable.insert(module.definition_name);
    for (const auto& child : module.child_instances) {
        collect_reachable_definitions(*child, reachable);
    }
}

void expand_reachable_with_interfaces(const ir::Design& design, std::unordered_set<std::string>& reachable) {
    // An interface found late may belong to a module already passed over, so passes repeat until
    // one adds nothing.
    bool added = true;
    while (added) {
        added = false;
        for (const auto& module : design.modules) {
            if (reachable.count(module->definition_name) == 0) {
                continue;
            }
            added |= insert_interface_types(module->interface_ports, reachable);
            added |= insert_interface_types(module->interface_instances, reachable);
        }
    }
}

}  // namespace korvel::cli
