// The constant evaluator: constant contexts, assignment patterns, constant functions with
// statements, and the limits that end runaway evaluation with an error.

#include <gtest/gtest.h>

#include "bind_fixture.hpp"

namespace korvel::sv::test {
namespace {

// Declarations shared by the tests below. The values of odd_t are out of numeric order, so first,
// next and prev can only pass by following declaration order. The functions clog, rev and
// swap_bytes return by assigning to their own name, the last two piece by piece, while others use
// `return`. The functions spin, forever_spin and deep never finish by themselves and may only be
// called where a limit is expected to stop them.
const char* kFunctions = R"(
typedef struct { int x; int y; } pt_t;
typedef enum logic [2:0] {C = 5, A = 1, B = 3} odd_t;
parameter int W = 8;
parameter int T [4] = '{1, 2, 3, 4};
function automatic int fact(int n);
  if (n <= 1) return 1;
  return n * fact(n - 1);
endfunction
function automatic int sum_to(int n);
  int s = 0;
  for (int k = 1; k <= n; k++) s += k;
  return s;
endfunction
function automatic integer clog(input integer v);
  integer r;
  r = 0;
  v = v - 1;
  while (v > 0) begin
    r = r + 1;
    v = v >> 1;
  end
  clog = r;
endfunction
function automatic [7:0] rev(input [7:0] x);
  for (int k = 0; k < 8; k++) rev[k] = x[7 - k];
endfunction
function automatic int pick(int sel);
  case (sel)
    0, 1: return 10;
    2: return 20;
    default: return -1;
  endcase
endfunction
function automatic int odd_sum(int n);
  int s = 0;
  int k = 0;
  do begin
    k++;
    if (k % 2 == 0) continue;
    if (k > n) break;
    s += k;
  end while (k < 100);
  return s;
endfunction
function automatic int rep(int n);
  int s = 1;
  repeat (n) s = s * 2;
  return s;
endfunction
function automatic int spin(int n);
  while (1) n++;
  return n;
endfunction
function automatic int forever_spin(int n);
  forever n = n + 1;
endfunction
function automatic int deep(int n);
  return deep(n + 1);
endfunction
function automatic int arr_sum(int n);
  int a [4];
  int s = 0;
  foreach (a[i]) a[i] = i * n;
  foreach (a[j]) s += a[j];
  return s;
endfunction
function automatic pt_t mkpt(int v);
  pt_t p;
  p.x = v;
  p.y = v + 1;
  return p;
endfunction
function automatic void set_out(input int v, output int o);
  o = v * 3;
endfunction
function automatic int use_out(int v);
  int r;
  set_out(v, r);
  return r + 1;
endfunction
function automatic logic [15:0] swap_bytes(logic [15:0] v);
  swap_bytes[7:0] = v[15:8];
  swap_bytes[15:8] = v[7:0];
endfunction
)";

// `value` is the text that constant() yields, not source syntax: decimal without width, aggregates
// as "'{1, 2}", and strings with their quotes.
struct ConstCase {
    const char* expr;
    const char* value;
};

class ConstantFunctions : public ::testing::TestWithParam<ConstCase> {};

// Each case gets its own fixture, so neither declarations nor diagnostics carry over. The error
// check prints the messages, which explain a missing value better than the "-" in the comparison
// after it.
TEST_P(ConstantFunctions, Evaluate) {
    const ConstCase& c = GetParam();
    BindFixture f;
    const Expression& e = f.bind(kFunctions, c.expr, BindFlags::Constant);
    EXPECT_TRUE(f.error_codes().empty()) << c.expr << "\n" << f.all_messages();
    EXPECT_EQ(constant(e), c.value) << c.expr;
}

// Some results worked out: odd_sum(7) skips even k, adds 1, 3, 5 and 7, and breaks at 9, giving
// 16. For clog(17), v starts at 16 and takes five shifts to reach 0, while clog(16) starts at 15
// and takes four. arr_sum(2) adds 0, 2, 4 and 6. swap_bytes turns 0x1234 into 0x3412, which is
// 13330. B is declared last, so B.next() wraps around to C, which is 5, and A.prev() is C as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstantFunctions,
    ::testing::Values(ConstCase{"fact(5)", "120"}, ConstCase{"fact(10) / fact(8)", "90"},
                      ConstCase{"sum_to(10)", "55"}, ConstCase{"clog(17)", "5"}, ConstCase{"clog(16)", "4"},
                      ConstCase{"rev(8'b00000011)", "192"}, ConstCase{"pick(1)", "10"}, ConstCase{"pick(2)", "20"},
                      ConstCase{"pick(7)", "-1"}, ConstCase{"odd_sum(7)", "16"}, ConstCase{"rep(5)", "32"},
                      ConstCase{"arr_sum(2)", "12"}, ConstCase{"mkpt(4).y", "5"}, ConstCase{"use_out(5)", "16"},
                      ConstCase{"swap_bytes(16'h1234)", "13330"}, ConstCase{"fact(W - 5) + W", "14"},
                      ConstCase{"$clog2(fact(4))", "5"},
                      // Assignment patterns, casts and selects in constant contexts.
                      ConstCase{"pt_t'{x: 1, y: 2}", "'{1, 2}"}, ConstCase{"pt_t'{default: 3}", "'{3, 3}"},
                      ConstCase{"pt_t'{int: 9}", "'{9, 9}"},
                      ConstCase{"odd_t'(3)", "3"}, ConstCase{"B.next()", "5"}, ConstCase{"C.next()", "1"},
                      ConstCase{"A.prev()", "5"}, ConstCase{"B.name()", "\"B\""}, ConstCase{"C.first()", "5"},
                      ConstCase{"\"ab\" == \"ab\"", "1"}, ConstCase{"T[2] * 10", "30"}, ConstCase{"T", "'{1, 2, 3, 4}"}, ConstCase{"{8'd1, 8'd2}[15:8]", "1"}),
    [](const ::testing::TestParamInfo<ConstCase>& info) { return "case" + std::to_string(info.index); });

TEST(ConstantLimits, EndlessLoopStopsWithAnError) {
    BindFixture f;
    // Limits have to be set before bind, because evaluation happens during that call.
    f.env().limits.max_steps = 20000;
    const Expression& e = f.bind(kFunctions, "spin(0)", BindFlags::Constant);
    // A stopped evaluation leaves no partial value behind.
    EXPECT_EQ(e.get_constant(), nullptr);
    EXPECT_TRUE(f.has(DiagCode::ConstEvalStepLimit)) << f.all_messages();
    // One report for the evaluation, not one per step.
    size_t n = 0;
    // Adds 1 for each matching diagnostic, since the comparison converts to 0 or 1.
    for (const Diagnostic& d : f.diags()) n += d.code == DiagCode::ConstEvalStepLimit;
    EXPECT_EQ(n, 1u);
}

// A `forever` loop has no condition to evaluate, so this checks that its iterations count towards
// the limit too.
TEST(ConstantLimits, ForeverLoopStopsWithAnError) {
    BindFixture f;
    f.env().limits.max_steps = 5000;
    f.bind(kFunctions, "forever_spin(0)", BindFlags::Constant);
    EXPECT_TRUE(f.has(DiagCode::ConstEvalStepLimit)) << f.all_messages();
}

// Leaves the limits untouched: the default has to be finite, or this test would hang.
TEST(ConstantLimits, DefaultStepLimitEndsEndlessLoop) {
    BindFixture f;
    f.bind(kFunctions, "spin(0)", BindFlags::Constant);
    EXPECT_TRUE(f.has(DiagCode::ConstEvalStepLimit)) << f.all_messages();
}

// With default limits, endless recursion must run into the call depth limit, and the report must
// name that limit.
TEST(ConstantLimits, RunawayRecursionStopsAtTheDepthLimit) {
    BindFixture f;
    const Expression& e = f.bind(kFunctions, "deep(0)", BindFlags::Constant);
    EXPECT_EQ(e.get_constant(), nullptr);
    EXPECT_TRUE(f.has(DiagCode::ConstEvalDepthLimit)) << f.all_messages();
}

// Pins the exact boundary. fact(4) has four calls active at its deepest, for n = 4, 3, 2 and 1,
// and passes with a limit of 4; fact(5) needs a fifth. The outermost call therefore counts, and
// reaching the limit is still allowed.
TEST(ConstantLimits, DepthLimitIsConfigurable) {
    BindFixture f;
    f.env().limits.max_call_depth = 4;
    f.bind(kFunctions, "fact(4)", BindFlags::Constant);
    EXPECT_TRUE(f.error_codes().empty()) << f.all_messages();
    // A new fixture keeps the declarations from being entered twice and starts with no
    // diagnostics.
    BindFixture g;
    g.env().limits.max_call_depth = 4;
    g.bind(kFunctions, "fact(5)", BindFlags::Constant);
    EXPECT_TRUE(g.has(DiagCode::ConstEvalDepthLimit)) << g.all_messages();
}

TEST(ConstantContext, EveryEvaluatedSubexpressionCarriesItsValue) {
    BindFixture f;
    const Expression& e = f.bind("parameter int W = 8;", "W * 2 + 1", BindFlags::Constant);
    // Must be an ASSERT: the casts below rely on this kind.
    ASSERT_EQ(e.kind, ExpressionKind::BinaryOp);
    EXPECT_EQ(constant(e), "17");
    // All operands are 32-bit signed, so no conversion node is expected between the sum and the
    // product. The values are 8 for W, 16 for the product and 17 for the sum.
    const Expression& mul = e.as<BinaryExpression>().left();
    EXPECT_EQ(constant(mul), "16");
    // Named values carry their value in constant contexts too.
    EXPECT_EQ(constant(mul.as<BinaryExpression>().left()), "8");
}

// The missing value of the division spreads to the whole sum. The same kind of failure is tried
// with and without the Constant flag, since only a required evaluation reports it.
TEST(ConstantContext, DivisionByZeroAttachesNothing) {
    BindFixture f;
    const Expression& e = f.bind("parameter int Z = 0;", "(8 / Z) + 1", BindFlags::Constant);
    EXPECT_EQ(e.get_constant(), nullptr);
    EXPECT_TRUE(f.has(DiagCode::DivideByZero));
    BindFixture g;
    const Expression& h = g.bind("parameter int Z = 0;", "(8 % Z) + 1");
    EXPECT_EQ(h.get_constant(), nullptr);
    EXPECT_FALSE(g.has(DiagCode::DivideByZero));  // folding never reports
}

// Bits 9 and 8 lie outside [7:0]. This bind has no Constant flag, so the range error, unlike
// division by zero, does not depend on a constant context.
TEST(ConstantContext, OutOfRangeSelectAttachesNothing) {
    BindFixture f;
    const Expression& e = f.bind("parameter logic [7:0] P = 8'hA5;", "P[9:8] + 1");
    EXPECT_EQ(e.get_constant(), nullptr);
    EXPECT_TRUE(f.has(DiagCode::IndexOutOfRange));
}

TEST(ConstantContext, NonConstantOperandsAreReported) {
    BindFixture f;
    const Expression& e = f.bind("logic [7:0] a;", "a + 1", BindFlags::Constant);
    EXPECT_EQ(e.get_constant(), nullptr);
    // Comparing the full list shows that the variable is reported once and that the enclosing sum
    // adds no second error.
    EXPECT_EQ(f.error_codes(), std::vector<std::string>{"ExpressionNotConstant"});
    BindFixture g;
    g.bind("", "$time + 1", BindFlags::Constant);
    EXPECT_EQ(g.error_codes(), std::vector<std::string>{"ExpressionNotConstant"});
    BindFixture h;
    // `$bits` needs only the type of its argument, so the variable's missing value does not
    // matter.
    h.bind("logic [7:0] a;", "$bits(a) + 1", BindFlags::Constant);
    EXPECT_TRUE(h.error_codes().empty()) << h.all_messages();  // $bits of a variable is constant
}

TEST(ConstantContext, ParametersFromConstantFunctions) {
    BindFixture f;
    // The functions come first because each parameter is evaluated as it is declared. F is 24, and
    // DEPTH is 7, as 99 takes seven shifts to reach 0, which makes 31.
    std::string decls = std::string(kFunctions) + "parameter int F = fact(4);\nparameter DEPTH = clog(100);\n";
    const Expression& e = f.bind(decls, "F + DEPTH", BindFlags::Constant);
    EXPECT_TRUE(f.error_codes().empty()) << f.all_messages();
    EXPECT_EQ(constant(e), "31");
}

}  // namespace
}  // namespace korvel::sv::test

namespace korvel::sv::test {
namespace {

// Covers three outcomes for a hierarchical name in a constant expression: refused without a value,
// accepted when the environment allows it, and reported by a system function that still gives its
// result.
TEST(HierarchicalConstants, RejectedUnlessAllowedAndSystemFunctionArgumentsStillEvaluate) {
    {
        BindFixture f;
        // Added before bind, which extends the same scope and so finds the name.
        f.add_hierarchical("u.P", f.types().int_type(), ConstantValue(SvInt(32, 6, true)));
        const Expression& e = f.bind("", "u.P + 1", BindFlags::Constant);
        EXPECT_EQ(e.get_constant(), nullptr);
        EXPECT_TRUE(f.has(DiagCode::HierarchicalNotAllowedInConstant)) << f.all_messages();
    }
    {
        BindFixture f;
        // This switch is the only difference from the block above; 6 + 1 then evaluates to 7.
        f.env().allow_hierarchical_const = true;
        f.add_hierarchical("u.P", f.types().int_type(), ConstantValue(SvInt(32, 6, true)));
        const Expression& e = f.bind("", "u.P + 1", BindFlags::Constant);
        EXPECT_TRUE(f.error_codes().empty()) << f.all_messages();
        EXPECT_EQ(constant(e), "7");
        const Expression& h = e.as<BinaryExpression>().left();
        ASSERT_EQ(h.kind, ExpressionKind::HierarchicalValue);
        // The path is split at the dot into "u" and "P". The size is asserted before the first
        // element is read.
        ASSERT_EQ(h.as<HierarchicalValueExpression>().path().size(), 2u);
        EXPECT_EQ(h.as<HierarchicalValueExpression>().path()[0].name, "u");
    }
    {
        // $bits(u.sig) in a constant expression: reported, and still evaluated.
        BindFixture f;
        // Registered without a value, so it counts as a variable. Its 12-bit type is enough for
        // `$bits`.
        f.add_hierarchical("u.sig", f.env().integral(12, false, true));
        const Expression& e = f.bind("", "$bits(u.sig)", BindFlags::Constant);
        EXPECT_TRUE(f.has(DiagCode::SysFuncHierarchicalNotAllowed)) << f.all_messages();
        EXPECT_EQ(constant(e), "12");
    }
}

}  // namespace
}  // namespace korvel::sv::test
