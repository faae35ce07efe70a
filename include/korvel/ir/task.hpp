#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/ir/statement.hpp"

namespace korvel::ir {

// A formal argument of a task. Direction codes as for function arguments: 0
// input, 1 output, 2 inout, 3 ref.
struct TaskArgument {
    std::string name;
    // Type text as written.
    std::string type;
    std::uint32_t width = 0;
    std::int32_t direction = 0;
};

// A task: its name, its arguments in declaration order and its body.
class Task {
public:
    Task() = default;
    explicit Task(std::string name);

    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) noexcept = default;

    std::string name;
    std::vector<TaskArgument> arguments;
    StatementList body;
};

}  // namespace korvel::ir
