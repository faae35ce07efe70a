#include "korvel/ir/statements.hpp"

#include <utility>

namespace korvel::ir {

ExprPtr make_reference_argument(ExprPtr actual, ExprPtr formal) { return make_assign(std::move(actual), std::move(formal), false); }

bool is_reference_argument(const Expr& operand) {
    if (operand.kind != ExprKind::Assign || operand.operands.size() != 2 || operand.postfix) return false;
    const Expr& formal = *operand.operands[1];
    return formal.kind == ExprKind::Signal && formal.name == kFormalArgument;
}

BlockingAssignment::BlockingAssignment(std::string lhs, std::string rhs) : lhs(std::move(lhs)), rhs(std::move(rhs)) {}
BlockingAssignment::~BlockingAssignment() = default;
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

namespace {

void collect_simple(const StatementList& body, std::vector<const Statement*>& out) {
    for (const auto& statement : body) {
        if (!statement) continue;
        switch (statement->kind()) {
            case StatementKind::If: {
                const auto& s = static_cast<const IfStatement&>(*statement);
                collect_simple(s.then_body, out);
                collect_simple(s.else_body, out);
                break;
            }
            case StatementKind::Case: {
                const auto& s = static_cast<const CaseStatement&>(*statement);
                for (const auto& item : s.items) collect_simple(item.body, out);
                collect_simple(s.default_body, out);
                break;
            }
            case StatementKind::ForLoop:
                collect_simple(static_cast<const ForLoopStatement&>(*statement).body, out);
                break;
            case StatementKind::WhileLoop:
                collect_simple(static_cast<const WhileLoopStatement&>(*statement).body, out);
                break;
            case StatementKind::RepeatLoop:
                collect_simple(static_cast<const RepeatLoopStatement&>(*statement).body, out);
                break;
            case StatementKind::ForeverLoop:
                collect_simple(static_cast<const ForeverLoopStatement&>(*statement).body, out);
                break;
            case StatementKind::DoWhileLoop:
                collect_simple(static_cast<const DoWhileLoopStatement&>(*statement).body, out);
                break;
            case StatementKind::ForeachLoop:
                collect_simple(static_cast<const ForeachLoopStatement&>(*statement).body, out);
                break;
            default:
                out.push_back(statement.get());
                break;
        }
    }
}

}  // namespace

std::vector<const Statement*> simple_statements(const StatementList& body) {
    std::vector<const Statement*> out;
    collect_simple(body, out);
    return out;
}

std::vector<const NonblockingAssignment*> nonblocking_assignments(const StatementList& body) {
    std::vector<const NonblockingAssignment*> out;
    for (const Statement* statement : simple_statements(body))
        if (statement->kind() == StatementKind::NonblockingAssignment)
            out.push_back(static_cast<const NonblockingAssignment*>(statement));
    return out;
}

}  // namespace korvel::ir
