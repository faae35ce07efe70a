#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/ir/function_argument.hpp"
#include "korvel/ir/types.hpp"

namespace korvel::ir {

// A DPI import: a C routine callable from SystemVerilog.
class DPIImport {
public:
    DPIImport() = default;
    // Sets the C name to the SystemVerilog name.
    DPIImport(std::string name, DPISubroutineKind kind, DPIPurity purity);

    DPIImport(const DPIImport&) = default;
    DPIImport(DPIImport&&) noexcept = default;
    DPIImport& operator=(const DPIImport&) = default;
    DPIImport& operator=(DPIImport&&) noexcept = default;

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
