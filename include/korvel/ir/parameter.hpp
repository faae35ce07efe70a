#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvel::ir {

// A parameter of a package or interface: the width of the parameter's type (32
// when the type is not integral), whether that type is signed and, when the
// frontend could evaluate it to an integer, its value. A value of an unsigned
// type holds the bit pattern of the low 64 bits.
class Parameter {
public:
    Parameter() = default;
    Parameter(std::string name, std::int32_t width, bool is_local);

    std::string name;
    std::int32_t width = 0;
    bool is_local = false;
    bool is_signed = false;
    std::optional<std::int64_t> value;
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
