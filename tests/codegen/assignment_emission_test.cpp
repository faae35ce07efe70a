// Blocking and non-blocking assignments, one golden text per target form, and
// the assignment-target helpers.

#include <gtest/gtest.h>

#include <stdexcept>

#include "codegen/statements/statement_code_generator.hpp"
#include "statement_builders.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

struct AssignCase {
    std::string lhs;
    std::string rhs;
    std::string expected;
};

StatementCodeGenerator make_generator() {
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"a", 3}, {"b", 5}, {"c", 1}, {"x", 8}, {"d", 8}, {"mem", 8}, {"m2", 8}};
    gen.tables.array_signals = {"mem", "m2"};
    gen.tables.array_dims = {{"mem", {4}}, {"m2", {2, 3}}};
    gen.scope.local_names = {"k", "w"};
    gen.scope.value4_locals = {"w"};
    return gen;
}

TEST(BlockingAssignment, TargetForms) {
    const std::vector<AssignCase> cases = {
        {"a", "b", "    a_ = b_;"},
        {"{a, b}", "d",
         "    {\n        auto __concat_tmp = d_;\n        a_ = __concat_tmp.slice(7, 5);\n"
         "        b_ = __concat_tmp.slice(4, 0);\n    }"},
        {"{c, a}", "d",
         "    {\n        auto __concat_tmp = d_;\n        c_ = core::Logic4(__concat_tmp[3]);\n"
         "        a_ = __concat_tmp.slice(2, 0);\n    }"},
        {"{a}", "b", "    a_ = b_;"},
        // Pieces that are selects take the selected width, not the signal's.
        {"{x[7:4], x[3:0]}", "d",
         "    {\n        auto __concat_tmp = d_;\n        x_.set_slice(7, 4, __concat_tmp.slice(7, 4));\n"
         "        x_.set_slice(3, 0, __concat_tmp.slice(3, 0));\n    }"},
        {"{x[k +: 2], x[3], mem[1]}", "d",
         "    {\n        auto __concat_tmp = d_;\n        x_.set_slice_up(k, 2, __concat_tmp.slice(10, 9));\n"
         "        x_[3] = core::Logic4(__concat_tmp[8]);\n        mem_[1] = __concat_tmp.slice(7, 0);\n    }"},
        {"x[3]", "1", "    x_.set_bit(3, core::Logic4State::ONE);"},
        {"x[k]", "d", "    x_.set_bit(k, d_);"},
        // Pass 2 already turns a signal index into a machine integer.
        {"x[d]", "c", "    x_.set_bit(static_cast<uint32_t>(d_.to_uint64()), c_);"},
        {"w[k]", "0", "    w.set_bit(k, core::Logic4State::ZERO);"},
        {"x[7:4]", "5", "    x_.set_slice(7, 4, core::Value4(4, 5));"},
        {"k", "x", "    k = core::sv_to_uint64(x_);"},
        {"k", "5", "    k = 5;"},
        {"mem", "'{default: 0}", "    mem_ = {0, 0, 0, 0};"},
        {"m2", "'{default: 0}", "    m2_ = {{0, 0, 0}, {0, 0, 0}};"},
    };
    StatementCodeGenerator gen = make_generator();
    for (const auto& c : cases) {
        ir::BlockingAssignment stmt(c.lhs, c.rhs);
        EXPECT_EQ(gen.generate(stmt, 1), c.expected) << c.lhs << " = " << c.rhs;
    }
}

TEST(BlockingAssignment, IndexedPartSelects) {
    StatementCodeGenerator gen = make_generator();
    const std::string up = gen.generate(ir::BlockingAssignment("x[k +: 4]", "d"), 0);
    EXPECT_EQ(up.substr(0, 16), "x_.set_slice_up(");
    EXPECT_NE(up.find(", 4, d_);"), std::string::npos) << up;
    const std::string wrapped = gen.generate(ir::BlockingAssignment("x[k +: 4]", "(d >> 2)"), 0);
    EXPECT_NE(wrapped.find(", 4, core::Value4(4, "), std::string::npos) << wrapped;
    const std::string bit = gen.generate(ir::BlockingAssignment("x[k -: 4][2]", "1"), 0);
    EXPECT_NE(bit.find(") - 4 + 1 + 2, core::Logic4State::ONE);"), std::string::npos) << bit;
    EXPECT_EQ(bit.substr(0, 12), "x_.set_bit((");
    const std::string range = gen.generate(ir::BlockingAssignment("x[k +: 8][3:0]", "d"), 0);
    EXPECT_EQ(range.substr(0, 16), "x_.set_slice_up(") << range;
}

TEST(BlockingAssignment, ReplacedTargetInFunction) {
    StatementCodeGenerator gen = make_generator();
    gen.tables.lhs_replacements = {{"f", "f_result"}};
    gen.scope.local_names.insert("f_result");
    gen.scope.value4_locals.insert("f_result");
    EXPECT_EQ(gen.generate(ir::BlockingAssignment("f", "(a + b)"), 1), "    f_result = (a_ + b_);");
    // The function's name read in its body is the result variable; a call of it stays a call.
    gen.tables.value_replacements = {{"f", "f_result"}};
    EXPECT_EQ(gen.generate(ir::BlockingAssignment("f", "(f ^ a)"), 1), "    f_result = (f_result ^ a_);");
    EXPECT_EQ(gen.generate(ir::BlockingAssignment("f", "f(a)"), 1), "    f_result = f(a_);");
}

TEST(BlockingAssignment, UnreadablePieceWidthThrows) {
    StatementCodeGenerator gen = make_generator();
    EXPECT_THROW(gen.generate(ir::BlockingAssignment("{q'b1, a}", "d"), 0), std::invalid_argument);
    EXPECT_THROW(gen.generate(ir::BlockingAssignment("{99999999999999999999'b1, a}", "d"), 0), std::out_of_range);
}

TEST(NonblockingAssignment, TargetForms) {
    const std::vector<AssignCase> cases = {
        {"a", "b", "    a_next_ = b_;"},
        {"{a, b}", "d",
         "    {\n        auto __concat_tmp = d_;\n        a_next_ = __concat_tmp.slice(7, 5);\n"
         "        b_next_ = __concat_tmp.slice(4, 0);\n    }"},
        {"{a}", "b", "    a_next_ = b_;"},
        {"x[3]", "1", "    x_next_.set_bit(3, 1);"},
        {"x[k]", "d", "    x_next_.set_bit(k, d_);"},
        {"x[d]", "c", "    x_next_.set_bit(static_cast<uint32_t>(d_.to_uint64()), c_);"},
        {"x[7:0]", "d", "    x_next_.set_slice(7, 0, d_);"},
        {"mem[k]", "d", "    mem_next_[k] = d_;"},
    };
    StatementCodeGenerator gen = make_generator();
    for (const auto& c : cases) {
        ir::NonblockingAssignment stmt(c.lhs, c.rhs);
        EXPECT_EQ(gen.generate(stmt, 1), c.expected) << c.lhs << " <= " << c.rhs;
    }
    const std::string ternary = gen.generate(ir::NonblockingAssignment("x[c ? 1 : 0]", "d"), 0);
    EXPECT_EQ(ternary.find(".set_bit("), std::string::npos) << ternary;
    const std::string element_bit = gen.generate(ir::NonblockingAssignment("mem[k][3]", "c"), 0);
    EXPECT_NE(element_bit.find("mem_next_["), std::string::npos) << element_bit;
    EXPECT_NE(element_bit.find(".set_bit(3, c_);"), std::string::npos) << element_bit;
}

TEST(TargetHelpers, NextBufferNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"count_", "count_next_"}, {"q", "q_next_"},       {"mem_[i_][3]", "mem_next_[i_][3]"},
        {"", "next_"},             {"a__", "a__next_"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(StatementCodeGenerator::transform_to_next_buffer(in), out) << in;
}

TEST(TargetHelpers, ConcatPiecesAndSliceValues) {
    EXPECT_EQ(StatementCodeGenerator::generate_concat_elem_assign("a_[7:4]", "__concat_tmp.slice(7, 4)"),
              "a_.set_slice(7, 4, __concat_tmp.slice(7, 4));\n");
    EXPECT_EQ(StatementCodeGenerator::generate_concat_elem_assign("a_[3]", "v"), "a_[3] = v;\n");
    EXPECT_EQ(StatementCodeGenerator::generate_concat_elem_assign("a_[x::y]", "v"), "a_[x::y] = v;\n");
    // Indexed part selects write through the runtime's slice writes (C++ has no "+:").
    EXPECT_EQ(StatementCodeGenerator::generate_concat_elem_assign("a_[i+:2]", "v"), "a_.set_slice_up(i, 2, v);\n");
    EXPECT_EQ(StatementCodeGenerator::generate_concat_elem_assign("a_[(i + 1) -: 3]", "v"),
              "a_.set_slice_down((i + 1), 3, v);\n");

    EXPECT_EQ(wrap_rhs_for_set_bit("0"), "core::Logic4State::ZERO");
    EXPECT_EQ(wrap_rhs_for_set_bit("1"), "core::Logic4State::ONE");
    for (const char* same : {"1'b1", "01", "x_"}) EXPECT_EQ(wrap_rhs_for_set_bit(same), same);

    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> slices = {
        {"5", "7", "0", "core::Value4(8, 5)"},
        {"a_ == b_", "7", "0", "core::Value4(8, static_cast<uint64_t>(a_ == b_))"},
        {"a < b", "3", "0", "core::Value4(4, static_cast<uint64_t>(a < b))"},
        {"a << 2", "7", "0", "a << 2"},
        {"x_", "7", "0", "x_"},
        {"5", "N", "0", "5"},
        {"5", "0", "7", "5"},
        {"(a == b)", "7", "0", "(a == b)"},
        {"", "7", "0", ""},
    };
    for (const auto& [value, msb, lsb, expected] : slices)
        EXPECT_EQ(StatementCodeGenerator::wrap_integer_for_set_slice(value, msb, lsb), expected) << value;
}

TEST(TargetHelpers, WholeArrayValues) {
    StatementCodeGenerator gen = make_generator();
    EXPECT_EQ(gen.strip_concat_for_array("m2_", "/* default: */ 0"), "{{0, 0, 0}, {0, 0, 0}}");
    EXPECT_EQ(gen.strip_concat_for_array("mem_[i_]", "/* default: */ 0"), "/* default: */ 0");
    EXPECT_EQ(gen.strip_concat_for_array("x_", "core::Value4::concat({a_, b_})"), "core::Value4::concat({a_, b_})");
    EXPECT_EQ(gen.strip_concat_for_array("mem_", "core::Value4::concat({a_, b_})"), "{a_, b_}");

    StatementCodeGenerator fn = make_generator();
    fn.tables.lhs_replacements = {{"f", "f_result"}};
    EXPECT_EQ(fn.apply_lhs_identifier_replacement("f"), "f_result");
    EXPECT_EQ(fn.apply_lhs_identifier_replacement("f[3]"), "f_result[3]");
    EXPECT_EQ(fn.apply_lhs_identifier_replacement("g[3]"), "g[3]");
    EXPECT_EQ(fn.apply_lhs_identifier_replacement("f_x"), "f_x");
}

}  // namespace
}  // namespace korvel::codegen
