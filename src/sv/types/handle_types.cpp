/*
 * Compares virtual interface types by interface alone, ignoring modport and instance.
 */
#include "sv/types/handle_types.hpp"

namespace korvel::sv {

bool VirtualInterfaceType::same_interface(const VirtualInterfaceType& other) const {
    if (interface_definition() && other.interface_definition())
        return interface_definition() == other.interface_definition();
    // Reached when at least one side lacks the definition symbol.
    return interface_name() == other.interface_name();
}

}  // namespace korvel::sv
