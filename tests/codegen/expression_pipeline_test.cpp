// The whole expression pipeline: IR expression text through the pass chains that
// right-hand sides, conditions and case labels take.

#include <gtest/gtest.h>

#include <string>

#include "codegen/statements/statement_code_generator.hpp"
#include "expression_case_table.hpp"

namespace korvel::codegen {
namespace {

using testing::expect_translations;

// Holds one generator with a fixed scope and fixed tables, and chains its passes by hand in the
// order each kind of expression takes. TEST_F derives a class from this one for each test, so the
// members are protected rather than private, and each test starts from a newly built gen.
class ExpressionPipeline : public ::testing::Test {
protected:
    StatementCodeGenerator gen;

    void SetUp() override {
        // Names listed here stay as they are, while other signals get a trailing underscore: (v +
        // i) comes back unchanged, (a + b) becomes (a_ + b_).
        gen.scope.local_names = {"i", "v", "r"};
        // v is also marked as a four-state local and i is not. So v[7:4] becomes v.slice(7, 4)
        // directly, but i is wrapped as core::Value4(32, i) before signed_multiply is called on
        // it.
        gen.scope.value4_locals = {"v"};
        // The entry shapes each argument of the call: x, of width 1, is cast from to_svLogic(), y
        // becomes PackedArgument(y_, 8, true).logic(), and z, an int, is cast to int32_t.
        gen.tables.add_dpi_function("c_fn", {"logic", "logic", "int"}, {0, 0, 0}, {1, 8, 32}, {false, false, false});
        // Used by a row whose argument already reads x.to_svLogic(); it must be renamed but not
        // converted a second time.
        gen.tables.add_dpi_function("c_int", {"logic"}, {0}, {1}, {false});
        // A width of 1 makes the first argument a single bit: f(1, x) gives f(core::Logic4(1 !=
        // 0), x_), with the second argument only renamed.
        gen.tables.module_function_arg_widths["f"] = {1, 8};
    }

    // Passes 1 to 6: the common part of every chain.
    std::string passes_1_to_6(const std::string& text) const {
        // Unary plus goes first, on the source text, so (+a) has lost its sign before names are
        // rewritten and ends as (a_).
        std::string s = StatementCodeGenerator::transform_unary_plus(text);
        s = gen.transform_signal_names(s);
        s = gen.transform_arithmetic_shifts(s);
        s = gen.transform_reduction_operators(s);
        s = gen.transform_concatenations(s);
        return gen.transform_part_selects(s);
    }
    // Right-hand sides of assignments: passes 1 to 7.
    std::string right_hand_side(const std::string& text) const {
        // The ternary pass runs last and adds the test on the condition, so (s ? a : b) ends as
        // (s_.is_one() ? a_ : b_) with both branches already renamed.
        return gen.transform_ternary_conditions(passes_1_to_6(text));
    }
    // Case item labels: passes 2, 3, 5 and 6.
    std::string case_label(const std::string& text) const {
        // With no reduction pass in this chain, (&a) is only renamed to (&a_), where a right-hand
        // side would give core::sv_reduce_and(a_).
        std::string s = gen.transform_signal_names(text);
        s = gen.transform_arithmetic_shifts(s);
        s = gen.transform_concatenations(s);
        return gen.transform_part_selects(s);
    }
};

TEST_F(ExpressionPipeline, RightHandSides) {
    // The comparison is on exact text, so even a change of spacing fails a row. The literal rows
    // show how unknown bits are built: for 4'bx01z the value starts at 0ULL, then bit 0 is set to
    // Z, bit 1 to ONE and bit 3 to X, while bit 2 is 0 and needs no call. 70'd1 takes the same
    // bit-by-bit form, but 8'bx is just core::Value4(8).
    expect_translations({
        {"(a + b)", "(a_ + b_)"},
        {"(a - 8'd3)", "(a_ - core::Value4(8, 3))"},
        {"(a * b)", "(a_ * b_)"},
        {"(a / b)", "(a_ / b_)"},
        {"(a % b)", "(a_ % b_)"},
        {"(a & b)", "(a_ & b_)"},
        {"(a | b)", "(a_ | b_)"},
        {"(a ^ b)", "(a_ ^ b_)"},
        {"(a ~^ b)", "(~(a_ ^ b_))"},
        {"(~a)", "(~a_)"},
        {"(!a)", "(!a_)"},
        {"(-a)", "(-a_)"},
        {"(+a)", "(a_)"},
        {"(&a)", "(core::sv_reduce_and(a_))"},
        {"(~&a)", "(core::sv_reduce_nand(a_))"},
        {"(|a)", "(core::sv_reduce_or(a_))"},
        {"(~|a)", "(core::sv_reduce_nor(a_))"},
        {"(^a)", "(core::sv_reduce_xor(a_))"},
        {"(~^a)", "(core::sv_reduce_xnor(a_))"},
        {"core::Logic4(a == b)", "core::Logic4(a_ == b_)"},
        {"core::Logic4(a != b)", "core::Logic4(a_ != b_)"},
        {"(a === b)", "(core::Logic4(a_.case_eq(b_)))"},
        {"(a !== b)", "(core::Logic4(a_.case_neq(b_)))"},
        {"(a ==? b)", "(a_.wildcard_eq(b_))"},
        {"(a !=? b)", "(a_.wildcard_neq(b_))"},
        {"core::Logic4(a < b)", "core::Logic4(a_ < b_)"},
        {"core::Logic4(a <= b)", "core::Logic4(a_ <= b_)"},
        {"core::Logic4(a > b)", "core::Logic4(a_ > b_)"},
        {"core::Logic4(a >= b)", "core::Logic4(a_ >= b_)"},
        {"core::Logic4(a && b)", "core::Logic4(a_ && b_)"},
        {"core::Logic4(a || b)", "core::Logic4(a_ || b_)"},
        {"(a -> b)", "((!a_ || b_))"},
        {"(a <-> b)", "((a_ == b_))"},
        {"(a << 2)", "(a_ << 2)"},
        {"(a >> 2)", "(a_ >> 2)"},
        {"(a <<< 2)", "(a_ << 2)"},
        {"(a >>> 2)", "(a_.arith_shift_right_signed(core::Value4(32, 2)))"},
        {"(a ** 2)", "(a_.pow(core::Value4(32, 2)))"},
        {"(a __smul b)", "(a_.signed_multiply(b_))"},
        {"(a __sdiv b)", "(a_.signed_divide(b_))"},
        {"(a __smod b)", "(a_.signed_modulo(b_))"},
        {"(a __slt b)", "(core::Logic4(a_.signed_less_than(b_)))"},
        {"(a __sle b)", "(core::Logic4(a_.signed_less_equal(b_)))"},
        {"(a __sgt b)", "(core::Logic4(a_.signed_greater_than(b_)))"},
        {"(a __sge b)", "(core::Logic4(a_.signed_greater_equal(b_)))"},
        {"(i __smul 3)", "(core::Value4(32, i).signed_multiply(core::Value4(32, 3)))"},
        {"(s ? a : b)", "(s_.is_one() ? a_ : b_)"},
        {"(s ? core::Value4(32, 5) : x)", "(s_.is_one() ? core::Value4(32, 5) : x_)"},
        {"__zext(x, 16)", "x_.zero_extend(16)"},
        {"__sext(x, 16)", "x_.sign_extend(16)"},
        {"__to_real(x)", "static_cast<double>(x_.to_uint64())"},
        {"__to_real_s(i)", "static_cast<double>(i)"},
        {"__to_int(r)", "static_cast<int>(std::lround(r))"},
        {"$signed(x)", "x_"},
        {"$unsigned(x)", "x_"},
        {"v[3]", "v[3]"},
        {"v[7:4]", "v.slice(7, 4)"},
        {"v[i+:4]", "v.slice_up(i, 4)"},
        {"v[i-:4]", "v.slice_down(i, 4)"},
        {"w[((i) - 1)]", "w_[((i) - 1)]"},
        {"p[i * 8 +: 8]", "p_.slice_up(i * 8, 8)"},
        {"mem[idx][3:0]", "mem_[static_cast<uint32_t>(idx_.to_uint64())].slice(3, 0)"},
        {"{a, b}", "core::Value4::concat({a_, b_})"},
        {"{a, 1'd0}", "core::Value4::concat({a_, core::Logic4(false)})"},
        {"{4{a}}", "a_.replicate(4)"},
        {"{2{a, b}}", "core::Value4::concat({a_, b_}).replicate(2)"},
        {"{<<8{a, b}}", "sv_stream_reverse(core::Value4::concat({a_, b_}), 8)"},
        {"{>>{a, b}}", "core::Value4::concat({a_, b_})"},
        {"{a, 4'bx01z}", "core::Value4::concat({a_, ([&]() -> core::Value4 { core::Value4 v(4, 0ULL); v.set_bit(0, core::Logic4State::Z); v.set_bit(1, core::Logic4State::ONE); v.set_bit(3, core::Logic4State::X); return v; }())})"},
        {"{a, 70'd1}", "core::Value4::concat({a_, ([&]() -> core::Value4 { core::Value4 v(70, 0ULL); v.set_bit(0, core::Logic4State::ONE); return v; }())})"},
        {"{3{1'bx}}", "core::Logic4(core::Logic4State::X).replicate(3)"},
        {"'{a, b}", "core::Value4::concat({a_, b_})"},
        {"'{default: 0}", "/* default: */ 0"},
        {"'{3{a}}", "{a_, a_, a_}"},
        {"c_fn(x, y, z)", "c_fn(static_cast<uint8_t>((x_).to_svLogic()), korvel::dpi::PackedArgument(y_, 8, true).logic(), static_cast<int32_t>((z_).to_uint64()))"},
        // A packed vector read as an integer is passed as the value itself, so its x and z bits reach C.
        {"core::Logic4::from_svLogic(c_fn(x.to_svLogic(), y.to_uint64(), z))", "core::Logic4::from_svLogic(c_fn(x_.to_svLogic(), korvel::dpi::PackedArgument(y_, 8, true).logic(), static_cast<int32_t>((z_).to_uint64())))"},
        {"c_int(x.to_svLogic())", "c_int(x_.to_svLogic())"},
        {"f(1, x)", "f(core::Logic4(1 != 0), x_)"},
        {"$time()", "get_sim_time()"},
        {"sv_clog2(x)", "sv_clog2(x_)"},
        {"$urandom_range(a, b)", "core::Value4(32, (std::rand() % (a_ - b_ + 1)) + b_)"},
        {"sv_enum_next(st,  std::initializer_list<int64_t>{0, 1, 2})", "sv_enum_next(st_, std::initializer_list<int64_t>{0, 1, 2})"},
        {"(core::Logic4(x == 1) || core::Logic4(x == 3))", "(core::Logic4(x_ == 1) || core::Logic4(x_ == 3))"},
        {"8'hff", "core::Value4(8, 0xffULL)"},
        {"8'bx", "core::Value4(8)"},
        {"8'bz", "([&]() -> core::Value4 { core::Value4 v(8, 0ULL); v.set_bit(0, core::Logic4State::Z); v.set_bit(1, core::Logic4State::Z); v.set_bit(2, core::Logic4State::Z); v.set_bit(3, core::Logic4State::Z); v.set_bit(4, core::Logic4State::Z); v.set_bit(5, core::Logic4State::Z); v.set_bit(6, core::Logic4State::Z); v.set_bit(7, core::Logic4State::Z); return v; }())"},
        {"32'h80000000", "core::Value4(32, 0x80000000ULL)"},
        {"4294967295", "4294967295ULL"},
        {"1'd1", "core::Logic4(true)"},
        {"16'd0", "core::Value4(16, 0)"},
        {"(s ? 1'd1 : 1'd0)", "(s_.is_one() ? core::Logic4(true) : core::Logic4(false))"},
        {"v", "v"},
        {"(v + i)", "(v + i)"},

    }, [this](const std::string& s) { return right_hand_side(s); });
}

// IDLE is not among the local names, so as a label it gets the underscore like a signal.
TEST_F(ExpressionPipeline, CaseLabelsKeepUnaryPlusAndReductions) {
    // The 4'b1x0z row takes its expected text from the converter itself, so it checks that the
    // chain agrees with that function, not how the literal is spelled in C++.
    expect_translations({{"2'd1", "core::Value4(2, 1)"},
                         {"4'b1x0z", StatementCodeGenerator::convert_sv_literal_to_cpp("4'b1x0z")},
                         {"{a, b}", "core::Value4::concat({a_, b_})"},
                         {"IDLE", "IDLE_"},
                         {"(&a)", "(&a_)"}},
                        [this](const std::string& s) { return case_label(s); });
}

// Running passes again over finished C++ must change nothing, so a pass may not match text that it
// or another pass has produced. For {4{a}} the first round gives a_.replicate(4), and the second
// must return the same text.
TEST_F(ExpressionPipeline, PassesAcceptTheirOwnOutput) {
    for (const char* text : {"{a, b}", "(a __smul b)", "(&a)", "a[7:4]", "(a === b)", "{4{a}}"}) {
        const std::string once = right_hand_side(text);
        // The second round repeats four passes and leaves out unary plus, signal names and ternary
        // conditions.
        std::string again = gen.transform_arithmetic_shifts(once);
        again = gen.transform_reduction_operators(again);
        again = gen.transform_concatenations(again);
        again = gen.transform_part_selects(again);
        EXPECT_EQ(again, once) << text;
    }
}

}  // namespace
}  // namespace korvel::codegen
