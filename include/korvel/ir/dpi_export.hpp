#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/ir/function_argument.hpp"
#include "korvel/ir/types.hpp"

namespace korvel::ir {

// A DPI export: a SystemVerilog routine made callable from C. Built field by field.
struct DPIExport {
    // SystemVerilog name.
    std::string name;
    // C linkage name.
    std::string c_name;
    DPISubroutineKind kind = DPISubroutineKind::Function;
    DPIPurity purity = DPIPurity::None;
    std::string return_type = "void";
    std::int32_t return_width = 0;
    std::vector<FunctionArgument> arguments;
};

}  // namespace korvel::ir
