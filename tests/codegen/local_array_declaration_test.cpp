// Local unpacked arrays declared with an assignment pattern: the elements come from the
// pattern's typed tree and are stored lowest index first, whatever the declared direction.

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

// A pattern of one-dimensional array [left:right] with `values` (leftmost first), each of `width` bits.
ir::ExprPtr pattern(int32_t left, int32_t right, const std::vector<uint64_t>& values, uint32_t width) {
    auto e = std::make_shared<ir::Expr>();
    e->kind = ir::ExprKind::Pattern;
    e->type = ir::ValueType::Other;
    e->range_left = left;
    e->range_right = right;
    for (uint64_t v : values) e->operands.push_back(ir::make_constant(width, v, false));
    return e;
}

struct Case {
    const char* what;
    std::string type;
    int32_t width;  // element width + count * 65536, or the bit count of a one-bit array
    ir::ExprPtr tree;
    std::string expected;
};

TEST(LocalArrayDeclaration, ElementsComeFromThePatternTree) {
    const std::string v8 = "core::Value4(8, UINT64_C(";
    const std::vector<Case> cases = {
        {"ascending range", "std::vector<core::Value4>", 8 + 3 * 65536, pattern(0, 2, {1, 2, 3}, 8),
         "std::vector<core::Value4> t{" + v8 + "0x1)), " + v8 + "0x2)), " + v8 + "0x3))};"},
        {"descending range: the rightmost value is element 0", "std::vector<core::Value4>", 8 + 3 * 65536,
         pattern(2, 0, {1, 2, 3}, 8),
         "std::vector<core::Value4> t{" + v8 + "0x3)), " + v8 + "0x2)), " + v8 + "0x1))};"},
        {"one value for every element", "std::vector<core::Value4>", 8 + 4 * 65536, pattern(1, 4, {17, 17, 17, 17}, 8),
         "std::vector<core::Value4> t(4, " + v8 + "0x11)));"},
        {"one-bit elements", "std::vector<core::Logic4>", 2, pattern(0, 1, {1, 0}, 1),
         "std::vector<core::Logic4> t{core::Logic4((core::Value4(1, UINT64_C(0x1))).get_bit(0)), "
         "core::Logic4((core::Value4(1, UINT64_C(0x0))).get_bit(0))};"},
    };
    for (const Case& c : cases) {
        StatementCodeGenerator gen;
        ir::VariableDeclStatement decl("t", c.type, c.width, "'{...}");
        decl.init_tree = c.tree;
        EXPECT_EQ(gen.generate(decl, 0), "[[maybe_unused]] " + c.expected) << c.what;
    }
}

TEST(LocalArrayDeclaration, PatternTreesThatDoNotFitAreLocatedErrors) {
    // Elements of another width than the array's, or fewer values than elements: the pattern
    // has no C++ form, and generation stops naming the declaration's line.
    for (const ir::ExprPtr& tree : {pattern(0, 1, {1, 2}, 4), pattern(0, 1, {1}, 8)}) {
        StatementCodeGenerator gen;
        gen.tables.coverage_file = "top.sv";
        ir::VariableDeclStatement decl("t", "std::vector<core::Value4>", 8 + 2 * 65536, "'{8'd5, 8'd6}");
        decl.line = 4;
        decl.init_tree = tree;
        try {
            gen.generate(decl, 0);
            ADD_FAILURE() << "no error";
        } catch (const UncoveredExpression& e) {
            EXPECT_EQ(std::string(e.what()),
                      "top.sv:4: internal error: no C++ form for the local array initialiser '\'{8'd5, 8'd6}' (Pattern Other)");
        }
    }
}

}  // namespace
}  // namespace korvel::codegen
