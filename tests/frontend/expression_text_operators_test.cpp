// Expression text of unary and binary operators, the conditional operator and `inside`, from
// SystemVerilog snippets bound through the language library.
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

// The operands come in unsigned and signed forms of 8 and 16 bits, next to 32-bit signed ints,
// reals and single bits, so the tables can vary signedness and width separately.
const char* const kDecls =
    "logic [7:0] a, b; logic signed [7:0] sa, sb; logic [7:0] ub; logic [15:0] uw; logic signed [15:0] sw;"
    "int i, x; real r1, r2; logic s; logic t;";

// An expression over kDecls and the text expected for it.
struct Case {
    std::string expr;
    std::string expected;
};

// Every row gets its own fixture with the same declarations. The text printed from the tree is
// compared only where there is one, so a row passes on expression_to_string alone if the tree does
// not spell the form.
void check_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        BindFixture f;
        const sv::Expression& e = f.bind(kDecls, c.expr);
        EXPECT_TRUE(f.error_codes().empty()) << c.expr << ": " << f.all_messages();
        EXPECT_EQ(expression_to_string(context, e), c.expected) << c.expr;
        if (auto printed = test::printed_value_text(context, e))
            EXPECT_EQ(*printed, c.expected) << "printed from the tree: " << c.expr;
    }
}

TEST(ExpressionTextOperators, Unary) {
    // The operator and its operand are enclosed in parentheses together. Both spellings of the
    // reduction XNOR, ~^ and ^~, are written as ~^.
    check_table({
        {"+a", "(+a)"},
        {"-a", "(-a)"},
        {"~a", "(~a)"},
        {"&a", "(&a)"},
        {"|a", "(|a)"},
        {"^a", "(^a)"},
        {"~&a", "(~&a)"},
        {"~|a", "(~|a)"},
        {"~^a", "(~^a)"},
        {"^~a", "(~^a)"},
        {"!a", "(!a)"},
        {"i++", "(?i)"},
        {"--i", "(?i)"},
        {"~(a & b)", "(~(a & b))"},
    });
}

TEST(ExpressionTextOperators, BinaryUnsigned) {
    // Equality, relational and logical operators are wrapped in core::Logic4, while case equality,
    // wildcard equality and implication are not. On an unsigned operand >>> has no sign bit to
    // repeat, so it is written as a plain >>.
    check_table({
        {"a + b", "(a + b)"},
        {"a - b", "(a - b)"},
        {"a * b", "(a * b)"},
        {"a / b", "(a / b)"},
        {"a % b", "(a % b)"},
        {"a & b", "(a & b)"},
        {"a | b", "(a | b)"},
        {"a ^ b", "(a ^ b)"},
        {"a ~^ b", "(a ~^ b)"},
        {"a ^~ b", "(a ~^ b)"},
        {"a == b", "core::Logic4(a == b)"},
        {"a != b", "core::Logic4(a != b)"},
        {"a === b", "(a === b)"},
        {"a !== b", "(a !== b)"},
        {"a >= b", "core::Logic4(a >= b)"},
        {"a > b", "core::Logic4(a > b)"},
        {"a <= b", "core::Logic4(a <= b)"},
        {"a < b", "core::Logic4(a < b)"},
        {"a ==? b", "(a ==? b)"},
        {"a !=? b", "(a !=? b)"},
        {"a && b", "core::Logic4(a && b)"},
        {"a || b", "core::Logic4(a || b)"},
        {"a -> b", "(a -> b)"},
        {"a <-> b", "(a <-> b)"},
        {"a << 2", "(a << 2)"},
        {"a >> 2", "(a >> 2)"},
        {"a <<< 2", "(a <<< 2)"},
        {"a >>> 2", "(a >> 2)"},
        {"a ** 2", "(a ** 2)"},
        {"(a + b) * (a - b)", "((a + b) * (a - b))"},
    });
}

TEST(ExpressionTextOperators, BinarySigned) {
    // Multiplication, division, modulus and the ordering comparisons get signed operator names.
    // Addition and equality keep the plain ones, because at equal widths their result bits do not
    // depend on signedness. Here >>> is kept, as it has to repeat the sign bit. An unsized decimal
    // literal is signed, so i * 3 counts as signed too.
    check_table({
        {"sa * sb", "(sa __smul sb)"},
        {"sa / sb", "(sa __sdiv sb)"},
        {"sa % sb", "(sa __smod sb)"},
        {"sa >= sb", "(sa __sge sb)"},
        {"sa > sb", "(sa __sgt sb)"},
        {"sa <= sb", "(sa __sle sb)"},
        {"sa < sb", "(sa __slt sb)"},
        {"sa >>> 2", "(sa >>> 2)"},
        {"sa == sb", "core::Logic4(sa == sb)"},
        {"sa + sb", "(sa + sb)"},
        {"i * 3", "(i __smul 3)"},
        {"i / 3", "(i __sdiv 3)"},
        {"i < 3", "(i __slt 3)"},
    });
}

// IEEE 1800 11.8.1: an operation is signed only when every operand is; a signed operand in an
// unsigned operation is treated as unsigned (and zero-extended when it is widened).
TEST(ExpressionTextOperators, MixedSignednessIsUnsigned) {
    // The choice of extension changes the value. If sa holds -1, its bits are 8'hff: against uw it
    // is zero-extended to 16'h00ff, which is 255, and against sw it is sign-extended to 16'hffff,
    // which is still -1.
    check_table({
        {"sa < ub", "core::Logic4(sa < ub)"},
        {"ub < sa", "core::Logic4(ub < sa)"},
        {"sa >= ub", "core::Logic4(sa >= ub)"},
        {"sa * ub", "(sa * ub)"},
        {"sa / ub", "(sa / ub)"},
        {"sa % ub", "(sa % ub)"},
        {"i < a", "core::Logic4(i < __zext(a, 32))"},
        {"sa < uw", "core::Logic4(__zext(sa, 16) < uw)"},
        {"sa < sw", "(__sext(sa, 16) __slt sw)"},
        {"sa * sw", "(__sext(sa, 16) __smul sw)"},
        {"i * a", "(i * __zext(a, 32))"},
    });
}

TEST(ExpressionTextOperators, RealOperands) {
    // Real operands use the plain operators. An integer operand is converted first, and its
    // signedness picks the helper: __to_real_s for the signed i and __to_real for the unsigned a.
    check_table({
        {"r1 * r2", "(r1 * r2)"},
        {"r1 + r2", "(r1 + r2)"},
        {"r1 - r2", "(r1 - r2)"},
        {"r1 / r2", "(r1 / r2)"},
        {"r1 ** r2", "(r1 ** r2)"},
        {"r1 < r2", "core::Logic4(r1 < r2)"},
        {"r1 == r2", "core::Logic4(r1 == r2)"},
        {"r1 + i", "(r1 + __to_real_s(i))"},
        {"r1 * a", "(r1 * __to_real(a))"},
    });
}

TEST(ExpressionTextOperators, Conditional) {
    // An unsized literal in a branch is written as a core::Value4 with its width of 32, while a
    // sized literal stays a literal. One-bit binary literals come out in decimal, so 1'b1 becomes
    // 1'd1.
    check_table({
        {"s ? 5 : x", "(s ? core::Value4(32, 5) : x)"},
        {"s ? 5 : 7", "(s ? core::Value4(32, 5) : core::Value4(32, 7))"},
        {"s ? 8'd5 : b", "(s ? 8'd5 : b)"},
        {"s ? a : b", "(s ? a : b)"},
        {"s ? 1'b1 : 1'b0", "(s ? 1'd1 : 1'd0)"},
        {"s ? t : 1'b0", "(s ? t : 1'd0)"},
        {"s ? (t ? a : b) : a", "(s ? (t ? a : b) : a)"},
    });
}

TEST(ExpressionTextOperators, Inside) {
    // Every item of the set becomes a test of its own: an equality for a value, and two bounds
    // joined by && for a range. The tests are joined by || inside one outer pair of parentheses,
    // which stays even when there is a single item.
    check_table({
        {"x inside {1, 3, [5:7]}",
         "(core::Logic4(x == 1) || core::Logic4(x == 3) || "
         "(core::Logic4(x >= std::min(5, 7)) && core::Logic4(x <= std::max(5, 7))))"},
        {"x inside {[7:5]}", "((core::Logic4(x >= std::min(7, 5)) && core::Logic4(x <= std::max(7, 5))))"},
        {"x inside {i}", "(core::Logic4(x == i))"},
    });
}

TEST(ExpressionTextOperators, InsideWithEmptySetIsFalse) {
    BindFixture f;
    const sv::Expression& left = f.bind(kDecls, "x");
    // The node is built by hand with an empty list of items. Its one-bit type is borrowed from the
    // variable s.
    const auto& inside =
        f.env().make<sv::InsideExpression>(f.bind(kDecls, "s").type(), left, std::vector<const sv::Expression*>{},
                                           nullptr, sv::SourceRange{});
    EXPECT_EQ(expression_to_string(context, inside), "(false)");
}

TEST(ExpressionTextConversions, WideningAndSignedness) {
    // Adds the variable that is assigned to, because its type decides which conversion the right
    // side receives.
    struct Into {
        std::string target, expr, expected;
    };
    // Widening and a change from unsigned to signed are written out, but narrowing and a change
    // from signed to unsigned at the same width leave the bare name. For sw = a the extension
    // comes before $signed, so 8'hff becomes 255 and not -1.
    const std::vector<Into> cases = {
        {"uw", "a", "__zext(a, 16)"},
        {"sw", "sa", "__sext(sa, 16)"},
        // The right side keeps its own signedness while it is widened (IEEE 1800 10.7).
        {"sw", "a", "$signed(__zext(a, 16))"},
        {"uw", "sa", "__sext(sa, 16)"},
        {"a", "uw", "uw"},
        {"r1", "a", "__to_real(a)"},
        {"r1", "i", "__to_real_s(i)"},
        {"i", "r1", "__to_int(r1)"},
        {"sa", "a", "$signed(a)"},
        {"a", "sa", "sa"},
    };
    for (const Into& c : cases) {
        BindFixture f;
        // bind_into binds the expression as the value for the target, which brings in the implicit
        // conversion. Binding it alone would leave nothing to convert to.
        const sv::Expression& e = f.bind_into(kDecls, c.target, c.expr);
        EXPECT_TRUE(f.error_codes().empty()) << f.all_messages();
        EXPECT_EQ(expression_to_string(context, e), c.expected) << c.target << " = " << c.expr;
        if (auto printed = test::printed_value_text(context, e))
            EXPECT_EQ(*printed, c.expected) << "printed from the tree: " << c.target << " = " << c.expr;
    }
}

TEST(ExpressionTextConversions, ExplicitCasts) {
    // Casts follow the same pattern as the assignments above: 8'(uw) and unsigned'(sa) leave only
    // the name, and shortint'(a) is zero-extended to 16 bits before it is made signed. The
    // extension follows the operand, so 16'(sa) repeats the sign bit.
    check_table({
        {"signed'(a)", "$signed(a)"},
        {"16'(a)", "__zext(a, 16)"},
        {"16'(sa)", "__sext(sa, 16)"},
        {"real'(a)", "__to_real(a)"},
        {"real'(i)", "__to_real_s(i)"},
        {"int'(r1)", "__to_int(r1)"},
        {"8'(uw)", "uw"},
        {"shortint'(a)", "$signed(__zext(a, 16))"},
        {"unsigned'(sa)", "sa"},
        // An unbased unsized literal takes the width it is converted to.
        {"8'('1)", "8'hff"},
        {"uw + 16'('z)", "(uw + 16'bz)"},
    });
}

}  // namespace
}  // namespace korvel::frontend
