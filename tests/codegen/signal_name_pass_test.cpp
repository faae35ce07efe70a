// Passes 1 (unary plus) and 2 (signal names, system functions, literals and call
// arguments) of the statement generator.

#include <gtest/gtest.h>

#include "codegen/statements/statement_code_generator.hpp"
#include "expression_case_table.hpp"

namespace korvel::codegen {
namespace {

using testing::expect_translations;

// The pass is handed over as a plain function, so no generator object is needed. A plus is dropped
// where no operand stands before it: at the start, after an operator or after an opening
// parenthesis. The binary plus of `a + b` and the `+:` of an indexed part-select stay. Blanks
// around a removed plus are kept, which is why `x = + y` comes back with two blanks, and empty
// text stays empty.
TEST(UnaryPlusPass, RemovesOnlyUnaryPlus) {
    expect_translations({{"+a", "a"},
                         {"b * +c", "b * c"},
                         {"a + b", "a + b"},
                         {"a[i+:4]", "a[i+:4]"},
                         {"(+a)", "(a)"},
                         {"x = + y", "x =  y"},
                         {"", ""}},
                        StatementCodeGenerator::transform_unary_plus);
}

// Google Test constructs a new fixture object for each test, so the `scope` and `tables` entries
// that one test fills in do not reach the next. Tests set them before calling `T`, because the
// translation depends on them.
class SignalNamePass : public ::testing::Test {
protected:
    StatementCodeGenerator gen;
    // Calls the pass on the fixture's generator. Being const, it translates without changing the
    // names and tables a test has set up, so the cases of one table cannot influence each other
    // through `gen`.
    std::string T(const std::string& s) const { return gen.transform_signal_names(s); }
};

TEST_F(SignalNamePass, RenamesDesignIdentifiersOnly) {
    // Local names keep their spelling: `(i + arg)` comes back unchanged, while names outside this
    // set, such as `data`, get the trailing underscore of a model member.
    gen.scope.local_names = {"i", "arg"};
    // The text around a name decides whether it is renamed. `core` stays in front of `::`, even
    // with a blank between them, but becomes `core_` as an operand or after a dot. `double` stays
    // inside the angle brackets of a cast and becomes `double_` as an operand. Text inside double
    // quotes is left alone. Empty input yields a lone underscore, so a caller that may hold an
    // empty expression has to expect that.
    expect_translations({{"data", "data_"},
                         {"(a + b)", "(a_ + b_)"},
                         {"core::Value4(8, x)", "core::Value4(8, x_)"},
                         {"std::min(a, b)", "std::min(a_, b_)"},
                         {"(i + arg)", "(i + arg)"},
                         {"(a __smul b)", "(a_ __smul b_)"},
                         {"__sext(a, 16)", "__sext(a_, 16)"},
                         {"core::Logic4(a == b)", "core::Logic4(a_ == b_)"},
                         {"{a, b}", "{a_, b_}"},
                         {"{4{a}}", "{4{a_}}"},
                         {"{<<8{a, b}}", "{<<8{a_, b_}}"},
                         {"'{default: 0}", "'{default: 0}"},
                         {"u_core.u_alu.result", "u_core_.u_alu_.result_"},
                         // Signals and ports named like the runtime's namespaces.
                         {"(core + std)", "(core_ + std_)"},
                         {"u0.core", "u0_.core_"},
                         // Members named like the exponent of a real number; real numbers keep theirs.
                         {"u0.e0 + u1.E5", "u0_.e0_ + u1_.E5_"},
                         {"x * 1.5e3 + 2.e1", "x_ * 1.5e3 + 2.e1"},
                         {"core ::Value4(8, korvel)", "core ::Value4(8, korvel_)"},
                         // Signals named like C++ types; the types themselves stay.
                         {"(double ^ bool)", "(double_ ^ bool_)"},
                         {"static_cast<double>(char)", "static_cast<double>(char_)"},
                         {"static_cast<unsigned long>(x)", "static_cast<unsigned long>(x_)"},
                         {"std::initializer_list<int64_t>{1, 2}", "std::initializer_list<int64_t>{1, 2}"},
                         {"static_cast<uint32_t>(x)", "static_cast<uint32_t>(x_)"},
                         {"\"a b\" + c", "\"a b\" + c_"},
                         {"", "_"}},
                        [this](const std::string& s) { return T(s); });
}

TEST_F(SignalNamePass, NumbersAndLiterals) {
    // An unsized decimal keeps its form up to 2147483647, the largest 32-bit signed value;
    // 3000000000 lies above it and gets `ULL`. The twenty-digit number exceeds even 64 unsigned
    // bits and passes through unchanged. Sized literals become runtime values, a one-bit one a
    // `Logic4`. With an x digit the value is built bit by bit from the right: `4'b10x1` sets bit 0
    // to one, bit 1 to X and bit 3 to one, and bit 2 needs no call because the value starts at
    // zero.
    expect_translations({{"3000000000", "3000000000ULL"},
                         {"2147483647", "2147483647"},
                         {"0.5", "0.5"},
                         {"1e9", "1e9"},
                         {"-5", "-5"},
                         {"10ULL", "10ULL"},
                         {"0x1F", "0x1F"},
                         {"0b101", "0b101"},
                         {"(a + 3000000000)", "(a_ + 3000000000ULL)"},
                         {"(a + 1.5e3)", "(a_ + 1.5e3)"},
                         {"99999999999999999999", "99999999999999999999"},
                         {"8'd255", "core::Value4(8, 255)"},
                         {"(a + 8'hff)", "(a_ + core::Value4(8, 0xffULL))"},
                         {"(a & 4'b10x1)",
                          "(a_ & ([&]() -> core::Value4 { core::Value4 v(4, 0ULL); v.set_bit(0, core::Logic4State::ONE); "
                          "v.set_bit(1, core::Logic4State::X); v.set_bit(3, core::Logic4State::ONE); return v; }()))"},
                         {"1'd1", "core::Logic4(true)"}},
                        [this](const std::string& s) { return T(s); });
}

TEST_F(SignalNamePass, SystemFunctions) {
    // The first argument of `$urandom_range` is the upper bound, so `(10, 2)` takes the remainder
    // by 9 and adds 2, giving 2 to 10, and `(7)` gives 0 to 7. Some arguments leave no trace in
    // the result: the dimension in `$high(mem, 1)`, the seed of `$random`, and the array in
    // `$low`, `$right` and `$increment`, which become constants. `$itor` reads its operand as
    // unsigned bits first unless `$signed` wraps it, in which case `to_int64` is used.
    expect_translations(
        {{"$time()", "get_sim_time()"},
         {"$realtime()", "get_sim_realtime()"},
         {"($time() + 1)", "(get_sim_time() + 1)"},
         {"$sin(a)", "std::sin(sv_to_real(a_))"},
         {"$sqrt(x)", "std::sqrt(sv_to_real(x_))"},
         {"$ln(x)", "std::log(sv_to_real(x_))"},
         {"$pow(a,2)", "std::pow(sv_to_real(a_), sv_to_real(2))"},
         {"$pow(a)", "std::pow(sv_to_real(a_), 1.0)"},
         {"x + $bits(y)", "x_ + sv_bits(y_)"},
         {"$low(mem)", "0"},
         {"$right(mem)", "0"},
         {"$increment(mem)", "1"},
         {"$high(mem, 1)", "sv_high(mem_)"},
         {"$left(mem)", "sv_left(mem_)"},
         {"$size(mem)", "sv_size(mem_)"},
         {"$dimensions(mem)", "sv_dimensions(mem_)"},
         {"$unpacked_dimensions(mem)", "sv_unpacked_dimensions(mem_)"},
         {"$urandom_range(10, 2)", "core::Value4(32, (std::rand() % (10 - 2 + 1)) + 2)"},
         {"$urandom_range(7)", "core::Value4(32, std::rand() % (7 + 1))"},
         {"$random()", "core::Value4(32, std::rand())"},
         {"$random(seed)", "core::Value4(32, std::rand())"},
         {"$urandom()", "core::Value4(32, static_cast<uint32_t>(std::rand()))"},
         {"$realtobits(r)", "core::Value4(64, std::bit_cast<uint64_t>(r_))"},
         {"$bitstoreal(b)", "std::bit_cast<double>((b_).to_uint64())"},
         {"$itor(x)", "static_cast<double>(static_cast<int64_t>((x_).to_uint64()))"},
         {"$itor($signed(x))", "static_cast<double>((x_).to_int64())"},
         {"$rtoi(r)", "static_cast<int32_t>(r_)"},
         {"$atan2(y, x)", "std::atan2(y_, x_)"},
         {"$hypot(y, x)", "std::hypot(y_, x_)"},
         // A math call nested in a call keeps the surrounding call intact.
         {"f($sqrt(x))", "f(std::sqrt(sv_to_real(x_)))"}},
        [this](const std::string& s) { return T(s); });
}

TEST_F(SignalNamePass, IndicesOfMembersBecomeIntegers) {
    // `v` is listed here and in `value4_locals`, `i` just here. Both therefore keep their names,
    // but as an index `v` is a four-state value that has to be converted with `to_uint64`, while
    // `i` already is a C++ integer and is used directly.
    gen.scope.local_names = {"v", "i"};
    gen.scope.value4_locals = {"v"};
    // A variable index is converted because the element access takes an integer; this covers
    // signals and the result of a call such as `f(a)`. Literal indices and the constant
    // part-selects `[7:4]` pass without a conversion.
    expect_translations({{"mem[idx]", "mem_[static_cast<uint32_t>(idx_.to_uint64())]"},
                         {"v[7:4]", "v[7:4]"},
                         {"w[7:4]", "w_[7:4]"},
                         {"mem[3]", "mem_[3]"},
                         {"mem[i]", "mem_[i]"},
                         {"mem[v]", "mem_[static_cast<uint32_t>(v.to_uint64())]"},
                         {"mem[f(a)]", "mem_[static_cast<uint32_t>(f(a_).to_uint64())]"}},
                        [this](const std::string& s) { return T(s); });
}

TEST_F(SignalNamePass, ModuleFunctionArguments) {
    // The widths stand in parameter order and steer the conversion of the argument at the same
    // position. Width 1 asks for a `Logic4`, a larger width for a `Value4`, and 0 marks a
    // parameter that takes its argument unconverted.
    gen.tables.module_function_arg_widths["f"] = {1, 8};
    gen.tables.module_function_arg_widths["g"] = {8, 8};
    gen.tables.module_function_arg_widths["h"] = {8, 1};
    gen.tables.module_function_arg_widths["r"] = {0, 16, 0};  // real, logic [15:0], string
    // The same literal is translated differently by position: `f(1, x)` turns 1 into `Logic4(1 !=
    // 0)` because the first width is 1, while `g(1, x)` makes it a `Value4`. That value has 32
    // bits although the parameter has 8. Signals going to a wide parameter stay as they are. `k`
    // has no entry in the table, and its literals are still wrapped as 32-bit values.
    expect_translations({{"f(1, x)", "f(core::Logic4(1 != 0), x_)"},
                         {"g(1, x)", "g(core::Value4(32, 1), x_)"},
                         // Arguments after the first are classified without their blank.
                         {"g(x, 1)", "g(x_, core::Value4(32, 1))"},
                         {"g(x,  -3 )", "g(x_, core::Value4(32, -3))"},
                         {"h(x, 1)", "h(x_, core::Logic4(1 != 0))"},
                         {"h(x, y)", "h(x_, core::Logic4(y_))"},
                         {"f(a)", "f(core::Logic4(a_))"},
                         // Real and string parameters take a literal as it is.
                         {"r(2, 3, s)", "r(2, core::Value4(32, 3), s_)"},
                         {"r(x, 7, \"txt\")", "r(x_, core::Value4(32, 7), \"txt\")"},
                         {"k(-3)", "k(core::Value4(32, -3))"},
                         {"k(a, 4)", "k(a_, core::Value4(32, 4))"},
                         {"k()", "k()"}},
                        [this](const std::string& s) { return T(s); });
}

TEST_F(SignalNamePass, DpiArguments) {
    // The lists run in parallel, one entry per parameter: type, direction, width and a flag.
    // Direction 1 is an output, so `o` is passed as the bare member `o_` for the C function to
    // write, while the inputs before it are converted to the C type of the parameter.
    gen.tables.add_dpi_function("c_fn", {"logic", "int", "longint", "string", "int"}, {0, 0, 0, 0, 1}, {1, 32, 64, 0, 32},
                         {false, false, false, false, false});
    // With the flag set, the argument goes through as `arr_`, although its type is `logic` with 8
    // bits.
    gen.tables.add_dpi_function("c_open", {"logic"}, {0}, {8}, {true});
    // These widths reappear in the expected calls: 16 for the `bit` vector and 8 for the `reg`
    // vector are the second argument of `PackedArgument`. Its third argument goes with the
    // accessor, false with `bits()` and true with `logic()`.
    gen.tables.add_dpi_function("c_wide", {"bit", "integer", "reg"}, {0, 0, 0}, {16, 32, 8}, {false, false, false});
    // Plain integers need no conversion for scalar parameters, so `c_fn(3)` stays unchanged. An
    // argument that already carries `to_svLogic()` is not wrapped a second time, which matters
    // because the call may arrive with its conversions in place.
    expect_translations(
        {{"c_fn(a, b, c, s, o)",
          "c_fn(static_cast<uint8_t>((a_).to_svLogic()), static_cast<int32_t>((b_).to_uint64()), "
          "static_cast<int64_t>((c_).to_uint64()), s_, o_)"},
         {"core::Logic4::from_svLogic(c_fn(x.to_svLogic(), 5))",
          "core::Logic4::from_svLogic(c_fn(x_.to_svLogic(), 5))"},
         {"c_open(arr)", "c_open(arr_)"},
         {"c_fn(3)", "c_fn(3)"},
         // Packed bit and reg vectors go as svBitVecVal and svLogicVecVal units
         // (also literals and plain integers); an integer input is a C int.
         {"c_wide(a, b, c)",
          "c_wide(korvel::dpi::PackedArgument(a_, 16, false).bits(), static_cast<int32_t>((b_).to_uint64()), "
          "korvel::dpi::PackedArgument(c_, 8, true).logic())"},
         {"c_wide(16'hbeef, 2, 8'd7)",
          "c_wide(korvel::dpi::PackedArgument(core::Value4(16, 0xbeefULL), 16, false).bits(), 2, "
          "korvel::dpi::PackedArgument(core::Value4(8, 7), 8, true).logic())"},
         {"c_wide(3, 2, 1)",
          "c_wide(korvel::dpi::PackedArgument(3, 16, false).bits(), 2, korvel::dpi::PackedArgument(1, 8, true).logic())"}},
        [this](const std::string& s) { return T(s); });
}

}  // namespace
}  // namespace korvel::codegen
