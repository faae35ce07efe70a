#pragma once

// The concrete statement classes of the IR statement tree. Every text field holds
// IR expression text; assignment targets hold assignment-target text.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "korvel/ir/expression.hpp"
#include "korvel/ir/statement.hpp"
#include "korvel/ir/types.hpp"

namespace korvel::ir {

class BlockingAssignment : public Statement {
public:
    BlockingAssignment() = default;
    BlockingAssignment(std::string lhs, std::string rhs);
    ~BlockingAssignment() override;
    StatementKind kind() const override;

    std::string lhs;
    std::string rhs;
    // The typed trees of the target and the value; null where the tree does not cover them.
    ExprPtr lhs_tree;
    ExprPtr rhs_tree;
};

class NonblockingAssignment : public Statement {
public:
    NonblockingAssignment() = default;
    NonblockingAssignment(std::string lhs, std::string rhs);
    ~NonblockingAssignment() override;
    StatementKind kind() const override;

    std::string lhs;
    std::string rhs;
    // The typed trees of the target and the value; null where the tree does not cover them.
    ExprPtr lhs_tree;
    ExprPtr rhs_tree;
};

class IfStatement : public Statement {
public:
    IfStatement() = default;
    ~IfStatement() override;
    StatementKind kind() const override;

    std::string condition;
    // The typed tree of the condition; null where the tree does not cover it.
    ExprPtr condition_tree;
    StatementList then_body;
    // Empty when there is no else branch.
    StatementList else_body;
};

// One item of a case statement: its label expressions and its body.
struct CaseItem {
    std::vector<std::string> labels;
    // The typed trees of the labels, one per label, or empty where the tree does not cover them all.
    std::vector<ExprPtr> label_trees;
    StatementList body;
};

// A case, casez or casex statement; the form is not recorded.
// Which matching a case statement uses (IEEE 1800 12.5): exact four-state
// identity, z as don't-care, or x and z as don't-care.
enum class CaseForm : std::int32_t { Case, Casez, Casex };

class CaseStatement : public Statement {
public:
    CaseStatement() = default;
    ~CaseStatement() override;
    StatementKind kind() const override;

    std::string selector;
    // The typed tree of the selector; null where the tree does not cover it.
    ExprPtr selector_tree;
    std::vector<CaseItem> items;
    // Empty when there is no default item.
    StatementList default_body;
    CaseForm form = CaseForm::Case;
    // A `case inside`: each label tree is the item's whole match condition (a one-bit
    // `inside` of the selector), and the selector tree is left null.
    bool inside = false;
};

class ForLoopStatement : public Statement {
public:
    ForLoopStatement() = default;
    ~ForLoopStatement() override;
    StatementKind kind() const override;

    std::string loop_var;
    std::string init;
    std::string condition;
    std::string step;
    // The typed trees of the start value of the loop's one variable, of the condition and of
    // each step assignment (one per step); null (or empty) where the tree does not cover them.
    ExprPtr init_tree;
    ExprPtr condition_tree;
    std::vector<ExprPtr> step_targets;
    std::vector<ExprPtr> step_values;
    StatementList body;
};

class WhileLoopStatement : public Statement {
public:
    WhileLoopStatement() = default;
    ~WhileLoopStatement() override;
    StatementKind kind() const override;

    std::string condition;
    // The typed tree of the condition; null where the tree does not cover it.
    ExprPtr condition_tree;
    StatementList body;
};

class RepeatLoopStatement : public Statement {
public:
    RepeatLoopStatement() = default;
    ~RepeatLoopStatement() override;
    StatementKind kind() const override;

    std::string count;
    // The typed tree of the count; null where the tree does not cover it.
    ExprPtr count_tree;
    StatementList body;
};

class ForeverLoopStatement : public Statement {
public:
    ForeverLoopStatement() = default;
    ~ForeverLoopStatement() override;
    StatementKind kind() const override;

    StatementList body;
};

class DoWhileLoopStatement : public Statement {
public:
    DoWhileLoopStatement() = default;
    ~DoWhileLoopStatement() override;
    StatementKind kind() const override;

    std::string condition;
    // The typed tree of the condition; null where the tree does not cover it.
    ExprPtr condition_tree;
    StatementList body;
};

class ForeachLoopStatement : public Statement {
public:
    ForeachLoopStatement() = default;
    ~ForeachLoopStatement() override;
    StatementKind kind() const override;

    std::string array;
    // Loop variable names in dimension order; empty for a skipped dimension.
    std::vector<std::string> loop_vars;
    StatementList body;
    // Per entry of `loop_vars`: the low and the high bound; 0 and 0 when the
    // dimension has no fixed range.
    std::vector<std::pair<std::int32_t, std::int32_t>> dim_ranges;
};

class BreakStatement : public Statement {
public:
    BreakStatement() = default;
    StatementKind kind() const override;
};

class ContinueStatement : public Statement {
public:
    ContinueStatement() = default;
    StatementKind kind() const override;
};

class VariableDeclStatement : public Statement {
public:
    VariableDeclStatement() = default;
    VariableDeclStatement(std::string name, std::string type, std::int32_t width, std::string init);
    ~VariableDeclStatement() override;
    StatementKind kind() const override;

    std::string name;
    // C++ value type of the declaration in generated code.
    std::string type;
    std::int32_t width = 0;
    // Empty when there is no initialiser.
    std::string init;
    // The typed tree of the initialiser (converted to the declared type); null where the tree
    // does not cover it.
    ExprPtr init_tree;
    bool is_static = false;
    // Of a four-state type: without an initialiser it starts with every bit x, else at 0.
    bool four_state = false;
    // A local array of more than one unpacked dimension: the size of each, outermost first
    // (`type` is then the vector of its elements, one level per dimension); empty otherwise.
    std::vector<std::uint32_t> dims;
};

// The name of the Signal node that stands for a called routine's formal argument in the
// copy-out tree of an output or inout argument.
inline constexpr const char* kFormalArgument = "__formal";

// A ref argument as an operand of a Call node: an Assign node of two operands, the actual and
// the formal (a Signal named kFormalArgument). The routine reads and writes the actual itself;
// as an assignment the node tells the tree's readers that the call may write the actual.
ExprPtr make_reference_argument(ExprPtr actual, ExprPtr formal);
bool is_reference_argument(const Expr& operand);

// One argument of a task or function call statement as typed trees (IEEE 1800 13.5: inputs
// and inouts are copied in when the call starts, outputs and inouts copied out when it returns).
struct CallArgument {
    std::int32_t direction = kArgInput;
    // The formal: a Signal node named kFormalArgument of the formal's type.
    ExprPtr formal;
    // Input: the actual converted to the formal's type; inout: the actual's value converted to
    // the formal's type; output: null.
    ExprPtr value;
    // Output and inout: the actual written on return, and the value written (the formal
    // converted to the actual's type).
    ExprPtr target;
    ExprPtr copy_out;
};

class TaskCallStatement : public Statement {
public:
    TaskCallStatement() = default;
    TaskCallStatement(std::string name, std::vector<std::string> args);
    ~TaskCallStatement() override;
    StatementKind kind() const override;

    std::string name;
    std::vector<std::string> args;
    // The arguments as typed trees, one per formal; empty where the tree does not cover them.
    std::vector<CallArgument> arg_trees;
};

class FunctionCallStatement : public Statement {
public:
    FunctionCallStatement() = default;
    FunctionCallStatement(std::string name, std::vector<std::string> args);
    ~FunctionCallStatement() override;
    StatementKind kind() const override;

    std::string name;
    std::vector<std::string> args;
    // The arguments as typed trees, one per formal; empty where the tree does not cover them.
    std::vector<CallArgument> arg_trees;
};

class ReturnStatement : public Statement {
public:
    ReturnStatement() = default;
    explicit ReturnStatement(std::string value);
    ~ReturnStatement() override;
    StatementKind kind() const override;

    // Empty for a plain return.
    std::string value;
    // The typed tree of the value; null where the tree does not cover it.
    ExprPtr value_tree;
};

// The statements of a body that hold no other statements, nested bodies (branches,
// case items, loops) included, in statement order.
std::vector<const Statement*> simple_statements(const StatementList& body);

// The non-blocking assignments of a body, nested bodies (branches, case items, loops)
// included, in statement order.
std::vector<const NonblockingAssignment*> nonblocking_assignments(const StatementList& body);

}  // namespace korvel::ir
