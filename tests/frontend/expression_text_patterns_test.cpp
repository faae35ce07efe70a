// Expression text of assignment patterns (simple, structured with default, index and member
// setters, replicated), from SystemVerilog bound through the language library into typed
// targets.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/conversion_context.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/printed_text.hpp"
#include "sv_binding/bind_fixture.hpp"

namespace korvel::frontend {
namespace {

// The conversion state the renderings of these tests run in (no source manager, so no lines).
ConversionContext context(nullptr);

using sv::test::BindFixture;

const char* const kDecls =
    "parameter int N = 3; logic [7:0] a, b; logic [7:0] arr [4]; byte sb [2]; logic [7:0] pair [2]; int wide [3];"
    "typedef struct { logic [7:0] x; logic [7:0] y; } xy_t; xy_t s;"
    "typedef struct packed { logic [3:0] hi; logic [3:0] lo; } hl_t; hl_t p;"
    "int dyn [];";

struct Into {
    std::string target;
    std::string expr;
    std::string expected;
};

void check_into(const std::vector<Into>& cases) {
    for (const Into& c : cases) {
        BindFixture f;
        const sv::Expression& e = f.bind_into(kDecls, c.target, c.expr);
        EXPECT_TRUE(f.error_codes().empty()) << c.expr << ": " << f.all_messages();
        EXPECT_EQ(expression_to_string(context, e), c.expected) << c.target << " = " << c.expr;
        if (auto printed = test::printed_value_text(context, e))
            EXPECT_EQ(*printed, c.expected) << "printed from the tree: " << c.target << " = " << c.expr;
    }
}

TEST(ExpressionTextPatterns, Simple) {
    check_into({
        {"pair", "'{a, b}", "'{a, b}"},
        {"arr", "'{8'd1, 8'd2, a, b}", "'{8'd1, 8'd2, a, b}"},
        {"s", "'{a, b}", "'{a, b}"},
        {"p", "'{4'd1, 4'd2}", "'{4'd1, 4'd2}"},
        // Elements are converted to the element type like any assigned value.
        {"sb", "'{a, 8'd2}", "'{$signed(a), $signed(8'd2)}"},
    });
}

TEST(ExpressionTextPatterns, StructuredArraysListTheirSetters) {
    check_into({
        {"arr", "'{default: 0}", "'{default: 0}"},
        {"pair", "'{0: a, 1: b}", "'{0: a, 1: b}"},
        {"arr", "'{1: a, default: 8'd7}", "'{default: 8'd7, 1: a}"},
        {"wide", "'{N - 1: 5, default: 0}", "'{default: 0, 32'd2: 5}"},
        {"dyn", "'{0: 1, 1: 2}", "'{0: 1, 1: 2}"},
    });
}

// A struct pattern that the binder resolved member by member is written as the values in member
// order, without the member names.
TEST(ExpressionTextPatterns, StructuredStructsAreResolved) {
    check_into({
        {"s", "'{x: 1, y: 2}", "'{1, 2}"},
        {"s", "'{y: b, x: a}", "'{a, b}"},
        {"s", "'{default: a}", "'{a, a}"},
        {"s", "'{x: b, default: 8'd0}", "'{b, 8'd0}"},
        {"p", "'{lo: 4'd3, hi: 4'd9}", "'{4'd9, 4'd3}"},
    });
}

// Without resolved elements, member setters are written by name after the default.
TEST(ExpressionTextPatterns, StructuredSettersWithoutResolution) {
    BindFixture f;
    const sv::Expression& bound = f.bind_into(kDecls, "s", "'{x: a, default: b}");
    ASSERT_TRUE(f.error_codes().empty()) << f.all_messages();
    auto& pattern = bound.as<sv::StructuredAssignmentPatternExpression>();
    auto& unresolved = f.env().make<sv::StructuredAssignmentPatternExpression>(
        bound.type(),
        std::vector<sv::StructuredAssignmentPatternExpression::MemberSetter>(pattern.member_setters().begin(),
                                                                             pattern.member_setters().end()),
        std::vector<sv::StructuredAssignmentPatternExpression::IndexSetter>{},
        std::vector<sv::StructuredAssignmentPatternExpression::TypeSetter>{{&bound.type(), pattern.default_setter()}},
        pattern.default_setter(), std::vector<const sv::Expression*>{}, nullptr, sv::SourceRange{});
    EXPECT_EQ(expression_to_string(context, unresolved), "'{default: b, x: a}");
}

TEST(ExpressionTextPatterns, Replicated) {
    check_into({
        {"pair", "'{2{a}}", "'{2{a}}"},
        {"arr", "'{2{a, b}}", "'{2{a, b}}"},
        // The count is written by the expression rules, not as a constant.
        {"wide", "'{N{7}}", "'{32'h3{7}}"},
    });
}

}  // namespace
}  // namespace korvel::frontend
