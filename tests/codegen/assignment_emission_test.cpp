// Blocking and non-blocking assignments from their trees, one golden text per target
// form, and the names of replaced targets and next-state buffers.

#include <gtest/gtest.h>

#include <stdexcept>

#include "codegen/statements/statement_code_generator.hpp"
#include "statement_builders.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

using Op = ir::BinaryOp;

// One target tree and one value tree with a golden text for each assignment kind. target_forms()
// builds the list and both TargetForms tests walk it, so a form added once is checked as a
// blocking and as a non-blocking assignment. The texts are compared whole, so spaces and line
// breaks count; the four leading spaces belong to the indent level 1 that the tests pass.
struct AssignCase {
    ir::ExprPtr lhs;
    ir::ExprPtr rhs;
    std::string expected;              // blocking
    // Targets that select bits of x expect a sync_unwritten(x_next_, x_) line first, as each write
    // after it covers just the selected bits. Whole signals and array elements have no such line.
    // It stands once, ahead of the braces, even when two parts of a concatenation both land in x.
    std::string expected_nonblocking;  // the same into the next-state buffers
};

// Each test builds its own generator here, so a replacement map set in one test does not reach
// another. The signal widths must agree with those of the trees below: a is 3 bits in both places.
StatementCodeGenerator make_generator() {
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"a", 3}, {"b", 5}, {"c", 1}, {"x", 8}, {"d", 8}, {"mem", 8}};
    gen.tables.array_signals = {"mem"};
    // One dimension of 4 elements, the same count that mem_at() gives its trees. The element width
    // of 8 stands in signal_widths.
    gen.tables.array_dims = {{"mem", {4}}};
    // Names in this set are expected bare in the output, like k and w, while a signal gets a
    // trailing underscore, like a_.
    gen.scope.local_names = {"k", "w"};
    gen.scope.value4_locals = {"w"};
    return gen;
}

// As an index, k is expected as a signed 32-bit value and d as an unsigned 8-bit one, hence
// index(..., true) against index(..., false) in the golden texts. w has no entry in signal_widths;
// the generator knows it through its scope.
const ir::ExprPtr A = tree::var("a", 3), B = tree::var("b", 5), C = tree::var("c", 1), X = tree::var("x", 8),
                  D = tree::var("d", 8), K = tree::int_var("k"), W = tree::var("w", 8);

// mem[index], mem declared [0:3].
ir::ExprPtr mem_at(ir::ExprPtr index) { return tree::element(tree::array("mem"), std::move(index), 8, 4); }

// One table per assignment kind: every target form the tree store writes.
std::vector<AssignCase> target_forms() {
    // The first operand of a concatenation takes the top bits: {x[k +: 2], x[3], mem[1]} needs 2 +
    // 1 + 8 = 11 bits, so its parts are read at offsets 9, 8 and 0. The value is held in
    // __tree_value, so it is evaluated once for all parts. A constant index is printed as a
    // literal, while k goes through index(). The slice built with false runs downwards from k:
    // four bits start at k - 3, hence INT64_C(-3), and k = 7 covers bits 4 to 7.
    return {
        {A, B,
         "    core::ex::store(a_, core::ex::resize(core::ex::v(b_, 5), 3, false));",
         "    core::ex::store(a_next_, core::ex::resize(core::ex::v(b_, 5), 3, false));"},
        {tree::concat({A, B}), D,
         "    {\n        const core::Value4 __tree_value = core::ex::v(d_, 8);\n        core::ex::store(a_, core::ex::read(__tree_value, INT64_C(5), 3));\n        core::ex::store(b_, core::ex::read(__tree_value, INT64_C(0), 5));\n    }",
         "    {\n        const core::Value4 __tree_value = core::ex::v(d_, 8);\n        core::ex::store(a_next_, core::ex::read(__tree_value, INT64_C(5), 3));\n        core::ex::store(b_next_, core::ex::read(__tree_value, INT64_C(0), 5));\n    }"},
        {tree::concat({C, A}), tree::resize(D, 4),
         "    {\n        const core::Value4 __tree_value = core::ex::resize(core::ex::v(d_, 8), 4, false);\n        core::ex::store(c_, core::ex::read(__tree_value, INT64_C(3), 1));\n        core::ex::store(a_, core::ex::read(__tree_value, INT64_C(0), 3));\n    }",
         "    {\n        const core::Value4 __tree_value = core::ex::resize(core::ex::v(d_, 8), 4, false);\n        core::ex::store(c_next_, core::ex::read(__tree_value, INT64_C(3), 1));\n        core::ex::store(a_next_, core::ex::read(__tree_value, INT64_C(0), 3));\n    }"},
        {tree::concat({tree::part(X, 7, 4), tree::part(X, 3, 0)}), D,
         "    {\n        const core::Value4 __tree_value = core::ex::v(d_, 8);\n        core::ex::write(x_, INT64_C(4), 4, core::ex::read(__tree_value, INT64_C(4), 4));\n        core::ex::write(x_, INT64_C(0), 4, core::ex::read(__tree_value, INT64_C(0), 4));\n    }",
         "    core::ex::sync_unwritten(x_next_, x_);\n    {\n        const core::Value4 __tree_value = core::ex::v(d_, 8);\n        core::ex::write(x_next_, INT64_C(4), 4, core::ex::read(__tree_value, INT64_C(4), 4));\n        core::ex::write(x_next_, INT64_C(0), 4, core::ex::read(__tree_value, INT64_C(0), 4));\n    }"},
        {tree::concat({tree::slice(X, K, 2), tree::bit(X, tree::int_num(3)), mem_at(tree::int_num(1))}),
         tree::resize(D, 11),
         "    {\n        const core::Value4 __tree_value = core::ex::resize(core::ex::v(d_, 8), 11, false);\n        core::ex::write(x_, core::ex::index(core::ex::v(k, 32), true), 1, INT64_C(0), 1, 2, core::ex::read(__tree_value, INT64_C(9), 2));\n        core::ex::write(x_, INT64_C(3), 1, core::ex::read(__tree_value, INT64_C(8), 1));\n        core::ex::store(core::ex::at_inside(&mem_, 1), core::ex::read(__tree_value, INT64_C(0), 8));\n    }",
         "    core::ex::sync_unwritten(x_next_, x_);\n    {\n        const core::Value4 __tree_value = core::ex::resize(core::ex::v(d_, 8), 11, false);\n        core::ex::write(x_next_, core::ex::index(core::ex::v(k, 32), true), 1, INT64_C(0), 1, 2, core::ex::read(__tree_value, INT64_C(9), 2));\n        core::ex::write(x_next_, INT64_C(3), 1, core::ex::read(__tree_value, INT64_C(8), 1));\n        core::ex::store(core::ex::at_inside(&mem_next_, 1), core::ex::read(__tree_value, INT64_C(0), 8));\n    }"},
        {tree::bit(X, tree::int_num(3)), tree::num(1, 1),
         "    core::ex::write(x_, INT64_C(3), 1, core::Value4(1, UINT64_C(0x1)));",
         "    core::ex::sync_unwritten(x_next_, x_);\n    core::ex::write(x_next_, INT64_C(3), 1, core::Value4(1, UINT64_C(0x1)));"},
        {tree::bit(X, K), C,
         "    core::ex::write(x_, core::ex::index(core::ex::v(k, 32), true), 1, INT64_C(0), 1, 1, core::ex::v(c_, 1));",
         "    core::ex::sync_unwritten(x_next_, x_);\n    core::ex::write(x_next_, core::ex::index(core::ex::v(k, 32), true), 1, INT64_C(0), 1, 1, core::ex::v(c_, 1));"},
        {tree::bit(X, D), C,
         "    core::ex::write(x_, core::ex::index(core::ex::v(d_, 8), false), 1, INT64_C(0), 1, 1, core::ex::v(c_, 1));",
         "    core::ex::sync_unwritten(x_next_, x_);\n    core::ex::write(x_next_, core::ex::index(core::ex::v(d_, 8), false), 1, INT64_C(0), 1, 1, core::ex::v(c_, 1));"},
        {tree::part(X, 7, 4), tree::num(4, 5),
         "    core::ex::write(x_, INT64_C(4), 4, core::Value4(4, UINT64_C(0x5)));",
         "    core::ex::sync_unwritten(x_next_, x_);\n    core::ex::write(x_next_, INT64_C(4), 4, core::Value4(4, UINT64_C(0x5)));"},
        {tree::slice(X, K, 4), tree::resize(D, 4),
         "    core::ex::write(x_, core::ex::index(core::ex::v(k, 32), true), 1, INT64_C(0), 1, 4, core::ex::resize(core::ex::v(d_, 8), 4, false));",
         "    core::ex::sync_unwritten(x_next_, x_);\n    core::ex::write(x_next_, core::ex::index(core::ex::v(k, 32), true), 1, INT64_C(0), 1, 4, core::ex::resize(core::ex::v(d_, 8), 4, false));"},
        {tree::slice(X, K, 4, false), tree::resize(D, 4),
         "    core::ex::write(x_, core::ex::index(core::ex::v(k, 32), true), 1, INT64_C(-3), 1, 4, core::ex::resize(core::ex::v(d_, 8), 4, false));",
         "    core::ex::sync_unwritten(x_next_, x_);\n    core::ex::write(x_next_, core::ex::index(core::ex::v(k, 32), true), 1, INT64_C(-3), 1, 4, core::ex::resize(core::ex::v(d_, 8), 4, false));"},
        {mem_at(K), D,
         "    core::ex::store_read(core::ex::at(&mem_, core::ex::index(core::ex::v(k, 32), true), 0), d_, 8);",
         "    core::ex::store_read(core::ex::at(&mem_next_, core::ex::index(core::ex::v(k, 32), true), 0), d_, 8);"},
        {mem_at(tree::int_num(2)), D,
         "    core::ex::store_read(core::ex::at_inside(&mem_, 2), d_, 8);",
         "    core::ex::store_read(core::ex::at_inside(&mem_next_, 2), d_, 8);"},
    };
}

TEST(BlockingAssignment, TargetForms) {
    // One generator serves the whole table, so a row's text must not depend on the rows generated
    // before it. On a mismatch the target tree is printed to identify the row.
    StatementCodeGenerator gen = make_generator();
    for (const auto& c : target_forms())
        EXPECT_EQ(gen.generate(*blocking(c.lhs, c.rhs), 1), c.expected) << ir::to_text(*c.lhs);
    // Locals: an int local and a bit of a four-state one.
    EXPECT_EQ(gen.generate(*blocking(K, tree::resize(X, 32)), 1),
              "    core::ex::store(k, core::ex::resize(core::ex::v(x_, 8), 32, false));");
    // The write has the same shape as the one to bit k of the signal x; only the target name
    // differs, w instead of x_.
    EXPECT_EQ(gen.generate(*blocking(tree::bit(W, K), tree::num(1, 0)), 1),
              "    core::ex::write(w, core::ex::index(core::ex::v(k, 32), true), 1, INT64_C(0), 1, 1, core::Value4(1, UINT64_C(0x0)));");
}

// Looks for fragments with find() instead of comparing whole texts, so the operands inside the sum
// are not pinned here.
TEST(BlockingAssignment, ReplacedTargetInFunction) {
    StatementCodeGenerator gen = make_generator();
    // This map covers assignment targets only. Reads of f on the right-hand side follow
    // value_replacements, which is filled further down.
    gen.tables.lhs_replacements = {{"f", "f_result"}};
    // The replacement has to be a known local as well, like k and w, because it is expected
    // without the signal underscore.
    gen.scope.local_names.insert("f_result");
    gen.scope.value4_locals.insert("f_result");
    const ir::ExprPtr F = tree::var("f", 8);
    const std::string sum = gen.generate(*blocking(F, tree::op(Op::Add, tree::resize(A, 8), tree::resize(B, 8))), 1);
    EXPECT_NE(sum.find("core::ex::store(f_result, core::Value4::add("), std::string::npos) << sum;
    EXPECT_EQ(sum.find("f_)"), std::string::npos) << sum;
    // The function's name read in its body is the result variable.
    gen.tables.value_replacements = {{"f", "f_result"}};
    // Here f is both target and operand, so both maps are needed for f_result to appear on each
    // side of the assignment.
    const std::string read = gen.generate(*blocking(F, tree::op(Op::Xor, F, D)), 1);
    EXPECT_NE(read.find("core::ex::store(f_result, core::Value4::bit_xor(core::ex::v(f_result, 8), core::ex::v(d_, 8)))"),
              std::string::npos)
        << read;
}

// Runs the same trees as the blocking test. Only the targets move to the next-state names; values
// and indexes are still read from the current ones, such as d_ and k.
TEST(NonblockingAssignment, TargetForms) {
    StatementCodeGenerator gen = make_generator();
    for (const auto& c : target_forms())
        EXPECT_EQ(gen.generate(*nonblocking(c.lhs, c.rhs), 1), c.expected_nonblocking) << ir::to_text(*c.lhs);
}

TEST(TargetHelpers, NextBufferNames) {
    // The marker goes at the end of the base name, before the first bracket, so i_ inside the
    // subscript of mem_[i_][3] keeps its name. A name ending in an underscore gains "next_", one
    // without gains "_next_", and an empty name gives just "next_".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"count_", "count_next_"}, {"q", "q_next_"},       {"mem_[i_][3]", "mem_next_[i_][3]"},
        {"", "next_"},             {"a__", "a__next_"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(StatementCodeGenerator::transform_to_next_buffer(in), out) << in;
}

// The replacement works on the text of a target, and the map holds the single entry f. The four
// checks cover an exact match, a match with a select behind it, a name missing from the map, and a
// longer name that starts with f.
TEST(TargetHelpers, ReplacedTargets) {
    StatementCodeGenerator fn = make_generator();
    fn.tables.lhs_replacements = {{"f", "f_result"}};
    EXPECT_EQ(fn.apply_lhs_identifier_replacement("f"), "f_result");
    // Only the identifier is swapped; the select behind it is carried over unchanged.
    EXPECT_EQ(fn.apply_lhs_identifier_replacement("f[3]"), "f_result[3]");
    EXPECT_EQ(fn.apply_lhs_identifier_replacement("g[3]"), "g[3]");
    // The whole identifier has to match, so a shared prefix is not enough.
    EXPECT_EQ(fn.apply_lhs_identifier_replacement("f_x"), "f_x");
}

}  // namespace
}  // namespace korvel::codegen
