// The text-path census: with KORVEL_TEXT_PATH_LOG set, every expression that code generation
// translates from its text instead of its tree is logged with its site and the reason.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/expression.hpp"
#include "korvel/ir/statements.hpp"
#include "statement_builders.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

// The log that generating `statement` writes, the variable unset again afterwards.
std::string census_of(const ir::Statement& statement) {
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "korvel_text_path_census_test.log";
    std::filesystem::remove(log);
    setenv("KORVEL_TEXT_PATH_LOG", log.c_str(), 1);
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"x", 8}, {"y", 8}};
    gen.generate(statement, 0);
    unsetenv("KORVEL_TEXT_PATH_LOG");
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(log);
    return text.str();
}

TEST(TextPathCensus, LogsEachTextPathExpressionWithItsReason) {
    // No tree at all.
    EXPECT_EQ(census_of(*blocking("y", "x")), "blocking assignment\tno tree\ty = x\n");

    // A tree whose innermost uncovered node is an array read as a value.
    auto with_tree = blocking("y", "x + m");
    auto& assign = static_cast<ir::BlockingAssignment&>(*with_tree);
    const ir::ExprPtr array = ir::make_signal("m", 0, false, ir::ValueType::Other);
    assign.lhs_tree = ir::make_signal("y", 8, false);
    assign.rhs_tree = ir::make_binary(ir::BinaryOp::Add, ir::make_signal("x", 8, false),
                                      ir::make_convert(array, 8, false), 8, false);
    EXPECT_EQ(census_of(*with_tree), "blocking assignment\tConvert Integral\ty = x + m\n");

    // Covered by the tree: nothing is logged, and nothing is logged without the variable.
    assign.rhs_tree = ir::make_signal("x", 8, false);
    EXPECT_EQ(census_of(*with_tree), "");
    StatementCodeGenerator gen;
    gen.generate(*blocking("y", "x"), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "korvel_text_path_census_test.log"));
}

}  // namespace
}  // namespace korvel::codegen
