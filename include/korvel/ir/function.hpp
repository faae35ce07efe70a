#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/ir/function_argument.hpp"
#include "korvel/ir/statement.hpp"

namespace korvel::ir {

// A function or a task; nothing in the record tells the two apart.
class Function {
public:
    Function(std::string name, std::string return_type, std::int32_t return_width);

    Function(Function&&) noexcept = default;
    Function& operator=(Function&&) noexcept = default;

    std::string name;
    std::string return_type;
    std::int32_t return_width = 0;
    std::vector<FunctionArgument> arguments;
    StatementList body;
    bool is_automatic = true;
    // The result's type is two-state (int, bit, byte, ...): its variable starts at 0, not x.
    bool return_two_state = false;
};

}  // namespace korvel::ir
