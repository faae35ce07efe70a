/*
 * Checks how repeated expression texts in a module are found and counted. ExpressionCollector
 * walks the continuous assignments and the nested process statements and maps each expression text
 * to the list of places where it occurs; CommonSubexprEliminator reports the texts that occur more
 * than once. Matching is purely textual, and the assignments keep their right-hand sides. The
 * tests build small modules by hand and compare the location strings and the counters, some of
 * which carry over from one optimize() call to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "korvel/ir/statements.hpp"
#include "optimization/common_subexpr_eliminator.hpp"

using namespace korvel;
using codegen::CommonSubexprEliminator;
using codegen::ExpressionCollector;

namespace {

std::unique_ptr<ir::Statement> blocking(std::string lhs, std::string rhs) {
    return std::make_unique<ir::BlockingAssignment>(std::move(lhs), std::move(rhs));
}

// The module owns the process through a unique_ptr, so the returned reference stays valid when
// more processes are added.
ir::Process& add_process(ir::Module& module, std::string name) {
    module.processes.push_back(std::make_unique<ir::Process>(std::move(name), ir::ProcessKind::Always));
    return *module.processes.back();
}

// Looks the text up with find and returns an empty list when it is absent, so a test can check
// that something was not recorded.
std::vector<std::string> locations_of(const ExpressionCollector& collector, const std::string& text) {
    const auto found = collector.expressions().find(text);
    return found == collector.expressions().end() ? std::vector<std::string>{} : found->second;
}

}  // namespace

// Two occurrences of one text make one common expression and 2 - 1 = 1 redundant occurrence, while
// the total counts both.
TEST(CommonSubexprEliminator, TwoEqualContinuousAssignmentsShareOneText) {
    ir::Module module("m");
    module.add_continuous_assign({"x", "a + b", 8});
    module.add_continuous_assign({"y", "a + b", 8});
    CommonSubexprEliminator cse(true);
    EXPECT_EQ(cse.optimize(module), 1U);
    EXPECT_EQ(cse.total_expressions(), 2U);
    EXPECT_EQ(cse.common_expressions(), 1U);
    EXPECT_EQ(cse.redundant_occurrences(), 1U);
    ASSERT_EQ(module.continuous_assigns.size(), 2U);
    // The second assignment still holds its own full text after optimize(), with no temporary name
    // put in its place.
    EXPECT_EQ(module.continuous_assigns[1].rhs, "a + b");
    const auto common = cse.find_common_subexpressions(module);
    ASSERT_EQ(common.count("a + b"), 1U);
    EXPECT_EQ(common.at("a + b"), (std::vector<std::string>{"cont_assign:x", "cont_assign:y"}));
}

// Each location is a path: the process, then one part for every enclosing branch or body, then the
// kind of statement and its target. One statement of each kind is nested here so that every path
// part can be checked.
TEST(ExpressionCollector, LocationsFollowTheStatementNesting) {
    ir::Module module("m");
    auto& process = add_process(module, "p");
    auto branch = std::make_unique<ir::IfStatement>();
    branch->condition = "en";
    branch->then_body.push_back(blocking("x", "a & b"));
    branch->else_body.push_back(std::make_unique<ir::NonblockingAssignment>("q", "a & b"));
    process.body.push_back(std::move(branch));
    auto choice = std::make_unique<ir::CaseStatement>();
    choice->selector = "sel";
    // The items are created with empty bodies and filled afterwards, since statements are held by
    // unique_ptr and cannot be copied out of a braced list. The path uses the item's index and not
    // its label, so the body under 2'd2 appears as case_item_1.
    choice->items.push_back({{"2'd1"}, {}});
    choice->items.push_back({{"2'd2"}, {}});
    choice->items[1].body.push_back(blocking("y", "c"));
    choice->default_body.push_back(blocking("y", "d"));
    process.body.push_back(std::move(choice));
    auto loop = std::make_unique<ir::ForLoopStatement>();
    loop->loop_var = "i";
    loop->init = "0";
    loop->condition = "i < 4";
    loop->step = "i + 1";
    loop->body.push_back(std::make_unique<ir::ReturnStatement>(""));
    process.body.push_back(std::move(loop));
    auto loop2 = std::make_unique<ir::DoWhileLoopStatement>();
    loop2->condition = "k";
    loop2->body.push_back(std::make_unique<ir::ReturnStatement>("r"));
    process.body.push_back(std::move(loop2));
    process.body.push_back(std::make_unique<ir::TaskCallStatement>("t", std::vector<std::string>{"arg"}));
    process.body.push_back(std::make_unique<ir::VariableDeclStatement>("v", "int", 32, "init"));

    ExpressionCollector collector;
    collector.collect_from_module(module);
    // The list follows the order of the walk, so the then branch comes before the else branch.
    EXPECT_EQ(locations_of(collector, "a & b"), (std::vector<std::string>{"proc:p:then:blocking:x",
                                                                       "proc:p:else:nonblocking:q"}));
    EXPECT_EQ(locations_of(collector, "en"), std::vector<std::string>{"proc:p:if_cond"});
    EXPECT_EQ(locations_of(collector, "c"), std::vector<std::string>{"proc:p:case_item_1:blocking:y"});
    EXPECT_EQ(locations_of(collector, "d"), std::vector<std::string>{"proc:p:case_default:blocking:y"});
    EXPECT_EQ(locations_of(collector, "i < 4"), std::vector<std::string>{"proc:p:for_cond"});
    EXPECT_EQ(locations_of(collector, "r"), std::vector<std::string>{"proc:p:dowhile_body:return"});
    EXPECT_EQ(locations_of(collector, "k"), std::vector<std::string>{"proc:p:dowhile_cond"});
    // Labels, loop variables, call arguments, initialisers and empty texts are not recorded.
    for (const char* absent : {"2'd1", "i", "arg", "init", ""}) EXPECT_TRUE(locations_of(collector, absent).empty()) << absent;
    // sel, en, a & b twice, c, d, 0, i < 4, i + 1, r, k
    EXPECT_EQ(collector.count(), 11U);
}

// Only the two identical a + b texts match, even though they have the same target. Swapped
// operands or missing spaces make a different text, so four expressions yield one common one.
TEST(CommonSubexprEliminator, TextsAreComparedExactlyAndRepeatsAtOnePlaceCount) {
    ir::Module module("m");
    auto& process = add_process(module, "p");
    process.body.push_back(blocking("x", "a + b"));
    process.body.push_back(blocking("x", "a + b"));
    process.body.push_back(blocking("y", "b + a"));
    process.body.push_back(blocking("z", "a+b"));
    CommonSubexprEliminator cse(true);
    EXPECT_EQ(cse.optimize(module), 1U);
    EXPECT_EQ(cse.common_expressions(), 1U);
    EXPECT_EQ(cse.total_expressions(), 4U);
}

// The texts x, y and z each occur under both targets, which gives three common expressions.
TEST(CommonSubexprEliminator, DisabledKeepsCountersAndTemporaryNamesKeepCounting) {
    ir::Module module("m");
    for (const char* target : {"a", "b"}) {
        module.add_continuous_assign({target, "x", 1});
        module.add_continuous_assign({target, "y", 1});
        module.add_continuous_assign({target, "z", 1});
    }
    CommonSubexprEliminator cse(true);
    EXPECT_EQ(cse.optimize(module), 3U);
    // The module is unchanged by the first run, so the second finds the same three again. The
    // temporary counter is not reset in between and reaches 3 + 3 = 6, the number that ends the
    // generated name.
    EXPECT_EQ(cse.optimize(module), 3U);
    EXPECT_EQ(cse.temp_counter(), 6U);
    EXPECT_EQ(cse.generate_temporary_name("t"), "_cse_t_6");
    EXPECT_EQ(cse.compute_expression_hash("a", "b", "c"), "a_b_c");

    CommonSubexprEliminator disabled(false);
    // A disabled eliminator does not even collect, so its totals stay at zero for a module that
    // has repeats.
    EXPECT_EQ(disabled.optimize(module), 0U);
    EXPECT_EQ(disabled.total_expressions(), 0U);
    EXPECT_EQ(disabled.temp_counter(), 0U);
}
