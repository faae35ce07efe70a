/*
 * Checks how expressions are packed into vector groups between a minimum and a maximum total
 * width, the two constructor arguments. Expressions are taken in the order they were added; a
 * group closes when the next one would exceed the maximum, and it is kept only if it reaches the
 * minimum. An expression that reads the output of one already in the set is left out. The report
 * then counts grouped and ungrouped expressions and estimates a speedup.
 */
#include <gtest/gtest.h>

#include "optimization/expression_vectorizer.hpp"

using namespace korvel::optimization;

namespace {

// The output name is the id plus _out, so a test creates a dependency by listing such a name as an
// operand: A_out makes an expression depend on A.
VectorizableExpr expr(std::string id, std::uint32_t width, std::vector<std::string> operands = {},
                      ExprOpType op = ExprOpType::Add) {
    return VectorizableExpr{id, op, width, std::move(operands), id + "_out"};
}

std::vector<std::string> ids(const VectorGroup& group) {
    std::vector<std::string> out;
    for (const auto& e : group.expressions) out.push_back(e.id);
    return out;
}

}  // namespace

// Four times 16 bits fills the 64-bit maximum exactly, which is still allowed. Four expressions in
// one group give the speedup of 4.
TEST(ExpressionVectorizer, FourIndependentExpressionsFillOneGroup) {
    ExpressionVectorizer v(32, 64);
    for (const char* id : {"A", "B", "C", "D"}) v.add_expression(expr(id, 16));
    const auto report = v.analyze();
    ASSERT_EQ(report.groups.size(), 1U);
    EXPECT_EQ(report.groups[0].name, "vec_0");
    EXPECT_EQ(report.groups[0].total_width, 64U);
    EXPECT_EQ(ids(report.groups[0]), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(report.total_expressions, 4U);
    EXPECT_EQ(report.vectorized_expressions, 4U);
    EXPECT_EQ(report.unvectorized_expressions, 0U);
    EXPECT_FLOAT_EQ(report.estimated_speedup, 4.0F);
}

// A and B use up the 32 bits, and C would make 48, so it opens a second group. Four expressions in
// two groups give 2.
TEST(ExpressionVectorizer, GroupClosesWhenTheNextWouldExceedTheMaximum) {
    ExpressionVectorizer v(32, 32);
    for (const char* id : {"A", "B", "C", "D"}) v.add_expression(expr(id, 16));
    const auto report = v.analyze();
    ASSERT_EQ(report.groups.size(), 2U);
    EXPECT_EQ(ids(report.groups[0]), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(report.groups[1].name, "vec_1");
    EXPECT_EQ(ids(report.groups[1]), (std::vector<std::string>{"C", "D"}));
    EXPECT_FLOAT_EQ(report.estimated_speedup, 2.0F);
}

// C reads A_out and is skipped, which leaves A and B with 32 bits, below the minimum of 48.
// Without a group the speedup is 1 and all three count as unvectorised.
TEST(ExpressionVectorizer, DependentExpressionIsSkippedAndSmallRestFormsNoGroup) {
    ExpressionVectorizer v(48, 64);
    v.add_expression(expr("A", 16));
    v.add_expression(expr("B", 16));
    v.add_expression(expr("C", 16, {"A_out"}));
    const auto report = v.analyze();
    EXPECT_TRUE(report.groups.empty());
    EXPECT_FLOAT_EQ(report.estimated_speedup, 1.0F);
    EXPECT_EQ(report.unvectorized_expressions, 3U);
}

// The width check comes before the dependency check, so C closes the full set and starts the next
// one although it reads B_out.
TEST(ExpressionVectorizer, OverflowingExpressionStartsNextSetEvenWhenDependent) {
    ExpressionVectorizer v(16, 32);
    v.add_expression(expr("A", 16));
    v.add_expression(expr("B", 16));
    v.add_expression(expr("C", 16, {"B_out"}));  // does not fit: starts a new set regardless
    v.add_expression(expr("D", 16));
    const auto groups = v.form_vector_groups();
    ASSERT_EQ(groups.size(), 2U);
    EXPECT_EQ(ids(groups[1]), (std::vector<std::string>{"C", "D"}));
}

TEST(ExpressionVectorizer, NonVectorisableOperationsAndZeroWidthsCountButNeverJoin) {
    ExpressionVectorizer v(8, 64);
    // Each code is added twice so that a partner of equal width exists; only the operation can
    // then be the reason for the refusal. Five pairs and two zero widths make 12.
    for (int code : {7, 8, 9, 10, 17}) {
        v.add_expression(expr("x" + std::to_string(code), 16, {}, static_cast<ExprOpType>(code)));
        v.add_expression(expr("y" + std::to_string(code), 16, {}, static_cast<ExprOpType>(code)));
    }
    v.add_expression(expr("z1", 0));
    v.add_expression(expr("z2", 0));
    const auto report = v.analyze();
    EXPECT_TRUE(report.groups.empty());
    EXPECT_EQ(report.total_expressions, 12U);
    EXPECT_EQ(report.unvectorized_expressions, 12U);
}

// Vectorised expressions are counted by distinct id, so two entries named A count as one, and the
// rest is 2 - 1 = 1.
TEST(ExpressionVectorizer, RepeatedIdCountsOnceAsVectorised) {
    ExpressionVectorizer v(16, 64);
    v.add_expression(expr("A", 8));
    v.add_expression(expr("A", 8));
    const auto report = v.analyze();
    ASSERT_EQ(report.groups.size(), 1U);
    EXPECT_EQ(report.vectorized_expressions, 1U);
    EXPECT_EQ(report.unvectorized_expressions, 1U);
}

TEST(ExpressionVectorizer, Queries) {
    ExpressionVectorizer v(8, 64);
    for (std::uint32_t w : {8U, 16U, 64U}) EXPECT_TRUE(v.is_aligned_width(w)) << w;
    // Being a multiple of eight is not enough, as 24 shows.
    for (std::uint32_t w : {0U, 4U, 12U, 24U}) EXPECT_FALSE(v.is_aligned_width(w)) << w;
    EXPECT_TRUE(v.can_combine(expr("a", 8), expr("b", 8)));
    EXPECT_FALSE(v.can_combine(expr("a", 8), expr("b", 8, {"a_out"})));
    // Widths must be equal to combine, while the total width below simply adds unequal ones: 8 +
    // 24 = 32.
    EXPECT_FALSE(v.can_combine(expr("a", 8), expr("b", 16)));
    EXPECT_FALSE(v.can_combine(expr("a", 0), expr("b", 0)));
    EXPECT_FALSE(v.can_combine(expr("a", 8, {}, ExprOpType::Div), expr("b", 8, {}, ExprOpType::Div)));
    EXPECT_EQ(ExpressionVectorizer::calculate_total_width({expr("a", 8), expr("b", 24)}), 32U);
}
