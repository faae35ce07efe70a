// Pass 5 (concatenation, replication, streaming, assignment patterns), element
// wrapping and the replicate repair.

#include <gtest/gtest.h>

#include <stdexcept>

#include "codegen/statements/statement_code_generator.hpp"
#include "expression_case_table.hpp"

namespace korvel::codegen {
namespace {

using testing::expect_translations;

// Pins the rewriting of brace forms in expression text into core::Value4 calls, comparing each
// input with its exact output. The fixture sends most tables through transform_concatenations,
// while two tests call the wrapping of a single element and the repair of replicate calls
// directly. The local name i is registered first, since the wrapping treats a C++ integer
// differently from a signal. X_LAMBDA, an 8-bit value whose bit 0 is x, carries braces, commas and
// semicolons of its own that each step has to leave intact.
const std::string X_LAMBDA =
    "([&]() -> core::Value4 { core::Value4 v(8, 0ULL); v.set_bit(0, core::Logic4State::X); return v; }())";

class ConcatenationPass : public ::testing::Test {
protected:
    StatementCodeGenerator gen;
    // Without i as a local name, "(i + 1)" would be no different from "(a_ + 1)", which is left
    // unwrapped.
    void SetUp() override {
        gen.scope.local_names = {"i"};
    }
    void expect(const std::vector<testing::TextCase>& cases) {
        expect_translations(cases, [this](const std::string& s) { return gen.transform_concatenations(s); });
    }
};

// A single element loses its braces, and nested lists are rewritten too. A bare 1 is given a
// one-bit Value4 before replicate is called on it. Braces that already belong to a concat call, an
// initializer_list or a lambda stay as they are, so translated text can pass through again.
TEST_F(ConcatenationPass, ConcatenationAndReplication) {
    expect({{"{a_, b_}", "core::Value4::concat({a_, b_})"},
            {"{a_}", "a_"},
            {"{}", "core::Value4::concat({})"},
            {"{a_, b_[3:0]}", "core::Value4::concat({a_, b_.slice(3, 0)})"},
            {"{a_, {b_, c_}}", "core::Value4::concat({a_, core::Value4::concat({b_, c_})})"},
            {"{4{a_}}", "a_.replicate(4)"},
            {"{4{1}}", "core::Value4(1, 1).replicate(4)"},
            {"{3{core::Logic4(false)}}", "core::Value4(1, 0).replicate(3)"},
            {"{3{core::Logic4(true)}}", "core::Value4(1, 1).replicate(3)"},
            {"{2{a_, b_}}", "core::Value4::concat({a_, b_}).replicate(2)"},
            {"{2{core::Logic4(a_ == b_)}}", "core::Logic4(a_ == b_).replicate(2)"},
            {"foo({a_, b_})", "foo(core::Value4::concat({a_, b_}))"},
            {"foo({3{a_}})", "foo(a_.replicate(3))"},
            {"core::Value4::concat({a_, b_})", "core::Value4::concat({a_, b_})"},
            {"std::initializer_list<int64_t>{0, 1, 2}", "std::initializer_list<int64_t>{0, 1, 2}"},
            {X_LAMBDA, X_LAMBDA},
            {"{a_, get_sim_time()}", "core::Value4::concat({a_, core::Value4(64, get_sim_time())})"},
            {"{a_, (i + 1)}", "core::Value4::concat({a_, core::Value4(32, static_cast<uint64_t>(i + 1))})"}});
}

// The lambda must be taken as one element: splitting at its inner commas or braces would break the
// code and lose its 8-bit width.
TEST_F(ConcatenationPass, WideAndUnknownLiteralsKeepTheirWidth) {
    expect({{"{a_, " + X_LAMBDA + "}", "core::Value4::concat({a_, " + X_LAMBDA + "})"},
            {"{2{" + X_LAMBDA + "}}", X_LAMBDA + ".replicate(2)"}});
}

// A right stream keeps the order and so equals a concatenation. A left stream reverses in slices,
// of one bit when no size is given; "08" is read as decimal 8, not as a faulty octal number.
TEST_F(ConcatenationPass, Streams) {
    expect({{"{>>{a_, b_}}", "core::Value4::concat({a_, b_})"},
            {"{>>{a_}}", "a_"},
            {"{<<8{a_}}", "sv_stream_reverse(a_, 8)"},
            {"{<<{a_, b_}}", "sv_stream_reverse(core::Value4::concat({a_, b_}), 1)"},
            {"{<<08{a_}}", "sv_stream_reverse(a_, 8)"}});
    // A slice size too large for the integer conversion must throw instead of wrapping to some
    // other size.
    EXPECT_THROW(gen.transform_concatenations("{<<99999999999999999999999{a_}}"), std::out_of_range);
}

// A pattern of plain numbers stays a brace list, while one with a signal or a Value4 among its
// elements becomes a concat with its keys dropped. Replication copies the element text, so a count
// of 3 gives three copies and 0 gives an empty list.
TEST_F(ConcatenationPass, AssignmentPatterns) {
    expect({{"'{default: 0}", "/* default: */ 0"},
            {"'{3{a_}}", "{a_, a_, a_}"},
            {"'{0{a_}}", "{}"},
            {"'{}", "{}"},
            {"'{1, 2, 3}", "{1, 2, 3}"},
            {"'{a_, 1}", "core::Value4::concat({a_, 1})"},
            {"'{x: a_, y: 1}", "core::Value4::concat({a_, 1})"},
            {"'{0: core::Value4(8, 1), 1: b_}", "core::Value4::concat({core::Value4(8, 1), b_})"}});
    EXPECT_THROW(gen.transform_concatenations("'{99999999999{a_}}"), std::out_of_range);
}

// Booleans and C++ integers carry no bit width, so they are wrapped before they join a
// concatenation. The shift in "(a_ << 2)" must not be taken for a comparison. An inverted
// comparison is written with !, because ~ on a C++ bool gives -1 or -2, both of which count as
// true.
TEST_F(ConcatenationPass, ElementWrapping) {
    expect_translations({{"get_sim_time()", "core::Value4(64, get_sim_time())"},
                         {"get_sim_realtime()", "core::Value4(64, static_cast<uint64_t>(get_sim_realtime()))"},
                         {"(i + 1)", "core::Value4(32, static_cast<uint64_t>(i + 1))"},
                         {"i + 1", "i + 1"},
                         {"(a_ + 1)", "(a_ + 1)"},
                         {"(a_ == b_)", "core::Logic4((a_ == b_))"},
                         {"!a_", "core::Logic4(!a_)"},
                         {"(a_ << 2)", "(a_ << 2)"},
                         {"(~(a_ == b_))", "core::Value4(1, !(a_ == b_) ? 1ULL : 0ULL)"},
                         {"(s_ ? !a_ : b_)", "core::Logic4((s_ ? !a_ : b_))"},
                         {X_LAMBDA, X_LAMBDA}},
                        [this](const std::string& s) { return gen.wrap_concat_element_if_bool(s); });
}

// "5.replicate(2)" is not valid C++, so the number is wrapped first. The 5 in x5 belongs to a name
// and the one in Value4(1, 5) is already wrapped, so neither changes. A comparison becomes a
// Logic4, and a stray ? before the dot is dropped.
TEST_F(ConcatenationPass, ReplicateRepair) {
    expect_translations({{"5.replicate(2)", "core::Value4(1, 5).replicate(2)"},
                         {"-1.replicate(2)", "core::Value4(1, -1).replicate(2)"},
                         {"x5.replicate(2)", "x5.replicate(2)"},
                         {"(a_ < b_).replicate(2)", "core::Logic4(a_ < b_).replicate(2)"},
                         {"(a_ + b_).replicate(2)", "(a_ + b_).replicate(2)"},
                         {"core::Value4(1, 5).replicate(2)", "core::Value4(1, 5).replicate(2)"},
                         {"a?.replicate(3)", "a.replicate(3)"},
                         {X_LAMBDA + ".replicate(2)", X_LAMBDA + ".replicate(2)"}},
                        StatementCodeGenerator::fix_replicate_on_literals);
}

}  // namespace
}  // namespace korvel::codegen
