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

}  // namespace
}  // namespace korvel::codegen
