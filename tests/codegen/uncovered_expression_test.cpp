// Statements whose expressions have no tree the emitter covers stop code generation with a
// located error instead of being translated from their text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codegen/expressions/uncovered_expression.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/expression.hpp"
#include "korvel/ir/statements.hpp"
#include "statement_builders.hpp"

namespace korvel::codegen {
namespace {

// The message of the error that generating `statement` throws, or "" when it throws none.
std::string error_of(const ir::Statement& statement) {
    StatementCodeGenerator gen;
    gen.tables.coverage_file = "top.sv";
    gen.tables.module_function_arg_widths = {{"t", {8}}};
    gen.tables.module_function_arg_dirs = {{"t", {ir::kArgInput}}};
    try {
        gen.generate(statement, 1);
    } catch (const UncoveredExpression& e) {
        return e.what();
    }
    return "";
}

TEST(UncoveredExpression, CallsWithoutArgumentTreesAreLocatedErrors) {
    struct Case {
        std::unique_ptr<ir::Statement> statement;
        std::string expected;
    };
    std::vector<Case> cases;
    auto task = std::make_unique<ir::TaskCallStatement>("t", std::vector<std::string>{"x"});
    task->line = 12;
    cases.push_back({std::move(task), "top.sv:12: internal error: no C++ form for the task call 't' (no tree)"});
    auto function = std::make_unique<ir::FunctionCallStatement>("f", std::vector<std::string>{"x"});
    function->line = 7;
    cases.push_back(
        {std::move(function), "top.sv:7: internal error: no C++ form for the function call statement 'f' (no tree)"});
    // A call of a routine that is not known: its argument trees do not help.
    auto unknown = std::make_unique<ir::TaskCallStatement>("nowhere", std::vector<std::string>{});
    unknown->line = 3;
    cases.push_back({std::move(unknown), "top.sv:3: internal error: no C++ form for the task call 'nowhere' (no tree)"});
    for (const Case& c : cases) EXPECT_EQ(error_of(*c.statement), c.expected);

    // With its argument as a tree the same call is emitted.
    ir::TaskCallStatement covered("t", {"x"});
    covered.arg_trees.push_back(
        ir::CallArgument{ir::kArgInput, ir::make_signal(ir::kFormalArgument, 8, false), ir::make_signal("x", 8, false)});
    EXPECT_EQ(error_of(covered), "");
}

// Every statement whose expression has no tree: the site, the line and the text in the error.
TEST(UncoveredExpression, StatementsWithoutTreesAreLocatedErrors) {
    using namespace testing;
    struct Case {
        std::unique_ptr<ir::Statement> statement;
        std::string expected;  // after "top.sv:<line>: internal error: no C++ form for the "
    };
    auto at = [](std::unique_ptr<ir::Statement> s, uint32_t line) {
        s->line = line;
        return s;
    };
    const ir::ExprPtr x = tree::var("x", 8);
    std::vector<Case> cases;
    cases.push_back({at(blocking("x", "y"), 2), "2: internal error: no C++ form for the blocking assignment 'x = y' (no tree)"});
    cases.push_back({at(nonblocking("x", "y"), 3), "3: internal error: no C++ form for the nonblocking assignment 'x <= y' (no tree)"});
    cases.push_back({at(if_stmt("x", body()), 4), "4: internal error: no C++ form for the if condition 'x' (no tree)"});
    auto w = std::make_unique<ir::WhileLoopStatement>();
    w->condition = "x";
    cases.push_back({at(std::move(w), 5), "5: internal error: no C++ form for the while condition 'x' (no tree)"});
    auto d = std::make_unique<ir::DoWhileLoopStatement>();
    d->condition = "x";
    cases.push_back({at(std::move(d), 6), "6: internal error: no C++ form for the do-while condition 'x' (no tree)"});
    std::vector<ir::CaseItem> items;
    items.push_back(case_item({"1"}, body()));
    cases.push_back({at(case_stmt("x", std::move(items)), 7), "7: internal error: no C++ form for the case labels 'x' (no tree)"});
    cases.push_back({at(decl("v", "core::Value4", 8, "y"), 8), "8: internal error: no C++ form for the local initialiser 'y' (no tree)"});
    cases.push_back({at(std::make_unique<ir::ReturnStatement>("y"), 9), "9: internal error: no C++ form for the return value 'y' (no tree)"});
    // A loop that stays a loop: its header's condition and step come from trees only.
    auto no_condition = for_stmt("i", "0", "(i < n)", "i++", body());
    cases.push_back({at(std::move(no_condition), 10), "10: internal error: no C++ form for the for condition '(i < n)' (no tree)"});
    auto no_step = count_loop("i", 0, ir::BinaryOp::Lt, tree::resize(x, 32), 1, body());
    no_step->step_targets.clear();
    no_step->step_values.clear();
    cases.push_back({at(std::move(no_step), 11), "11: internal error: no C++ form for the for step 'i++' (no tree)"});
    auto no_start = count_loop("i", 0, ir::BinaryOp::Lt, tree::int_num(4), 1, body());
    no_start->init = "x";
    no_start->init_tree = nullptr;
    cases.push_back({at(std::move(no_start), 12), "12: internal error: no C++ form for the for start 'x' (no tree)"});
    // Inside an unrolled loop: the statement's own line.
    auto unrolled = count_loop("i", 0, ir::BinaryOp::Lt, tree::int_num(2), 1, body(at(blocking("x", "i"), 14)));
    cases.push_back({at(std::move(unrolled), 13), "14: internal error: no C++ form for the blocking assignment 'x = i' (no tree)"});
    auto repeated = count_loop("i", 0, ir::BinaryOp::Lt, tree::int_num(2), 1, body(at(decl("t", "int", 32, "i"), 16)));
    cases.push_back({at(std::move(repeated), 15), "16: internal error: no C++ form for the local initialiser 'i' (no tree)"});
    for (const Case& c : cases) EXPECT_EQ(error_of(*c.statement), "top.sv:" + c.expected);

    // A tree the emitter does not cover names its innermost node.
    auto uncovered = blocking(x, ir::make_convert(tree::array("m"), 8, false));
    EXPECT_EQ(error_of(*uncovered), "top.sv:0: internal error: no C++ form for the blocking assignment 'x = m' (Convert Integral)");
}

}  // namespace
}  // namespace korvel::codegen
