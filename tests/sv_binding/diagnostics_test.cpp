// Illegal expressions and statements: each gets its located error, never a crash.

#include <gtest/gtest.h>

#include "bind_fixture.hpp"

namespace korvel::sv::test {
namespace {

// Binds illegal SystemVerilog fragments against one shared set of declarations and checks what the
// binder reports. A table case goes through a fresh fixture as an expression or a statement, and
// must leave a node marked bad, the expected code as first error and a valid location on its
// errors. Separate tests cover what the table cannot state: a task called from a function, an
// unknown system name that only warns, ref actuals that are accepted, and a bad operand that must
// not cause further errors.
const char* kDecls = R"(
logic [7:0] a, v; real r1, r2; string s1; int i;
parameter int W = 8;
typedef enum logic [1:0] {IDLE, RUN} st_t;
st_t st;
typedef struct { int x; int y; } pt_t;
pt_t pt;
function automatic int f(input int x); return x; endfunction
function automatic void g(output int o); o = 1; endfunction
function automatic void vf(); endfunction
task automatic t1(); endtask
function automatic int calls_task(); t1(); return 0; endfunction
task automatic rt(ref logic [7:0] x); endtask
logic [7:0] m [0:3]; logic [3:0] n; logic [15:0] w; bit [7:0] b8; logic signed [7:0] s8;
typedef logic [7:0] byte_t; byte_t bt; logic [0:7] rev;
)";

struct BadCase {
    const char* text;  // an expression, or a statement when it ends with ';'
    // Name of the first error expected; later errors from the same input are not compared, so a
    // case may produce more than one.
    const char* code;
};

class IllegalInputs : public ::testing::TestWithParam<BadCase> {};

TEST_P(IllegalInputs, ReportLocatedError) {
    const BadCase& c = GetParam();
    BindFixture f;
    std::string text = c.text;
    bool bad_node;
    // The text alone picks the entry point, so a statement case that lost its trailing semicolon
    // would be bound as an expression instead.
    if (!text.empty() && text.back() == ';') {
        bad_node = f.bind_stmt(kDecls, text).bad();
    } else {
        bad_node = f.bind(kDecls, text).bad();
    }
    std::vector<std::string> codes = f.error_codes();
    // Stops here when nothing was reported, because front() on an empty vector is undefined.
    ASSERT_FALSE(codes.empty()) << text;
    EXPECT_EQ(codes.front(), c.code) << text << "\n" << f.all_messages();
    EXPECT_TRUE(bad_node) << text;
    // Only errors need a valid location here; other severities are passed over.
    for (const Diagnostic& d : f.diags())
        if (d.is_error()) EXPECT_TRUE(d.location.valid()) << text << ": " << d.format_message();
}

// Several ref cases isolate one difference from the formal's logic [7:0]: n is 4 bits wide, b8 is
// two-state, s8 is signed. w[7:0] has the right width, states and sign but is a part of another
// variable, so it gets the not-a-variable code instead of the type code. Cases are named by index,
// so inserting one renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IllegalInputs,
    ::testing::Values(BadCase{"foo + 1", "UndeclaredIdentifier"}, BadCase{"r1 & r2", "InvalidBinaryOperands"},
                      BadCase{"s1 + 1", "InvalidBinaryOperands"}, BadCase{"~r1", "InvalidOperandType"},
                      BadCase{"{3'b1, r1}", "InvalidOperandType"}, BadCase{"{-1{a}}", "NegativeReplication"},
                      BadCase{"{i{a}}", "ExpressionNotConstant"}, BadCase{"f(1, 2)", "WrongArgumentCount"},
                      BadCase{"f()", "WrongArgumentCount"}, BadCase{"f(.y(1))", "UnknownNamedArgument"},
                      BadCase{"v[i:0]", "ExpressionNotConstant"}, BadCase{"a.foo", "UnknownMember"},
                      BadCase{"pt.z", "UnknownMember"}, BadCase{"st.bogus()", "UnknownMember"},
                      BadCase{"r1[0]", "InvalidOperandType"}, BadCase{"v[i+:0]", "InvalidDimension"},
                      // The overflowing bound is then read as the most negative 64-bit
                      // integer: the select's width must be worked out without overflow.
                      BadCase{"v[31:1e999]", "RealLiteralOverflow"},
                      BadCase{"'{1, 2}", "AssignmentPatternNoContext"}, BadCase{"$clog2(1, 2)", "WrongArgumentCount"},
                      BadCase{"signed'(r1)", "BadCast"}, BadCase{"a + st_t", "NotAValue"},
                      BadCase{"g(1);", "OutputArgNotLValue"}, BadCase{"W = 3;", "AssignToConstant"},
                      BadCase{"RUN = IDLE;", "AssignToConstant"}, BadCase{"st = 1;", "IncompatibleAssignment"},
                      BadCase{"i = vf();", "VoidUsedAsValue"}, BadCase{"pt = 5;", "IncompatibleAssignment"},
                      BadCase{"pt = '{1, 2, 3};", "PatternCountMismatch"}, BadCase{"s1 = a;", "IncompatibleAssignment"},
                      BadCase{"{a, 1'b0} = 9'd0;", "NotAnLValue"}, BadCase{"f(1) = 2;", "NotAnLValue"},
                      BadCase{"if (pt) a = 1;", "InvalidOperandType"}, BadCase{"-> a;", "InvalidOperandType"},
                      // ?: has the enum type only when both branches have it.
                      BadCase{"st = a[0] ? RUN : 2'd1;", "IncompatibleAssignment"},
                      BadCase{"pt = a[0] ? '{1, 2} : 5;", "InvalidBinaryOperands"},
                      // A ref actual is storage of its own, of a type equivalent to the formal's.
                      BadCase{"rt(n);", "RefArgTypeMismatch"}, BadCase{"rt(i);", "RefArgTypeMismatch"},
                      BadCase{"rt(b8);", "RefArgTypeMismatch"}, BadCase{"rt(s8);", "RefArgTypeMismatch"},
                      BadCase{"rt(w[7:0]);", "RefArgNotVariable"}, BadCase{"rt(w[i+:8]);", "RefArgNotVariable"},
                      BadCase{"rt({n, n});", "RefArgNotVariable"}, BadCase{"rt(m);", "RefArgTypeMismatch"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return "case" + std::to_string(info.index); });

// Other tests here declare calls_task too and expect no errors, so the declaration alone must stay
// silent; the error has to come from binding the call with BindFlags::Constant.
TEST(IllegalInputs, TaskCalledFromFunction) {
    BindFixture f;
    f.bind(kDecls, "calls_task()", BindFlags::Constant);
    EXPECT_TRUE(f.has(DiagCode::TaskInFunction)) << f.all_messages();
}

TEST(IllegalInputs, UnknownSystemNameIsAWarningOnly) {
    BindFixture f;
    const Statement& s = f.bind_stmt(kDecls, "$my_user_task(a, 1);");
    EXPECT_FALSE(s.bad());
    EXPECT_TRUE(f.has(DiagCode::UnknownSystemName));
    // error_codes() leaves warnings out, so it is empty even though has() just found the
    // diagnostic.
    EXPECT_TRUE(f.error_codes().empty()) << f.all_messages();
    const Expression& call = s.as<ExpressionStatement>().expr();
    EXPECT_EQ(call.as<CallExpression>().get_subroutine_kind(), SubroutineKind::Task);
}

// Equivalent types (IEEE 1800 6.22.2) bind by reference: a typedef, another bit order, an
// array element.
TEST(IllegalInputs, RefActualsOfEquivalentTypesBind) {
    // Each actual is 8 bits, unsigned and four-state like the formal. rev is declared [0:7]
    // against [7:0], which changes the bit numbering but not the equivalence, and m[i] shows that
    // the index need not be constant.
    for (const char* call : {"rt(a);", "rt(bt);", "rt(rev);", "rt(m[i]);", "rt(m[2]);"}) {
        BindFixture f;
        EXPECT_FALSE(f.bind_stmt(kDecls, call).bad()) << call;
        EXPECT_TRUE(f.error_codes().empty()) << call << "\n" << f.all_messages();
    }
}

TEST(IllegalInputs, OneErrorDoesNotCascade) {
    BindFixture f;
    f.bind(kDecls, "(foo + 1) * (a + 2) - v");
    // The undeclared foo spoils the sum, product and difference around it, yet comparing the
    // entire list proves that none of them adds a second error.
    EXPECT_EQ(f.error_codes(), std::vector<std::string>{"UndeclaredIdentifier"});
}

}  // namespace
}  // namespace korvel::sv::test
