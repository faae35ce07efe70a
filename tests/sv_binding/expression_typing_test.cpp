// Types, conversion placement and folded constants of bound expressions (IEEE 11.6, 11.8).

#include <gtest/gtest.h>

#include "bind_fixture.hpp"

namespace korvel::sv::test {
namespace {

// Binds single expressions and checks three printed views of the result: its tree with the
// inserted conversions, the shape of its type, and its folded constant. The first suites bind an
// expression on its own, while the assignment suite binds it towards a target t, whose width and
// type then shape the tree as well. Hand-written tests inspect what the tables leave out, such as
// compound assignments, output arguments, the syntax pointer of implicit nodes and names found in
// a package. The tables share these declarations, so a changed width or sign here changes many
// expected strings.
const char* kDecls = R"(
logic [7:0] a, b; logic signed [7:0] sa, sb; logic [15:0] w; int i; real r1, r2; logic s;
bit [7:0] ub; logic [7:0] v; logic [8:1] wv; int mem [4:7]; logic [3:0][7:0] p;
logic [1:0][3:0][7:0] q; string str; shortint si;
parameter int W = 8;
parameter [3:0] M = 4'b1010;
parameter int N = -1;
parameter logic [7:0] P = 8'hA5;
parameter ZERO = 0;
typedef enum logic [1:0] {IDLE, RUN, DONE} st_t;
st_t st;
typedef struct packed { logic [3:0] hi; logic [3:0] f; } ps_t;
ps_t ps;
typedef struct { int x; int y; } us_t;
us_t us;
)";

struct Case {
    const char* expr;
    // A conversion prints as conv, then the target width and u or s for signedness, then i for an
    // implicit one or e for a written cast: conv16ui(a) widens a to 16 unsigned bits implicitly,
    // while conv32se(r1) comes from int'(r1).
    const char* tree;
    // Width, signedness and number of states: 8u4 is 8 bits, unsigned and four-state, and int
    // gives 32s2. Real and string types print as words.
    const char* shape;
    // A dash means that no folded constant is present, which is not the same as not being
    // constant: the bare name W shows a dash, while W - 1 folds to 7.
    const char* constant;
};

class ExpressionTyping : public ::testing::TestWithParam<Case> {};

TEST_P(ExpressionTyping, KindTypeConversionsAndConstant) {
    const Case& c = GetParam();
    BindFixture f;
    const Expression& e = f.bind(kDecls, c.expr);
    EXPECT_TRUE(f.error_codes().empty()) << f.all_messages();
    EXPECT_EQ(tree(e), c.tree) << c.expr;
    EXPECT_EQ(shape(e.type()), c.shape) << c.expr;
    EXPECT_EQ(constant(e), c.constant) << c.expr;
}

// An operand's conversion depends on where it stands. In a + w both sides belong to the 16-bit
// context, so a is widened; in a << 2 the amount keeps its own type. In (sa + sb) + w the context
// reaches through the inner sum, so sa and sb are widened before they are added and a carry out of
// bit 7 is kept. Folding works in the final type: -8'd1 wraps to 255 in 8 unsigned bits. W / ZERO
// yields neither a constant nor an error.
INSTANTIATE_TEST_SUITE_P(
    Operators, ExpressionTyping,
    ::testing::Values(
        // Same-type operands: no conversion; the result keeps the operand type.
        Case{"a + b", "(a + b)", "8u4", "-"},
        // Context-determined widening of the narrower operand (IEEE 11.6.1).
        Case{"a + w", "(conv16ui(a) + w)", "16u4", "-"},
        // A 32-bit signed literal with an unsigned 8-bit operand: unsigned 32-bit operation.
        Case{"a + 1", "(conv32ui(a) + conv32ui(1))", "32u4", "-"},
        // Mixed signedness is unsigned (IEEE 11.8.1); both converted to the common type.
        Case{"sa + ub", "(conv8ui(sa) + conv8ui(ub))", "8u4", "-"},
        Case{"sa < ub", "(conv8ui(sa) < conv8ui(ub))", "1u4", "-"},
        Case{"ub < sa", "(conv8ui(ub) < conv8ui(sa))", "1u4", "-"},
        Case{"a < b", "(a < b)", "1u4", "-"},
        Case{"a == w", "(conv16ui(a) == w)", "1u4", "-"},
        Case{"a === b", "(a === b)", "1u2", "-"},
        Case{"sa * sb", "(sa * sb)", "8s4", "-"},
        Case{"i * 3", "(i * 3)", "32s2", "-"},
        Case{"si + i", "(conv32si(si) + i)", "32s2", "-"},
        // Shift amounts and exponents are self-determined and never converted.
        Case{"a << 2", "(a << 2)", "8u4", "-"},
        Case{"sa >>> 2", "(sa >>> 2)", "8s4", "-"},
        Case{"a ** 2", "(a ** 2)", "8u4", "-"},
        // Logical and reduction operands are self-determined; one-bit results.
        Case{"a && w", "(a && w)", "1u4", "-"},
        Case{"&a", "(&a)", "1u4", "-"},
        Case{"~a", "(~a)", "8u4", "-"},
        Case{"!a", "(!a)", "1u4", "-"},
        // Real operands make the others real.
        Case{"r1 + r2", "(r1 + r2)", "real", "-"},
        Case{"r1 * a", "(r1 * convreali(a))", "real", "-"},
        Case{"r1 < r2", "(r1 < r2)", "1u2", "-"},
        // Folding after propagation, in the final type.
        Case{"2 + 3", "(2 + 3)", "32s2", "5"},
        Case{"-1", "(-1)", "32s2", "-1"},
        Case{"-8'd1", "(-8'd1)", "8u2", "255"},
        Case{"~4'b0000", "(~4'd0)", "4u2", "15"},
        Case{"W - 1", "(W - 1)", "32s2", "7"},
        Case{"W / ZERO", "(W / ZERO)", "32s2", "-"},
        Case{"4'b10x1 + 1", "(conv32ui(4'dx) + conv32ui(1))", "32u4", "x"},
        // An unsigned context makes the operators below it unsigned, down to their operands
        // (IEEE 11.8.2): the signed sum zero-extends, >>> shifts in zeros.
        Case{"(sa + sb) + w", "((conv16ui(sa) + conv16ui(sb)) + w)", "16u4", "-"},
        Case{"(sa >>> 2) < a", "((conv8ui(sa) >>> 2) < a)", "1u4", "-"},
        Case{"(sa >>> 2) < sb", "((sa >>> 2) < sb)", "1u4", "-"},
        // A shift by an amount with x or z bits is all x.
        Case{"8'd190 << 3'b1x1", "(conv8ui(8'd190) << 3'dx)", "8u4", "x"},
        // Conditional: branches take the operator's width.
        // A four-state condition makes the result four-state (an x condition merges into x).
        Case{"s ? 5 : i", "(s ? conv32si(5) : conv32si(i))", "32s4", "-"},
        Case{"i[0] ? 5 : i", "(i[0] ? 5 : i)", "32s2", "-"},
        Case{"s ? a : w", "(s ? conv16ui(a) : w)", "16u4", "-"},
        Case{"1 ? 8'd5 : 8'd7", "(1 ? 8'd5 : 8'd7)", "8u2", "5"},
        Case{"i inside {1, 3, [5:7]}", "(i inside {1, 3, [5:7]})", "1u2", "-"},
        // Names: parameters and enum values keep their own types.
        Case{"W", "W", "32s2", "-"},
        Case{"M", "M", "4u4", "-"},
        Case{"RUN", "RUN", "2u4", "-"}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// Indexing a packed array keeps the dimensions below the index: p[2] is 8 bits, and p[2:1] is two
// such elements, 16 bits. P is 8'hA5, so P[3:0] folds to 5 and P[7:4] to 10. {2{4'd3}} repeats the
// bits as 0011_0011, which is 51. Concatenation operands are self-determined, hence no conversions
// in {a, w}. A zero replication contributes nothing and disappears from the tree, leaving {a}.
INSTANTIATE_TEST_SUITE_P(
    SelectsAndConcatenations, ExpressionTyping,
    ::testing::Values(Case{"v[3]", "v[3]", "1u4", "-"}, Case{"v[i]", "v[i]", "1u4", "-"},
                      Case{"v[7:4]", "v[7:4]", "4u4", "-"}, Case{"v[i+:4]", "v[i+:4]", "4u4", "-"},
                      Case{"v[i-:4]", "v[i-:4]", "4u4", "-"}, Case{"wv[3]", "wv[3]", "1u4", "-"},
                      Case{"mem[5]", "mem[5]", "32s2", "-"}, Case{"p[2]", "p[2]", "8u4", "-"},
                      Case{"p[2:1]", "p[2:1]", "16u4", "-"}, Case{"q[1][2]", "q[1][2]", "8u4", "-"},
                      // Range selects of constants fold; bit selects are not folded kinds.
                      Case{"P[3:0]", "P[3:0]", "4u4", "5"}, Case{"P[7:4]", "P[7:4]", "4u4", "10"},
                      Case{"P[2]", "P[2]", "1u4", "-"},
                      Case{"ps.f", "ps.f", "4u4", "-"}, Case{"us.y", "us.y", "32s2", "-"},
                      Case{"{a, 1'b0}", "{a, 1'd0}", "9u4", "-"}, Case{"{a, w}", "{a, w}", "24u4", "-"},
                      Case{"{4{a}}", "{4{a}}", "32u4", "-"}, Case{"{2{4'd3}}", "{2{4'd3}}", "8u2", "51"},
                      Case{"{W{1'b1}}", "{W{1'd1}}", "8u2", "255"},
                      Case{"{<<8{a, b}}", "{<<8{a, b}}", "16u4", "-"}, Case{"{>>{a, b}}", "{>>{a, b}}", "16u4", "-"},
                      Case{"{a, {0{b}}}", "{a}", "8u4", "-"}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// $bits(a) folds because it needs only the type, while $clog2(a) needs the variable's value and
// does not. A size cast gives its operand a context: 16'(a + b) widens both operands first, so 255
// + 255 gives 510 and not 254. P is 1010_0101, hence four ones, and $unsigned(-4'sd1) reads the
// bits 1111 as 15. Method calls print with the receiver as an argument, as in next(st).
INSTANTIATE_TEST_SUITE_P(
    CallsAndCasts, ExpressionTyping,
    ::testing::Values(Case{"$clog2(W)", "$clog2(W)", "32s2", "3"}, Case{"$clog2(a)", "$clog2(a)", "32s2", "-"},
                      Case{"$bits(a)", "$bits(a)", "32s2", "8"}, Case{"$bits(logic [3:0])", "$bits(type(logic[3:0]))", "32s2", "4"},
                      Case{"$bits(us)", "$bits(us)", "32s2", "64"}, Case{"$size(p)", "$size(p)", "32s2", "4"},
                      Case{"$left(wv)", "$left(wv)", "32s2", "8"}, Case{"$countones(P)", "$countones(P)", "32s2", "4"},
                      Case{"$signed(a)", "$signed(a)", "8s4", "-"}, Case{"$unsigned(-4'sd1)", "$unsigned((-4'd1))", "4u2", "15"},
                      Case{"$time", "$time()", "64u4", "-"}, Case{"$random", "$random()", "32s2", "-"},
                      Case{"st.next()", "next(st)", "2u4", "-"}, Case{"st.num()", "num(st)", "32s2", "3"},
                      Case{"st.first()", "first(st)", "2u4", "0"}, Case{"st.name()", "name(st)", "string", "-"},
                      Case{"str.len()", "len(str)", "32s2", "-"},
                      Case{"int'(r1)", "conv32se(r1)", "32s2", "-"}, Case{"real'(i)", "convreale(i)", "real", "-"},
                      Case{"signed'(a)", "conv8se(a)", "8s4", "-"}, Case{"16'(a)", "conv16ue(a)", "16u4", "-"},
                      Case{"4'(a)", "conv4ue(a)", "4u4", "-"}, Case{"16'(a + b)", "conv16ue((conv16ui(a) + conv16ui(b)))", "16u4", "-"},
                      Case{"st_t'(1)", "conv2ue(1)", "2u4", "1"}, Case{"int'(W)", "conv32se(W)", "32s2", "8"}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// Assignment-like contexts: the right side is widened to max(left, right) and converted to the
// left type when they differ (IEEE 10.7, 11.6).
struct AssignCase {
    const char* decl;  // declares `t`
    const char* expr;
    // Tree of the right side alone, with any conversion to the type of t outermost.
    const char* tree;
    const char* constant;
};

class AssignmentContext : public ::testing::TestWithParam<AssignCase> {};

TEST_P(AssignmentContext, RightSideConversions) {
    const AssignCase& c = GetParam();
    BindFixture f;
    // The case's declaration is appended to the shared ones, so t may use us_t or st_t, and any
    // name it adds must not clash with theirs.
    const Expression& e = f.bind_into(std::string(kDecls) + c.decl, "t", c.expr);
    EXPECT_TRUE(f.error_codes().empty()) << f.all_messages();
    EXPECT_EQ(tree(e), c.tree) << c.expr;
    // Applies even where the tree shows no conversion: the bound expression must end in the type
    // of t, not just in one of equal width.
    EXPECT_TRUE(e.type().is_matching(f.type_of("t"))) << c.expr;
    EXPECT_EQ(constant(e), c.constant) << c.expr;
}

// Extension comes before a change of sign. sa into 16 unsigned bits first becomes 16 signed bits,
// so 8'hFF turns into 16'hFFFF; the reverse order would give 16'h00FF. A wider right side is
// computed in full and cut last: w + a is a 16-bit sum, then reduced to 8. '1 takes its width from
// the context, 8 in a + '1 and 70 for the 70-bit target. Keyed patterns print in field or index
// order with default filling the gaps, so '{0: 5, default: 0} becomes 5, 0, 0, 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssignmentContext,
    ::testing::Values(AssignCase{"logic [15:0] t;", "a + b", "(conv16ui(a) + conv16ui(b))", "-"},
                      AssignCase{"logic [7:0] t;", "w", "conv8ui(w)", "-"},
                      AssignCase{"logic [7:0] t;", "w + a", "conv8ui((w + conv16ui(a)))", "-"},
                      AssignCase{"logic [15:0] t;", "sa", "conv16ui(conv16si(sa))", "-"},
                      AssignCase{"logic signed [15:0] t;", "a", "conv16si(conv16ui(a))", "-"},
                      AssignCase{"int t;", "8'd5", "conv32si(conv32ui(8'd5))", "5"},
                      AssignCase{"logic [3:0] t;", "'1", "'1:4", "-"},
                      AssignCase{"logic [69:0] t;", "'1", "'1:70", "-"},
                      AssignCase{"logic [7:0] t;", "a + '1", "(a + '1:8)", "-"},
                      AssignCase{"real t;", "i", "convreali(i)", "-"},
                      AssignCase{"int t;", "r1", "conv32si(r1)", "-"},
                      AssignCase{"string t;", "\"abc\"", "convstringi(\"abc\")", "\"abc\""},
                      AssignCase{"st_t t;", "DONE", "DONE", "-"},
                      AssignCase{"logic [7:0] t;", "s ? a : 4'd3", "(s ? a : conv8ui(4'd3))", "-"},
                      // Two branches of one enum type keep it (IEEE 6.19.3); a pattern branch
                      // takes the assigned type as its context.
                      AssignCase{"st_t t;", "s ? RUN : DONE", "(s ? RUN : DONE)", "-"},
                      AssignCase{"st_t t;", "(s) ? IDLE : (s ? st : RUN)", "(s ? IDLE : (s ? st : RUN))", "-"},
                      AssignCase{"typedef logic [2:0] b3_t; typedef enum b3_t {E0, E5 = 5} e3_t; e3_t t;",
                                 "s ? E0 : E5", "(s ? E0 : E5)", "-"},
                      AssignCase{"us_t t;", "s ? '{x: 1, y: 2} : '{default: 0}", "(s ? '{1, 2} : '{0, 0})", "-"},
                      AssignCase{"us_t t;", "s ? us : '{default: 3}", "(s ? us : '{3, 3})", "-"},
                      AssignCase{"ps_t t;", "s ? '{hi: 1, f: 2} : ps", "(s ? '{conv4ui(1), conv4ui(2)} : ps)", "-"},
                      AssignCase{"logic [15:0] t;", "{a, b}", "{a, b}", "-"},
                      AssignCase{"logic [7:0] t [0:1];", "'{a, b}", "'{a, b}", "-"},
                      AssignCase{"us_t t;", "'{x: 1, y: 2}", "'{1, 2}", "-"},
                      AssignCase{"us_t t;", "'{default: 7}", "'{7, 7}", "-"},
                      AssignCase{"int t [4];", "'{2{1, 2}}", "'{2{1, 2}}", "-"},
                      AssignCase{"int t [4];", "'{0: 5, default: 0}", "'{5, 0, 0, 0}", "-"}),
    [](const ::testing::TestParamInfo<AssignCase>& info) { return "case" + std::to_string(info.index); });

TEST(AssignmentContext, CompoundAssignmentShape) {
    BindFixture f;
    const Statement& s = f.bind_stmt(kDecls, "a += 1;");
    ASSERT_EQ(s.kind, StatementKind::ExpressionStatement) << f.all_messages();
    const Expression& e = s.as<ExpressionStatement>().expr();
    ASSERT_EQ(e.kind, ExpressionKind::Assignment);
    auto& a = e.as<AssignmentExpression>();
    EXPECT_EQ(a.op(), BinaryOperator::Add);
    // The left side appears as lref rather than as a second copy of a. The literal 1 is 32 bits
    // wide, so the sum is done in 32 unsigned bits and then cut to 8: 255 + 1 gives 256, stored as
    // 0.
    EXPECT_EQ(tree(a.right()), "conv8ui((conv32ui(lref) + conv32ui(1)))");
    // Implicit nodes carry no syntax.
    EXPECT_EQ(a.right().syntax(), nullptr);
    // Unwraps the outer narrowing conversion, then the widening one around the left operand, to
    // confirm that the printed lref is an LValueReference node.
    const Expression& bin = a.right().as<ConversionExpression>().operand();
    EXPECT_EQ(bin.kind, ExpressionKind::BinaryOp);
    EXPECT_EQ(bin.as<BinaryExpression>().left().as<ConversionExpression>().operand().kind,
              ExpressionKind::LValueReference);
}

TEST(AssignmentContext, OutputArgumentsBindAsAssignments) {
    BindFixture f;
    std::string decls = std::string(kDecls) +
                        "function automatic void get(input int x, output logic [15:0] o, input int d = 3);"
                        " o = x; endfunction\n";
    const Statement& s = f.bind_stmt(decls, "get(1, a);");
    ASSERT_TRUE(f.error_codes().empty()) << f.all_messages();
    const Expression& call = s.as<ExpressionStatement>().expr();
    ASSERT_EQ(call.kind, ExpressionKind::Call);
    // The omitted third argument does not shorten the list, which has one entry per formal, in
    // order. For the output o data flows the other way, so its entry assigns to a, with empty
    // standing for the 16-bit value of o, cut to the 8 bits of a.
    auto args = call.as<CallExpression>().arguments();
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(tree(*args[0]), "1");
    // Output actual: Assignment{actual, Conversion*(EmptyArgument of the formal type)}.
    EXPECT_EQ(tree(*args[1]), "a = conv8ui(empty)");
    // Default value filled in.
    EXPECT_EQ(tree(*args[2]), "3");
    EXPECT_EQ(call.as<CallExpression>().get_subroutine_name(), "get");
}

TEST(ExpressionSyntax, ExplicitNodesKeepSyntaxImplicitOnesDoNot) {
    BindFixture f;
    const Expression& e = f.bind(kDecls, "a + w");
    ASSERT_EQ(e.kind, ExpressionKind::BinaryOp);
    EXPECT_NE(e.syntax(), nullptr);
    auto& b = e.as<BinaryExpression>();
    EXPECT_EQ(b.left().kind, ExpressionKind::Conversion);
    EXPECT_EQ(b.left().syntax(), nullptr);
    // Only the wrapper is implicit; the a inside it was written in the source and keeps its
    // syntax.
    EXPECT_NE(b.left().as<ConversionExpression>().operand().syntax(), nullptr);
    // Even without syntax the conversion has a source range, so a message about it can still be
    // located.
    EXPECT_TRUE(b.left().source_range().valid());
}

TEST(ExpressionSyntax, LiteralTyping) {
    struct L {
        const char* text;
        const char* shape;
        const char* value;
    };
    // Unsized decimal: 32-bit signed; based unsized: 32-bit unsigned; sized as written;
    // two-state unless a digit is x/z/?.
    for (L l : {L{"5", "32s2", "5"}, L{"'h5", "32u2", "5"}, L{"8'd255", "8u2", "255"}, L{"8'sd255", "8s2", "-1"},
                L{"4'b10x1", "4u4", "x"}, L{"4'bzzzz", "4u4", "z"}, L{"32'hFFFFFFFF", "32u2", "4294967295"},
                L{"'sh8", "32s2", "8"}, L{"1'b1", "1u2", "1"}}) {
        BindFixture f;
        // Empty declarations suffice, since a literal refers to no name.
        const Expression& e = f.bind("", l.text);
        ASSERT_EQ(e.kind, ExpressionKind::IntegerLiteral) << l.text;
        EXPECT_EQ(shape(e.type()), l.shape) << l.text;
        // Values print in decimal by the literal's own sign: 8'sd255 has all eight bits set and so
        // reads as -1. One x digit among known ones, as in 4'b10x1, turns the whole decimal text
        // into x.
        EXPECT_EQ(e.as<IntegerLiteral>().value().to_string(LiteralBase::Decimal), l.value) << l.text;
    }
    BindFixture f;
    const Expression& r = f.bind("", "2.5");
    ASSERT_EQ(r.kind, ExpressionKind::RealLiteral);
    EXPECT_DOUBLE_EQ(r.as<RealLiteral>().value(), 2.5);
}

TEST(ExpressionSyntax, HierarchicalAndPackageNames) {
    BindFixture f;
    // Set before bind, because pkg must be known when the expression is bound.
    f.set_prelude("package pkg; parameter int K = 12; function automatic int twice(int x); return 2 * x; endfunction endpackage");
    const Expression& k = f.bind("", "pkg::K + 1");
    EXPECT_TRUE(f.error_codes().empty()) << f.all_messages();
    EXPECT_EQ(constant(k), "13");
    BindFixture g;
    g.set_prelude("package pkg; function automatic int twice(int x); return 2 * x; endfunction endpackage");
    // The call is bound with BindFlags::Constant and yields 2 * 21 = 42, whereas K + 1 above folds
    // to 13 without the flag.
    const Expression& c = g.bind("", "pkg::twice(21)", BindFlags::Constant);
    EXPECT_TRUE(g.error_codes().empty()) << g.all_messages();
    ASSERT_EQ(c.kind, ExpressionKind::Call);
    EXPECT_EQ(c.as<CallExpression>().get_subroutine_name(), "twice");
    EXPECT_EQ(constant(c), "42");
}

}  // namespace
}  // namespace korvel::sv::test
