// Pass 3 (operator rewriting) and the operand tests it uses.

#include <gtest/gtest.h>

#include "codegen/statements/statement_code_generator.hpp"
#include "expression_case_table.hpp"

namespace korvel::codegen {

// Feeds expression text to transform_arithmetic_shifts and checks the C++ text that comes back,
// then checks two predicates that classify operand text. The fixture registers the names i and v
// in the generator's scope before each test, and many expected strings depend on which set a name
// is in. Operator tests pass input and expected pairs to one shared helper, while predicate tests
// assert directly. The probe forwards to is_integer_operand and sits outside the unnamed
// namespace, so its name has external linkage and other files can refer to the same type.
struct StatementCodeGeneratorProbe {
    static bool is_integer_operand(const StatementCodeGenerator& gen, const std::string& text) {
        return gen.is_integer_operand(text);
    }
};

namespace {

using testing::expect_translations;

// GoogleTest builds a new fixture object for each TEST_F, so scope changes made in one test cannot
// leak into the next.
class OperatorPass : public ::testing::Test {
protected:
    StatementCodeGenerator gen;
    void SetUp() override {
        // i is a local but not a Value4 local, so it counts as a plain integer and is wrapped
        // before a method call: __zext(i, 16) gives core::Value4(32, i).zero_extend(16).
        gen.scope.local_names = {"i", "v"};
        // v is in both sets, so methods are called on it without a wrap: __to_real(v) uses
        // v.to_uint64().
        gen.scope.value4_locals = {"v"};
    }
    // Each pair holds the input first and the expected text second.
    void expect(const std::vector<testing::TextCase>& cases) {
        expect_translations(cases, [this](const std::string& s) { return gen.transform_arithmetic_shifts(s); });
    }
};

// These forms resemble rewritten ones but must pass through unchanged: the unary ~^ has no left
// operand, ^ followed by a spaced ~ is not xnor, and the lambda's -> is a return type rather than
// an implication.
TEST_F(OperatorPass, CopiesPlainOperators) {
    expect({{"", ""},
            {"(a_ + b_)", "(a_ + b_)"},
            {"(a_ == b_)", "(a_ == b_)"},
            {"core::Logic4(a_ < b_)", "core::Logic4(a_ < b_)"},
            {"(~^a_)", "(~^a_)"},
            {"(a_ ^ ~b_)", "(a_ ^ ~b_)"},
            {"([&]() -> core::Value4 { return v; }())", "([&]() -> core::Value4 { return v; }())"}});
}

// Signed comparisons are wrapped in core::Logic4, while signed arithmetic stays a bare method
// call. Integer operands become 32-bit values, and v is sign-extended to 32 to meet the literal 3.
TEST_F(OperatorPass, SignedMarkers) {
    expect({{"(a_ __smul b_)", "(a_.signed_multiply(b_))"},
            {"(a_ __sdiv b_)", "(a_.signed_divide(b_))"},
            {"(a_ __smod b_)", "(a_.signed_modulo(b_))"},
            {"(a_ __slt b_)", "(core::Logic4(a_.signed_less_than(b_)))"},
            {"(a_ __sle b_)", "(core::Logic4(a_.signed_less_equal(b_)))"},
            {"(a_ __sgt b_)", "(core::Logic4(a_.signed_greater_than(b_)))"},
            {"(a_ __sge b_)", "(core::Logic4(a_.signed_greater_equal(b_)))"},
            {"(5 __sdiv b_)", "(core::Value4(32, 5).signed_divide(b_))"},
            {"(i __sge 0)", "(core::Logic4(core::Value4(32, i).signed_greater_equal(core::Value4(32, 0))))"},
            {"(v __smod 3)", "(v.sign_extend(32).signed_modulo(core::Value4(32, 3)))"},
            {"(core::Value4(8, 5) __sle b_)", "(core::Logic4(core::Value4(8, 5).signed_less_equal(b_)))"},
            {"x_ = a_ __smul b_", "x_ = a_.signed_multiply(b_)"},
            {"(c_ ? a_ __smul b_ : d_)", "(c_ ? a_.signed_multiply(b_): d_)"},
            {"(a_ __sgt -1)", "(core::Logic4(a_.signed_greater_than())-1)"}});
}

// The width follows the last comma, so the comma inside f_(a_, b_) does not split the argument.
// __to_int rounds a plain operand with lround, but reads a nested __sext result through to_int64.
TEST_F(OperatorPass, ConversionPseudoCalls) {
    expect({{"__sext(a_, 8)", "a_.sign_extend(8)"},
            {"__zext(5, 16)", "core::Value4(32, 5).zero_extend(16)"},
            {"__sext((a_ __smul b_), 32)", "(a_.signed_multiply(b_)).sign_extend(32)"},
            {"__zext(f_(a_, b_), 16)", "f_(a_, b_).zero_extend(16)"},
            {"__sext(a_, b_, 8)", "a_, b_.sign_extend(8)"},
            {"__zext(i, 16)", "core::Value4(32, i).zero_extend(16)"},
            {"__zext({a_, b_}, 16)", "core::Value4::concat({a_, b_}).zero_extend(16)"},
            {"__to_real(a_)", "static_cast<double>(a_.to_uint64())"},
            {"__to_real_s(a_)", "static_cast<double>(a_.to_int64())"},
            {"__to_real(v)", "static_cast<double>(v.to_uint64())"},
            {"__to_real(x)", "static_cast<double>(x)"},
            {"__to_int(r_)", "static_cast<int>(std::lround(r_))"},
            {"__to_int(a_)", "static_cast<int>(std::lround(a_))"},
            {"__to_int(__sext(a_, 8))", "static_cast<int>((a_.sign_extend(8)).to_int64())"},
            {"$signed(a_)", "a_"},
            {"$signed (a_)", "a_"},
            {"$unsigned((a_ __smul b_))", "(a_.signed_multiply(b_))"}});
}

// Chained ** groups from the left: 2, 3, 2 would mean (2 to the 3rd) squared, 64, not 2 to the
// 9th, 512. For >> only a literal on the left is wrapped; the shift amount stays as written. In -2
// >> a_ the minus stays outside the wrap, which is sound because unary minus binds tighter than
// >>.
TEST_F(OperatorPass, PowerAndShifts) {
    expect({{"(a_ ** b_)", "(a_.pow(b_))"},
            {"(2 ** 3)", "(core::Value4(32, 2).pow(core::Value4(32, 3)))"},
            {"(a_ ** (2))", "(a_.pow(core::Value4(32, 2)))"},
            {"((a_ + 1) ** n_)", "((a_ + 1).pow(n_))"},
            {"a_ ** 2", "a_.pow(core::Value4(32, 2))"},
            {"(a_ ** b_ ** c_)", "(a_.pow(b_).pow(c_))"},
            {"(a_ ** -1)", "(a_.pow()-1)"},
            {"((a_ ** 2) __smul b_)", "((a_.pow(core::Value4(32, 2))).signed_multiply(b_))"},
            {"(a_ <<< b_)", "(a_ << b_)"},
            {"(a_ >>> 2)", "(a_.arith_shift_right_signed(core::Value4(32, 2)))"},
            {"(x_ >>>   2 )", "(x_.arith_shift_right_signed(core::Value4(32, 2)))"},
            {"(x_ >>> (n_ + 1))", "(x_.arith_shift_right_signed((n_ + 1)))"},
            {"(1 >> a_)", "(core::Value4(32, 1) >> a_)"},
            {"(a_>>2)", "(a_ >> 2)"},
            {"(1ULL << n_)", "(core::Value4(32, 1ULL) << n_)"},
            {"(-2 >> a_)", "(-core::Value4(32, 2) >> a_)"},
            {"( 5 >> a_)", "(core::Value4(32, 5) >> a_)"},
            // Streaming operators are left for the concatenation pass.
            {"{>>{a_, b_}}", "{>>{a_, b_}}"},
            {"{<<8{a_}}", "{<<8{a_}}"}});
}

// Implication becomes !p || q, true whenever p is false, with its own parentheses to keep the ||
// grouped. In a chained ===, the left side is already a Logic4, so the outer comparison uses ==
// instead of case_eq.
TEST_F(OperatorPass, EqualitiesImplicationAndXnor) {
    expect({{"(a_ ==? b_)", "(a_.wildcard_eq(b_))"},
            {"(a_ !=? b_)", "(a_.wildcard_neq(b_))"},
            {"(a_ <-> b_)", "((a_ == b_))"},
            {"((p_ == 1) -> q_)", "((!(p_ == 1) || q_))"},
            {"(p_ -> q_)", "((!p_ || q_))"},
            {"(a_ ^~ (b_ >>> 1))", "(~(a_ ^ (b_.arith_shift_right_signed(core::Value4(32, 1)))))"},
            {"(a_ ~^ b_)", "(~(a_ ^ b_))"},
            {"(a_ === b_)", "(core::Logic4(a_.case_eq(b_)))"},
            {"(a_ !== b_)", "(core::Logic4(a_.case_neq(b_)))"},
            {"((a_ === b_) === c_)", "(core::Logic4((core::Logic4(a_.case_eq(b_))) == c_))"},
            {"(core::Value4(4, 0b1010) === x_)", "(core::Logic4(core::Value4(4, 0b1010).case_eq(x_)))"}});
}

TEST_F(OperatorPass, NeedsValue4WrapForMethod) {
    EXPECT_FALSE(gen.needs_value4_wrap_for_method(""));
    EXPECT_FALSE(gen.needs_value4_wrap_for_method("core::Value4(8, 5)"));
    EXPECT_FALSE(gen.needs_value4_wrap_for_method("a_"));
    EXPECT_FALSE(gen.needs_value4_wrap_for_method("v"));
    // A comparison needs the wrap even when both of its operands are values.
    EXPECT_TRUE(gen.needs_value4_wrap_for_method("(a_ == b_)"));
    EXPECT_TRUE(gen.needs_value4_wrap_for_method("i"));
    EXPECT_TRUE(gen.needs_value4_wrap_for_method("(i + 1)"));
    // One value operand is enough to make the whole sum a value, unlike (i + 1) above.
    EXPECT_FALSE(gen.needs_value4_wrap_for_method("(v + 1)"));
    EXPECT_FALSE(gen.needs_value4_wrap_for_method("count"));
    EXPECT_TRUE(gen.needs_value4_wrap_for_method("(8 + 3)"));
    EXPECT_TRUE(gen.needs_value4_wrap_for_method("10ULL"));
    EXPECT_TRUE(gen.needs_value4_wrap_for_method("0x10"));
    EXPECT_FALSE(gen.needs_value4_wrap_for_method("0x1F"));
    EXPECT_FALSE(gen.needs_value4_wrap_for_method("a_.slice(3, 0)"));
    EXPECT_TRUE(gen.needs_value4_wrap_for_method("width"));
    EXPECT_TRUE(gen.needs_value4_wrap_for_method("   "));
    // A shift is no comparison: a value shifted stays a value.
    EXPECT_FALSE(gen.needs_value4_wrap_for_method("(a_ << 2)"));
}

// This predicate is narrower than the wrap test: 10ULL needs a wrap there but is no integer
// operand here.
TEST_F(OperatorPass, IsIntegerOperand) {
    auto is_int = [this](const std::string& s) { return StatementCodeGeneratorProbe::is_integer_operand(gen, s); };
    EXPECT_FALSE(is_int(""));
    EXPECT_FALSE(is_int("core::Value4(32, 1)"));
    EXPECT_FALSE(is_int("a_.slice(3, 0)"));
    EXPECT_FALSE(is_int("a_"));
    EXPECT_FALSE(is_int("v"));
    EXPECT_TRUE(is_int("i"));
    // Trailing blanks do not change the answer.
    EXPECT_TRUE(is_int("i "));
    EXPECT_TRUE(is_int("(i + 1)"));
    EXPECT_TRUE(is_int("(8 % 3)"));
    EXPECT_FALSE(is_int("8 & 3"));
    EXPECT_FALSE(is_int("10ULL"));
}

}  // namespace
}  // namespace korvel::codegen
