/*
 * Implements the statement classes of the IR, the encoding of reference arguments as expressions,
 * and two queries that flatten a statement tree. Each class reports its own StatementKind through
 * kind(), and code that walks the tree picks its downcast from that value. The queries build on
 * for_each_statement and nested_bodies, so they see statements at any depth those functions reach.
 */
#include "korvel/ir/statements.hpp"

#include <utility>

#include "korvel/ir/statement_walk.hpp"

namespace korvel::ir {

// Encodes the argument as an assignment expression with the actual as first operand and the formal
// as second. is_reference_argument recognises the result only if the formal is a signal named
// kFormalArgument.
ExprPtr make_reference_argument(ExprPtr actual, ExprPtr formal) { return make_assign(std::move(actual), std::move(formal), false); }

bool is_reference_argument(const Expr& operand) {
    // The operand count is tested before operands[1] is read. An ordinary assignment such as a = b
    // passes this line and is told apart by its right side, which must be the signal named
    // kFormalArgument.
    if (operand.kind != ExprKind::Assign || operand.operands.size() != 2 || operand.postfix) return false;
    const Expr& formal = *operand.operands[1];
    return formal.kind == ExprKind::Signal && formal.name == kFormalArgument;
}

BlockingAssignment::BlockingAssignment(std::string lhs, std::string rhs) : lhs(std::move(lhs)), rhs(std::move(rhs)) {}
BlockingAssignment::~BlockingAssignment() = default;
// The value returned by a kind() override must match its class: nested_bodies and
// nonblocking_assignments choose an unchecked static_cast by it, so a wrong value would make them
// read the object as another type.
StatementKind BlockingAssignment::kind() const { return StatementKind::BlockingAssignment; }

NonblockingAssignment::NonblockingAssignment(std::string lhs, std::string rhs)
    : lhs(std::move(lhs)), rhs(std::move(rhs)) {}
NonblockingAssignment::~NonblockingAssignment() = default;
StatementKind NonblockingAssignment::kind() const { return StatementKind::NonblockingAssignment; }

IfStatement::~IfStatement() = default;
StatementKind IfStatement::kind() const { return StatementKind::If; }

CaseStatement::~CaseStatement() = default;
StatementKind CaseStatement::kind() const { return StatementKind::Case; }

ForLoopStatement::~ForLoopStatement() = default;
StatementKind ForLoopStatement::kind() const { return StatementKind::ForLoop; }

WhileLoopStatement::~WhileLoopStatement() = default;
StatementKind WhileLoopStatement::kind() const { return StatementKind::WhileLoop; }

RepeatLoopStatement::~RepeatLoopStatement() = default;
StatementKind RepeatLoopStatement::kind() const { return StatementKind::RepeatLoop; }

ForeverLoopStatement::~ForeverLoopStatement() = default;
StatementKind ForeverLoopStatement::kind() const { return StatementKind::ForeverLoop; }

DoWhileLoopStatement::~DoWhileLoopStatement() = default;
StatementKind DoWhileLoopStatement::kind() const { return StatementKind::DoWhileLoop; }

ForeachLoopStatement::~ForeachLoopStatement() = default;
StatementKind ForeachLoopStatement::kind() const { return StatementKind::ForeachLoop; }

StatementKind BreakStatement::kind() const { return StatementKind::Break; }

StatementKind ContinueStatement::kind() const { return StatementKind::Continue; }

VariableDeclStatement::VariableDeclStatement(std::string name, std::string type, std::int32_t width, std::string init)
    : name(std::move(name)), type(std::move(type)), width(width), init(std::move(init)) {}
VariableDeclStatement::~VariableDeclStatement() = default;
StatementKind VariableDeclStatement::kind() const { return StatementKind::VariableDecl; }

TaskCallStatement::TaskCallStatement(std::string name, std::vector<std::string> args)
    : name(std::move(name)), args(std::move(args)) {}
TaskCallStatement::~TaskCallStatement() = default;
StatementKind TaskCallStatement::kind() const { return StatementKind::TaskCall; }

FunctionCallStatement::FunctionCallStatement(std::string name, std::vector<std::string> args)
    : name(std::move(name)), args(std::move(args)) {}
FunctionCallStatement::~FunctionCallStatement() = default;
StatementKind FunctionCallStatement::kind() const { return StatementKind::FunctionCall; }

ReturnStatement::ReturnStatement(std::string value) : value(std::move(value)) {}
ReturnStatement::~ReturnStatement() = default;
StatementKind ReturnStatement::kind() const { return StatementKind::Return; }

// Collects the leaves of the tree in walk order. The pointers refer to statements owned by the
// body, so they must not be used after those statements are destroyed.
std::vector<const Statement*> simple_statements(const StatementList& body) {
    std::vector<const Statement*> out;
    for_each_statement(body, [&](const Statement& statement) {
        // The test is for the absence of body lists, not for empty ones. An if with nothing in
        // either branch still yields two lists and is left out, while a break yields none and is
        // kept.
        if (nested_bodies(statement).empty()) out.push_back(&statement);
    });
    return out;
}

// Filtering the leaves is enough, because nested_bodies gives no lists for a nonblocking
// assignment. One inside a loop inside an if is therefore found as well.
std::vector<const NonblockingAssignment*> nonblocking_assignments(const StatementList& body) {
    std::vector<const NonblockingAssignment*> out;
    for (const Statement* statement : simple_statements(body))
        if (statement->kind() == StatementKind::NonblockingAssignment)
            out.push_back(static_cast<const NonblockingAssignment*>(statement));
    return out;
}

}  // namespace korvel::ir
