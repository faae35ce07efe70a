// The constant-function helpers on declared types, literals, parameters and expressions, checked
// against the values the language library's constant evaluator gives the same system functions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/constant_functions.hpp"
#include "frontend/diagnostic_formatter.hpp"
#include "frontend/slang_compiler.hpp"
#include "sv/symbols/symbols.hpp"

namespace korvel::frontend {
namespace {

// The types and bound expressions of the constant-function design, by name.
struct ConstantDesign {
    // Failures are recorded with EXPECT because the ASSERT macros return from the function, which
    // a constructor does not allow. The loop leaves body at the last top instance; kText has a
    // single one.
    ConstantDesign() {
        EXPECT_TRUE(compiler.add_source("consts.sv", kText));
        EXPECT_TRUE(compiler.compile());
        EXPECT_FALSE(compiler.has_errors()) << DiagnosticFormatter(compiler).format_all();
        for (const sv::InstanceSymbol* top : compiler.get_compilation()->get_root().top_instances()) body = &top->body();
    }
    // The name must be declared in kText as a value, since the symbol is used right after the
    // check.
    const sv::ValueSymbol& value(std::string_view name) const {
        const sv::Symbol* s = body->find(name);
        EXPECT_NE(s, nullptr) << name;
        return s->as<sv::ValueSymbol>();
    }
    const sv::Type& type(std::string_view name) const { return value(name).get_type(); }
    // Gives the bound expression a parameter takes its value from, so the name must be that of a
    // parameter. For those declared without a type, such as CAT, the expression also decides the
    // width.
    const sv::Expression& param_expr(std::string_view name) const {
        return *value(name).as<sv::ParameterSymbol>().get_value_expression();
    }
    // The value the library's constant evaluator gave a parameter.
    int64_t param_value(std::string_view name) const {
        // The parameter must hold an integer that fits 64 bits with no unknown bits, because the
        // optional result is dereferenced directly.
        return *value(name).as<sv::ParameterSymbol>().get_value().integer().as_int64();
    }

    // The declarations mix descending, ascending, unpacked and negative ranges with types that
    // have no range. With W = 12, shifted is [11:-2]. The localparams at the end ask the
    // language's own system functions the same questions, for comparison with the helpers.
    static constexpr const char* kText =
        "module top;\n"
        "  parameter int W = 12;\n"
        "  logic [7:0] down;\n"
        "  logic [0:7] up;\n"
        "  byte arr [3:5];\n"
        "  int fixed [4];\n"
        "  real r;\n"
        "  logic [W-1:-2] shifted;\n"
        "  typedef struct packed { logic [3:0] a; logic [11:0] b; } ps_t;\n"
        "  ps_t ps;\n"
        "  struct { int a; byte b; } us;\n"
        "  parameter LIT = 6'b101010;\n"
        "  parameter NUM = 5;\n"
        "  parameter logic [0:7] UP_P = 8'h0f;\n"
        "  parameter CAT = {4'hA, UP_P};\n"
        "  parameter SEL = UP_P[2:5];\n"
        "  localparam int HI_ARR = $high(arr), LO_ARR = $low(arr), LE_SH = $left(shifted), RI_SH = $right(shifted);\n"
        "  localparam int HI_UP = $high(up), LE_UP = $left(up), BITS_US = $bits(us), BITS_ARR = $bits(arr);\n"
        "endmodule\n";

    // Owns the compilation that body points into, so symbols and types taken from a design must
    // not be used after it is gone.
    SlangCompiler compiler;
    const sv::InstanceBodySymbol* body = nullptr;
};

struct RangeCase {
    const char* name;
    // Rows are filled by position in the order high, left, low, right. For the ascending [0:7]
    // that reads 7, 0, 0, 7.
    int32_t high, left, low, right;
    uint64_t bits;
};

// The five queries of a type or an expression against one row.
template <class T>
void expect_queries(const T& subject, const RangeCase& c) {
    // The helper runs in a loop over rows, so the trace names the row that failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(slang_eval_high(subject), c.high);
    EXPECT_EQ(slang_eval_left(subject), c.left);
    EXPECT_EQ(slang_eval_low(subject), c.low);
    EXPECT_EQ(slang_eval_right(subject), c.right);
    EXPECT_EQ(slang_eval_bits(subject), c.bits);
}

TEST(ConstantFunctions, RangesAndWidthsOfDeclaredTypes) {
    ConstantDesign d;
    // Sizes multiply through the dimensions: arr is 3 bytes, 24 bits, and fixed is 4 ints, 128
    // bits, with [4] meaning [0:3]. The range shifted has 11 - (-2) + 1 = 14 bits. A real and an
    // unpacked struct have no range and answer 0 to the four bound queries, yet still have a
    // width: 64, and 32 + 8 = 40.
    const std::vector<RangeCase> cases = {
        {"down", 7, 7, 0, 0, 8},    {"up", 7, 0, 0, 7, 8},        {"arr", 5, 3, 3, 5, 24},
        {"fixed", 3, 0, 0, 3, 128}, {"r", 0, 0, 0, 0, 64},       {"shifted", 11, 11, -2, -2, 14},
        {"ps", 15, 15, 0, 0, 16},   {"us", 0, 0, 0, 0, 40},      {"W", 31, 31, 0, 0, 32},
    };
    for (const RangeCase& c : cases) expect_queries(d.type(c.name), c);
    // The same answers as the language's own $high/$low/$left/$right/$bits.
    EXPECT_EQ(slang_eval_high(d.type("arr")), d.param_value("HI_ARR"));
    EXPECT_EQ(slang_eval_low(d.type("arr")), d.param_value("LO_ARR"));
    EXPECT_EQ(slang_eval_left(d.type("shifted")), d.param_value("LE_SH"));
    EXPECT_EQ(slang_eval_right(d.type("shifted")), d.param_value("RI_SH"));
    EXPECT_EQ(slang_eval_high(d.type("up")), d.param_value("HI_UP"));
    EXPECT_EQ(slang_eval_left(d.type("up")), d.param_value("LE_UP"));
    // The width is unsigned and the parameter value signed, so the cast keeps the comparison
    // between equal types.
    EXPECT_EQ(static_cast<int64_t>(slang_eval_bits(d.type("us"))), d.param_value("BITS_US"));
    EXPECT_EQ(static_cast<int64_t>(slang_eval_bits(d.type("arr"))), d.param_value("BITS_ARR"));
}

TEST(ConstantFunctions, ExpressionsUseTheirType) {
    ConstantDesign d;
    // Results of operators are numbered from 0 whatever their operands use. SEL takes bits 2 to 5
    // of an ascending vector but is itself [3:0], and CAT is 4 + 8 = 12 bits, [11:0].
    const std::vector<RangeCase> cases = {
        {"LIT", 5, 5, 0, 0, 6},    // sized literal
        {"NUM", 31, 31, 0, 0, 32},  // plain decimal: int
        {"CAT", 11, 11, 0, 0, 12},  // concatenation
        {"SEL", 3, 3, 0, 0, 4},     // part-select of an ascending vector
    };
    for (const RangeCase& c : cases) expect_queries(d.param_expr(c.name), c);
}

TEST(ConstantFunctions, Clog2MatchesTheLanguageFunction) {
    // The inputs sit on and beside powers of two, where rounding up changes the result, and
    // include values that do not fit 32 bits.
    const std::vector<uint64_t> inputs = {0, 1, 2, 3, 4, 5, 255, 256, 257, 1024, 1025, (1ull << 40) + 1, ~0ull};
    std::string text = "module top;\n";
    // Input i becomes localparam Ci, which the loop below looks up by the same index. The 64'd
    // prefix keeps large inputs from being cut to 32 bits.
    for (size_t i = 0; i < inputs.size(); ++i)
        text += "  localparam int C" + std::to_string(i) + " = $clog2(64'd" + std::to_string(inputs[i]) + ");\n";
    text += "endmodule\n";
    SlangCompiler compiler;
    ASSERT_TRUE(compiler.add_source("clog2.sv", text));
    ASSERT_TRUE(compiler.compile());
    ASSERT_FALSE(compiler.has_errors()) << DiagnosticFormatter(compiler).format_all();
    const sv::InstanceBodySymbol& body = compiler.get_compilation()->get_root().top_instances()[0]->body();
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i]);
        const auto& p = body.find("C" + std::to_string(i))->as<sv::ParameterSymbol>();
        EXPECT_EQ(int64_t(slang_eval_clog2(inputs[i])), *p.get_value().integer().as_int64());
    }
    // Literal results check the helper independently of the evaluator. The logarithm rounds up, so
    // 1024 gives 10 and 1025 gives 11; 0 gives 0 by definition, and the largest input gives 64.
    EXPECT_EQ(slang_eval_clog2(0), 0u);
    EXPECT_EQ(slang_eval_clog2(1), 0u);
    EXPECT_EQ(slang_eval_clog2(1024), 10u);
    EXPECT_EQ(slang_eval_clog2(1025), 11u);
    EXPECT_EQ(slang_eval_clog2(~0ull), 64u);
}

}  // namespace
}  // namespace korvel::frontend
