#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace korvel::ir {

// Kind of a statement, reported by `Statement::kind()`. Readers dispatch on it
// and then cast to the concrete class. `Reserved` (16) and `Wait` (17) belong to
// no class; readers that meet them treat them as documented at their use.
enum class StatementKind : std::int32_t {
    BlockingAssignment = 0,
    NonblockingAssignment = 1,
    If = 2,
    Case = 3,
    ForLoop = 4,
    WhileLoop = 5,
    RepeatLoop = 6,
    ForeverLoop = 7,
    DoWhileLoop = 8,
    ForeachLoop = 9,
    Break = 10,
    Continue = 11,
    VariableDecl = 12,
    TaskCall = 13,
    FunctionCall = 14,
    Return = 15,
    Reserved = 16,
    Wait = 17,
};

// Abstract base of all procedural statements. Statements are built once, owned
// through unique pointers and never copied or moved.
class Statement {
public:
    virtual ~Statement() = default;
    virtual StatementKind kind() const = 0;

    Statement(const Statement&) = delete;
    Statement(Statement&&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // Source line of the statement, 0 when none was recorded.
    std::uint32_t line = 0;

protected:
    Statement() = default;
};

// A body: an ordered list of owned statements.
using StatementList = std::vector<std::unique_ptr<Statement>>;

}  // namespace korvel::ir
