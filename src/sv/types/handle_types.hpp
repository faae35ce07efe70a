#pragma once

// Types whose values refer to something elsewhere in the design: virtual interfaces
// and class handles. The symbols they refer to belong to the symbol layer and are kept
// as opaque pointers; the names are kept as text so that the types can be compared and
// printed on their own.

#include <string_view>

#include "sv/types/type.hpp"

namespace korvel::sv {

class TypeFactory;

// What a caller gives the factory for a virtual interface type.
struct VirtualInterfaceSpec {
    std::string_view interface_name;           // the interface definition's name
    std::string_view modport_name;             // empty without a modport
    const Symbol* interface_definition = nullptr;
    const Symbol* interface_instance = nullptr;
    const Symbol* modport = nullptr;
    // The type of an expression naming a real interface instance (not a variable).
    bool is_real_interface = false;
};

// `virtual bus_if.mp`.
class VirtualInterfaceType final : public Type {
public:
    static bool is_kind(TypeKind k) { return k == TypeKind::VirtualInterfaceType; }
    std::string_view interface_name() const { return spec_.interface_name; }
    std::string_view modport_name() const { return spec_.modport_name; }
    const Symbol* interface_definition() const { return spec_.interface_definition; }
    const Symbol* interface_instance() const { return spec_.interface_instance; }
    const Symbol* modport() const { return spec_.modport; }
    bool is_real_interface() const { return spec_.is_real_interface; }
    // Same interface definition (by symbol when both know it, else by name).
    bool same_interface(const VirtualInterfaceType& other) const;

private:
    friend class TypeFactory;
    explicit VirtualInterfaceType(const VirtualInterfaceSpec& spec) : Type(TypeKind::VirtualInterfaceType, ""), spec_(spec) {}
    VirtualInterfaceSpec spec_;
};

// A class type, named after its class (a specialization of a generic class carries
// its own symbol). Two class types are the same type only when they are the same
// object.
class ClassType final : public Type {
public:
    static bool is_kind(TypeKind k) { return k == TypeKind::ClassType; }
    const Symbol* class_symbol() const { return symbol_; }

private:
    friend class TypeFactory;
    ClassType(std::string_view name, const Symbol* symbol) : Type(TypeKind::ClassType, name), symbol_(symbol) {}
    const Symbol* symbol_;
};

}  // namespace korvel::sv
