#pragma once

#include <cstdint>
#include <string>

namespace korvel::ir {

// A parameter of a package or interface. It records the width of the
// parameter's type (32 when the type is not integral), not its value.
class Parameter {
public:
    Parameter() = default;
    Parameter(std::string name, std::int32_t width, bool is_local);

    std::string name;
    std::int32_t width = 0;
    bool is_local = false;
};

// A type alias of a package: its name, the aliased type's name and its bit width
// (0 when the aliased type is not integral).
class TypeDef {
public:
    TypeDef(std::string name, std::string type, std::int32_t width);

    std::string name;
    std::string type;
    std::int32_t width = 0;
};

}  // namespace korvel::ir
