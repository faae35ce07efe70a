#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::ir {

// A formal argument of a function, task, DPI import or DPI export.
struct FunctionArgument {
    std::string name;
    // Type text as written; for an open array the element type followed by "[]"
    // per open dimension.
    std::string type;
    std::int32_t width = 0;
    // Direction code: 0 input, 1 output, 2 inout, 3 ref.
    std::int32_t direction = 0;
    bool is_virtual_interface = false;
    std::string interface_name;
    bool is_open_array = false;
    bool is_packed_open = false;
    std::string element_type;
    std::int32_t element_width = 0;
    std::int32_t open_dims = 1;
    // A ref formal of an unpacked array of integral elements: the element counts of its
    // dimensions, outermost first (`width` is then the element's width); empty otherwise.
    std::vector<std::uint32_t> unpacked_dims;
};

}  // namespace korvel::ir
