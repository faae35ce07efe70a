// The IR text of an expression taken from its tree where the tree spells it, from the bound
// expression otherwise, both giving the texts the expression text tables assert.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/conversion_context.hpp"
#include "frontend/expression_ir_text.hpp"
#include "frontend/printed_text.hpp"
#include "sv_binding/bind_fixture.hpp"

namespace korvel::frontend {
namespace {

ConversionContext context(nullptr);

using sv::test::BindFixture;

struct Case {
    std::string decls;
    std::string expr;
    std::string expected;
};

const char* const kDecls =
    "logic [7:0] a, b, v; logic [7:0] mem [0:3]; int i;"
    "typedef enum logic [1:0] {IDLE, RUN, DONE} st_t; st_t st;";

// Forms whose text the tree spells: the text comes from the tree, never from the bound expression.
TEST(ExpressionIrText, TreeSpellsTheText) {
    const std::vector<Case> cases = {
        {kDecls, "{2{{a, b}}}", "{2{{a, b}}}"},
        {kDecls, "{3{{a}}}", "{3{{a}}}"},
        {kDecls, "{2{a, b}}", "{2{a, b}}"},
        {kDecls, "$dimensions(v)", "1"},
        {kDecls, "$dimensions(mem)", "2"},
        {kDecls, "$dimensions(i)", "1"},
        {kDecls, "v[i] & a", "(__zext(v[i], 8) & a)"},
    };
    for (const Case& c : cases) {
        BindFixture f;
        const sv::Expression& e = f.bind(c.decls, c.expr);
        ASSERT_TRUE(f.error_codes().empty()) << c.expr << ": " << f.all_messages();
        const std::optional<std::string> printed = test::printed_value_text(context, e);
        ASSERT_TRUE(printed.has_value()) << c.expr;
        EXPECT_EQ(*printed, c.expected) << c.expr;
        EXPECT_EQ(value_text(context, e), c.expected) << c.expr;
    }
}

// Forms the tree does not spell keep the text rendered from the bound expression.
TEST(ExpressionIrText, OtherFormsKeepTheRenderedText) {
    const std::vector<Case> cases = {
        {kDecls, "st.first()", "core::Value4(2, 0)"},
        {kDecls, "st.next()", "sv_enum_next(st,  std::initializer_list<int64_t>{0, 1, 2})"},
    };
    for (const Case& c : cases) {
        BindFixture f;
        const sv::Expression& e = f.bind(c.decls, c.expr);
        ASSERT_TRUE(f.error_codes().empty()) << c.expr << ": " << f.all_messages();
        EXPECT_FALSE(test::printed_value_text(context, e).has_value()) << c.expr;
        EXPECT_EQ(value_text(context, e), c.expected) << c.expr;
    }
    BindFixture f;
    const sv::Expression& pattern = f.bind_into("logic [7:0] arr [0:1];", "arr", "'{1: 8'd5, default: 8'd3}");
    ASSERT_TRUE(f.error_codes().empty()) << f.all_messages();
    EXPECT_FALSE(test::printed_value_text(context, pattern).has_value());
    EXPECT_EQ(value_text(context, pattern), "'{default: 8'd3, 1: 8'd5}");
}

TEST(ExpressionIrText, TargetsFromTheirTrees) {
    const std::vector<Case> cases = {
        {kDecls, "v", "v"},
        {kDecls, "v[7:4]", "v[7:4]"},
        {kDecls, "{a, b}", "{a, b}"},
        {"logic [8:1] w;", "w[8:5]", "w[7:4]"},
    };
    for (const Case& c : cases) {
        BindFixture f;
        const sv::Expression& e = f.bind(c.decls, c.expr);
        ASSERT_TRUE(f.error_codes().empty()) << c.expr << ": " << f.all_messages();
        EXPECT_EQ(test::printed_target_text(context, e), c.expected) << c.expr;
        EXPECT_EQ(target_text(context, e), c.expected) << c.expr;
    }
}

}  // namespace
}  // namespace korvel::frontend
