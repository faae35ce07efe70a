// System subroutines family by family: the binding check (argument counts and types, reported
// at the call with the message users see) and the constant value of each family's functions,
// including what a constant function does with tasks that only make sense in simulation.

#include <gtest/gtest.h>

#include "bind_fixture.hpp"
#include "sv/binding/system_subroutines.hpp"

namespace korvel::sv::test {
namespace {

const char* kDecls = R"(
logic [7:0] a; real r; int fd; int seed;
logic [7:0] mem [0:3];
int dyn [];
parameter int W = 8;
function automatic int shows(int x);
  $display("x=%0d", x);
  $write("");
  $info("info");
  $warning("warning");
  $dumpvars;
  return x + 1;
endfunction
function automatic int stops(int x);
  $error("bad %0d", x);
  return x;
endfunction
function automatic int draws(int x);
  return x + $random;
endfunction
)";

struct CountCase {
    const char* call;
    const char* message;  // the WrongArgumentCount / InvalidOperandType text
};

class SystemCallChecks : public ::testing::TestWithParam<CountCase> {};

// The first error is reported at the start of the call, and the call binds to a bad node.
TEST_P(SystemCallChecks, ReportLocatedError) {
    const CountCase& c = GetParam();
    BindFixture f;
    const Expression& e = f.bind(kDecls, c.call);
    EXPECT_TRUE(e.bad()) << c.call;
    const Diagnostic* first = nullptr;
    for (const Diagnostic& d : f.diags())
        if (d.is_error() && !first) first = &d;
    ASSERT_NE(first, nullptr) << c.call;
    EXPECT_EQ(first->format_message(), c.message) << c.call;
    ASSERT_NE(e.syntax(), nullptr) << c.call;
    EXPECT_EQ(first->location, e.syntax()->source_range().start) << c.call;
}

INSTANTIATE_TEST_SUITE_P(
    Families, SystemCallChecks,
    ::testing::Values(
        // output tasks
        CountCase{"$fdisplay()", "wrong number of arguments to '$fdisplay': expected at least 1, got 0"},
        CountCase{"$sformat(a)", "wrong number of arguments to '$sformat': expected at least 2, got 1"},
        CountCase{"$monitoroff(1)", "wrong number of arguments to '$monitoroff': expected 0, got 1"},
        CountCase{"$sformatf()", "wrong number of arguments to '$sformatf': expected at least 1, got 0"},
        // file input and output
        CountCase{"$fopen()", "wrong number of arguments to '$fopen': expected 1 to 2, got 0"},
        CountCase{"$fseek(fd, 1)", "wrong number of arguments to '$fseek': expected 3, got 2"},
        CountCase{"$readmemh(\"f\", mem, 0, 1, 2)", "wrong number of arguments to '$readmemh': expected 2 to 4, got 5"},
        // simulation control, time, plusargs
        CountCase{"$exit(1)", "wrong number of arguments to '$exit': expected 0, got 1"},
        CountCase{"$time(1)", "wrong number of arguments to '$time': expected 0, got 1"},
        CountCase{"$value$plusargs(\"x=%d\")", "wrong number of arguments to '$value$plusargs': expected 2, got 1"},
        // random numbers
        CountCase{"$urandom_range()", "wrong number of arguments to '$urandom_range': expected 1 to 2, got 0"},
        CountCase{"$dist_uniform(seed, 1)", "wrong number of arguments to '$dist_uniform': expected 3, got 2"},
        // conversions: counts, and $signed/$unsigned need an integral argument
        CountCase{"$itor(1, 2)", "wrong number of arguments to '$itor': expected 1, got 2"},
        CountCase{"$signed(r)", "invalid operand type real for operator '$signed'"},
        CountCase{"$unsigned(r)", "invalid operand type real for operator '$unsigned'"},
        CountCase{"$cast(a)", "wrong number of arguments to '$cast': expected 2, got 1"},
        // bit vector functions
        CountCase{"$clog2(1, 2)", "wrong number of arguments to '$clog2': expected 1, got 2"},
        CountCase{"$countbits(a)", "wrong number of arguments to '$countbits': expected at least 2, got 1"},
        CountCase{"$onehot()", "wrong number of arguments to '$onehot': expected 1, got 0"},
        // data and array queries
        CountCase{"$bits()", "wrong number of arguments to '$bits': expected 1, got 0"},
        CountCase{"$left(mem, 1, 2)", "wrong number of arguments to '$left': expected 1 to 2, got 3"},
        // math
        CountCase{"$pow(2.0)", "wrong number of arguments to '$pow': expected 2, got 1"},
        CountCase{"$ln()", "wrong number of arguments to '$ln': expected 1, got 0"},
        // dumps and assertions (severity tasks take any number of arguments)
        CountCase{"$dumplimit()", "wrong number of arguments to '$dumplimit': expected 1, got 0"},
        CountCase{"$dumpon(1)", "wrong number of arguments to '$dumpon': expected 0, got 1"},
        CountCase{"$past()", "wrong number of arguments to '$past': expected 1 to 4, got 0"},
        CountCase{"$assertcontrol()", "wrong number of arguments to '$assertcontrol': expected at least 1, got 0"}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return "case" + std::to_string(info.index); });

struct ValueCase {
    const char* expr;
    const char* value;  // the attached constant ("-": none)
    const char* shape;  // result type: width, signedness, state count (or the type's name)
};

class SystemCallValues : public ::testing::TestWithParam<ValueCase> {};

// In a constant context: no error, the value and the result type of the family's function.
TEST_P(SystemCallValues, Evaluate) {
    const ValueCase& c = GetParam();
    BindFixture f;
    const Expression& e = f.bind(kDecls, c.expr, BindFlags::Constant);
    EXPECT_TRUE(f.error_codes().empty()) << c.expr << "\n" << f.all_messages();
    EXPECT_EQ(constant(e), c.value) << c.expr;
    EXPECT_EQ(shape(e.type()), c.shape) << c.expr;
}

INSTANTIATE_TEST_SUITE_P(
    Families, SystemCallValues,
    ::testing::Values(
        // output: $sformatf formats; a constant function skips output and dump tasks
        ValueCase{"$sformatf(\"%0d-%h-%s\", 12, 8'hab, \"ok\")", "\"12-ab-ok\"", "string"},
        ValueCase{"shows(4)", "5", "32s2"},
        // conversions
        ValueCase{"$signed(8'hff)", "-1", "8s2"}, ValueCase{"$unsigned(-4'sd1)", "15", "4u2"},
        ValueCase{"$rtoi(-3.7)", "-3", "32s4"},
        ValueCase{"$itor(5)", "5", "real"}, ValueCase{"$realtobits(1.0)", "4607182418800017408", "64u2"},
        ValueCase{"$bitstoreal(64'h4000000000000000)", "2", "real"},
        ValueCase{"$shortrealtobits(1.0)", "1065353216", "32u2"},
        ValueCase{"$bitstoshortreal(32'h40400000)", "3", "shortreal"},
        // bit vector functions
        ValueCase{"$clog2(1025)", "11", "32s2"}, ValueCase{"$clog2(1)", "0", "32s2"},
        ValueCase{"$clog2(0)", "0", "32s2"}, ValueCase{"$countones(8'b1011_0110)", "5", "32s2"},
        ValueCase{"$countbits(8'b10x1_zz00, 1'bx, 1'bz)", "3", "32s2"},
        ValueCase{"$onehot(4'b0100)", "1", "1u2"}, ValueCase{"$onehot(4'b0110)", "0", "1u2"},
        ValueCase{"$onehot0(4'b0000)", "1", "1u2"}, ValueCase{"$isunknown(4'b01x0)", "1", "1u2"},
        // data and array queries
        ValueCase{"$bits(logic [3:0][7:0])", "32", "32s2"}, ValueCase{"$bits(mem)", "32", "32s2"},
        ValueCase{"$dimensions(mem)", "2", "32s2"}, ValueCase{"$unpacked_dimensions(mem)", "1", "32s2"},
        ValueCase{"$left(mem)", "0", "32s2"}, ValueCase{"$right(mem)", "3", "32s2"},
        ValueCase{"$high(mem, 2)", "7", "32s2"}, ValueCase{"$low(mem, 2)", "0", "32s2"},
        ValueCase{"$increment(mem)", "-1", "32s2"}, ValueCase{"$increment(mem, 2)", "1", "32s2"},
        ValueCase{"$size(mem, 2)", "8", "32s2"},
        // math
        ValueCase{"$sqrt(16.0)", "4", "real"}, ValueCase{"$pow(2.0, 10)", "1024", "real"},
        ValueCase{"$hypot(3.0, 4.0)", "5", "real"}, ValueCase{"$floor(-1.5)", "-2", "real"},
        ValueCase{"$atan2(0.0, 1.0)", "0", "real"}, ValueCase{"$log10(1000.0)", "3", "real"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return "case" + std::to_string(info.index); });

// Functions folded outside constant contexts too (IEEE 11.2.1 constant system functions), and
// those that never fold.
TEST(SystemCallFolding, ConstantFunctionsFoldAndSimulationFunctionsDoNot) {
    const ValueCase folded[] = {{"$clog2(W)", "3", "32s2"}, {"$bits(a) + 1", "9", "32s2"},
                                {"$sqrt(W * 2.0)", "4", "real"}, {"$size(mem)", "4", "32s2"},
                                {"$signed(4'b1000)", "-8", "4s2"}};
    for (const ValueCase& c : folded) {
        BindFixture f;
        EXPECT_EQ(constant(f.bind(kDecls, c.expr)), c.value) << c.expr;
        EXPECT_TRUE(f.error_codes().empty()) << c.expr << "\n" << f.all_messages();
    }
    for (const char* expr : {"$random", "$time + 1", "$urandom_range(4)", "$fopen(\"f\")", "$sampled(a)",
                             "$sformatf(\"%0d\", W)", "$typename(a)", "$test$plusargs(\"x\")"}) {
        BindFixture f;
        EXPECT_EQ(constant(f.bind(kDecls, expr)), "-") << expr;
        EXPECT_TRUE(f.error_codes().empty()) << expr << "\n" << f.all_messages();
    }
}

// Required to be constant: simulation-only functions, $error inside a constant function, math
// without a finite result and the size of a dynamic array are reported.
TEST(SystemCallFolding, NonConstantCallsInConstantContextsAreReported) {
    const std::pair<const char*, DiagCode> cases[] = {
        {"$random", DiagCode::ExpressionNotConstant},       {"$time", DiagCode::ExpressionNotConstant},
        {"$sampled(a)", DiagCode::ExpressionNotConstant},   {"stops(1)", DiagCode::ExpressionNotConstant},
        {"draws(1)", DiagCode::ExpressionNotConstant},      {"$fgetc(fd)", DiagCode::ExpressionNotConstant},
        {"$ln(0.0)", DiagCode::RealConstantNotFinite},      {"$sqrt(-1.0)", DiagCode::RealConstantNotFinite},
        {"$size(dyn)", DiagCode::ExpressionNotConstant},
    };
    for (const auto& [expr, code] : cases) {
        BindFixture f;
        const Expression& e = f.bind(kDecls, expr, BindFlags::Constant);
        EXPECT_TRUE(f.has(code)) << expr << "\n" << f.all_messages();
        EXPECT_EQ(constant(e), "-") << expr;
    }
}

TEST(SystemSubroutineTable, EveryNameHasItsFamilyAndUnknownNamesHaveNone) {
    for (std::string_view name : {"$display", "$fwrite", "$sformatf", "$fopen", "$readmemh", "$finish", "$realtime",
                                  "$random", "$dist_erlang", "$signed", "$bitstoshortreal", "$clog2", "$countbits",
                                  "$bits", "$typename", "$size", "$atanh", "$fatal", "$info", "$dumpports", "$past",
                                  "$test$plusargs", "$cast"}) {
        const SystemSubroutine* s = find_system_subroutine(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->name, name);
        EXPECT_FALSE(s->is_method) << name;
    }
    EXPECT_EQ(find_system_subroutine("$no_such_task"), nullptr);
    EXPECT_EQ(find_system_subroutine("display"), nullptr);
    EXPECT_EQ(find_system_subroutine("$"), nullptr);
}

}  // namespace
}  // namespace korvel::sv::test
