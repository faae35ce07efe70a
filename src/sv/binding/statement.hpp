// Bound statements and timing controls.
//
// Usage:
//   const Statement& s = bind_statement(syntax, ctx);     // ctx: see bind_context.hpp
//   if (auto* c = s.as_if<ConditionalStatement>()) { c->conditions()[0]; c->if_true(); c->if_false(); }
// Every statement keeps its syntax and source range. Block-local variables appear as
// VariableDeclaration statements at the head of the block's body list; a for loop's header
// variables are the loop's own (loop_vars), not declarations of its body.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sv/binding/expression.hpp"

namespace korvel::sv {

// Defines the tree that bound procedural code is turned into: statements, the timing controls that
// delay them, and the local variables they declare. Statement and TimingControl are parallel
// hierarchies in which a kind tag, fixed by the class template in between, selects the concrete
// type, and consumers reach it through as and as_if. Nodes offer only read access once
// constructed. They point to child nodes, expressions and variables without owning them, so those
// must live at least as long as the tree.
#define KORVEL_SV_STATEMENT_KINDS(X)                                                              \
    X(Invalid) X(Empty) X(List) X(Block) X(ExpressionStatement) X(VariableDeclaration) X(Return)  \
    X(Continue) X(Break) X(Disable) X(Conditional) X(Case) X(PatternCase) X(ForLoop) X(RepeatLoop) \
    X(ForeachLoop) X(WhileLoop) X(DoWhileLoop) X(ForeverLoop) X(Timed) X(ImmediateAssertion)      \
    X(ConcurrentAssertion) X(DisableFork) X(Wait) X(WaitFork) X(WaitOrder) X(EventTrigger)        \
    X(ProceduralAssign) X(ProceduralDeassign) X(RandCase) X(RandSequence) X(ProceduralChecker)

// Expanded from the list above, so a new kind is added there and not here. Invalid is listed first
// and therefore has the value 0.
enum class StatementKind : uint8_t {
#define KORVEL_SV_ENUMERATOR(name) name,
    KORVEL_SV_STATEMENT_KINDS(KORVEL_SV_ENUMERATOR)
#undef KORVEL_SV_ENUMERATOR
};
std::string_view to_string(StatementKind kind);

// Base of the bound statements. Parents refer to their children by address, so a node cannot be
// copied and must stay where it was created.
class Statement {
public:
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Virtual because derived nodes own vectors, which must be released even when a node is
    // destroyed through a Statement pointer.
    virtual ~Statement() = default;

    // Public but const: as and as_if rely on it for their static_cast, so it must not change after
    // construction.
    const StatementKind kind;
    const SyntaxNode* syntax() const { return syntax_; }
    SourceRange source_range() const { return range_; }
    // Looks at this node only. A list or block that contains an invalid statement is not itself
    // bad, so a consumer has to test the children too.
    bool bad() const { return kind == StatementKind::Invalid; }

    // For callers that already know the kind. The check is an assert, so with NDEBUG defined a
    // wrong T gives undefined behaviour; use as_if when the kind is in doubt.
    template <class T>
    const T& as() const {
        assert(T::is_kind(kind));
        return static_cast<const T&>(*this);
    }
    // Returns null when the kind differs. The test compares tags and needs no dynamic_cast, but T
    // must provide a static is_kind, which the concrete classes inherit from StatementOf.
    template <class T>
    const T* as_if() const {
        return T::is_kind(kind) ? static_cast<const T*>(this) : nullptr;
    }

protected:
    // Protected, so a statement is only created through a derived class that supplies its kind.
    Statement(StatementKind k, const SyntaxNode* syntax, SourceRange range) : kind(k), syntax_(syntax), range_(range) {}

private:
    const SyntaxNode* syntax_;
    SourceRange range_;
};

// Ties a class to one kind. The constructor and is_kind use the same K, so the tag and the C++
// type agree, which is what makes the casts in as and as_if valid. Deriving two classes from the
// same K would break this.
template <StatementKind K>
class StatementOf : public Statement {
public:
    static bool is_kind(StatementKind k) { return k == K; }

protected:
    StatementOf(const SyntaxNode* syntax, SourceRange range) : Statement(K, syntax, range) {}
};

// The one statement class for which bad() is true. It still carries syntax and range, so a
// position is available for it.
class InvalidStatement final : public StatementOf<StatementKind::Invalid> {
public:
    InvalidStatement(const SyntaxNode* syntax, SourceRange range) : StatementOf(syntax, range) {}
};

class EmptyStatement final : public StatementOf<StatementKind::Empty> {
public:
    EmptyStatement(const SyntaxNode* syntax, SourceRange range) : StatementOf(syntax, range) {}
};

// A plain sequence in the order given. It has no name and no fork kind; those belong to the
// BlockStatement around it.
class StatementList final : public StatementOf<StatementKind::List> {
public:
    StatementList(std::vector<const Statement*> list, const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), list_(std::move(list)) {}
    // The span views the node's own vector and is valid only while the node lives.
    std::span<const Statement* const> list() const { return list_; }

private:
    std::vector<const Statement*> list_;
};

// Sequential is begin/end, the others are forks: JoinAll continues when all the forked processes
// have finished, JoinAny after the first one, and JoinNone without waiting.
enum class StatementBlockKind : uint8_t { Sequential, JoinAll, JoinAny, JoinNone };

// Wraps a single body statement with the block's kind and name. For a fork the kind matters to how
// a List body is read: its statements are then parallel processes, not steps of a sequence.
class BlockStatement final : public StatementOf<StatementKind::Block> {
public:
    BlockStatement(StatementBlockKind kind, std::string_view name, const Statement& body, const SyntaxNode* syntax,
                   SourceRange range)
        : StatementOf(syntax, range), block_kind_(kind), name_(name), body_(&body) {}
    // Named apart from the inherited `kind`, which is StatementKind::Block for every block.
    StatementBlockKind block_kind() const { return block_kind_; }
    // A view of text held elsewhere, which must outlive the node.
    std::string_view name() const { return name_; }
    // A List when the block declares variables or holds more than one statement.
    const Statement& body() const { return *body_; }

private:
    StatementBlockKind block_kind_;
    std::string_view name_;
    const Statement* body_;
};

// An expression evaluated for its effect, such as an assignment or a call; there is no place here
// for a result.
class ExpressionStatement final : public StatementOf<StatementKind::ExpressionStatement> {
public:
    ExpressionStatement(const Expression& expr, const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), expr_(&expr) {}
    const Expression& expr() const { return *expr_; }

private:
    const Expression* expr_;
};

// A local variable declared in a block, a subroutine body or a for-loop header.
struct LocalVariable {
    std::string_view name;
    const Type* type = nullptr;
    const Expression* initializer = nullptr;  // converted to `type`
    // When false, the variable is static: one storage is shared by all activations and keeps its
    // value between them.
    bool is_automatic = true;
    const void* key = nullptr;                // storage identity (names resolve to it)
    const Symbol* symbol = nullptr;
    SourceLocation location;
};

// Refers to the variable and does not copy it, so the LocalVariable must stay at its address for
// as long as the statement is used.
class VariableDeclStatement final : public StatementOf<StatementKind::VariableDeclaration> {
public:
    VariableDeclStatement(const LocalVariable& var, const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), var_(&var) {}
    const LocalVariable& variable() const { return *var_; }

private:
    const LocalVariable* var_;
};

class ReturnStatement final : public StatementOf<StatementKind::Return> {
public:
    ReturnStatement(const Expression* expr, const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), expr_(expr) {}
    // Null for a plain `return;`.
    const Expression* expr() const { return expr_; }

private:
    const Expression* expr_;
};

// Holds no link to the loop it leaves, so a consumer must keep track of the innermost enclosing
// loop while walking the tree.
class BreakStatement final : public StatementOf<StatementKind::Break> {
public:
    BreakStatement(const SyntaxNode* syntax, SourceRange range) : StatementOf(syntax, range) {}
};

// As with break, the loop is implied by nesting. In a for loop the steps still run before the
// condition is tested again.
class ContinueStatement final : public StatementOf<StatementKind::Continue> {
public:
    ContinueStatement(const SyntaxNode* syntax, SourceRange range) : StatementOf(syntax, range) {}
};

// The target is kept as a name, not as a pointer to a block or task, so finding what it refers to
// is left to the consumer.
class DisableStatement final : public StatementOf<StatementKind::Disable> {
public:
    DisableStatement(std::string_view target, const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), target_(target) {}
    std::string_view target() const { return target_; }

private:
    std::string_view target_;
};

// Unique expects exactly one match, Unique0 at most one, and Priority at least one, of which the
// first is taken. With two matching branches Unique and Unique0 are violated and Priority is not;
// with no match and no else or default, Unique and Priority are violated.
enum class UniquePriorityCheck : uint8_t { None, Unique, Unique0, Priority };

// An if statement. It may have several conditions, written `a &&& b`, and the true branch is taken
// only when all of them hold.
class ConditionalStatement final : public StatementOf<StatementKind::Conditional> {
public:
    // One term of the condition. For `e matches p` the pattern is kept as syntax and not as a
    // bound node; without `matches` it is null.
    struct Condition {
        const Expression* expr = nullptr;
        const SyntaxNode* pattern = nullptr;
    };
    ConditionalStatement(std::vector<Condition> conditions, UniquePriorityCheck check, const Statement& if_true,
                         const Statement* if_false, const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), conditions_(std::move(conditions)), check_(check), if_true_(&if_true),
          if_false_(if_false) {}
    std::span<const Condition> conditions() const { return conditions_; }
    UniquePriorityCheck check() const { return check_; }
    const Statement& if_true() const { return *if_true_; }
    // Null when there is no else. The true branch is passed by reference and is therefore present
    // in every node.
    const Statement* if_false() const { return if_false_; }

private:
    std::vector<Condition> conditions_;
    UniquePriorityCheck check_;
    const Statement* if_true_;
    const Statement* if_false_;
};

// How items are compared: Normal is an exact four-state match, WildcardJustZ (casez) ignores z
// bits, WildcardXOrZ (casex) ignores x and z bits, and Inside tests set membership. Under casez
// the item 4'b1zz0 matches 4'b1010, under a normal case it does not.
enum class CaseStatementCondition : uint8_t { Normal, WildcardXOrZ, WildcardJustZ, Inside };

// The default is held apart from the item groups, so its place among them in the source cannot be
// read from items(). It applies only after no group has matched.
class CaseStatement final : public StatementOf<StatementKind::Case> {
public:
    // One item with its labels: `1, 2: s;` is a single group of two expressions sharing one
    // statement.
    struct ItemGroup {
        std::vector<const Expression*> expressions;
        const Statement* stmt = nullptr;
    };
    CaseStatement(const Expression& expr, std::vector<ItemGroup> items, const Statement* default_case,
                  CaseStatementCondition condition, UniquePriorityCheck check, const SyntaxNode* syntax,
                  SourceRange range)
        : StatementOf(syntax, range), expr_(&expr), items_(std::move(items)), default_(default_case),
          condition_(condition), check_(check) {}
    const Expression& expr() const { return *expr_; }
    std::span<const ItemGroup> items() const { return items_; }
    // Null when the case has no default item.
    const Statement* default_case() const { return default_; }
    CaseStatementCondition condition() const { return condition_; }
    UniquePriorityCheck check() const { return check_; }

private:
    const Expression* expr_;
    std::vector<ItemGroup> items_;
    const Statement* default_;
    CaseStatementCondition condition_;
    UniquePriorityCheck check_;
};

// The header comes in two forms. Variables declared in it are in loop_vars, each with its start
// value in LocalVariable::initializer, while initializers holds expressions such as `i = 0` that
// set existing variables.
class ForLoopStatement final : public StatementOf<StatementKind::ForLoop> {
public:
    ForLoopStatement(std::vector<const LocalVariable*> loop_vars, std::vector<const Expression*> initializers,
                     const Expression* stop, std::vector<const Expression*> steps, const Statement& body,
                     const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), loop_vars_(std::move(loop_vars)), initializers_(std::move(initializers)),
          stop_(stop), steps_(std::move(steps)), body_(&body) {}
    std::span<const LocalVariable* const> loop_vars() const { return loop_vars_; }
    std::span<const Expression* const> initializers() const { return initializers_; }
    // Null when the condition is left out, so test it before use; the loop then has no end
    // condition of its own.
    const Expression* stop_expr() const { return stop_; }
    std::span<const Expression* const> steps() const { return steps_; }
    const Statement& body() const { return *body_; }

private:
    std::vector<const LocalVariable*> loop_vars_;
    std::vector<const Expression*> initializers_;
    const Expression* stop_;
    std::vector<const Expression*> steps_;
    const Statement* body_;
};

// The count is evaluated once, before the first pass, so changes made by the body do not alter the
// number of passes. A count that is x or z means zero passes.
class RepeatLoopStatement final : public StatementOf<StatementKind::RepeatLoop> {
public:
    RepeatLoopStatement(const Expression& count, const Statement& body, const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), count_(&count), body_(&body) {}
    const Expression& count() const { return *count_; }
    const Statement& body() const { return *body_; }

private:
    const Expression* count_;
    const Statement* body_;
};

// The condition is tested before each pass, so the body may not run at all.
class WhileLoopStatement final : public StatementOf<StatementKind::WhileLoop> {
public:
    WhileLoopStatement(const Expression& cond, const Statement& body, const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), cond_(&cond), body_(&body) {}
    const Expression& cond() const { return *cond_; }
    const Statement& body() const { return *body_; }

private:
    const Expression* cond_;
    const Statement* body_;
};

// Holds the same data as WhileLoopStatement but has its own kind, because the condition is tested
// after the body, which runs at least once.
class DoWhileLoopStatement final : public StatementOf<StatementKind::DoWhileLoop> {
public:
    DoWhileLoopStatement(const Expression& cond, const Statement& body, const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), cond_(&cond), body_(&body) {}
    const Expression& cond() const { return *cond_; }
    const Statement& body() const { return *body_; }

private:
    const Expression* cond_;
    const Statement* body_;
};

// Has no condition, so it ends only from within, by a break or return, or by being disabled.
class ForeverLoopStatement final : public StatementOf<StatementKind::ForeverLoop> {
public:
    ForeverLoopStatement(const Statement& body, const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), body_(&body) {}
    const Statement& body() const { return *body_; }

private:
    const Statement* body_;
};

// Holds one LoopDim per listed dimension, in order. The index variables live in these entries and
// are not declared by statements of the body, so a consumer has to create their storage from here.
class ForeachLoopStatement final : public StatementOf<StatementKind::ForeachLoop> {
public:
    // Without a range the bounds are known only at run time and must be taken from the array
    // itself. A null loop_var marks a dimension with no variable, as in the middle of `foreach
    // (m[i, , k])`.
    struct LoopDim {
        std::optional<ConstantRange> range;  // fixed-size dimensions only
        const LocalVariable* loop_var = nullptr;
    };
    ForeachLoopStatement(const Expression& array, std::vector<LoopDim> dims, const Statement& body,
                         const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), array_(&array), dims_(std::move(dims)), body_(&body) {}
    const Expression& array_ref() const { return *array_; }
    std::span<const LoopDim> loop_dims() const { return dims_; }
    const Statement& body() const { return *body_; }

private:
    const Expression* array_;
    std::vector<LoopDim> dims_;
    const Statement* body_;
};

// ---- timing ----
#define KORVEL_SV_TIMING_CONTROL_KINDS(X)                                                         \
    X(Invalid) X(Delay) X(SignalEvent) X(EventList) X(ImplicitEvent) X(RepeatedEvent) X(Delay3)   \
    X(OneStepDelay) X(CycleDelay) X(BlockEventList)

// Expanded like StatementKind but a separate enumeration, so equal numeric values in the two have
// nothing in common.
enum class TimingControlKind : uint8_t {
#define KORVEL_SV_ENUMERATOR(name) name,
    KORVEL_SV_TIMING_CONTROL_KINDS(KORVEL_SV_ENUMERATOR)
#undef KORVEL_SV_ENUMERATOR
};
std::string_view to_string(TimingControlKind kind);

// None means any change of the expression, and BothEdges is the `edge` keyword, which accepts a
// rising or a falling edge.
enum class EdgeKind : uint8_t { None, PosEdge, NegEdge, BothEdges };

// Built like Statement, with a kind tag, no copying and checked access, but with its own base, so
// a timing control cannot stand where a statement is expected. TimedStatement joins the two.
class TimingControl {
public:
    TimingControl(const TimingControl&) = delete;
    TimingControl& operator=(const TimingControl&) = delete;
    virtual ~TimingControl() = default;
    const TimingControlKind kind;
    const SyntaxNode* syntax() const { return syntax_; }
    SourceRange source_range() const { return range_; }

    // Checked by an assert only, so the caller must already know the kind.
    template <class T>
    const T& as() const {
        assert(T::is_kind(kind));
        return static_cast<const T&>(*this);
    }
    // Returns null for another kind, which makes it the way to test and convert in one step.
    template <class T>
    const T* as_if() const {
        return T::is_kind(kind) ? static_cast<const T*>(this) : nullptr;
    }

protected:
    TimingControl(TimingControlKind k, const SyntaxNode* syntax, SourceRange range)
        : kind(k), syntax_(syntax), range_(range) {}

private:
    const SyntaxNode* syntax_;
    SourceRange range_;
};

// Does for timing controls what StatementOf does for statements: the constructor and is_kind share
// K, so the tag matches the class.
template <TimingControlKind K>
class TimingControlOf : public TimingControl {
public:
    static bool is_kind(TimingControlKind k) { return k == K; }

protected:
    TimingControlOf(const SyntaxNode* syntax, SourceRange range) : TimingControl(K, syntax, range) {}
};

// TimingControl has no bad(), so an invalid control is recognised by its kind or with as_if.
class InvalidTimingControl final : public TimingControlOf<TimingControlKind::Invalid> {
public:
    InvalidTimingControl(const SyntaxNode* syntax, SourceRange range) : TimingControlOf(syntax, range) {}
};

// #expr (also ##n as CycleDelay).
class DelayControl final : public TimingControlOf<TimingControlKind::Delay> {
public:
    DelayControl(const Expression& expr, const SyntaxNode* syntax, SourceRange range)
        : TimingControlOf(syntax, range), expr_(&expr) {}
    const Expression& expr() const { return *expr_; }

private:
    const Expression* expr_;
};

// Separate from DelayControl because `##n` counts clocking events and not time units, so the two
// expressions must not be mixed up.
class CycleDelayControl final : public TimingControlOf<TimingControlKind::CycleDelay> {
public:
    CycleDelayControl(const Expression& expr, const SyntaxNode* syntax, SourceRange range)
        : TimingControlOf(syntax, range), expr_(&expr) {}
    const Expression& expr() const { return *expr_; }

private:
    const Expression* expr_;
};

// #(rise, fall, turnoff)
class Delay3Control final : public TimingControlOf<TimingControlKind::Delay3> {
public:
    Delay3Control(std::vector<const Expression*> values, const SyntaxNode* syntax, SourceRange range)
        : TimingControlOf(syntax, range), values_(std::move(values)) {}
    // The number of entries is not checked here, so test the size before reading the fall or
    // turnoff value.
    std::span<const Expression* const> values() const { return values_; }

private:
    std::vector<const Expression*> values_;
};

// One event term: `posedge clk iff en` has `clk` as its expression, PosEdge as its edge and `en`
// as the iff condition, which is null when no iff is written.
class SignalEventControl final : public TimingControlOf<TimingControlKind::SignalEvent> {
public:
    SignalEventControl(const Expression& expr, EdgeKind edge, const Expression* iff, const SyntaxNode* syntax,
                       SourceRange range)
        : TimingControlOf(syntax, range), expr_(&expr), edge_(edge), iff_(iff) {}
    const Expression& expr() const { return *expr_; }
    EdgeKind edge() const { return edge_; }
    const Expression* iff_condition() const { return iff_; }

private:
    const Expression* expr_;
    EdgeKind edge_;
    const Expression* iff_;
};

// Any one of the events is enough to continue, as in `@(a or posedge b)`. The entries are timing
// controls themselves, so each can have its own edge and iff condition.
class EventListControl final : public TimingControlOf<TimingControlKind::EventList> {
public:
    EventListControl(std::vector<const TimingControl*> events, const SyntaxNode* syntax, SourceRange range)
        : TimingControlOf(syntax, range), events_(std::move(events)) {}
    std::span<const TimingControl* const> events() const { return events_; }

private:
    std::vector<const TimingControl*> events_;
};

// `@*` names no signals and the node stores none, so the sensitivity has to be worked out from the
// statement it controls.
class ImplicitEventControl final : public TimingControlOf<TimingControlKind::ImplicitEvent> {
public:
    ImplicitEventControl(const SyntaxNode* syntax, SourceRange range) : TimingControlOf(syntax, range) {}
};

// `repeat (3) @(posedge clk)` waits for the third occurrence of the inner event. It is a timing
// control and has no body, unlike RepeatLoopStatement.
class RepeatedEventControl final : public TimingControlOf<TimingControlKind::RepeatedEvent> {
public:
    RepeatedEventControl(const Expression& count, const TimingControl& event, const SyntaxNode* syntax,
                         SourceRange range)
        : TimingControlOf(syntax, range), count_(&count), event_(&event) {}
    const Expression& count() const { return *count_; }
    const TimingControl& event() const { return *event_; }

private:
    const Expression* count_;
    const TimingControl* event_;
};

// The timing control is waited for first, then the statement runs. Since the statement is a
// reference, even a bare `#5;` needs a statement node here.
class TimedStatement final : public StatementOf<StatementKind::Timed> {
public:
    TimedStatement(const TimingControl& timing, const Statement& stmt, const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), timing_(&timing), stmt_(&stmt) {}
    const TimingControl& timing() const { return *timing_; }
    const Statement& stmt() const { return *stmt_; }

private:
    const TimingControl* timing_;
    const Statement* stmt_;
};

// Level sensitive: when the condition already holds, execution goes on at once, whereas an event
// control waits for the next change.
class WaitStatement final : public StatementOf<StatementKind::Wait> {
public:
    WaitStatement(const Expression& cond, const Statement& stmt, const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), cond_(&cond), stmt_(&stmt) {}
    const Expression& cond() const { return *cond_; }
    const Statement& stmt() const { return *stmt_; }

private:
    const Expression* cond_;
    const Statement* stmt_;
};

// Needs no operands: it waits for the immediate child processes of the current process, not for
// their descendants.
class WaitForkStatement final : public StatementOf<StatementKind::WaitFork> {
public:
    WaitForkStatement(const SyntaxNode* syntax, SourceRange range) : StatementOf(syntax, range) {}
};

// Ends all active descendants of the current process, not only its direct children as `wait fork`
// considers them.
class DisableForkStatement final : public StatementOf<StatementKind::DisableFork> {
public:
    DisableForkStatement(const SyntaxNode* syntax, SourceRange range) : StatementOf(syntax, range) {}
};

// `-> ev;` and `->> [#d | @e] ev;`.
class EventTriggerStatement final : public StatementOf<StatementKind::EventTrigger> {
public:
    EventTriggerStatement(const Expression& target, bool non_blocking, const TimingControl* timing,
                          const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), target_(&target), non_blocking_(non_blocking), timing_(timing) {}
    const Expression& target() const { return *target_; }
    // True for `->>`, which schedules the trigger and lets execution go on without waiting for the
    // delay or event.
    bool is_non_blocking() const { return non_blocking_; }
    // The delay or event control of a nonblocking trigger (null when none).
    const TimingControl* timing() const { return timing_; }

private:
    const Expression* target_;
    bool non_blocking_;
    const TimingControl* timing_;
};

// Immediate assertions use Assert, Assume and CoverProperty (for `cover`); concurrent
// assertions all six.
enum class AssertionKind : uint8_t { Assert, Assume, CoverProperty, CoverSequence, Restrict, Expect };
std::string_view to_string(AssertionKind kind);

// The condition is a bound expression, tested like that of an if statement;
// ConcurrentAssertionStatement keeps only syntax for its property.
class ImmediateAssertionStatement final : public StatementOf<StatementKind::ImmediateAssertion> {
public:
    ImmediateAssertionStatement(AssertionKind kind, const Expression& cond, const Statement* if_true,
                                const Statement* if_false, bool deferred, const SyntaxNode* syntax,
                                SourceRange range)
        : StatementOf(syntax, range), assertion_kind_(kind), cond_(&cond), if_true_(if_true), if_false_(if_false),
          deferred_(deferred) {}
    AssertionKind assertion_kind() const { return assertion_kind_; }
    const Expression& cond() const { return *cond_; }
    // Null when no pass action is written; the same holds for if_false and the else part.
    const Statement* if_true() const { return if_true_; }
    const Statement* if_false() const { return if_false_; }
    // Set for the deferred forms, `assert #0` and `assert final`, whose reports are held back so
    // that glitches within a time step do not show. The flag does not tell the two forms apart.
    bool is_deferred() const { return deferred_; }

private:
    AssertionKind assertion_kind_;
    const Expression* cond_;
    const Statement* if_true_;
    const Statement* if_false_;
    bool deferred_;
};

// assign / force (ProceduralAssign) and deassign / release (ProceduralDeassign).
class ProceduralAssignStatement final : public StatementOf<StatementKind::ProceduralAssign> {
public:
    ProceduralAssignStatement(const Expression& assignment, bool is_force, const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), assignment_(&assignment), force_(is_force) {}
    // The whole assignment expression, so the target and the value both have to be taken from it.
    const Expression& assignment() const { return *assignment_; }
    bool is_force() const { return force_; }

private:
    const Expression* assignment_;
    bool force_;
};

// Needs only the target, as no value is given. is_release separates `release`, which undoes a
// `force`, from `deassign`, which undoes a procedural `assign`.
class ProceduralDeassignStatement final : public StatementOf<StatementKind::ProceduralDeassign> {
public:
    ProceduralDeassignStatement(const Expression& target, bool is_release, const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), target_(&target), release_(is_release) {}
    const Expression& target() const { return *target_; }
    bool is_release() const { return release_; }

private:
    const Expression* target_;
    bool release_;
};

// `assert property (...) pass; else fail;` and the other concurrent assertions (IEEE 1800 16.14).
// The property is kept as syntax (sequence and property expressions are not bound); the action
// statements are bound.
class ConcurrentAssertionStatement final : public StatementOf<StatementKind::ConcurrentAssertion> {
public:
    ConcurrentAssertionStatement(AssertionKind kind, const Statement* if_true, const Statement* if_false,
                                 const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), assertion_kind_(kind), if_true_(if_true), if_false_(if_false) {}
    AssertionKind assertion_kind() const { return assertion_kind_; }
    // The property (or sequence) as written between the parentheses: a token sequence.
    const SyntaxNode* property_syntax() const;
    // Null when there is no pass action; if_false is likewise null without an else.
    const Statement* if_true() const { return if_true_; }
    const Statement* if_false() const { return if_false_; }

private:
    AssertionKind assertion_kind_;
    const Statement* if_true_;
    const Statement* if_false_;
};

// `wait_order (a, b, c) pass; else fail;`.
class WaitOrderStatement final : public StatementOf<StatementKind::WaitOrder> {
public:
    WaitOrderStatement(std::vector<const Expression*> events, const Statement* if_true, const Statement* if_false,
                       const SyntaxNode* syntax, SourceRange range)
        : StatementOf(syntax, range), events_(std::move(events)), if_true_(if_true), if_false_(if_false) {}
    // The events in the order they must trigger.
    std::span<const Expression* const> events() const { return events_; }
    // Runs when the events came in order and if_false when they did not; either may be null.
    const Statement* if_true() const { return if_true_; }
    const Statement* if_false() const { return if_false_; }

private:
    std::vector<const Expression*> events_;
    const Statement* if_true_;
    const Statement* if_false_;
};

// Statements kept by kind only (randcase, randsequence).
template <StatementKind K>
class OpaqueStatement final : public StatementOf<K> {
public:
    // Spells out StatementOf<K> because a base that depends on a template parameter is not found
    // by its short name, unlike in the classes above. What the statement contains can be reached
    // only through its syntax.
    OpaqueStatement(const SyntaxNode* syntax, SourceRange range) : StatementOf<K>(syntax, range) {}
};
using RandCaseStatement = OpaqueStatement<StatementKind::RandCase>;
using RandSequenceStatement = OpaqueStatement<StatementKind::RandSequence>;

// Binds a statement (procedural context). Errors go to the context's diagnostics.
const Statement& bind_statement(const SyntaxNode& syntax, const BindContext& context);
// Returns a reference like bind_statement, so a caller looks at the kind of the result and not for
// null.
const TimingControl& bind_timing_control(const SyntaxNode& syntax, const BindContext& context);

}  // namespace korvel::sv
