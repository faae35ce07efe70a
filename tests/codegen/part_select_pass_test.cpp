// Pass 6 (selects and indexing) and index-arithmetic widening.

#include <gtest/gtest.h>

#include "codegen/statements/statement_code_generator.hpp"
#include "expression_case_table.hpp"

namespace korvel::codegen {
namespace {

using testing::expect_translations;

// Checks the C++ text that StatementCodeGenerator returns for bracketed selects and for arithmetic
// used as an index. A case pairs an input string with its expected translation, and
// expect_translations runs it through the rewrite under test. The fixture seeds the generator's
// scope and tables first, because the output depends on which names are known. GoogleTest builds a
// new fixture for each test, so a scope changed by one test doesn't reach another.
class PartSelectPass : public ::testing::Test {
protected:
    StatementCodeGenerator gen;
    void SetUp() override {
        // Membership here picks the form: i[7:4] becomes a shift and mask, while i[n:0], whose n
        // is not listed, falls back to slice.
        gen.scope.local_names = {"i", "j", "k", "v", "arr"};
        // v is in both sets, so a_[v] needs to_uint64() where the plain local in a_[i] does not.
        gen.scope.value4_locals = {"v"};
        // Only the registered f gets shift and mask code for a select on its result; g in
        // g(a_)[3:0] is unregistered and gets slice.
        gen.tables.add_dpi_function("f", {}, {}, {}, {});
    }
    void expect(const std::vector<testing::TextCase>& cases) {
        expect_translations(cases, [this](const std::string& s) { return gen.transform_part_selects(s); });
    }
};

TEST_F(PartSelectPass, SelectsOfIntegerLocals) {
    // The mask has msb - lsb + 1 ones: [7:4] shifts by 4 and keeps 4 bits, 0xf. A low bound of 0
    // drops the shift, and [63:0] needs all 64 ones.
    expect({{"i[3]", "((i >> 3) & 1)"},
            {"i[0]", "(i & 1)"},
            {"i[j]", "((i >> j) & 1)"},
            {"i[7:4]", "((i >> 4) & 0xf)"},
            {"i[3:0]", "(i & 0xf)"},
            {"i[63:0]", "(i & 0xffffffffffffffff)"},
            {"i[n:0]", "i.slice(n, 0)"}});
}

TEST_F(PartSelectPass, SelectsOfMembers) {
    expect({{"a_[3]", "a_[3]"},
            {"a_[b_]", "a_[b_.to_uint64()]"},
            {"a_[i]", "a_[i]"},
            {"a_[v]", "a_[v.to_uint64()]"},
            {"a_[x__y]", "a_[x__y.to_uint64()]"},
            {"a_[x_y]", "a_[x_y]"},
            {"a_[" + std::string(50000, 'q') + "_]", "a_[" + std::string(50000, 'q') + "_.to_uint64()]"},
            {"a_[k_.slice(3, 0)]", "a_[(k_.slice(3, 0)).to_uint64()]"},
            {"a_[7:0]", "a_.slice(7, 0)"},
            {"a_[ 7 : 0 ]", "a_.slice( 7, 0 )"},
            {"a_[b_*8+:8]", "a_.slice_up((b_).to_uint64()*8, 8)"},
            {"a_[b_-:4]", "a_.slice_down(b_, 4)"},
            {"mem_[b_][3:0]", "mem_[b_.to_uint64()].slice(3, 0)"},
            {"mem_[b_][b_+:2]", "mem_[b_.to_uint64()].slice_up(b_, 2)"},
            {"mem_[2][3]", "mem_[2][3]"},
            {"a_[s_ ? 1 : 0]", "a_[(s_ ? 1 : 0).to_uint64()]"},
            {"a_[(s_ ? core::Value4(32, 1) : core::Value4(32, 0))]",
             "a_[((s_ ? core::Value4(32, 1) : core::Value4(32, 0))).to_uint64()]"},
            {"mem_[2][s_ ? 1 : 0]", "mem_[2].slice(s_ ? 1, 0)"},
            {"q_[i * 32 + j * 8 +: 8]", "q_.slice_up(i * 32 + j * 8, 8)"},
            {"x [3]", "x [3]"},
            {"[3]", "[3]"},
            {"a_[3", "a_[3]"},
            {"", ""},
            {"a_ + b_", "a_ + b_"}});
}

TEST_F(PartSelectPass, LocalArrays) {
    // Marks arr as an array, so its brackets pick elements instead of shifting bits. In k + n the
    // undeclared n forces the whole index through to_uint64(); k + 1 stays plain.
    gen.scope.array_identifiers = {"arr"};
    expect({{"arr[k + 1]", "arr[k + 1]"},
            {"arr[k + n]", "arr[(k + n).to_uint64()]"},
            {"arr[2][j_]", "arr[2][j_.to_uint64()]"},
            {"arr[2][2]", "arr[2][2]"}});
}

TEST_F(PartSelectPass, SelectsAfterExpressionsAndNumbers) {
    // A bare number gets the smallest listed width that holds it: 5 takes 8 bits, 300 takes 16 and
    // 70000 takes 32.
    expect({{"(a_ & b_)[3:0]", "(a_ & b_).slice(3, 0)"},
            {"(a_ & b_)[b_]", "(a_ & b_)[b_]"},
            {"(a_ & b_)[x_.slice(1, 0)]", "(a_ & b_)[x_.slice(1, 0).to_uint64()]"},
            {"(a_ & b_)[b_+:2]", "(a_ & b_).slice_up(b_, 2)"},
            {"f(a_)[7:4]", "core::Value4(4, (f(a_) >> 4) & 0xf)"},
            {"f(a_)[7:0]", "core::Value4(8, f(a_) & 0xff)"},
            {"c_ + f(a_)[3:0]", "c_ + core::Value4(4, f(a_) & 0xf)"},
            {"g(a_)[3:0]", "g(a_).slice(3, 0)"},
            {"5[2:0]", "core::Value4(8, 5).slice(2, 0)"},
            {"300[b_]", "core::Value4(16, 300)[b_.to_uint64()]"},
            {"70000[0]", "core::Value4(32, 70000)[0]"},
            {"5[b_+:2]", "5[b_+:2]"},
            {"[core::Value4(8, 1), core::Value4(8, 2)]", "std::vector<core::Value4>{core::Value4(8, 1), core::Value4(8, 2)}"},
            {"[core::Value4(8, 1), core::Value4(8, 2)][1]",
             "std::vector<core::Value4>{core::Value4(8, 1), core::Value4(8, 2)}[1]"}});
}

TEST_F(PartSelectPass, WidenNarrowIndexArithmetic) {
    // Only a leading operand followed by an operator is converted, and the space after it is
    // consumed. In i_*8+j_ that is i_ alone; 8 * i_ stays unchanged.
    expect_translations({{"i_ * 8", "(i_).to_uint64()* 8"},
                         {"8 * i_", "8 * i_"},
                         {"i_*8+j_", "(i_).to_uint64()*8+j_"},
                         {"x_.slice(3, 0) + 1", "(x_.slice(3, 0)).to_uint64()+ 1"},
                         {"(i_ + 1) * 4", "(i_ + 1) * 4"},
                         {"-i_", "-i_"},
                         {"p->q_ - 1", "(p->q_).to_uint64()- 1"},
                         {"s.f_ + 1", "s.f_ + 1"},
                         {"i_", "i_"}},
                        [this](const std::string& s) { return gen.widen_narrow_index_arithmetic(s); });
}

}  // namespace
}  // namespace korvel::codegen
