// Resolution of interface port connections: from the actual written in an instantiation (or the
// name implied by `.name` / `.*`) to the real interface instance and modport.
//
// Usage (PortConnection does this on first use, through the compilation):
//   InterfaceConnection i = elab::resolve_interface_connection(connection, pending);
//   InterfaceConnection c = elab::resolve_interface_expression(actual_syntax, parent_scope, port);
//   InterfaceConnection d = elab::resolve_interface_name("bus", location, parent_scope, port);
// Accepted actuals: an interface instance or instance array, an interface port of the
// instantiating body (followed to what it is connected to), a constant element select of
// either (`bus_arr[2]`, `p[1]`), a modport select (`bus0.mst`), and a dotted path into a child
// instance (`u_other.bus0`). Problems are reported against the actual.
#pragma once

#include <string_view>

#include "sv/symbols/hierarchy_symbols.hpp"

namespace korvel::sv::elab {

// `pending` (optional) is set, and nothing is reported, when the actual goes through an
// interface port whose own connection does not exist yet (asked while bodies are being built).
InterfaceConnection resolve_interface_expression(const SyntaxNode& actual, const Scope& scope,
                                                 const InterfacePortSymbol& port, bool* pending = nullptr);
InterfaceConnection resolve_interface_name(std::string_view name, SourceLocation location, const Scope& scope,
                                           const InterfacePortSymbol& port, bool* pending = nullptr);

// The connection of an interface port: from its implicit name or its actual (an unconnected
// interface port is reported at the instance).
InterfaceConnection resolve_interface_connection(const PortConnection& connection, bool& pending);

// The body of an interface connection target (an instance's body, or the first element's body
// of an instance array); null for anything else.
const InstanceBodySymbol* interface_body_of(const Symbol* target);

}  // namespace korvel::sv::elab

namespace korvel::sv {
class VirtualInterfaceType;
}

namespace korvel::sv::elab {

// The interface body behind a virtual interface type (`virtual bus_if.mp vif`) and the modport
// it names: the real instance when the type was made for an expression naming one, else the
// compilation's default instance of the interface definition. (null, null) when the type names
// no interface definition; the modport is null when none is named or it does not exist.
std::pair<const InstanceBodySymbol*, const ModportSymbol*> virtual_interface_target(CompilationBase& compilation,
                                                                                     const VirtualInterfaceType& type);

}  // namespace korvel::sv::elab
