// Symbols whose values and bodies come from the binder and the constant evaluator: parameters
// from constant function calls, dimensions from parameter expressions, initializers, process
// bodies, continuous assignments, gate terminals and elaboration system tasks.
#include <gtest/gtest.h>

#include <algorithm>

#include "sv/binding/expression.hpp"
#include "sv/binding/statement.hpp"
#include "symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// Packs width, signedness and state count into one string, so a single comparison checks all
// three: int gives "32s2", logic [3:0] gives "4u4".
std::string shape(const Type& t) {
    return std::to_string(t.get_bit_width()) + (t.is_signed() ? "s" : "u") + (t.is_four_state() ? "4" : "2");
}

// Collects the compilation's diagnostics afresh on each call. The tests below compare the count
// with one, so a problem reported again by a second use of the same symbol makes them fail.
size_t count_code(Compiled& c, DiagCode code) {
    auto diags = c.comp.get_all_diagnostics();
    return static_cast<size_t>(std::count_if(diags.begin(), diags.end(), [&](const Diagnostic& d) { return d.code == code; }));
}

// N drives every other size here. log2up returns the smallest r with 2**r >= n: for 17 the loop
// passes 1, 2, 4, 8 and 16 and stops at 32, so W is 5 and P is 11.
const char* const kParamSource = R"(
module m #(parameter int N = 17);
  function automatic int log2up(int n);
    int r = 0;
    while ((1 << r) < n) r++;
    return r;
  endfunction
  localparam int W = log2up(N);
  localparam P = W * 2 + 1;
  logic [W-1:0] idx;
  logic [P:0] wide;
  logic [$clog2(N)-1:0] c2;
  bit [7:0] table_ [0:N-1];
endmodule
)";

// Runs one source with three values of N and checks that the value computed by log2up reaches the
// parameters, the packed ranges and the unpacked range alike.
TEST(BoundMembers, ParametersAndRangesComeFromTheConstantEvaluator) {
    struct Case {
        // Written as NAME=expression. The right side may be a full expression, as in the 1 << 10
        // case, not just a literal.
        std::vector<std::string> overrides;
        const char* w;
        const char* p;
        uint32_t idx_width, wide_width, c2_width;
        int32_t table_right;
    };
    // For N = 4, log2up gives W = 2, P = 2 * 2 + 1 = 5, so wide is [5:0] with 6 bits, $clog2(4) is
    // 2 and the table ends at 3. For 1 << 10 the same steps give 10, 21, 22, 10 and 1023.
    const Case cases[] = {
        {{}, "5", "11", 5, 12, 5, 16},
        {{"N=4"}, "2", "5", 2, 6, 2, 3},
        {{"N=1 << 10"}, "10", "21", 10, 22, 10, 1023},
    };
    // Overrides are handed over when the compilation is built, so each case needs a compilation of
    // its own.
    for (const Case& k : cases) {
        CompilationOptions opts;
        opts.param_overrides = k.overrides;
        Compiled c(kParamSource, opts);
        const std::string label = k.overrides.empty() ? "defaults" : k.overrides[0];
        EXPECT_TRUE(c.errors().empty()) << label << ::testing::PrintToString(c.errors());
        const auto& body = c.top("m");
        EXPECT_EQ(integer_text(c.member(body, "W").as<ParameterSymbol>().get_value()), k.w) << label;
        const auto& p = c.member(body, "P").as<ParameterSymbol>();
        EXPECT_EQ(integer_text(p.get_value()), k.p) << label;
        // An untyped parameter takes the type of its value (int * int + int).
        EXPECT_EQ(shape(p.get_value_type()), "32s2") << label;
        EXPECT_EQ(c.member(body, "idx").as<ValueSymbol>().get_type().get_bit_width(), k.idx_width) << label;
        EXPECT_EQ(c.member(body, "wide").as<ValueSymbol>().get_type().get_bit_width(), k.wide_width) << label;
        EXPECT_EQ(c.member(body, "c2").as<ValueSymbol>().get_type().get_bit_width(), k.c2_width) << label;
        const Type& table = c.member(body, "table_").as<ValueSymbol>().get_type();
        // A fatal check, because the next line reads a fixed range, which has a meaning here only
        // if the type is an array.
        ASSERT_TRUE(table.is_unpacked_array()) << label << table.to_string();
        // The range is written [0:N-1], so the bound that depends on N is the right one.
        EXPECT_EQ(table.get_fixed_range().right, k.table_right) << label;
    }
}

// The initializer must be the very tree the value was computed from, not a second binding of the
// same syntax.
TEST(BoundMembers, ParameterInitializerIsTheTreeItsValueCameFrom) {
    Compiled c(kParamSource);
    const auto& w = c.member(c.top("m"), "W").as<ParameterSymbol>();
    const Expression* init = w.get_initializer();
    ASSERT_NE(init, nullptr);
    // Compares addresses: an equal but separately bound tree would fail here.
    EXPECT_EQ(init, w.get_value_expression());
    ASSERT_NE(init->get_constant(), nullptr);
    EXPECT_EQ(integer_text(*init->get_constant()), "5");
    // The overridden parameter's value comes from the override; its default still binds.
    CompilationOptions opts;
    // Recompiles with an override to separate the two notions: get_value() follows the override
    // and gives 3, while get_initializer() still shows the declared default of 17.
    opts.param_overrides = {"N=3"};
    Compiled o(kParamSource, opts);
    const auto& n = o.member(o.top("m"), "N").as<ParameterSymbol>();
    EXPECT_EQ(integer_text(n.get_value()), "3");
    ASSERT_NE(n.get_initializer(), nullptr);
    EXPECT_EQ(integer_text(*n.get_initializer()->get_constant()), "17");
}

// A reads a variable and B names nothing, so neither has a value. B is also used in a dimension
// and both are used in $display, which gives several chances to report the same problem twice.
TEST(BoundMembers, NonConstantAndUndeclaredParametersAreReportedOnce) {
    Compiled c(R"(
module m;
  int v;
  localparam int A = v + 1;
  localparam int B = nothere;
  logic [B:0] x;
  initial $display(A, B);
endmodule
)");
    const auto& body = c.top("m");
    EXPECT_TRUE(c.member(body, "A").as<ParameterSymbol>().get_value().bad());
    EXPECT_TRUE(c.member(body, "B").as<ParameterSymbol>().get_value().bad());
    // The results are dropped on purpose. Asking for the initializers after the values would bind
    // the expressions again if they were not cached, and the counts below would then exceed one.
    c.member(body, "A").as<ParameterSymbol>().get_initializer();
    c.member(body, "B").as<ParameterSymbol>().get_initializer();
    EXPECT_EQ(count_code(c, DiagCode::ExpressionNotConstant), 1u) << ::testing::PrintToString(c.codes());
    EXPECT_EQ(count_code(c, DiagCode::UndeclaredIdentifier), 1u) << ::testing::PrintToString(c.codes());
}

// P is read by the range of x and by Q as well as directly, yet the division may be reported just
// once.
TEST(BoundMembers, DivisionByZeroInAParameterWarnsOnce) {
    // A warning, not an error: the value is the quotient's x (0 in a two-state result).
    Compiled c("module m; localparam P = 1 / 0; logic [P:0] x; localparam Q = P + 1; endmodule");
    EXPECT_EQ(count_code(c, DiagCode::DivideByZero), 1u) << ::testing::PrintToString(c.codes());
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& p = c.member(c.top("m"), "P").as<ParameterSymbol>();
    // Unlike a parameter whose expression is not constant, this one keeps a usable value, so the
    // expressions that depend on P raise no further errors.
    EXPECT_FALSE(p.get_value().bad());
    // The tree carries no constant (the evaluation met a problem); the value is kept.
    ASSERT_NE(p.get_initializer(), nullptr);
    EXPECT_EQ(p.get_initializer()->get_constant(), nullptr);
}

TEST(BoundMembers, ErrorsInBodiesAreReportedOnceEvenWhenEvaluated) {
    // The function body is bound once (as a member and as a constant function called by L);
    // the failed evaluation adds no "not constant" on top of the undeclared name.
    Compiled c(R"(module m;
  function automatic int f(int a); int r = nothere + a; return r; endfunction
  initial begin int q = also_not; end
  localparam L = f(2);
endmodule
)");
    std::vector<std::string> seen;
    for (const Diagnostic& d : c.comp.semantic_diagnostics()) seen.push_back(c.where(d.location) + " " + d.format_message());
    EXPECT_EQ(seen, (std::vector<std::string>{"2:44 use of undeclared identifier 'nothere'",
                                              "3:25 use of undeclared identifier 'also_not'"}));
    // L is bad because f could not be evaluated, and the exact list above shows that L gets no
    // diagnostic of its own.
    EXPECT_TRUE(c.member(c.top("m"), "L").as<ParameterSymbol>().get_value().bad());
}

// Each initializer is checked for the type of the declared symbol, not the type its expression
// would have alone.
TEST(BoundMembers, VariableAndNetInitializersConvertToTheDeclaredType) {
    Compiled c(R"(
module m;
  logic [15:0] wide_v = 16'hABCD;
  logic [3:0] narrow = wide_v;
  wire [7:0] n = 4'hF;
  int i = 3'b101 + 1;
  logic no_init;
  var type(wide_v + narrow) by_expr;
  task automatic t(ref int r, input byte b = 7'd5); endtask
  import "DPI-C" function void c_import(input shortint s = 3);
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    const Expression* narrow = c.member(body, "narrow").as<ValueSymbol>().get_initializer();
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(shape(narrow->type()), "4u4");
    EXPECT_EQ(narrow->kind, ExpressionKind::Conversion);  // 16 bits narrowed to 4
    // The 4-bit literal is unsigned, so widening it to 8 bits fills with zeros and the value stays
    // 15.
    const Expression* n = c.member(body, "n").as<ValueSymbol>().get_initializer();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(shape(n->type()), "8u4");
    ASSERT_NE(n->get_constant(), nullptr);
    EXPECT_EQ(integer_text(*n->get_constant()), "15");
    const Expression* i = c.member(body, "i").as<ValueSymbol>().get_initializer();
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(shape(i->type()), "32s2");
    // A missing initializer is a null pointer, not an error, so callers have to test for it.
    EXPECT_EQ(c.member(body, "no_init").as<ValueSymbol>().get_initializer(), nullptr);
    // type(expression) takes the bound expression's type.
    EXPECT_EQ(shape(c.member(body, "by_expr").as<ValueSymbol>().get_type()), "16u4");
    // A default argument value binds once, in the subroutine's scope, against the argument's type.
    const auto& t = c.member(body, "t").as<SubroutineSymbol>();
    const Expression* def = t.arguments()[1]->get_initializer();
    ASSERT_NE(def, nullptr);
    // The 7-bit unsigned literal 7'd5 ends up with the shape of byte: 8 bits, signed, two-state.
    EXPECT_EQ(shape(def->type()), "8s2");
    EXPECT_EQ(t.arguments()[0]->get_initializer(), nullptr);
    const auto& dpi = c.member(body, "c_import").as<SubroutineSymbol>();
    const Expression* dpi_def = dpi.arguments()[0]->get_initializer();
    ASSERT_NE(dpi_def, nullptr);
    EXPECT_EQ(shape(dpi_def->type()), "16s2");
    // Bound once and cached.
    EXPECT_EQ(c.member(body, "narrow").as<ValueSymbol>().get_initializer(), narrow);
}

// Follows the bound trees of one continuous assignment, two processes and two functions, and
// checks where width conversions land in them.
TEST(BoundMembers, ProcessBodiesAndContinuousAssignmentsAreBoundTrees) {
    Compiled c(R"(
module m(input logic clk, input logic [3:0] a, b, output logic [4:0] y);
  logic [4:0] q;
  wire [2:0] t;
  assign t = a & b;
  always_comb y = a + b;
  always_ff @(posedge clk) q <= y;
  function automatic int twice(int x); return 2 * x; endfunction
  import "DPI-C" function int c_fn(int x);
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    std::vector<const ProceduralBlockSymbol*> procs;
    const ContinuousAssignSymbol* assign = nullptr;
    // Processes and assignments have no names to look up, so they are picked out of the member
    // list by kind. The processes stay in declaration order, which makes procs[0] the always_comb.
    for (const Symbol* s : body.members()) {
        if (auto* p = s->as_if<ProceduralBlockSymbol>()) procs.push_back(p);
        if (auto* a = s->as_if<ContinuousAssignSymbol>()) assign = a;
    }
    // Must be fatal, since the code below indexes procs[0] and procs[1].
    ASSERT_EQ(procs.size(), 2u);
    ASSERT_NE(assign, nullptr);

    // assign t = a & b: 4-bit operands, narrowed to the 3-bit target.
    const Expression* ca = assign->get_assignment();
    ASSERT_NE(ca, nullptr);
    ASSERT_EQ(ca->kind, ExpressionKind::Assignment);
    const auto& ca_expr = ca->as<AssignmentExpression>();
    EXPECT_EQ(shape(ca_expr.left().type()), "3u4");
    // The narrowing sits outside the operator: a & b is computed with 4 bits and the conversion
    // then drops the top one.
    EXPECT_EQ(ca_expr.right().kind, ExpressionKind::Conversion);
    EXPECT_EQ(shape(ca_expr.right().as<ConversionExpression>().operand().type()), "4u4");
    EXPECT_EQ(assign->get_assignment(), ca);

    // always_comb y = a + b: the addition is widened to the 5-bit target (no carry lost).
    const Statement* comb = procs[0]->get_body();
    ASSERT_NE(comb, nullptr);
    ASSERT_EQ(comb->kind, StatementKind::ExpressionStatement);
    const auto& comb_assign = comb->as<ExpressionStatement>().expr().as<AssignmentExpression>();
    EXPECT_FALSE(comb_assign.is_non_blocking());
    EXPECT_EQ(shape(comb_assign.right().type()), "5u4");
    // No conversion wraps the addition; the operator itself has 5 bits. With a = b = 15 the sum 30
    // fits, whereas a 4-bit addition widened afterwards would give 14.
    EXPECT_EQ(comb_assign.right().kind, ExpressionKind::BinaryOp);
    EXPECT_EQ(procs[0]->get_body(), comb);

    // always_ff @(posedge clk) q <= y: a timed nonblocking assignment.
    const Statement* ff = procs[1]->get_body();
    ASSERT_NE(ff, nullptr);
    // The event control is part of the body, so the outermost statement is the timing wrapper and
    // not the assignment.
    EXPECT_EQ(ff->kind, StatementKind::Timed);

    // Subroutine bodies: bound for functions, none for DPI imports.
    EXPECT_NE(c.member(body, "twice").as<SubroutineSymbol>().get_body(), nullptr);
    EXPECT_EQ(c.member(body, "c_fn").as<SubroutineSymbol>().get_body(), nullptr);
}

// Terminals that the gate drives become assignments, while its inputs stay plain name references.
TEST(BoundMembers, GateTerminalsDrivenByTheGateAreAssignments) {
    Compiled c(R"(
module m;
  wire a, b, y, o1, o2;
  and g1(y, a, b);
  buf g2(o1, o2, a);
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    auto g1 = c.member(body, "g1").as<PrimitiveInstanceSymbol>().get_port_connections();
    ASSERT_EQ(g1.size(), 3u);
    // An and gate has its single output first, followed by its inputs.
    EXPECT_EQ(g1[0]->kind, ExpressionKind::Assignment);
    EXPECT_EQ(g1[1]->kind, ExpressionKind::NamedValue);
    EXPECT_EQ(g1[2]->kind, ExpressionKind::NamedValue);
    auto g2 = c.member(body, "g2").as<PrimitiveInstanceSymbol>().get_port_connections();
    ASSERT_EQ(g2.size(), 3u);
    // A buf gate is the other way round: its last terminal is the input and all those before it
    // are outputs.
    EXPECT_EQ(g2[0]->kind, ExpressionKind::Assignment);
    EXPECT_EQ(g2[1]->kind, ExpressionKind::Assignment);
    EXPECT_EQ(g2[2]->kind, ExpressionKind::NamedValue);
}

// The message arguments are constants of the elaborated module, so W and LIMIT appear in the text
// as 12 and 8.
TEST(BoundMembers, ElaborationSystemTasksAreReportedWithTheirMessage) {
    Compiled c(R"(
module m #(parameter int W = 12);
  localparam int LIMIT = 8;
  $error("width %0d exceeds %0d", W, LIMIT);
  $warning("just a warning");
  $info;
endmodule
)");
    std::vector<std::string> messages;
    std::vector<DiagCode> codes;
    for (const Diagnostic& d : c.comp.get_all_diagnostics()) {
        messages.push_back(d.format_message());
        codes.push_back(d.code);
    }
    // The three tasks are expected in source order, each with a code of its own severity.
    EXPECT_EQ(codes, (std::vector<DiagCode>{DiagCode::ErrorTask, DiagCode::WarningTask, DiagCode::InfoTask}));
    EXPECT_EQ(messages, (std::vector<std::string>{"$error encountered: width 12 exceeds 8",
                                                  "$warning encountered: just a warning", "$info encountered"}));
    auto diags = c.comp.get_all_diagnostics();
    ASSERT_FALSE(diags.empty());
    EXPECT_TRUE(diags[0].is_error());
    EXPECT_EQ(c.where(diags[0].location), "4:3");
    // The raw semantic list holds each report once (no rerun on a second collection).
    size_t error_tasks = 0;
    // Diagnostics have already been collected twice by now, so a task that ran again on collection
    // would be counted more than once here.
    for (const Diagnostic& d : c.comp.semantic_diagnostics()) error_tasks += d.code == DiagCode::ErrorTask;
    EXPECT_EQ(error_tasks, 1u);
}

}  // namespace
}  // namespace korvel::sv::test
