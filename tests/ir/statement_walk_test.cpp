/*
 * Exercises the shared helpers that traverse a statement tree: listing the bodies a statement
 * holds, visiting each statement or each body, and collecting the leaves. Nearly all tests use one
 * fixture tree whose line numbers equal the expected visiting order, so a wrong order shows up
 * directly in the recorded numbers. The fixture also contains null entries, which the statement
 * visitors must pass over while the body sizes still count them. The helpers hand back raw
 * pointers into the tree, so each test keeps the tree alive while it compares them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "korvel/ir/statement_walk.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::ir {
namespace {

std::unique_ptr<Statement> assignment_at(std::uint32_t line) {
    auto s = std::make_unique<BlockingAssignment>("q", "d");
    s->line = line;
    return s;
}

// Works for any class with a line and a body of its own. The loop gets one assignment as its
// content, so each loop takes up two consecutive numbers.
template <typename Loop>
std::unique_ptr<Statement> loop_at(std::uint32_t line, std::uint32_t inner) {
    auto s = std::make_unique<Loop>();
    s->line = line;
    s->body.push_back(assignment_at(inner));
    return s;
}

// Each statement's line is its pre-order position, so a walk in the right
// order lists 1, 2, 3, ...
StatementList numbered_body() {
    StatementList body;
    auto branch = std::make_unique<IfStatement>();
    branch->line = 1;
    branch->then_body.push_back(assignment_at(2));
    // A null entry gets no number, so the numbering stays gapless only if the walk skips it.
    branch->then_body.push_back(nullptr);
    branch->else_body.push_back(loop_at<ForLoopStatement>(3, 4));
    body.push_back(std::move(branch));
    auto choice = std::make_unique<CaseStatement>();
    choice->line = 5;
    // The item is created empty in place and then filled through back(), which avoids moving an
    // item that owns statements.
    choice->items.emplace_back();
    choice->items.back().body.push_back(loop_at<WhileLoopStatement>(6, 7));
    choice->items.emplace_back();
    choice->items.back().body.push_back(loop_at<RepeatLoopStatement>(8, 9));
    choice->default_body.push_back(loop_at<ForeverLoopStatement>(10, 11));
    body.push_back(std::move(choice));
    // This null takes index 2 of the top body, so the do-while loop is body[3], the foreach loop
    // body[4] and the last assignment body[5].
    body.push_back(nullptr);
    body.push_back(loop_at<DoWhileLoopStatement>(12, 13));
    body.push_back(loop_at<ForeachLoopStatement>(14, 15));
    body.push_back(assignment_at(16));
    return body;
}

std::vector<std::uint32_t> lines_of(const std::vector<const Statement*>& statements) {
    std::vector<std::uint32_t> out;
    for (const Statement* s : statements) out.push_back(s->line);
    return out;
}

TEST(StatementWalkTest, NestedBodiesOfEachKindInSourceOrder) {
    const StatementList body = numbered_body();
    struct Case {
        const Statement* statement;
        // Null entries count too: the then body holds one assignment and one null, hence 2 in the
        // first row below.
        std::vector<std::size_t> sizes;  // Statement count of each nested body.
    };
    const auto& branch = static_cast<const IfStatement&>(*body[0]);
    const auto& choice = static_cast<const CaseStatement&>(*body[1]);
    const std::vector<Case> cases = {
        {body[0].get(), {2, 1}},
        {body[1].get(), {1, 1, 1}},
        {branch.else_body[0].get(), {1}},
        {choice.items[0].body[0].get(), {1}},
        {choice.items[1].body[0].get(), {1}},
        {choice.default_body[0].get(), {1}},
        {body[3].get(), {1}},
        {body[4].get(), {1}},
        {body[5].get(), {}},
    };
    for (const Case& c : cases) {
        // The case statement yields its item bodies first and its default body last, giving three
        // lists. A plain assignment yields none.
        const std::vector<const StatementList*> nested = nested_bodies(*c.statement);
        std::vector<std::size_t> sizes;
        for (const StatementList* list : nested) sizes.push_back(list->size());
        EXPECT_EQ(sizes, c.sizes) << "statement at line " << c.statement->line;
    }
    // Comparing addresses shows that the lists themselves are returned and not copies, and that
    // then comes before else.
    EXPECT_EQ(nested_bodies(*body[0])[0], &branch.then_body);
    EXPECT_EQ(nested_bodies(*body[1]).back(), &choice.default_body);
}

TEST(StatementWalkTest, StatementsWithoutBodiesHoldNone) {
    std::vector<std::unique_ptr<Statement>> leaves;
    leaves.push_back(std::make_unique<NonblockingAssignment>("q", "d"));
    leaves.push_back(std::make_unique<BreakStatement>());
    leaves.push_back(std::make_unique<ContinueStatement>());
    leaves.push_back(std::make_unique<VariableDeclStatement>());
    leaves.push_back(std::make_unique<TaskCallStatement>("$display", std::vector<std::string>{}));
    leaves.push_back(std::make_unique<FunctionCallStatement>("f", std::vector<std::string>{}));
    leaves.push_back(std::make_unique<ReturnStatement>());
    // The kind is printed as a number on failure, which tells the leaves apart in this loop.
    for (const auto& leaf : leaves) EXPECT_TRUE(nested_bodies(*leaf).empty()) << static_cast<int>(leaf->kind());
}

TEST(StatementWalkTest, EveryStatementIsVisitedBeforeTheOnesItHolds) {
    const StatementList body = numbered_body();
    std::vector<const Statement*> seen;
    for_each_statement(body, [&](const Statement& s) { seen.push_back(&s); });
    std::vector<std::uint32_t> expected;
    // The tree holds 18 entries, two of them null, so exactly 16 visits are expected.
    for (std::uint32_t line = 1; line <= 16; ++line) expected.push_back(line);
    EXPECT_EQ(lines_of(seen), expected);
}

TEST(StatementWalkTest, EveryBodyIsVisitedOnceOuterFirst) {
    const StatementList body = numbered_body();
    std::vector<const StatementList*> seen;
    // The list passed in counts as a body itself and is reported first, ahead of the bodies nested
    // in it.
    for_each_body(body, [&](const StatementList& list) { seen.push_back(&list); });
    // The top body, then, then else, the for body, three case bodies and their loop
    // bodies, the do-while and foreach bodies.
    ASSERT_EQ(seen.size(), 12u);
    // The else body is followed at once by the body of the for loop inside it, before anything of
    // the case statement, so the descent is depth first.
    EXPECT_EQ(seen.front(), &body);
    const auto& branch = static_cast<const IfStatement&>(*body[0]);
    EXPECT_EQ(seen[1], &branch.then_body);
    EXPECT_EQ(seen[2], &branch.else_body);
    EXPECT_EQ(seen[3], &static_cast<const ForLoopStatement&>(*branch.else_body[0]).body);
    EXPECT_EQ(seen.back(), &static_cast<const ForeachLoopStatement&>(*body[4]).body);
}

TEST(StatementWalkTest, SimpleStatementsAreTheLeavesInOrder) {
    StatementList body = numbered_body();
    body.push_back(std::make_unique<NonblockingAssignment>("r", "d"));
    body.back()->line = 17;
    // The missing numbers 1, 3, 5, 6, 8, 10, 12 and 14 are the if, the case and the loops: a
    // statement with bodies is left out while its contents are kept.
    EXPECT_EQ(lines_of(simple_statements(body)),
              (std::vector<std::uint32_t>{2, 4, 7, 9, 11, 13, 15, 16, 17}));
    const std::vector<const NonblockingAssignment*> nonblocking = nonblocking_assignments(body);
    ASSERT_EQ(nonblocking.size(), 1u);
    EXPECT_EQ(nonblocking[0]->lhs, "r");
}

TEST(StatementWalkTest, EmptyBodyVisitsOnlyItself) {
    const StatementList body;
    int statements = 0;
    int bodies = 0;
    for_each_statement(body, [&](const Statement&) { ++statements; });
    for_each_body(body, [&](const StatementList&) { ++bodies; });
    EXPECT_EQ(statements, 0);
    EXPECT_EQ(bodies, 1);
}

}  // namespace
}  // namespace korvel::ir
