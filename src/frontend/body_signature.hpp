// Groups the instance bodies of an elaborated design that convert to the same IR: bodies of one
// definition with the same parameter values (value parameters with their types, type
// parameters), the same port types, the same connected interfaces and, recursively, the same
// child instances (names and bodies, so a defparam that changes one instance below a body makes
// that body different too). Bodies with the same id convert alike, so each id is converted once.
//
// Usage:
//   BodySignatures signatures;
//   if (signatures.id_of(body_a) == signatures.id_of(body_b)) ...  // share one conversion
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

namespace korvel::sv {
class InstanceBodySymbol;
class Scope;
class Symbol;
}  // namespace korvel::sv

namespace korvel::frontend {

class BodySignatures {
public:
    // Small number naming the body's group; the first body of a new group gets the next number.
    std::size_t id_of(const sv::InstanceBodySymbol& body);

private:
    std::string signature(const sv::InstanceBodySymbol& body);
    void append_instances(const sv::Scope& scope, std::string& out);
    void append_instance(const sv::Symbol& symbol, std::string& out);

    std::unordered_map<const sv::InstanceBodySymbol*, std::size_t> ids_;
    std::unordered_map<std::string, std::size_t> groups_;
    std::size_t unshared_ = 0;
};

}  // namespace korvel::frontend
