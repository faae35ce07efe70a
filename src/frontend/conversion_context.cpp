/*
 * Remembers one converted record per group of alike instance bodies, so that later instances can
 * find it.
 */
#include "frontend/conversion_context.hpp"

namespace korvel::frontend {

const ir::Module* ConversionContext::converted_child(std::size_t group) const {
    auto found = converted_children_.find(group);
    return found != converted_children_.end() ? found->second : nullptr;
}

void ConversionContext::keep_converted_child(std::size_t group, const ir::Module& record) {
    // Only the address is stored, and a second call for a group replaces the first.
    converted_children_[group] = &record;
}

}  // namespace korvel::frontend
