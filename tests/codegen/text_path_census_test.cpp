// The text-path census: with KORVEL_TEXT_PATH_LOG set, every module-level expression that code
// generation translates from its text instead of its tree is logged with its site and the reason.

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

// The log that noting the store of `rhs` into `lhs` writes, the variable unset again afterwards.
std::string census_of(const ir::Expr* lhs, const ir::Expr* rhs, const std::string& text) {
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "korvel_text_path_census_test.log";
    std::filesystem::remove(log);
    setenv("KORVEL_TEXT_PATH_LOG", log.c_str(), 1);
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"x", 8}, {"y", 8}};
    gen.note_text_store("continuous assignment", lhs, rhs, text);
    unsetenv("KORVEL_TEXT_PATH_LOG");
    std::ifstream in(log);
    std::stringstream text_read;
    text_read << in.rdbuf();
    std::filesystem::remove(log);
    return text_read.str();
}

TEST(TextPathCensus, LogsEachTextPathExpressionWithItsReason) {
    // No tree at all.
    EXPECT_EQ(census_of(nullptr, nullptr, "y = x"), "continuous assignment\tno tree\ty = x\n");

    // A tree whose innermost uncovered node is an array read as a value.
    const ir::ExprPtr y = ir::make_signal("y", 8, false);
    const ir::ExprPtr array = ir::make_signal("m", 0, false, ir::ValueType::Other);
    const ir::ExprPtr sum = ir::make_binary(ir::BinaryOp::Add, ir::make_signal("x", 8, false),
                                            ir::make_convert(array, 8, false), 8, false);
    EXPECT_EQ(census_of(y.get(), sum.get(), "y = x + m"), "continuous assignment\tConvert Integral\ty = x + m\n");

    // Nothing is logged without the variable.
    StatementCodeGenerator gen;
    gen.note_text_store("continuous assignment", nullptr, nullptr, "y = x");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "korvel_text_path_census_test.log"));
}

}  // namespace
}  // namespace korvel::codegen
