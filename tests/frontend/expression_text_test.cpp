// Expression text of literals, names, folded constants, conversions and the fallback, from
// SystemVerilog snippets bound through the language library.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/constant_text.hpp"
#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/printed_text.hpp"
#include "frontend/expression_tree.hpp"
#include "korvel/ir/expression.hpp"
#include "sv/symbols/symbol.hpp"
#include "sv/symbols/symbol_kind.hpp"
#include "sv_binding/bind_fixture.hpp"

namespace korvel::frontend {
namespace {

// The conversion state the renderings of these tests run in (no source manager, so no lines).
ConversionContext context(nullptr);

using sv::test::BindFixture;

// A row of the tables in these tests: declarations, an expression bound against them, and the
// exact text wanted. In the `try_get_constant_int` table the same fields are used with an empty
// `expected` meaning that no integer constant is available.
struct Case {
    std::string decls;
    std::string expr;
    std::string expected;
};

// The caller supplies the fixture, so it can prepare names in it before the bind, as the
// hierarchical path test does. A bind error is reported without stopping, since a fatal gtest
// assertion cannot be used in a function that returns a value.
std::string render(BindFixture& f, const std::string& decls, const std::string& expr) {
    const sv::Expression& e = f.bind(decls, expr);
    EXPECT_TRUE(f.error_codes().empty()) << expr << ": " << f.all_messages();
    return expression_to_string(context, e);
}

// Gives every row a new fixture, so declarations of one row cannot clash with those of the next.
// This version compares the direct text alone, without the rendering printed from the tree.
void check_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        BindFixture f;
        EXPECT_EQ(render(f, c.decls, c.expr), c.expected) << c.expr;
    }
}

// A 32-bit literal is written as a bare decimal number, other widths keep a size prefix. Two cases
// leave decimal: a signed value with its top bit set goes to hex, so `8'sd200` (the pattern of
// -56) is `8'hc8`, and a value with x or z bits goes to binary with one digit per bit.
TEST(ExpressionTextLiterals, IntegerLiterals) {
    check_table({
        {"", "5", "5"},
        {"", "32'hFFFFFFFF", "4294967295"},
        {"", "32'sh80000000", "32'h80000000"},
        {"", "16'd0", "16'd0"},
        {"", "1'b1", "1'd1"},
        {"", "8'd255", "8'd255"},
        {"", "64'd5", "64'd5"},
        {"", "4'b10x1", "4'b10x1"},
        {"", "4'bx01z", "4'bx01z"},
        {"", "8'bz", "8'bzzzzzzzz"},
        {"", "8'sd200", "8'hc8"},
        {"", "70'h1", "70'd1"},
    });
}

TEST(ExpressionTextLiterals, RealLiterals) {
    check_table({
        {"", "2.0", "2.0"},
        {"", "1.5", "1.5"},
        {"", "3.14", "3.1400000000000001"},
        {"", "0.1", "0.10000000000000001"},
        {"", "1e10", "10000000000.0"},
        {"", "1e-7", "9.9999999999999995e-08"},
        {"", "1e20", "1e+20"},
    });
}

// These literals have no width of their own, so they are bound as the value assigned to a target.
// Zeros and ones are written in hex with the target's width, up to the 64-bit row; at 70 bits the
// ones are written out in binary. For x and z a single digit stands for all bits.
TEST(ExpressionTextLiterals, UnbasedUnsizedTakesContextWidth) {
    // The shared row type has no place for an assignment target, so this test uses its own.
    struct Into {
        std::string decls, target, expr, expected;
    };
    const std::vector<Into> cases = {
        {"logic [3:0] v;", "v", "'1", "4'hf"},
        {"logic [3:0] v;", "v", "'0", "4'h0"},
        {"logic [3:0] v;", "v", "'x", "4'bx"},
        {"logic [3:0] v;", "v", "'z", "4'bz"},
        {"logic [7:0] v;", "v", "'1", "8'hff"},
        {"logic v;", "v", "'1", "1'h1"},
        {"logic [63:0] v;", "v", "'1", "64'hffffffffffffffff"},
        {"logic [69:0] v;", "v", "'1", "70'b" + std::string(70, '1')},
    };
    for (const Into& c : cases) {
        BindFixture f;
        const sv::Expression& e = f.bind_into(c.decls, c.target, c.expr);
        EXPECT_TRUE(f.error_codes().empty()) << f.all_messages();
        EXPECT_EQ(expression_to_string(context, e), c.expected) << c.decls << " " << c.expr;
        if (auto printed = test::printed_value_text(context, e))
            EXPECT_EQ(*printed, c.expected) << "printed from the tree: " << c.decls << " " << c.expr;
    }
}

// Parameters and enum members are replaced by their values, while variables keep their names.
// Negative values appear as the two's complement pattern in hex: -2 in 32 bits is `32'hfffffffe`.
// A real parameter with a whole value is written without `.0`, unlike a real literal.
TEST(ExpressionTextNames, ParametersEnumsAndVariables) {
    check_table({
        {"parameter int W = 8;", "W", "32'h8"},
        {"parameter [3:0] M = 4'b1010;", "M", "4'b1010"},
        {"parameter [3:0] Z = 4'b0000;", "Z", "4'b0"},
        {"parameter int N = -1;", "N", "32'hffffffff"},
        {"localparam logic [7:0] K = 8'h0f;", "K", "8'hf"},
        {"parameter real R = 2.0;", "R", "2"},
        {"parameter real H = 2.5;", "H", "2.5"},
        {"typedef enum logic [1:0] {IDLE, RUN, DONE} st_t;", "RUN", "2'd1"},
        {"typedef enum int {A = -2, B} e_t;", "A", "32'hfffffffe"},
        {"typedef enum int {C, D} e_t;", "D", "32'd1"},
        {"logic [7:0] x;", "x", "x"},
        {"int count;", "count", "count"},
    });
}

// Folded integers keep a size prefix even at 32 bits, so `2 + 3` is `32'd5` where the literal `5`
// stays bare. The value wraps at its own width: `-8'd1` is unsigned and becomes 255. One x bit in
// an addition makes the entire sum x, a comparison is a single bit, and folded reals drop a
// trailing `.0`.
TEST(ExpressionTextConstants, FoldedOperatorsCarryTheirWidth) {
    check_table({
        {"", "2 + 3", "32'd5"},
        {"", "-1", "32'hffffffff"},
        {"", "-8'd1", "8'd255"},
        {"", "~4'b0000", "4'd15"},
        {"", "4'b1x00 + 4'd1", "4'bxxxx"},
        {"parameter int W = 8;", "W - 1", "32'd7"},
        {"parameter real R = 2.0;", "R * 1.5", "3"},
        {"", "1.0 / 4.0", "0.25"},
        {"", "-1.5", "-1.5"},
        {"", "2 < 3", "1'd1"},
        {"parameter logic [7:0] P = 8'ha5;", "P[3:0]", "4'd5"},
        {"parameter logic [7:0] P = 8'ha5;", "P[7:4] + 4'd0", "4'd10"},
    });
}

// Nodes without a folded value, built over bound leaves: what a constant that the library
// could not fold renders as.
class UnfoldedFixture : public ::testing::Test {
protected:
    // Operands are bound one after another in the same fixture and then joined, so a node bound
    // earlier must remain valid after later binds.
    const sv::Expression& leaf(const std::string& expr) { return f.bind(decls, expr); }
    // Takes the result type from the left operand, whatever the operator or the right side, so put
    // the operand whose type matters on the left. The null argument after the operands is the
    // folded value; leaving it out is what makes the renderer and `try_get_constant_int` work from
    // the operands.
    const sv::Expression& binary(sv::BinaryOperator op, const sv::Expression& l, const sv::Expression& r) {
        return f.env().make<sv::BinaryExpression>(l.type(), op, l, r, nullptr, sv::SourceRange{});
    }
    BindFixture f;
    std::string decls = "parameter int W = 8; parameter int Z = 0; int x; logic s;";
};

// The two functions differ on the same node: the text keeps the operator, while the integer query
// does the addition itself.
TEST_F(UnfoldedFixture, BinaryWithoutFoldedValueUsesOperatorRule) {
    const sv::Expression& sum = binary(sv::BinaryOperator::Add, leaf("2"), leaf("3"));
    EXPECT_EQ(expression_to_string(context, sum), "(2 + 3)");
    EXPECT_EQ(try_get_constant_int(sum), "5");
}

// Pins down the integer arithmetic of `try_get_constant_int` at its edges. An empty string means
// no result, which covers variables, operators it does not compute, zero divisors and values it
// cannot hold.
TEST_F(UnfoldedFixture, ConstantIntComputesWhatWasNotFolded) {
    using Op = sv::BinaryOperator;
    struct Row {
        Op op;
        std::string left, right, expected;
    };
    // Division truncates toward zero, so -7 / 2 is -3 with remainder -1. Shift counts are taken
    // modulo 64: 65 acts as 1 and gives 2. Both right shifts keep the sign, hence -8 to -4. Signed
    // addition wraps at 64 bits, but 2 to the power 70, an unsigned operand above the signed
    // range, and the lowest value divided by -1 give no result.
    const std::vector<Row> rows = {
        {Op::Subtract, "W", "1", "7"},
        {Op::Multiply, "W", "-3", "-24"},
        {Op::Divide, "-7", "2", "-3"},
        {Op::Mod, "-7", "2", "-1"},
        {Op::Divide, "W", "Z", ""},
        {Op::Mod, "W", "Z", ""},
        {Op::LogicalShiftLeft, "1", "W", "256"},
        {Op::ArithmeticShiftLeft, "1", "65", "2"},
        {Op::LogicalShiftRight, "-8", "1", "-4"},
        {Op::ArithmeticShiftRight, "W", "2", "2"},
        {Op::Power, "2", "W", "256"},
        {Op::Power, "2", "70", ""},
        {Op::Add, "x", "1", ""},
        {Op::BinaryAnd, "W", "1", ""},
        {Op::Add, "64'sd9223372036854775807", "1", "-9223372036854775808"},
        {Op::Add, "64'd18446744073709551615", "1", ""},
        {Op::Divide, "-64'sd9223372036854775807 - 1", "-1", ""},
    };
    for (const Row& r : rows) {
        const sv::Expression& e = binary(r.op, leaf(r.left), leaf(r.right));
        EXPECT_EQ(try_get_constant_int(e), r.expected) << r.left << " " << sv::to_string(r.op) << " " << r.right;
    }
}

// An unfolded sum of bare literals carries no width in its text, so as an arm of a conditional it
// is wrapped with the 32 bits of its type. The other arm is a variable and stays as it is.
TEST_F(UnfoldedFixture, ConditionalGivesBareNumbersTheWidth) {
    // A real conditional is bound first to obtain a valid condition, type and right arm. Only the
    // left arm is then exchanged for the unfolded sum.
    const sv::Expression& cond = leaf("s ? 5 : x");
    const auto& c = cond.as<sv::ConditionalExpression>();
    const sv::Expression& sum = binary(sv::BinaryOperator::Add, leaf("2"), leaf("3"));
    std::vector<sv::ConditionalExpression::Condition> conditions = {{&c.conditions()[0].expr[0], nullptr}};
    const auto& rebuilt = f.env().make<sv::ConditionalExpression>(cond.type(), conditions, sum, c.right(), nullptr,
                                                                   sv::SourceRange{});
    EXPECT_EQ(expression_to_string(context, rebuilt), "(s ? core::Value4(32, (2 + 3)) : x)");
}

// Results are plain signed decimals without width or base, so `-W` gives -8 here rather than a hex
// pattern. A real constant counts as no integer, and so does a division by zero.
TEST(ExpressionTextConstants, TryGetConstantInt) {
    const std::string decls = "parameter int W = 8; parameter int Z = 0; parameter real R = 2.5; int x;";
    const std::vector<Case> cases = {
        {decls, "W - 1", "7"},
        {decls, "8'hFF", "255"},
        {decls, "x", ""},
        {decls, "x + 1", ""},
        {decls, "int'(W)", "8"},
        {decls, "W", "8"},
        {decls, "-W", "-8"},
        {decls, "32'sd5 - 32'sd9", "-4"},
        {decls, "R", ""},
        {decls, "W / Z", ""},
    };
    for (const Case& c : cases) {
        BindFixture f;
        // Bind errors are not checked, because the table contains expressions such as `W / Z`
        // whose result cannot be computed.
        const sv::Expression& e = f.bind(c.decls, c.expr);
        EXPECT_EQ(try_get_constant_int(e), c.expected) << c.expr;
    }
}

TEST(ExpressionTextForms, ConstantFormsOfOneValue) {
    // Eight one bits read as signed are -1. The same value serves several forms, showing that
    // decimal text follows the sign while the hex form shows the bit pattern.
    const sv::SvInt negative(8, 0xff, true);
    EXPECT_EQ(decimal_text(negative), "-1");
    EXPECT_EQ(sized_decimal_form(sv::SvInt(8, 200, false)), "8'd200");
    EXPECT_EQ(sized_hex_form(negative), "8'hff");
    EXPECT_EQ(sized_hex_form(sv::SvInt(16, 0, false)), "16'h0");
    // Hex is chosen when the sign bit is set and sized decimal otherwise: 0xff gives `8'hff`, 0x7f
    // gives `8'd127`.
    EXPECT_EQ(signed_safe_form(negative), "8'hff");
    EXPECT_EQ(signed_safe_form(sv::SvInt(8, 0x7f, true)), "8'd127");
    EXPECT_EQ(bit_form(sv::SvInt::filled(3, sv::Logic::X)), "3'bxxx");
}

// The right side of the outer assignment is itself an assignment, so the rule has to apply
// repeatedly: `a = (b = c)` reduces to `b = c` and then to `c`. Rendering the outer node and its
// right side must therefore agree.
TEST(ExpressionTextOther, AssignmentUsedAsValueGivesItsRightSide) {
    BindFixture f;
    const sv::Statement& s = f.bind_stmt("int a, b, c;", "a = (b = c);");
    // Stops the test on a bind error, because the casts below rely on the statement having the
    // expected shape.
    ASSERT_TRUE(f.error_codes().empty()) << f.all_messages();
    const auto& assign = s.as<sv::ExpressionStatement>().expr().as<sv::AssignmentExpression>();
    EXPECT_EQ(expression_to_string(context, assign.right()), "c");
    EXPECT_EQ(expression_to_string(context, assign), "c");
}

// The right side of `x += 1` is bound as an addition whose left operand refers back to the target.
// That operand has no name of its own; the renderer takes it from `current_lvalue_name`, which
// whoever renders the right side has to set first.
TEST(ExpressionTextOther, CompoundAssignmentRightSideUsesTheTargetText) {
    BindFixture f;
    const sv::Statement& s = f.bind_stmt("int x;", "x += 1;");
    ASSERT_TRUE(f.error_codes().empty()) << f.all_messages();
    const auto& assign = s.as<sv::ExpressionStatement>().expr().as<sv::AssignmentExpression>();
    // The context is shared by the tests of this file, so the old name is kept and put back at the
    // end. The checks in between are non-fatal, so a mismatch does not skip the restore.
    const std::string saved = context.current_lvalue_name;
    context.current_lvalue_name = "x";
    EXPECT_EQ(expression_to_string(context, assign.right()), "(x + 1)");
    // With an empty name the operand is written as a visible placeholder instead of vanishing from
    // the text.
    context.current_lvalue_name = "";
    EXPECT_EQ(expression_to_string(context, assign.right()), "(<lvalue_ref> + 1)");
    context.current_lvalue_name = saved;
}

// The quotes belong to the text of a string literal. The time literal is likewise written as it
// stands in the source, and the captured stderr shows that this happens without a warning.
TEST(ExpressionTextOther, StringLiteralIsItsSourceText) {
    BindFixture f;
    EXPECT_EQ(render(f, "", "\"abc\""), "\"abc\"");
    // Capture starts before the render and ends with `GetCapturedStderr`; gtest allows one active
    // capture of stderr at a time, so the two calls must stay paired.
    testing::internal::CaptureStderr();
    BindFixture g;
    EXPECT_EQ(render(g, "", "10ns"), "10ns");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The node is built by hand with a type but no source syntax, so neither a rendering rule nor
// source text is available. The result is the placeholder `<expr>` plus one warning that names the
// kind and the type.
TEST(ExpressionTextOther, KindWithoutRuleOrSyntaxWarns) {
    BindFixture f;
    // Bound just for its type, which has to be `logic [7:0]` because the expected warning spells
    // it out.
    const sv::Expression& typed = f.bind("logic [7:0] v;", "v");
    const auto& empty = f.env().make<sv::EmptyArgumentExpression>(typed.type());
    testing::internal::CaptureStderr();
    EXPECT_EQ(expression_to_string(context, empty), "<expr>");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: expression_to_string: unhandled expression kind EmptyArgument (type: logic[7:0])\n");
}

TEST(ExpressionTextNames, HierarchicalPath) {
    BindFixture f;
    const sv::Expression& typed = f.bind("logic [7:0] v;", "v");
    // The path must be registered before `render` binds it, and in the same fixture, or the name
    // would not resolve.
    f.add_hierarchical("u_core.u_alu.result", typed.type());
    EXPECT_EQ(render(f, "", "u_core.u_alu.result"), "u_core.u_alu.result");
}

// A parameter of another scope read by its hierarchical name (c.INNER) is written as its
// value, in the text and in the expression tree: the child's class has no member for it.
TEST(ExpressionTextNames, HierarchicalParameterIsItsValue) {
    BindFixture f;
    const sv::Type& type = f.bind("int i;", "i").type();
    // The node below receives the address of this value, so the value has to stay alive while the
    // node is rendered.
    const sv::ConstantValue value(sv::SvInt(32, 11, true));
    const auto& parameter = f.env().make<sv::HierarchicalValueExpression>(
        type, nullptr, "INNER", std::vector<sv::HierarchicalPathElement>{{nullptr, "c", {}}, {nullptr, "INNER", {}}},
        &value, nullptr, sv::SourceRange{});
    // The text form keeps the size prefix, whereas the constant in the tree prints as a bare 11.
    EXPECT_EQ(expression_to_string(context, parameter), "32'd11");
    const ir::ExprPtr tree = build_expression_tree(context, parameter);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->kind, ir::ExprKind::Constant);
    EXPECT_EQ(ir::to_text(*tree), "11");
    // The same shape of node without a value: the text falls back to the dotted path, and the tree
    // builder returns null instead of a node.
    const auto& signal = f.env().make<sv::HierarchicalValueExpression>(
        type, nullptr, "result", std::vector<sv::HierarchicalPathElement>{{nullptr, "c", {}}, {nullptr, "result", {}}},
        nullptr, nullptr, sv::SourceRange{});
    EXPECT_EQ(expression_to_string(context, signal), "c.result");
    EXPECT_EQ(build_expression_tree(context, signal), nullptr);
}

// A symbol standing for a variable, an instance or a generate scope.
class GenerateVariable final : public sv::Symbol {
public:
    // The address of an instance is what serves as key in `gen_symbol_names`. The kind lets path
    // rendering tell a generate scope, which is joined into the member name, from an instance,
    // which stays a dotted step.
    explicit GenerateVariable(std::string_view name, sv::SymbolKind kind = sv::SymbolKind::Variable)
        : Symbol(kind, name, {}) {}
};

// Paths with selectors and generate scopes, built over the library's path elements (the
// shape the binder gives references into instance and generate arrays).
TEST(ExpressionTextNames, HierarchicalPathsWithSelectorsAndGenerateScopes) {
    BindFixture f;
    const sv::Type& type = f.bind("logic [7:0] v;", "v").type();
    GenerateVariable inst("u", sv::SymbolKind::Instance);
    GenerateVariable gen("gen", sv::SymbolKind::GenerateBlockArray);
    GenerateVariable entry("", sv::SymbolKind::GenerateBlock);
    GenerateVariable x("x");
    GenerateVariable y("y");
    using Element = sv::HierarchicalPathElement;
    // Builds a reference whose symbol and name are those of the last path element, so the path
    // must not be empty.
    auto text = [&](std::vector<Element> path) {
        const auto& e = f.env().make<sv::HierarchicalValueExpression>(type, path.back().symbol, path.back().name,
                                                                      path, nullptr, nullptr, sv::SourceRange{});
        return expression_to_string(context, e);
    };
    // Instance `u`, then generate array `gen`, its unnamed entry with index 1, then the member.
    // The array and its entry merge into the prefix `gen_1__`, while the instance stays in front
    // with a dot.
    const std::vector<Element> into_gen = {{&inst, "u", {}}, {&gen, "gen", {}}, {&entry, "", int32_t{1}},
                                           {&x, "x", {}}};
    context.gen_symbol_names[&x] = "gen_1__x";
    EXPECT_EQ(text(into_gen), "u.gen_1__x");
    // The key is the address of a local symbol and the context outlives the test, so the entry is
    // removed; a later symbol at the same address would otherwise inherit the name.
    context.gen_symbol_names.erase(&x);
    // Without a replacement (a member of a child's generate scopes) the prefix comes from the path.
    EXPECT_EQ(text(into_gen), "u.gen_1__x");
    // Without symbols or a replacement name nothing marks these elements as generate scopes, so
    // selectors stay in brackets: a single index, negative ones included, or a pair written as a
    // range.
    EXPECT_EQ(text({{nullptr, "arr", {}}, {nullptr, "", int32_t{-2}}, {nullptr, "sig", {}}}), "arr[-2].sig");
    EXPECT_EQ(text({{nullptr, "top", {}}, {nullptr, "v", std::pair<int32_t, int32_t>{7, -4}}}), "top.v[7:-4]");
    // A path whose single element has neither name nor symbol spells nothing, so the text is the
    // name of the referenced member.
    const auto& unnamed = f.env().make<sv::HierarchicalValueExpression>(
        type, &y, "y", std::vector<Element>{{nullptr, "", {}}}, nullptr, nullptr, sv::SourceRange{});
    EXPECT_EQ(expression_to_string(context, unnamed), "y");
    EXPECT_EQ(text({{&y, "y", {}}}), "y");
}

// A reference into generate scopes names the generated member: its replacement name already
// holds the generate scopes, so they are not written again ("gen_1__x", never
// "gen[1].gen_1__x"); without a replacement the generate scopes of the path give the same
// prefix.
TEST(ExpressionTextNames, HierarchicalReferenceIntoGenerateArrayNamesTheGeneratedMember) {
    BindFixture f;
    const sv::Type& type = f.bind("logic [7:0] v;", "v").type();
    GenerateVariable gen("gen", sv::SymbolKind::GenerateBlockArray);
    GenerateVariable entry("", sv::SymbolKind::GenerateBlock);
    GenerateVariable inner("inner", sv::SymbolKind::GenerateBlockArray);
    GenerateVariable inner_entry("", sv::SymbolKind::GenerateBlock);
    GenerateVariable named("blk", sv::SymbolKind::GenerateBlock);
    GenerateVariable x("x");
    GenerateVariable u("u", sv::SymbolKind::Instance);
    GenerateVariable y("y");
    using Element = sv::HierarchicalPathElement;
    auto text = [&](std::vector<Element> path) {
        const auto& e = f.env().make<sv::HierarchicalValueExpression>(type, path.back().symbol, path.back().name,
                                                                      path, nullptr, nullptr, sv::SourceRange{});
        return expression_to_string(context, e);
    };
    // An index is joined to its scope with one underscore and scopes to what follows with two:
    // `gen`, entry 1, `x` gives `gen_1__x`, and a nested `inner` entry 0 adds `inner_0__`.
    const std::vector<Element> one_level = {{&gen, "gen", {}}, {&entry, "", int32_t{1}}, {&x, "x", {}}};
    const std::vector<Element> two_levels = {{&gen, "gen", {}},     {&entry, "", int32_t{1}},
                                             {&inner, "inner", {}}, {&inner_entry, "", int32_t{0}},
                                             {&x, "x", {}}};
    // A single named block has no index, so its name alone forms the prefix.
    const std::vector<Element> named_block = {{&named, "blk", {}}, {&x, "x", {}}};
    // Here the generate scopes lead to an instance, so the prefix attaches to `u`; the member
    // below follows after a dot.
    const std::vector<Element> through_instance = {{&gen, "gen", {}}, {&entry, "", int32_t{1}}, {&u, "u", {}},
                                                   {&y, "y", {}}};

    // The first three checks run without replacement names and derive the prefix from the path.
    // The same texts are then required with replacements set, so both routes must agree.
    EXPECT_EQ(text(one_level), "gen_1__x");
    EXPECT_EQ(text(two_levels), "gen_1__inner_0__x");
    EXPECT_EQ(text(named_block), "blk__x");
    context.gen_symbol_names[&x] = "gen_1__x";
    EXPECT_EQ(text(one_level), "gen_1__x");
    // The three paths end in the same symbol, so its replacement has to be changed to match the
    // path rendered next.
    context.gen_symbol_names[&x] = "gen_1__inner_0__x";
    EXPECT_EQ(text(two_levels), "gen_1__inner_0__x");
    context.gen_symbol_names[&x] = "blk__x";
    EXPECT_EQ(text(named_block), "blk__x");
    context.gen_symbol_names.erase(&x);
    // An instance inside the generate entry is renamed; the signal below it keeps its name.
    context.gen_symbol_names[&u] = "gen_1__u";
    EXPECT_EQ(text(through_instance), "gen_1__u.y");
    // Once the entry for the instance is gone, the unchanged result comes from the path alone.
    context.gen_symbol_names.erase(&u);
    EXPECT_EQ(text(through_instance), "gen_1__u.y");
}

// The same when the path's scopes come without symbols (only the referenced member is known):
// the scopes that the replacement name spells out are left out, the others stay.
TEST(ExpressionTextNames, GenerateScopesWithoutSymbolsAreRecognisedByTheReplacement) {
    BindFixture f;
    const sv::Type& type = f.bind("logic [7:0] v;", "v").type();
    GenerateVariable x("x");
    using Element = sv::HierarchicalPathElement;
    // The last element still carries a symbol, which is how the replacement name is found when the
    // scopes before it have none.
    auto text = [&](std::vector<Element> path) {
        const auto& e = f.env().make<sv::HierarchicalValueExpression>(type, path.back().symbol, path.back().name,
                                                                      path, nullptr, nullptr, sv::SourceRange{});
        return expression_to_string(context, e);
    };
    struct Row {
        std::string replacement;
        std::vector<Element> path;
        std::string expected;
    };
    // Scopes directly before the member are compared with the prefix of the replacement. For `u`,
    // `gen`, index 1 and `gen_1__x`, the `gen` and 1 are already spelled out and dropped, but `u`
    // is kept. An index may be negative, and scopes with and without an index may be mixed.
    const std::vector<Row> rows = {
        {"gen_1__x", {{nullptr, "gen", {}}, {nullptr, "", int32_t{1}}, {&x, "x", {}}}, "gen_1__x"},
        {"gen_1__x",
         {{nullptr, "u", {}}, {nullptr, "gen", {}}, {nullptr, "", int32_t{1}}, {&x, "x", {}}},
         "u.gen_1__x"},
        {"gen_-1__x", {{nullptr, "gen", {}}, {nullptr, "", int32_t{-1}}, {&x, "x", {}}}, "gen_-1__x"},
        {"blk__x", {{nullptr, "blk", {}}, {&x, "x", {}}}, "blk__x"},
        {"gen_2__inner__x",
         {{nullptr, "gen", {}}, {nullptr, "", int32_t{2}}, {nullptr, "inner", {}}, {&x, "x", {}}},
         "gen_2__inner__x"},
        // A scope the replacement does not spell out stays in the path.
        {"blk__x", {{nullptr, "u", {}}, {&x, "x", {}}}, "u.blk__x"},
        {"blk__x", {{nullptr, "v", std::pair<int32_t, int32_t>{3, 0}}, {&x, "x", {}}}, "v[3:0].blk__x"},
    };
    for (const Row& r : rows) {
        // Assigning overwrites the name left by the previous row, so one erase after the loop is
        // enough.
        context.gen_symbol_names[&x] = r.replacement;
        EXPECT_EQ(text(r.path), r.expected) << r.replacement;
    }
    context.gen_symbol_names.erase(&x);
}

// Binds `x + y` by hand against symbols owned by the test, since the replacement lookup needs
// their addresses as keys.
TEST(ExpressionTextNames, GenerateNamesReplaceTheSymbolName) {
    BindFixture f;
    // The call is just a carrier for parsing an expression: its argument is taken out of the
    // syntax tree and the call itself is not bound, so `__probe` needs no declaration.
    const sv::SyntaxNode& item = f.parse_item("", "initial __probe(x + y);");
    const auto& call = item.as<sv::ProceduralBlockSyntax>()
                           .statement()
                           ->as<sv::ExpressionStatementSyntax>()
                           .expr()
                           ->as<sv::InvocationExpressionSyntax>();
    const sv::SyntaxNode* syntax =
        call.arguments()->as<sv::ArgumentListSyntax>().parameters()->element_node(0)->as<sv::OrderedArgumentSyntax>().expr();

    const sv::Type& type = f.bind("int i;", "i").type();
    GenerateVariable x("x");
    GenerateVariable y("y");
    // Each name is tied to its test symbol here, so the bound references lead back to the objects
    // used as keys below.
    sv::LocalScope scope;
    scope.add_variable("x", type, sv::ValueSymbolKind::Variable, &x);
    scope.add_variable("y", type, sv::ValueSymbolKind::Variable, &y);
    const sv::Expression& e = sv::bind_expression(*syntax, sv::BindContext(f.env(), scope, sv::BindFlags::Procedural));

    // Only `x` gets a replacement, so `y` shows that other symbols keep their own names.
    context.gen_symbol_names[&x] = "gen_2__x";
    EXPECT_EQ(expression_to_string(context, e), "(gen_2__x + y)");
    // The same bound expression is rendered again after the entry is removed, which shows that
    // names are looked up at rendering time and not stored when binding.
    context.gen_symbol_names.erase(&x);
    EXPECT_EQ(expression_to_string(context, e), "(x + y)");
}

}  // namespace
}  // namespace korvel::frontend
