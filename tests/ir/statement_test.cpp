/*
 * Checks the statement tree that IR bodies are built from, starting with the kind and default line
 * of each concrete class and the fields its constructors fill. Later tests build nested bodies out
 * of owning pointers and count destructions to show that one owner at the root releases everything
 * below it. The last group walks such trees by reading kind() and casting to the matching class,
 * first over one process body and then over a module with a child instance. Bodies are filled
 * before they are moved into their parent, and references to a statement stay usable after the
 * move because only the pointer changes hands.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "destruction_probe.hpp"
#include "korvel/ir/design.hpp"

namespace korvel::ir {
namespace {

using test_support::DestructionProbe;

// The expected values are plain integers instead of enumerator names, so reordering the
// enumerators, or inserting one before the last, fails here even though code that uses the names
// would still compile.
TEST(StatementKindTest, EachClassReportsItsKind) {
    struct Case {
        std::unique_ptr<Statement> statement;
        int expected;
    };
    std::vector<Case> cases;
    // Case holds a unique_ptr and so can only be moved. An initializer list for the vector would
    // have to copy its elements, which is why the table is filled one push_back at a time.
    cases.push_back({std::make_unique<BlockingAssignment>(), 0});
    cases.push_back({std::make_unique<NonblockingAssignment>(), 1});
    cases.push_back({std::make_unique<IfStatement>(), 2});
    cases.push_back({std::make_unique<CaseStatement>(), 3});
    cases.push_back({std::make_unique<ForLoopStatement>(), 4});
    cases.push_back({std::make_unique<WhileLoopStatement>(), 5});
    cases.push_back({std::make_unique<RepeatLoopStatement>(), 6});
    cases.push_back({std::make_unique<ForeverLoopStatement>(), 7});
    cases.push_back({std::make_unique<DoWhileLoopStatement>(), 8});
    cases.push_back({std::make_unique<ForeachLoopStatement>(), 9});
    cases.push_back({std::make_unique<BreakStatement>(), 10});
    cases.push_back({std::make_unique<ContinueStatement>(), 11});
    cases.push_back({std::make_unique<VariableDeclStatement>(), 12});
    cases.push_back({std::make_unique<TaskCallStatement>(), 13});
    cases.push_back({std::make_unique<FunctionCallStatement>(), 14});
    cases.push_back({std::make_unique<ReturnStatement>(), 15});
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.statement->kind()), c.expected);
        EXPECT_EQ(c.statement->line, 0u);
    }
}

TEST(StatementTest, ConvenienceConstructorsFillTheirFields) {
    BlockingAssignment blocking("q", "d");
    EXPECT_EQ(blocking.lhs, "q");
    EXPECT_EQ(blocking.rhs, "d");
    NonblockingAssignment nonblocking("r[3:0]", "4'b1010");
    EXPECT_EQ(nonblocking.lhs, "r[3:0]");
    EXPECT_EQ(nonblocking.rhs, "4'b1010");
    // The first argument keeps its own quotation marks: arguments are stored as source text, so a
    // string literal stays distinguishable from the bare identifier x.
    TaskCallStatement display("$display", {"\"x=%d\"", "x"});
    EXPECT_EQ(display.name, "$display");
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ(display.args, (std::vector<std::string>{"\"x=%d\"", "x"}));
    FunctionCallStatement call("f", {});
    EXPECT_EQ(call.name, "f");
    EXPECT_TRUE(call.args.empty());
    VariableDeclStatement decl("tmp", "core::Value4", 8, "8'd0");
    EXPECT_EQ(decl.name, "tmp");
    EXPECT_EQ(decl.type, "core::Value4");
    EXPECT_EQ(decl.width, 8);
    EXPECT_EQ(decl.init, "8'd0");
    // This constructor takes no static flag, so a static variable needs the field set afterwards,
    // as the module walk test does.
    EXPECT_FALSE(decl.is_static);
    EXPECT_EQ(decl.line, 0u);
    ReturnStatement ret("a + b");
    EXPECT_EQ(ret.value, "a + b");
    EXPECT_TRUE(ReturnStatement().value.empty());
}

// Labels and bodies are counted per item: two labels share one body, and an item whose body is
// empty still stays in the list instead of being dropped. A missing default shows up as an empty
// default_body.
TEST(StatementTest, CaseStatementWithoutDefaultKeepsItemLabels) {
    CaseStatement statement;
    statement.selector = "state";
    CaseItem two_labels;
    two_labels.labels = {"2'd0", "2'd1"};
    two_labels.body.push_back(std::make_unique<BlockingAssignment>("y", "1'b0"));
    // The item owns its statements through unique_ptr, so it has to be moved into the list; a copy
    // would not compile.
    statement.items.push_back(std::move(two_labels));
    CaseItem one_label;
    one_label.labels = {"2'd2"};
    statement.items.push_back(std::move(one_label));

    EXPECT_TRUE(statement.default_body.empty());
    // Fatal on a mismatch, because the checks below index into items.
    ASSERT_EQ(statement.items.size(), 2u);
    EXPECT_EQ(statement.items[0].labels.size(), 2u);
    EXPECT_EQ(statement.items[0].body.size(), 1u);
    EXPECT_EQ(statement.items[1].labels.size(), 1u);
    EXPECT_TRUE(statement.items[1].body.empty());
}

TEST(StatementTest, ForeachKeepsSkippedDimensionsAndRanges) {
    ForeachLoopStatement loop;
    loop.array = "mem";
    loop.loop_vars = {"", "j"};
    // Entry i of dim_ranges belongs to entry i of loop_vars, so a skipped dimension still takes a
    // slot in both vectors. Dropping it from one of them would pair "j" with the range 0 to 15
    // instead of 0 to 0.
    loop.dim_ranges = {{0, 15}, {0, 0}};
    EXPECT_EQ(loop.loop_vars[0], "");
    EXPECT_EQ(loop.dim_ranges[0].first, 0);
    EXPECT_EQ(loop.dim_ranges[0].second, 15);
    EXPECT_EQ(loop.dim_ranges.size(), loop.loop_vars.size());
}

TEST(StatementTest, NestedBodiesAreDestroyedExactlyOnce) {
    // Lives outside the inner scope because the probes report to it while the tree is being torn
    // down at the closing brace.
    int destroyed = 0;
    {
        auto outer = std::make_unique<IfStatement>();
        outer->condition = "en";
        auto nested = std::make_unique<CaseStatement>();
        nested->selector = "sel";
        CaseItem item;
        item.labels = {"1'b0", "1'b1"};
        // Five probes go into different places: a case item, a while loop inside that item, the
        // default body, a foreach body and the else body. A total below five would mean a body was
        // not released, and one above five a double release.
        item.body.push_back(DestructionProbe::make(destroyed));
        auto loop = std::make_unique<WhileLoopStatement>();
        loop->body.push_back(DestructionProbe::make(destroyed));
        // The loop is filled first and moved afterwards, since the local pointer is null once the
        // item owns the loop. The same order repeats at each level up to the outer if.
        item.body.push_back(std::move(loop));
        nested->items.push_back(std::move(item));
        nested->default_body.push_back(DestructionProbe::make(destroyed));
        outer->then_body.push_back(std::move(nested));
        auto foreach_loop = std::make_unique<ForeachLoopStatement>();
        foreach_loop->body.push_back(DestructionProbe::make(destroyed));
        outer->else_body.push_back(std::move(foreach_loop));
        outer->else_body.push_back(DestructionProbe::make(destroyed));

        // Handing the tree to a base pointer makes its destruction go through the virtual
        // destructor of Statement. The zero below shows that the moves so far only passed
        // ownership on and destroyed nothing.
        std::unique_ptr<Statement> as_base = std::move(outer);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 5);
}

TEST(StatementTest, EveryLoopClassReleasesItsBody) {
    int destroyed = 0;
    {
        StatementList list;
        // The parameter is auto because body is reached through the concrete loop class; a
        // Statement pointer would not give access to it. The probe goes in before the loop is
        // moved into the list.
        auto add = [&](auto statement) {
            statement->body.push_back(DestructionProbe::make(destroyed));
            list.push_back(std::move(statement));
        };
        add(std::make_unique<ForLoopStatement>());
        add(std::make_unique<WhileLoopStatement>());
        add(std::make_unique<RepeatLoopStatement>());
        add(std::make_unique<ForeverLoopStatement>());
        add(std::make_unique<DoWhileLoopStatement>());
        add(std::make_unique<ForeachLoopStatement>());
    }
    // One probe for each of the six loop classes, so a class that failed to release its body would
    // leave the count short.
    EXPECT_EQ(destroyed, 6);
}

// Walks a body in source order, descending into every nested body, the way the
// readers of the tree dispatch: on kind(), then a cast to the concrete class.
void walk(const StatementList& body, const std::function<void(const Statement&, int depth)>& visit, int depth = 0) {
    // Entries are dereferenced without a check, so the bodies passed in must not contain null
    // pointers.
    for (const auto& statement : body) {
        // Visiting before descending gives pre-order: a parent is reported ahead of its contents,
        // at a depth one smaller.
        visit(*statement, depth);
        switch (statement->kind()) {
        case StatementKind::If: {
            // The cast is unchecked and relies on kind() naming the real class of the object,
            // which the first test pins for each class.
            const auto& s = static_cast<const IfStatement&>(*statement);
            walk(s.then_body, visit, depth + 1);
            walk(s.else_body, visit, depth + 1);
            break;
        }
        case StatementKind::Case: {
            const auto& s = static_cast<const CaseStatement&>(*statement);
            // Item bodies and the default body sit at the same depth, one below the case
            // statement; the items themselves add no level.
            for (const auto& item : s.items) {
                walk(item.body, visit, depth + 1);
            }
            walk(s.default_body, visit, depth + 1);
            break;
        }
        case StatementKind::ForLoop:
            walk(static_cast<const ForLoopStatement&>(*statement).body, visit, depth + 1);
            break;
        case StatementKind::WhileLoop:
            walk(static_cast<const WhileLoopStatement&>(*statement).body, visit, depth + 1);
            break;
        case StatementKind::RepeatLoop:
            walk(static_cast<const RepeatLoopStatement&>(*statement).body, visit, depth + 1);
            break;
        case StatementKind::ForeverLoop:
            walk(static_cast<const ForeverLoopStatement&>(*statement).body, visit, depth + 1);
            break;
        case StatementKind::DoWhileLoop:
            walk(static_cast<const DoWhileLoopStatement&>(*statement).body, visit, depth + 1);
            break;
        case StatementKind::ForeachLoop:
            walk(static_cast<const ForeachLoopStatement&>(*statement).body, visit, depth + 1);
            break;
        // Kinds without a nested body end here. A new kind that does hold a body would land here
        // too and its contents would be skipped silently, so it needs a case of its own.
        default:
            break;
        }
    }
}

// Appends a statement and returns it as its concrete type, so a test can go on filling its fields
// and bodies after ownership has passed to the list.
template <typename T>
T& add(StatementList& body, std::unique_ptr<T> statement, std::uint32_t line) {
    statement->line = line;
    // Taken before the move, which leaves the parameter null. The reference survives later growth
    // of the list because the vector relocates pointers, not the statements they own.
    T& ref = *statement;
    body.push_back(std::move(statement));
    return ref;
}

TEST(StatementWalkTest, KindDispatchReachesEveryStatementInSourceOrder) {
    Process process("proc_0", ProcessKind::AlwaysFF);
    process.sensitivity.push_back({"clk", EdgeType::Posedge});
    process.sensitivity.push_back({"rst_n", EdgeType::Negedge});

    auto& branch = add(process.body, std::make_unique<IfStatement>(), 10);
    branch.condition = "!rst_n";
    add(branch.then_body, std::make_unique<NonblockingAssignment>("count", "8'd0"), 11);
    auto& sel = add(branch.else_body, std::make_unique<CaseStatement>(), 13);
    sel.selector = "mode";
    CaseItem item;
    item.labels = {"2'd0"};
    auto& loop = add(item.body, std::make_unique<ForLoopStatement>(), 15);
    loop.loop_var = "i";
    // The vector is spelled out because make_unique forwards its arguments and cannot deduce a
    // type from a bare braced list.
    add(loop.body, std::make_unique<TaskCallStatement>("$display", std::vector<std::string>{"i"}), 16);
    add(loop.body, std::make_unique<BreakStatement>(), 17);
    // Moving the item carries its body along, so the for loop added above ends up inside the case
    // statement without being touched again.
    sel.items.push_back(std::move(item));
    auto& repeat = add(sel.default_body, std::make_unique<RepeatLoopStatement>(), 19);
    repeat.count = "3";
    add(repeat.body, std::make_unique<ContinueStatement>(), 20);
    add(process.body, std::make_unique<ReturnStatement>(), 22);

    // Kinds are recorded with their depth, so a statement visited in the right order but at the
    // wrong nesting level still fails. For example, the break sits in the for loop, in a case
    // item, in the else branch, which makes depth 3.
    std::vector<std::pair<StatementKind, int>> seen;
    std::vector<std::uint32_t> lines;
    walk(process.body, [&](const Statement& s, int depth) {
        seen.emplace_back(s.kind(), depth);
        lines.push_back(s.line);
    });

    const std::vector<std::pair<StatementKind, int>> expected = {
        {StatementKind::If, 0},       {StatementKind::NonblockingAssignment, 1},
        {StatementKind::Case, 1},     {StatementKind::ForLoop, 2},
        {StatementKind::TaskCall, 3}, {StatementKind::Break, 3},
        {StatementKind::RepeatLoop, 2}, {StatementKind::Continue, 3},
        {StatementKind::Return, 0},
    };
    EXPECT_EQ(seen, expected);
    // The lines were assigned in rising order while building, so a swapped pair would show up as a
    // number smaller than the one before it.
    EXPECT_EQ(lines, (std::vector<std::uint32_t>{10, 11, 13, 15, 16, 17, 19, 20, 22}));
    ASSERT_EQ(process.sensitivity.size(), 2u);
    EXPECT_EQ(process.sensitivity[1].edge, EdgeType::Negedge);
}

TEST(StatementWalkTest, ModuleTreeWalkVisitsProcessesFunctionsAndChildren) {
    Module top("top");
    auto process = std::make_unique<Process>("proc_0", ProcessKind::Initial);
    process->body.push_back(std::make_unique<BlockingAssignment>("a", "1"));
    top.processes.push_back(std::move(process));
    auto child = std::make_unique<Module>("u_child");
    auto function = std::make_unique<Function>("f", "int", 32);
    auto decl = std::make_unique<VariableDeclStatement>("t", "int", 32, "");
    decl->is_static = true;
    function->body.push_back(std::move(decl));
    function->body.push_back(std::make_unique<ReturnStatement>("t"));
    child->functions.push_back(std::move(function));
    top.add_child_instance(std::move(child));

    std::vector<StatementKind> kinds;
    // Stored in a named std::function because the lambda calls itself for child modules; a lambda
    // held in an auto variable could not refer to itself in its own initializer.
    std::function<void(const Module&)> walk_module = [&](const Module& module) {
        auto record = [&](const Statement& s, int) { kinds.push_back(s.kind()); };
        for (const auto& p : module.processes) {
            walk(p->body, record);
        }
        for (const auto& f : module.functions) {
            walk(f->body, record);
        }
        for (const auto& c : module.child_instances) {
            walk_module(*c);
        }
    };
    walk_module(top);
    // The assignment comes from the process in top; the declaration and the return come from the
    // function in the child, which is reached only after the processes and functions of top are
    // done.
    EXPECT_EQ(kinds, (std::vector<StatementKind>{StatementKind::BlockingAssignment, StatementKind::VariableDecl,
                                                  StatementKind::Return}));
}

// With copying and moving ruled out, a statement keeps its address for life and changes owner only
// through its unique_ptr. The virtual destructor is what lets a list of base pointers delete the
// concrete objects.
TEST(StatementTest, StatementsAreNeitherCopiedNorMoved) {
    EXPECT_FALSE(std::is_copy_constructible_v<IfStatement>);
    EXPECT_FALSE(std::is_move_constructible_v<IfStatement>);
    EXPECT_FALSE(std::is_copy_constructible_v<BlockingAssignment>);
    EXPECT_FALSE(std::is_move_constructible_v<ReturnStatement>);
    EXPECT_TRUE(std::has_virtual_destructor_v<Statement>);
    EXPECT_TRUE(std::is_abstract_v<Statement>);
}

}  // namespace
}  // namespace korvel::ir
