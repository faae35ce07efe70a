#pragma once

// $bits widths.

#include <cstddef>
#include <cstdint>

#include "system_tasks/data_type_kind.hpp"

namespace korvel::system_tasks {

// Reads kind numbers through its own width table: 0 to 2 are the one-bit kinds
// that take a declared width, then kinds of 8, 16, 32, 32, 64, 64, 64 and 32 bits
// and four kinds (11 to 14) without a width; every other number gives 0.
class BitsFunction {
public:
    static std::uint32_t get_bits(DataTypeKind kind);
    // The declared width for kinds 0 to 2, the table's width otherwise.
    static std::uint32_t get_bits(DataTypeKind kind, std::uint32_t declared_width);
    static std::uint32_t default_width(DataTypeKind kind) { return get_bits(kind); }
    static bool is_vectorable(DataTypeKind kind);
    // Product modulo 2^32.
    static std::uint32_t get_bits_array(std::uint32_t element_width, std::uint32_t count);
    // Sum modulo 2^32; 0 for no members.
    static std::uint32_t get_bits_struct(const std::uint32_t* widths, std::size_t count);
    // The widest member; 0 for no members.
    static std::uint32_t get_bits_union(const std::uint32_t* widths, std::size_t count);
};

}  // namespace korvel::system_tasks
