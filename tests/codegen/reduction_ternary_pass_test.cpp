// Passes 4 (reductions) and 7 (conditions of ?:) and boolean conditions.

#include <gtest/gtest.h>

#include "codegen/statements/statement_code_generator.hpp"
#include "expression_case_table.hpp"

namespace korvel::codegen {
namespace {

using testing::expect_translations;

// Compares the text returned by two StatementCodeGenerator rewrites with expected C++, and checks
// one name test. Reduction operators become core::sv_reduce_ calls, and conditions of ?: gain
// is_one() where they name a signal. Both rewrites work on strings, so the cases also cover
// nesting, spacing and inputs that must come back unchanged. The generators are used as
// constructed, with no names declared.
TEST(ReductionPass, RewritesUnaryReductions) {
    StatementCodeGenerator gen;
    // Position tells a reduction from a binary operator: in (a_ && &b_) the last & follows an
    // operator and so is unary, while in (a_ & b_) it follows an operand. An or-reduction of a
    // comparison is dropped because the result is already one bit, but ~| must stay since it
    // inverts that bit.
    expect_translations({{"(&a_)", "(core::sv_reduce_and(a_))"},
                         {"(~&a_)", "(core::sv_reduce_nand(a_))"},
                         {"(|a_)", "(core::sv_reduce_or(a_))"},
                         {"(~|a_)", "(core::sv_reduce_nor(a_))"},
                         {"(^a_)", "(core::sv_reduce_xor(a_))"},
                         {"(~^{a_, b_})", "(core::sv_reduce_xnor({a_, b_}))"},
                         {"(|(a_ & b_))", "(core::sv_reduce_or((a_ & b_)))"},
                         {"(a_ & b_)", "(a_ & b_)"},
                         {"(a_ && b_)", "(a_ && b_)"},
                         {"(a_ && &b_)", "(a_ && core::sv_reduce_and(b_))"},
                         {"(& a_)", "(core::sv_reduce_and(a_))"},
                         {"(&mem_[3][1])", "(core::sv_reduce_and(mem_[3])[1])"},
                         {"(&core::Value4(8, 5))", "(core::sv_reduce_and(core::Value4(8, 5)))"},
                         {"(|(a_ == b_))", "((a_ == b_))"},
                         {"(~|(a_ == b_))", "(core::sv_reduce_nor((a_ == b_)))"},
                         {"(|(a_ << 2))", "(core::sv_reduce_or((a_ << 2)))"},
                         {"(~&8)", "(~&8)"},
                         {"(&8)", "(&8)"},
                         {"(~a_)", "(~a_)"},
                         // The binary XNOR is not a reduction.
                         {"(a_ ~^ (b_ | c_))", "(a_ ~^ (b_ | c_))"},
                         {"(a_ ^~ b_)", "(a_ ^~ b_)"},
                         // Reductions of reductions.
                         {"(^(~&(&(~^a_))))",
                          "(core::sv_reduce_xor((core::sv_reduce_nand((core::sv_reduce_and((core::sv_reduce_xnor(a_))))))))"},
                         {"(|{&a_, ^b_})", "(core::sv_reduce_or({core::sv_reduce_and(a_), core::sv_reduce_xor(b_)}))"},
                         {"&", "&"}},
                        [&](const std::string& s) { return gen.transform_reduction_operators(s); });
}

TEST(TernaryPass, TestsConditionsAsBool) {
    StatementCodeGenerator gen;
    // A comparison gets no is_one(), and neither does s, which lacks the trailing underscore. A
    // literal opposite a signal is wrapped as a one-bit core::Value4, giving both branches one
    // type, as in (s_ ? a_ : 0); with 1 and 0 both branches are already int and stay bare. An
    // inner ?: in the false branch keeps its condition as written.
    expect_translations({{"(s_ ? a_ : b_)", "(s_.is_one() ? a_ : b_)"},
                         {"(s ? a_ : b_)", "(s ? a_ : b_)"},
                         {"((a_ == b_) ? 1 : c_)", "((a_ == b_) ?  core::Value4(1, 1) : c_)"},
                         {"(s_ ? 1 : 0)", "(s_.is_one() ? 1 : 0)"},
                         {"(s_ ? a_ : (t_ ? b_ : c_))", "(s_.is_one() ? a_ : (t_ ? b_ : c_))"},
                         {"(s_ ? a_ : b_ )", "(s_.is_one() ? a_ : b_)"},
                         {"(s_ ? a_ : 0)", "(s_.is_one() ? a_ : core::Value4(1, 0))"},
                         {"x = s_ ? a_", "x = s_.is_one() ? a_"},
                         {"(s_ ? core::Value4(8, 1) : core::Value4(8, 2))",
                          "(s_.is_one() ? core::Value4(8, 1) : core::Value4(8, 2))"},
                         {"", ""}},
                        [&](const std::string& s) { return gen.transform_ternary_conditions(s); });
}

TEST(BooleanCondition, SimpleSignalReferences) {
    // The trailing underscore is required: a_ passes and a fails. A leading digit or a member
    // access such as a_.b_ also disqualifies the text, even though it ends in an underscore.
    EXPECT_TRUE(StatementCodeGenerator::is_simple_signal_ref("a_"));
    EXPECT_FALSE(StatementCodeGenerator::is_simple_signal_ref("1a_"));
    EXPECT_FALSE(StatementCodeGenerator::is_simple_signal_ref("a"));
    EXPECT_FALSE(StatementCodeGenerator::is_simple_signal_ref("a_.b_"));
}

}  // namespace
}  // namespace korvel::codegen
