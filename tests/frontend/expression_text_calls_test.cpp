// Expression text of calls: system functions (folded values, $clog2, $countones, $dimensions,
// the rest by name), enumeration methods, user functions (package prefix, output arguments)
// and DPI imports (argument and result conversions), from SystemVerilog bound through the
// language library.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/conversion_context.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/printed_text.hpp"
#include "sv/binding/expression.hpp"
#include "sv_binding/bind_fixture.hpp"
#include "sv_symbols/symbol_test_util.hpp"

namespace korvel::frontend {
namespace {

// The conversion state the renderings of these tests run in (no source manager, so no lines).
ConversionContext context(nullptr);

using sv::test::BindFixture;

// One row of a table: the expression to bind and the text it must render to.
struct Case {
    std::string expr;
    std::string expected;
};

// Binds each expression in a fresh fixture, so no declaration or diagnostic carries over between
// rows. The checks are EXPECTs, so one bad row does not hide the rows after it.
void check_table(const std::string& decls, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        BindFixture f;
        const sv::Expression& e = f.bind(decls, c.expr);
        EXPECT_TRUE(f.error_codes().empty()) << c.expr << ": " << f.all_messages();
        EXPECT_EQ(expression_to_string(context, e), c.expected) << c.expr;
        // printed_value_text has no value for forms that the tree does not spell. Such rows are
        // checked through expression_to_string alone, and the others must give the same text both
        // ways.
        if (auto printed = test::printed_value_text(context, e))
            EXPECT_EQ(*printed, c.expected) << "printed from the tree: " << c.expr;
    }
}

// The right sides of the module's continuous assignments, in order, rendered.
std::vector<std::string> assigned_texts(const std::string& source, std::string_view top = "m") {
    // The compilation lives only as long as this function, so the texts are returned as strings
    // and not as expressions.
    sv::test::Compiled c(source);
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    std::vector<std::string> texts;
    for (const sv::Symbol* member : c.top(top).members()) {
        auto* assign = member->as_if<sv::ContinuousAssignSymbol>();
        // Members that are not continuous assignments are skipped, as are those without a bound
        // assignment. A skipped assignment makes the result shorter, which the comparison in the
        // caller reveals.
        if (!assign || !assign->get_assignment()) continue;
        texts.push_back(
            expression_to_string(context, assign->get_assignment()->as<sv::AssignmentExpression>().right()));
    }
    return texts;
}

// N is a constant and x a variable, so the same system function can be shown both folded and as a
// call. mem has one packed and one unpacked dimension, v only a packed one.
const char* const kSystemDecls =
    "parameter int N = 8; logic [7:0] x, a, b; byte bt; logic [3:0] v; logic [3:0] mem [0:7];";

TEST(ExpressionTextCalls, SystemFunctions) {
    // Calls with a constant result become that number: N is 8, so $clog2(N) is 3. With a variable
    // argument the call stays, and some functions turn into sv_ helpers while others keep their
    // name. In $clog2(x + 1) the literal is 32 bits wide, so x is widened to 32 bits before the
    // addition. A call written without parentheses, such as $time, gains them.
    check_table(kSystemDecls, {
                                  {"$clog2(N)", "3"},
                                  {"$clog2(16)", "4"},
                                  {"$bits(bt)", "8"},
                                  {"$bits(logic [11:0])", "12"},
                                  {"$clog2(x)", "sv_clog2(x)"},
                                  {"$clog2(x + 1)", "sv_clog2((__zext(x, 32) + 1))"},
                                  {"$countones(x)", "sv_countones(x)"},
                                  {"$time", "$time()"},
                                  {"$time()", "$time()"},
                                  {"$random", "$random()"},
                                  {"$urandom_range(a, b)", "$urandom_range(a, b)"},
                                  {"$signed(a)", "$signed(a)"},
                                  {"$unsigned(a)", "$unsigned(a)"},
                                  {"$isunknown(x)", "sv_isunknown(x)"},
                                  {"$onehot(x)", "sv_onehot(x)"},
                                  {"$onehot0(x)", "sv_onehot0(x)"},
                                  // Source-text arguments are written without the blanks in
                                  // front of them.
                                  {"$sformatf(\"%0d-%s\", x,   \"ab\")", "$sformatf(\"%0d-%s\", x, \"ab\")"},
                              });
}

TEST(ExpressionTextCalls, DimensionsOfAVectorIsOne) {
    check_table(kSystemDecls, {
                                  {"$dimensions(v)", "1"},
                                  {"$dimensions(mem)", "2"},
                              });
}

// A $dimensions call whose value says 0 for a plain vector is still written as one dimension;
// a zero for anything else stays.
TEST(ExpressionTextCalls, DimensionsZeroForIntegralArgument) {
    BindFixture f;
    const sv::Expression& bound = f.bind(kSystemDecls, "$dimensions(v)");
    ASSERT_EQ(bound.kind, sv::ExpressionKind::Call);
    auto& call = bound.as<sv::CallExpression>();
    // The call is rebuilt from the parts of the bound one, so that set_constant can give it a
    // value that binding would not produce for a vector.
    auto& zeroed = f.env().make<sv::CallExpression>(
        call.type(), *call.system_subroutine(), call.get_subroutine_name(),
        std::vector<const sv::Expression*>(call.arguments().begin(), call.arguments().end()), nullptr,
        sv::SourceRange{});
    zeroed.set_constant(sv::ConstantValue(sv::SvInt(32, 0, true)));
    EXPECT_EQ(expression_to_string(context, zeroed), "1");
    // Comparing the optional directly also fails when it is empty, so here the text from the tree
    // is required, not merely checked when present.
    EXPECT_EQ(test::printed_value_text(context, zeroed), "1");

    // The counterpart: the same forced zero on a $countones call is written as 0. The change to 1
    // must therefore depend on the call being $dimensions and not on the constant alone.
    const sv::Expression& count = f.bind(kSystemDecls, "$countones(x)");
    auto& ones = count.as<sv::CallExpression>();
    auto& folded = f.env().make<sv::CallExpression>(
        ones.type(), *ones.system_subroutine(), ones.get_subroutine_name(),
        std::vector<const sv::Expression*>(ones.arguments().begin(), ones.arguments().end()), nullptr,
        sv::SourceRange{});
    folded.set_constant(sv::ConstantValue(sv::SvInt(32, 0, true)));
    EXPECT_EQ(expression_to_string(context, folded), "0");
    EXPECT_EQ(test::printed_value_text(context, folded), "0");
}

// The three types differ in width and base: st_t has two bits, odd_t has three bits and explicit
// values, and signed_t is based on int and has a negative member.
const char* const kEnumDecls =
    "typedef enum logic [1:0] {IDLE, RUN, DONE} st_t; st_t st;"
    "typedef enum logic [2:0] {C = 5, A = 1, B = 3} odd_t; odd_t od;"
    "typedef enum int {NEG = -2, ZERO = 0, POS = 7} signed_t; signed_t sg;";

TEST(ExpressionTextCalls, EnumerationMethods) {
    // first and last become constants that no longer mention the variable, with the width as the
    // first argument and the value as the second: sg.first() is 32 bits wide and holds -2. next
    // and prev depend on the current value, so they keep the variable and carry the list of member
    // values. Writing st.next with or without parentheses gives the same text.
    check_table(kEnumDecls, {
                                {"st.next()", "sv_enum_next(st,  std::initializer_list<int64_t>{0, 1, 2})"},
                                {"st.next", "sv_enum_next(st,  std::initializer_list<int64_t>{0, 1, 2})"},
                                {"st.prev(2)", "sv_enum_prev(st,  std::initializer_list<int64_t>{0, 1, 2})"},
                                {"st.first()", "core::Value4(2, 0)"},
                                {"st.last()", "core::Value4(2, 2)"},
                                {"st.num()", "core::Value4(2, 3)"},
                                {"st.name()", "name(st)"},
                                {"od.first()", "core::Value4(3, 1)"},
                                {"od.last()", "core::Value4(3, 5)"},
                                {"od.next()", "sv_enum_next(od,  std::initializer_list<int64_t>{1, 3, 5})"},
                                {"sg.first()", "core::Value4(32, -2)"},
                                {"sg.prev()", "sv_enum_prev(sg,  std::initializer_list<int64_t>{-2, 0, 7})"},
                            });
}

// Methods of arrays, queues and strings are calls named by the method, with the object as the
// first argument.
TEST(ExpressionTextCalls, BuiltInMethodsAsCalls) {
    // The receiver moves into the argument list ahead of the written arguments, so str.substr(0,
    // i) has three arguments in the text.
    check_table("int q [$]; int dyn []; string str; int i; logic [7:0] mem [0:7];",
                {
                    {"q.size()", "size(q)"},
                    {"dyn.size()", "size(dyn)"},
                    {"q.pop_front()", "pop_front(q)"},
                    {"str.len()", "len(str)"},
                    {"str.substr(0, i)", "substr(str, 0, i)"},
                });
}

// The formals differ in width, direction and default, as the tables below need: dflt can be called
// with one argument, h and io write to an actual, and the formals of narrow are smaller than an
// int.
const char* const kFunctionDecls =
    "int x, y, z; logic [7:0] a;"
    "function int g(input int p); return p; endfunction "
    "function int two(input int p, input int q); return p + q; endfunction "
    "function int h(input int p, output int q); q = p; return p; endfunction "
    "function int io(inout int p); p = p + 1; return p; endfunction "
    "function int next(input int p); return p + 1; endfunction "
    "function int dflt(input int p, input int q = 3); return p + q; endfunction "
    "function logic [7:0] narrow(input logic [7:0] p, input logic [3:0] q); return p + q; endfunction ";

TEST(ExpressionTextCalls, UserFunctions) {
    // Arguments are written in the order of the formals, not of the call: two(.q(x), .p(y))
    // becomes two(y, x). Omitted arguments are filled in from their defaults, so dflt(x) shows the
    // 3. An actual that differs from its formal is converted first: a is unsigned and 8 bits wide,
    // so for an int formal it is zero-extended to 32 bits and then made signed.
    check_table(kFunctionDecls, {
                                    {"g(x)", "g(x)"},
                                    {"two(x, y)", "two(x, y)"},
                                    {"two(.q(x), .p(y))", "two(y, x)"},
                                    {"g(a)", "g($signed(__zext(a, 32)))"},
                                    {"dflt(x)", "dflt(x, 3)"},
                                    {"g(g(x)) + 1", "(g(g(x)) + 1)"},
                                    // A user function named like an enumeration method is an
                                    // ordinary call.
                                    {"next(x)", "next(x)"},
                                    // An actual wider than its formal keeps the formal's low bits.
                                    {"narrow(x, y)", "narrow(__zext(x, 8), __zext(y, 4))"},
                                    {"narrow(a, a[3:0])", "narrow(a, a[3:0])"},
                                });
}

// An output or inout argument is written as the actual argument it writes to.
TEST(ExpressionTextCalls, OutputAndInoutArgumentsNameTheActual) {
    // Capturing starts before the table runs and ends with GetCapturedStderr below, which checks
    // that these calls render without writing any message to stderr.
    testing::internal::CaptureStderr();
    // In h(x, a) the actual is 8 bits wide and the formal is an int, yet no conversion is written,
    // because the text has to name the variable that receives the value.
    check_table(kFunctionDecls, {
                                    {"h(x, y)", "h(x, y)"},
                                    {"h(x, a)", "h(x, a)"},
                                    {"io(z) + 1", "(io(z) + 1)"},
                                });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ExpressionTextCalls, PackageFunctionsCarryThePackagePrefix) {
    // pkg::f(a) and the imported f(a) refer to the same function and must give the same text, so
    // the prefix follows the place of declaration and not the spelling of the call. g belongs to
    // the module and has no prefix.
    const std::string source = R"(
package pkg;
  function automatic int f(input int v); return v + 1; endfunction
  import "DPI-C" function int c_pkg(input int v);
endpackage
module m;
  import pkg::*;
  int a, r1, r2, r3, r4, r5;
  function automatic int g(input int v); return v; endfunction
  assign r1 = pkg::f(a);
  assign r2 = f(a);
  assign r3 = g(a);
  assign r4 = pkg::c_pkg(a);
  assign r5 = c_pkg(a);
endmodule
)";
    // A DPI import declared in a package keeps its C name.
    EXPECT_EQ(assigned_texts(source),
              (std::vector<std::string>{"pkg_f(a)", "pkg_f(a)", "g(a)", "c_pkg(a)", "c_pkg(a)"}));
}

TEST(ExpressionTextCalls, DpiImportsConvertArgumentsAndResult) {
    // The formals cover the cases that convert differently: one-bit logic and bit, an 8-bit and a
    // 128-bit logic vector, a two-state vector, an int and an output.
    const std::string source = R"(
module m;
  import "DPI-C" function bit c_fn(input logic a, input logic [7:0] b, input int c);
  import "DPI-C" function int c_int(input logic a);
  import "DPI-C" function int c_wide(input logic [127:0] w, input bit [7:0] t, input bit s);
  import "DPI-C" function int c_vec(input logic [7:0] v);
  import "DPI-C" function logic c_log(input logic v);
  import "DPI-C" function int c_out(input int i, output logic [7:0] o);
  logic x; logic [7:0] y; int z; logic [127:0] w; bit [7:0] t; bit s;
  bit r1; int r2, r3, r4, r5, r6, r7; logic r8;
  assign r1 = c_fn(x, y, z);
  assign r2 = c_int(x);
  assign r3 = c_wide(w, t, s);
  assign r4 = c_vec(y + 8'd1);
  assign r5 = c_int(1'b1);
  assign r6 = c_vec(8'd5);
  assign r7 = c_out(z, y);
  assign r8 = c_log(x);
endmodule
)";
    // One-bit arguments go through to_svLogic and the 8-bit logic vector through to_uint64, while
    // the 128-bit vector, the bit vector and the int are passed unchanged. A one-bit result is
    // wrapped in from_svLogic, but an int result is not. The sum y + 8'd1 keeps its parentheses,
    // since the conversion is called on the whole sum.
    EXPECT_EQ(assigned_texts(source),
              (std::vector<std::string>{
                  "core::Logic4::from_svLogic(c_fn(x.to_svLogic(), y.to_uint64(), z))",
                  "c_int(x.to_svLogic())",
                  "c_wide(w, t, s.to_svLogic())",
                  "c_vec((y + 8'd1).to_uint64())",
                  // A one-bit literal is a scalar and passed as svLogic; a wider literal is a
                  // two-state vector and passed as it is.
                  "c_int(1'd1.to_svLogic())",
                  "c_vec(8'd5)",
                  // An output actual is named as it is, without a conversion call.
                  "c_out(z, y)",
                  "core::Logic4::from_svLogic(c_log(x.to_svLogic()))",
              }));
}

}  // namespace
}  // namespace korvel::frontend
