#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/ir/expression.hpp"
#include "korvel/ir/statement.hpp"
#include "korvel/ir/types.hpp"

namespace korvel::ir {

// One entry of a sensitivity list: a signal name (or expression text), its edge, the typed
// tree of the listed value (null where the tree does not cover it) and its source line (0
// when unknown).
struct SensitivityItem {
    std::string signal;
    EdgeType edge = EdgeType::Level;
    ExprPtr tree;
    uint32_t line = 0;
};

using SensitivityList = std::vector<SensitivityItem>;

// A procedural block with its body and the sensitivity of its leading event controls.
class Process {
public:
    Process() = default;
    Process(std::string name, ProcessKind kind);

    Process(Process&&) noexcept = default;
    Process& operator=(Process&&) noexcept = default;

    std::string name;
    ProcessKind kind = ProcessKind::Initial;
    StatementList body;
    SensitivityList sensitivity;
    // Initial blocks only: the body contains a parallel block.
    bool has_fork = false;
};

}  // namespace korvel::ir
