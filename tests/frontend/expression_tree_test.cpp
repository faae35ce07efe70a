// The typed expression tree built from bound expressions, checked through its printed text,
// its node widths and the kinds it leaves to the text path.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/conversion_context.hpp"
#include "frontend/expression_tree.hpp"
#include "frontend/expression_tree_structs.hpp"
#include "frontend/routine_arguments.hpp"
#include "korvel/ir/expression.hpp"
#include "korvel/ir/statements.hpp"
#include "sv_binding/bind_fixture.hpp"

namespace korvel::frontend {
namespace {

// The conversion state the renderings of these tests run in (no source manager, so no lines).
ConversionContext context(nullptr);

using sv::test::BindFixture;

struct Case {
    std::string decls;
    std::string target;  // empty: the expression is bound self-determined
    std::string expr;
    std::string expected;  // printed tree; empty when the tree must not cover it
};

std::string printed(const Case& c) {
    BindFixture f;
    const sv::Expression& e = c.target.empty() ? f.bind(c.decls, c.expr) : f.bind_into(c.decls, c.target, c.expr);
    EXPECT_TRUE(f.error_codes().empty()) << c.expr << ": " << f.all_messages();
    ir::ExprPtr tree = build_expression_tree(context, e);
    return tree ? ir::to_text(*tree) : std::string();
}

void check_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(printed(c), c.expected) << c.expr;
}

TEST(ExpressionTree, ContextSizingBecomesExplicitConversions) {
    check_table({
        {"logic [7:0] a, b; logic [15:0] y;", "y", "a + b", "(16'(a) + 16'(b))"},
        {"logic signed [3:0] s; logic signed [7:0] y;", "y", "s", "8'(s)"},
        {"logic signed [3:0] s; logic [7:0] u, y;", "y", "s + u", "(8'(unsigned'(s)) + u)"},
        {"logic signed [3:0] s; logic [15:0] y;", "y", "s", "unsigned'(16'(s))"},
        {"logic [7:0] a; logic [3:0] y;", "y", "a", "4'(a)"},
        {"logic [7:0] a, b;", "", "a == b", "(a == b)"},
        {"logic [7:0] a; logic [3:0] b; logic y;", "y", "a < b", "(a < 8'(b))"},
        {"logic [7:0] a; logic [2:0] n;", "", "a << n", "(a << n)"},
        {"logic [7:0] a; logic y;", "y", "a && !a", "(a && (!a))"},
    });
}

TEST(ExpressionTree, ConstantsAreFoldedWithFourStateBits) {
    check_table({
        {"parameter P = 3; logic [7:0] a;", "", "a + P", "(32'(a) + 32'd3)"},
        {"", "", "4'b1x0z", "4'b1x0z"},
        {"logic [7:0] y;", "y", "'1", "8'd255"},
        {"", "", "(2 + 3) * 4", "20"},
        {"logic [15:0] y;", "y", "\"AB\"", "16'd16706"},
        {"", "", "-5", "-5"},
        {"logic signed [7:0] y;", "y", "-8'sd3", "-8'sd3"},
    });
}

TEST(ExpressionTree, SelectsKeepTheDeclaredRange) {
    BindFixture f;
    const sv::Expression& e = f.bind("logic [8:1] v; int i;", "v[i]");
    ir::ExprPtr tree = build_expression_tree(context, e);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->kind, ir::ExprKind::BitSelect);
    EXPECT_EQ(tree->range_left, 8);
    EXPECT_EQ(tree->range_right, 1);
    EXPECT_EQ(tree->width, 1u);
    check_table({
        {"logic [4:2] v;", "", "v[3:2]", "v[3:2]"},
        {"logic [0:15] u; int b;", "", "u[b +: 4]", "u[b +: 4]"},
        {"logic [7:0] w; int b;", "", "w[b -: 2]", "w[b -: 2]"},
        {"logic [7:0] m [4:7]; int i;", "", "m[i]", "m[i]"},
        {"logic [1:0][2:0][3:0] p; int i, j;", "", "p[i][j]", "p[i][j]"},
        {"logic [3:0][7:0] w;", "", "w[2:1]", "w[2:1]"},
        {"logic [3:0][7:0] w; int i;", "", "w[i +: 2]", "w[i +: 2]"},
        {"typedef struct packed { logic [3:0] hi; logic [3:0] lo; } s_t; s_t s;", "", "s.hi", "s.hi"},
        {"logic [7:0] b;", "", "{8{b[7]}}", "{8{b[7]}}"},
        {"logic [3:0] a, b;", "", "{a, b, 2'b1x}", "{a, b, 2'b1x}"},
        {"logic [3:0] a;", "", "a inside {1, [4:6]}", "(32'(a) inside {32'd1, [32'd4:32'd6]})"},
    });
    // The widths of selects of a packed multi-dimensional array are its element widths.
    BindFixture g;
    ir::ExprPtr packed = build_expression_tree(context, g.bind("logic [1:0][2:0][3:0] p; int i;", "p[i]"));
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->width, 12u);
    BindFixture h;
    ir::ExprPtr slice = build_expression_tree(context, h.bind("logic [3:0][7:0] w; int i;", "w[i -: 3]"));
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->width, 24u);
    EXPECT_EQ(slice->element_width, 8u);
}

TEST(ExpressionTree, KindsNotCoveredGiveNoTree) {
    check_table({
        {"int q[$];", "", "q[0]", ""},
        // An array of reals has no bit stream of integral elements.
        {"real m [2];", "", "{<<{m}}", ""},
        // An unpacked struct with a string member is not one stored vector (compile refuses it).
        {"typedef struct { logic [3:0] a; string r; } s_t; s_t s;", "", "s.a", ""},
    });
}

TEST(ExpressionTree, StringsAreValuesOfTheirOwn) {
    check_table({
        {"string s, t;", "", "s < t", "(s < t)"},
        {"string s;", "", "s == \"ab\"", "(s == \"ab\")"},
        {"string s;", "", "s.len() + 1", "(s.len() + 1)"},
        {"string s; string t;", "t", "s.substr(1, 2)", "s.substr(1, 2)"},
        {"string s; string t;", "t", "{s, \"-\", s.toupper()}", "{s, \"-\", s.toupper()}"},
        {"string s; string t;", "t", "{3{s}}", "{3{s}}"},
        {"string s;", "", "s.compare(\"ab\")", "s.compare(\"ab\")"},
        // A character is a byte, made unsigned for the unsigned target.
        {"string s; logic [7:0] c;", "c", "s[2]", "unsigned'(s[2])"},
        {"string s;", "", "s.atohex()", "s.atohex()"},
        {"logic [7:0] d; string t;", "t", "$sformatf(\"%0d-%h\", d, d)", "$sformatf(\"%0d-%h\", d, d)"},
    });
    // A string variable and a character of it are assignment targets.
    BindFixture f;
    ir::ExprPtr whole = build_target_tree(context, f.bind("string s;", "s"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->type, ir::ValueType::String);
    BindFixture g;
    ir::ExprPtr character = build_target_tree(context, g.bind("string s; int i;", "s[i]"));
    ASSERT_TRUE(character);
    EXPECT_EQ(character->width, 8u);
    EXPECT_EQ(character->operands[0]->type, ir::ValueType::String);
}

TEST(ExpressionTree, UnpackedStructsOfEveryMemberKindAreOneVector) {
    const std::string types =
        "typedef struct { logic [3:0] a; real f; logic [1:0] arr [0:2]; } in_t; "
        "typedef struct { logic b; in_t in; } out_t; out_t o, p; ";
    // Members follow the bit streams of the members before them, the first member lowest.
    struct Member {
        std::string expr;
        ir::ValueType type;
        uint32_t width;
        int32_t lsb;
    };
    for (const Member& m : std::vector<Member>{{"o.in.f", ir::ValueType::Real, 64, 5},
                                               {"o.in.a", ir::ValueType::Integral, 4, 1},
                                               {"o.in.arr[2]", ir::ValueType::Integral, 2, 73},
                                               {"o.in", ir::ValueType::Integral, 74, 1}}) {
        BindFixture f;
        ir::ExprPtr tree = build_target_tree(context, f.bind(types, m.expr));
        ASSERT_TRUE(tree) << m.expr;
        EXPECT_EQ(tree->kind, ir::ExprKind::Member) << m.expr;
        EXPECT_EQ(tree->type, m.type) << m.expr;
        EXPECT_EQ(tree->width, m.width) << m.expr;
        EXPECT_EQ(tree->lsb, m.lsb) << m.expr;
        EXPECT_EQ(tree->operands[0]->width, 75u) << m.expr;
    }
    check_table({
        {types, "", "o == p", "(o == p)"},
        // Patterns give the members' bits, the last member most significant; a real member
        // gives its 64 bits.
        {"typedef struct { real x; logic [7:0] k; } m_t; m_t m; logic [7:0] d;", "m", "'{1.5, d}",
         "'{d, $realtobits(1.5)}"},
        {"typedef struct { logic [3:0] a, b; } m_t; m_t m; logic [3:0] d;", "m", "'{b: d, a: 4'd2}", "'{d, 4'd2}"},
        {"typedef struct { logic [3:0] a, b; } m_t; m_t m; logic [3:0] d;", "m", "'{default: d}", "'{d, d}"},
    });
}

TEST(ExpressionTree, StructArrayMembersArraysOfStructsAndArguments) {
    const std::string types =
        "typedef struct { logic [3:0] a; logic [7:0] arr [1:3]; int n; } s_t; s_t s, t; s_t sa [0:3]; "
        "logic [2:0] i; logic [7:0] d; "
        "function automatic s_t f(s_t x); return x; endfunction ";
    // A variable index selects one element of the member's bits (lowest index lowest), so an
    // index outside [1:3] reads x and writes nothing instead of reaching `a` or `n`.
    {
        BindFixture f;
        ir::ExprPtr tree = build_target_tree(context, f.bind(types, "s.arr[i]"));
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->kind, ir::ExprKind::BitSelect);
        EXPECT_EQ(tree->width, 8u);
        EXPECT_EQ(tree->range_left, 3);
        EXPECT_EQ(tree->range_right, 1);
        const ir::Expr& member = *tree->operands[0];
        EXPECT_EQ(member.kind, ir::ExprKind::Member);
        EXPECT_EQ(member.lsb, 4);
        EXPECT_EQ(member.width, 24u);
        EXPECT_EQ(member.operands[0]->width, 60u);
    }
    // A member of an element of an array of structs lies in that element's vector.
    {
        BindFixture f;
        ir::ExprPtr tree = build_target_tree(context, f.bind(types, "sa[i].n"));
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->kind, ir::ExprKind::Member);
        EXPECT_EQ(tree->lsb, 28);
        EXPECT_EQ(tree->operands[0]->kind, ir::ExprKind::ElementSelect);
        EXPECT_EQ(tree->operands[0]->width, 60u);
    }
    check_table({
        {types, "", "s.arr[2]", "s.arr[2]"},
        {types, "", "sa[i].arr[i]", "sa[i].arr[i]"},
        {types, "t", "sa[i]", "sa[i]"},
        {types, "s", "f(sa[d[1:0]])", "f(sa[d[1:0]])"},
        {types, "", "f(s).n", "f(s).n"},
        {types, "t", "i[0] ? s : sa[2]", "(i[0] ? s : sa[2])"},
        // An array member's pattern gives its elements' bits, the highest index most significant.
        {types, "t", "'{a: 4'h1, arr: '{8'd1, 8'd2, 8'd3}, n: 0}", "'{0, '{8'd3, 8'd2, 8'd1}, 4'd1}"},
        {"typedef struct { logic [1:0] m [2:0]; } d_t; d_t v;", "v", "'{m: '{2'd1, 2'd2, 2'd3}}",
         "'{'{2'd1, 2'd2, 2'd3}}"},
    });
}

TEST(ExpressionTree, ArraysOfStructsInsideStructsSelectAtEveryDepth) {
    const std::string types =
        "typedef struct { logic [7:0] v; int t; } e_t; "
        "typedef struct { logic [3:0] id; e_t e [0:2]; logic [1:0] m [2][3]; } bank_t; bank_t b; "
        "logic [1:0] i, j;";
    // b.e[i].v: a member of the element selected from the 120 bits of `e` (40 bits each).
    {
        BindFixture f;
        ir::ExprPtr tree = build_target_tree(context, f.bind(types, "b.e[i].v"));
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->kind, ir::ExprKind::Member);
        EXPECT_EQ(tree->lsb, 0);
        const ir::Expr& element = *tree->operands[0];
        EXPECT_EQ(element.kind, ir::ExprKind::BitSelect);
        EXPECT_EQ(element.width, 40u);
        EXPECT_EQ(element.operands[0]->lsb, 4);
        EXPECT_EQ(element.operands[0]->width, 120u);
    }
    // b.m[i][j]: selects at two levels, each inside the one before; b.e[2].t at a constant place.
    {
        BindFixture f;
        ir::ExprPtr tree = build_target_tree(context, f.bind(types, "b.m[i][j]"));
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->kind, ir::ExprKind::BitSelect);
        EXPECT_EQ(tree->width, 2u);
        EXPECT_EQ(tree->operands[0]->operands[0]->kind, ir::ExprKind::BitSelect);
        EXPECT_EQ(tree->operands[0]->operands[0]->width, 6u);
        BindFixture g;
        ir::ExprPtr constant = build_target_tree(context, g.bind(types, "b.e[2].t"));
        ASSERT_TRUE(constant);
        EXPECT_EQ(constant->kind, ir::ExprKind::Member);
        EXPECT_EQ(constant->lsb, 4 + 2 * 40 + 8);
        EXPECT_EQ(constant->operands[0]->kind, ir::ExprKind::Signal);
    }
    // Each element of an array member starts at its own start value.
    BindFixture f;
    ir::ExprPtr start = build_struct_start_value(f.bind(types, "b").type());
    ASSERT_TRUE(start);
    const std::string element = std::string(32, '0') + std::string(8, 'x');
    EXPECT_EQ(start->bits, std::string(12, 'x') + element + element + element + "xxxx");
}

TEST(ExpressionTree, StructsStartWithEachMembersStartValue) {
    // x for four-state bits, 0 for two-state and real ones, the first member lowest.
    BindFixture f;
    const sv::Expression& e = f.bind(
        "typedef struct { logic [1:0] l; int n; real r; bit [2:0] b; logic [1:0] arr [2]; } m_t; "
        "typedef struct { byte k; m_t m; logic z; } o_t; o_t o;",
        "o");
    ir::ExprPtr start = build_struct_start_value(e.type());
    ASSERT_TRUE(start);
    EXPECT_EQ(start->bits, "x" + std::string(4, 'x') + std::string(3, '0') + std::string(64, '0') +
                               std::string(32, '0') + "xx" + std::string(8, '0'));
    BindFixture g;
    EXPECT_FALSE(build_struct_start_value(g.bind("logic [7:0] v;", "v").type()));
}

TEST(ExpressionTree, StreamsAndPatterns) {
    check_table({
        {"logic [7:0] a; logic [3:0] b;", "", "{<<4{a, b}}", "{<<4{a, b}}"},
        {"logic [7:0] a;", "", "{>>{a}}", "{>>{a}}"},
        // A stream into a wider target is left-justified (IEEE 1800 11.4.14).
        {"logic [7:0] a; logic [11:0] y;", "y", "{<<{a}}", "{{<<1{a}}, 4'd0}"},
        {"logic [3:0] a; logic [3:0][3:0] p;", "p", "'{a, a, 4'd1, a}", "'{a, a, 4'd1, a}"},
        {"logic [3:0] a; logic [3:0][3:0] p;", "p", "'{1: a, default: 4'hc}", "'{4'd12, 4'd12, a, 4'd12}"},
        {"logic [3:0] a; logic [0:3][3:0] p;", "p", "'{1: a, default: 4'hc}", "'{4'd12, a, 4'd12, 4'd12}"},
        {"logic [3:0] a; logic [3:0][3:0] p;", "p", "'{2{a, 4'd1}}", "'{a, 4'd1, a, 4'd1}"},
        {"typedef struct packed { logic [3:0] op; logic f; } c_t; c_t c; logic [3:0] a;", "c", "'{f: 1'b1, op: a}",
         "'{a, 1'd1}"},
        {"logic [7:0] a, b; logic [7:0] m [0:1][1:0];", "m", "'{default: a}", "'{'{a, a}, '{a, a}}"},
        // Unpacked arrays stream their elements leftmost first, sub-arrays expanded in turn.
        {"logic [7:0] m [0:2];", "", "{>>{m}}", "{>>{m[0], m[1], m[2]}}"},
        {"logic [7:0] m [2:1];", "", "{<<8{m}}", "{<<8{m[2], m[1]}}"},
        {"logic [3:0] m [2][1:0]; logic b;", "", "{<<4{b, m}}", "{<<4{b, m[0][1], m[0][0], m[1][1], m[1][0]}}"},
    });
    // Patterns of unpacked arrays keep the array's declared range; packed ones are integral.
    BindFixture f;
    ir::ExprPtr unpacked =
        build_expression_tree(context, f.bind_into("logic [7:0] m [4:6]; logic [7:0] a;", "m", "'{a, a, a}"));
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(unpacked->type, ir::ValueType::Other);
    EXPECT_EQ(unpacked->range_left, 4);
    EXPECT_EQ(unpacked->range_right, 6);
    BindFixture g;
    ir::ExprPtr packed =
        build_expression_tree(context, g.bind_into("logic [1:0][5:0] p; logic [5:0] a;", "p", "'{a, a}"));
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->type, ir::ValueType::Integral);
    EXPECT_EQ(packed->width, 12u);
    // A slice of an unpacked array is a whole-array value with the slice's bounds.
    BindFixture s;
    ir::ExprPtr slice = build_target_tree(context, s.bind("logic [7:0] m [0:3];", "m[1:2]"));
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->kind, ir::ExprKind::PartSelect);
    EXPECT_EQ(slice->type, ir::ValueType::Other);
    EXPECT_EQ(slice->msb, 1);
    EXPECT_EQ(slice->lsb, 2);
    // Stream targets: {<< 4 {a, b}} = ... is a target of two names.
    BindFixture h;
    ir::ExprPtr target = build_target_tree(context, h.bind("logic [7:0] a; logic [3:0] b;", "{<<4{a, b}}"));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->kind, ir::ExprKind::Streaming);
    EXPECT_EQ(target->width, 12u);
    // A stream target over an unpacked array writes its elements.
    BindFixture u;
    ir::ExprPtr elements = build_target_tree(context, u.bind("logic [7:0] m [0:3];", "{<<8{m}}"));
    ASSERT_TRUE(elements);
    EXPECT_EQ(elements->width, 32u);
    ASSERT_EQ(elements->operands.size(), 4u);
    EXPECT_EQ(elements->operands[3]->kind, ir::ExprKind::ElementSelect);
}

TEST(ExpressionTree, UnpackedStructMembersAndHierarchicalParameters) {
    // Members of an unpacked struct of integral members select its stored vector, the first
    // member lowest.
    BindFixture f;
    ir::ExprPtr member = build_expression_tree(
        context, f.bind("typedef struct { logic [3:0] a; logic [7:0] b; bit c; } s_t; s_t s;", "s.b"));
    ASSERT_TRUE(member);
    EXPECT_EQ(ir::to_text(*member), "s.b");
    EXPECT_EQ(member->kind, ir::ExprKind::Member);
    EXPECT_EQ(member->width, 8u);
    EXPECT_EQ(member->lsb, 4);
    EXPECT_EQ(member->operands[0]->width, 13u);
    BindFixture t;
    EXPECT_TRUE(
        build_target_tree(context, t.bind("typedef struct { logic [3:0] a; logic [7:0] b; } s_t; s_t s;", "s.a")));
    // A child's parameter is its value.
    BindFixture g;
    g.add_hierarchical("u.P", g.types().int_type(), sv::ConstantValue(sv::SvInt(32, 6, true)));
    ir::ExprPtr parameter = build_expression_tree(context, g.bind("logic [7:0] a;", "u.P + 1"));
    ASSERT_TRUE(parameter);
    EXPECT_EQ(ir::to_text(*parameter), "(6 + 1)");
}

TEST(ExpressionTree, TargetsAreNamesSelectsAndConcatenations) {
    BindFixture f;
    const sv::Statement& s = f.bind_stmt("logic [15:0] w; logic [7:0] a, b;", "{w[15:8], a} = {b, w[7:0]};");
    (void)s;
    BindFixture g;
    const sv::Expression& target = g.bind("logic [15:0] w; logic [7:0] a;", "{w[15:8], a}");
    ir::ExprPtr tree = build_target_tree(context, target);
    ASSERT_TRUE(tree);
    EXPECT_EQ(ir::to_text(*tree), "{w[15:8], a}");
    BindFixture h;
    EXPECT_FALSE(build_target_tree(context, h.bind("logic [7:0] a;", "a + 1")));
}

// A call keeps the callee's declared result type, and its arguments arrive converted to the
// formals' types (IEEE 1800 13.5): an 8-bit operand passed to an int formal is widened first.
TEST(ExpressionTree, CallsKeepTheResultTypeAndConvertArguments) {
    const std::string f = "function automatic logic [3:0] low(int x); return x[3:0]; endfunction ";
    check_table({
        {"logic [69:0] w;", "", "$clog2(w)", "$clog2(w)"},
        {"logic [7:0] a; logic [15:0] y;", "y", "$countones(a) + a", "16'((unsigned'($countones(a)) + 32'(a)))"},
        {"logic [7:0] a; logic [2:0] y;", "y", "{$onehot(a), $onehot0(a), $isunknown(a)}",
         "unsigned'({$onehot(a), $onehot0(a), $isunknown(a)})"},
        {"real r; int y;", "y", "$rtoi(r)", "signed'($rtoi(r))"},
        {"logic [7:0] a; real y;", "y", "$itor(a)", "$itor(a)"},
        {"real r; logic [63:0] y;", "y", "$realtobits(r)", "unsigned'($realtobits(r))"},
        {"logic [63:0] t;", "t", "$time", "$time()"},
        {f + "logic [7:0] a; logic [7:0] y;", "y", "low(a) + a[7]", "(8'(low(signed'(32'(a)))) + 8'(a[7]))"},
        // Not evaluated at run time: $bits of a fixed-size value folds; a task is no value.
        {"logic [7:0] a;", "", "$bits(a)", "8"},
        {"int a;", "", "$random(a)", ""},
    });
    BindFixture g;
    ir::ExprPtr clog = build_expression_tree(context, g.bind("logic [69:0] w;", "$clog2(w)"));
    ASSERT_TRUE(clog);
    EXPECT_EQ(clog->width, 32u);
    EXPECT_TRUE(clog->is_signed);
    BindFixture h;
    ir::ExprPtr itor = build_expression_tree(context, h.bind("logic [7:0] a;", "$itor(a)"));
    ASSERT_TRUE(itor);
    EXPECT_EQ(itor->type, ir::ValueType::Real);
}

// Increments and assignments used as values become Assign nodes over a target tree; the value
// written is already of the target's type.
// next(N) and prev(N) follow the declaration order of the members, wrapping around; a value
// that is no member gives the type's default initial value.
TEST(ExpressionTree, EnumerationStepsFollowDeclarationOrder) {
    const std::string four = "typedef enum logic [1:0] {A = 2, B = 0, C = 3} e_t; e_t e;";
    const std::string two = "typedef enum bit [1:0] {P = 1, Q = 0} b_t; b_t b;";
    check_table({
        {four, "", "e.next()", "((e === 2'd2) ? 2'd0 : ((e === 2'd0) ? 2'd3 : ((e === 2'd3) ? 2'd2 : 2'bxx)))"},
        {four, "", "e.next(2)", "((e === 2'd2) ? 2'd3 : ((e === 2'd0) ? 2'd2 : ((e === 2'd3) ? 2'd0 : 2'bxx)))"},
        {four, "", "e.prev()", "((e === 2'd2) ? 2'd3 : ((e === 2'd0) ? 2'd2 : ((e === 2'd3) ? 2'd0 : 2'bxx)))"},
        {two, "", "b.prev()", "((b === 2'd1) ? 2'd0 : ((b === 2'd0) ? 2'd1 : 2'd0))"},
    });
}

TEST(ExpressionTree, AssignmentsInsideExpressionsBecomeAssignNodes) {
    check_table({
        {"int a;", "", "a++", "a++"},
        {"logic [7:0] v;", "", "--v", "(v = (v - 8'd1))"},
        {"logic [7:0] m [4]; int i;", "", "m[i++]", "m[i++]"},
        {"logic [7:0] a, b;", "", "(a += b)", "(a = (a + b))"},
        {"logic [7:0] a; logic [3:0] b;", "", "(a = b)", "(a = 8'(b))"},
        {"logic [7:0] v;", "", "(v[3:0] = 4'hf)", "(v[3:0] = 4'd15)"},
        {"real r;", "", "r--", "r--"},
    });
    BindFixture f;
    ir::ExprPtr post = build_expression_tree(context, f.bind("logic signed [5:0] s;", "s++"));
    ASSERT_TRUE(post);
    EXPECT_EQ(post->kind, ir::ExprKind::Assign);
    EXPECT_TRUE(post->postfix);
    EXPECT_EQ(post->width, 6u);
    EXPECT_TRUE(post->is_signed);
    EXPECT_EQ(post->operands[1]->width, 6u);
    EXPECT_TRUE(ir::has_side_effects(*post));
}

// Task arguments: inputs converted to the formal, outputs copied out from the formal into the
// actual's type, inouts read into the formal's type as well.
TEST(ExpressionTree, CallArgumentsCopyInAndOut) {
    BindFixture f;
    const auto& stmt = f.bind_stmt(
        "task automatic t(input logic [7:0] x, output logic signed [3:0] n, inout logic [3:0] p); endtask "
        "logic [3:0] a; logic [7:0] o; logic [15:0] q;",
        "t(a, o, q[7:0]);");
    const auto& call = stmt.as<sv::ExpressionStatement>().expr().as<sv::CallExpression>();
    ASSERT_TRUE(call.subroutine());
    const std::vector<ir::CallArgument> args = build_argument_trees(context, call, *call.subroutine());
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0].direction, ir::kArgInput);
    EXPECT_EQ(ir::to_text(*args[0].value), "8'(a)");
    EXPECT_EQ(args[1].direction, ir::kArgOutput);
    EXPECT_FALSE(args[1].value);
    EXPECT_EQ(ir::to_text(*args[1].target), "o");
    EXPECT_EQ(ir::to_text(*args[1].copy_out), "unsigned'(8'(__formal))");
    EXPECT_EQ(args[1].formal->width, 4u);
    EXPECT_TRUE(args[1].formal->is_signed);
    EXPECT_EQ(args[2].direction, ir::kArgInOut);
    EXPECT_EQ(ir::to_text(*args[2].target), "q[7:0]");
    EXPECT_EQ(ir::to_text(*args[2].value), "4'(q[7:0])");
    EXPECT_EQ(ir::to_text(*args[2].copy_out), "8'(__formal)");
}

// Chandles are values of their own: variables, null and their compares.
TEST(ExpressionTree, ChandlesAreValuesOfTheirOwn) {
    check_table({
        {"chandle h, g;", "", "h == g", "(h == g)"},
        {"chandle h;", "", "h != null", "(h != null)"},
        {"chandle h; chandle g;", "g", "h", "h"},
        {"chandle g;", "g", "null", "null"},
    });
    BindFixture f;
    ir::ExprPtr h = build_expression_tree(context, f.bind("chandle h;", "h"));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->type, ir::ValueType::Chandle);
    EXPECT_EQ(h->width, 64u);
}

// A ref argument is not copied: it names the actual, a variable or an array element of the
// formal's own type (IEEE 1800 13.5.2; the binder rejects other actuals).
TEST(ExpressionTree, RefArgumentsNameTheirActuals) {
    struct Case {
        const char* call;
        const char* target;
    };
    const std::vector<Case> cases = {
        {"r(a, b);", "a"},
        {"r(m[i], b);", "m[i]"},
        {"r(m[2], m[i]);", "m[2]"},
    };
    for (const Case& c : cases) {
        BindFixture f;
        const auto& stmt = f.bind_stmt(
            "task automatic r(ref logic [7:0] x, const ref logic [7:0] y); endtask "
            "logic [7:0] a, b; logic [7:0] m [0:3]; logic [15:0] w; logic [3:0] n; int i;",
            c.call);
        const auto& call = stmt.as<sv::ExpressionStatement>().expr().as<sv::CallExpression>();
        ASSERT_TRUE(call.subroutine()) << c.call;
        const std::vector<ir::CallArgument> args = build_argument_trees(context, call, *call.subroutine());
        ASSERT_EQ(args.size(), 2u) << c.call;
        EXPECT_EQ(args[0].direction, ir::kArgRef) << c.call;
        EXPECT_EQ(args[1].direction, ir::kArgRef) << c.call;
        EXPECT_EQ(ir::to_text(*args[0].target), c.target) << c.call;
        EXPECT_FALSE(args[0].value || args[0].copy_out) << c.call;
    }
}

// A function used as a value carries its ref arguments as reference operands naming the
// actuals: elements, strings and whole arrays whose dimensions run the formal's way (an array
// whose elements would pair up otherwise keeps the text path).
TEST(ExpressionTree, FunctionValuesCarryRefArguments) {
    const std::string decls =
        "function automatic logic [7:0] f(ref logic [7:0] x, const ref string s, ref logic [3:0] a [2]); return x; "
        "endfunction logic [7:0] m [0:3]; string t; logic [3:0] g [2]; logic [3:0] h [3:4]; logic [3:0] d [1:0]; "
        "int i;";
    check_table({
        {decls, "", "f(m[i], t, g)", "f((m[i] = __formal), (t = __formal), (g = __formal))"},
        {decls, "", "f(m[1], t, h)", "f((m[1] = __formal), (t = __formal), (h = __formal))"},
        {decls, "", "f(m[1], t, d)", ""},
    });
    BindFixture f;
    ir::ExprPtr call = build_expression_tree(context, f.bind(decls, "f(m[i], t, g)"));
    ASSERT_TRUE(call);
    for (const ir::ExprPtr& operand : call->operands) EXPECT_TRUE(ir::is_reference_argument(*operand));
    EXPECT_TRUE(ir::has_side_effects(*call));
}

// A case inside item is matched as `selector inside {item}`, both at the common width of the
// selector and every item (here 32 bits, from the unsized range bound).
TEST(ExpressionTree, CaseInsideItemsBecomeMatchConditions) {
    BindFixture f;
    const auto& stmt = f.bind_stmt("logic [7:0] a; logic [3:0] b; logic y;",
                                   "case (a) inside [1:b]: y = 0; 8'b1?0?_0000, 8'd7: y = 1; endcase")
                           .as<sv::CaseStatement>();
    std::vector<std::string> printed;
    for (const auto& item : stmt.items())
        for (const sv::Expression* label : item.expressions) {
            ir::ExprPtr match = build_case_inside_match(context, stmt.expr(), *label);
            printed.push_back(match ? ir::to_text(*match) : "");
        }
    EXPECT_EQ(printed, (std::vector<std::string>{"(32'(a) inside {[32'd1:32'(b)]})",
                                                 "(32'(a) inside {32'b0000000000000000000000001z0z0000})",
                                                 "(32'(a) inside {32'd7})"}));
}

}  // namespace
}  // namespace korvel::frontend
