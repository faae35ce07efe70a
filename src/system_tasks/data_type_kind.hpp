#pragma once

#include <cstdint>

namespace korvel::system_tasks {

// Data-type kinds passed to $typename and $bits. The enumerators follow the name
// table of TypenameFunction; BitsFunction reads the same numbers through its own
// width table (see bits_function.hpp), so the two agree only at kind 0.
enum class DataTypeKind : std::int32_t {
    Bit = 0,
    Byte = 1,
    ShortInt = 2,
    Int = 3,
    LongInt = 4,
    Logic = 5,
    Reg = 6,
    Integer = 7,
    Time = 8,
    Real = 9,
    ShortReal = 10,
    String = 11,
    Void = 12,
    Wire = 13,
    Tri = 14,
    Wand = 15,
    Wor = 16,
    Tri0 = 17,
    Tri1 = 18,
    TriAnd = 19,
    TriOr = 20,
    Supply0 = 21,
    Supply1 = 22,
    Vector = 23,
    Array = 24,
    Struct = 25,
    Union = 26,
    Enum = 27,
};

}  // namespace korvel::system_tasks
