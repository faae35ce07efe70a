// Declaration initialisers that run after the members of the model are built: array patterns,
// initialisers calling routines and those reading variables declared later, emitted, compiled
// against the runtime headers and run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/modules/declaration_initializers.hpp"
#include "compile_and_run.hpp"
#include "korvel/ir/expression.hpp"

namespace korvel::codegen {
namespace {

using namespace korvel::ir;

// Builds signals with initialiser trees, checks which of them DeclarationInitializers takes over,
// then pastes its generated member into a handwritten Model, compiles and runs that program and
// compares the printed bits. The helpers make the trees and the 8-bit variables. The handwritten
// members have to match the signals in name, width and array shape, because the generated text is
// compiled against them.
ExprPtr num(uint32_t width, uint64_t value) { return make_constant(width, value, false); }

// Elements are kept in the order written, so the first belongs to index range_left, whichever way
// the range runs. Nesting one pattern in another gives a further dimension.
ExprPtr pattern(int32_t left, int32_t right, std::vector<ExprPtr> elements) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::Pattern;
    e->type = ValueType::Other;
    e->range_left = left;
    e->range_right = right;
    e->operands = std::move(elements);
    return e;
}

ExprPtr call(const char* name, std::vector<ExprPtr> args) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::Call;
    e->name = name;
    e->width = 8;
    e->operands = std::move(args);
    return e;
}

// Empty dims leave a plain 8-bit variable; otherwise each array element is 8 bits wide.
Signal variable(const char* name, ExprPtr init, std::vector<uint32_t> dims = {}) {
    Signal s(name, 8, SignalDirection::Internal);
    s.is_variable = true;
    s.four_state = true;
    s.init_tree = std::move(init);
    s.set_array_dimensions(std::move(dims));
    return s;
}

TEST(DeclarationInitializers, RunAfterTheMembersInTheOrderTheyRead) {
    const std::string compiler = testing::find_compiler();
    // Without a compiler the whole test is skipped, including the holds() checks that would not
    // need one.
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    std::vector<Signal> signals;
    signals.emplace_back("p", 8, SignalDirection::Input);
    // uses = sq + 1, declared before sq = square(3): sq's initialiser runs first.
    signals.push_back(variable("uses", make_binary(BinaryOp::Add, make_signal("sq", 8, false), num(8, 1), 8, false)));
    signals.push_back(variable("sq", call("square", {num(8, 3)})));
    // A constant depends on no other member and calls nothing, so it is not taken over; Model
    // gives plain_ its 5 directly.
    signals.push_back(variable("plain", num(8, 5)));
    signals.push_back(variable("tab", pattern(0, 3, {num(8, 1), num(8, 2), num(8, 4), num(8, 8)}), {4}));
    // [3:0] down = '{10, 20, 30, 40}: the first value is element 3.
    signals.push_back(variable("down", pattern(3, 0, {num(8, 10), num(8, 20), num(8, 30), num(8, 40)}), {4}));
    signals.push_back(variable("grid", pattern(0, 1, {pattern(0, 1, {num(8, 1), num(8, 2)}),
                                                      pattern(0, 1, {num(8, 3), num(8, 4)})}), {2, 2}));
    signals.push_back(variable("fill", pattern(0, 2, {num(8, 0x5a), num(8, 0x5a), num(8, 0x5a)}), {3}));
    // An initialiser calling a routine the model does not have stays where it was.
    signals.push_back(variable("unknown", call("nowhere", {})));
    std::vector<const Signal*> list;
    // The list points into signals, so it is filled only after the last push_back; a later one
    // could reallocate the vector and leave the pointers dangling.
    for (const Signal& s : signals) list.push_back(&s);
    // The callback answers whether the model has a routine of that name. Only "square" is known,
    // which is what keeps "unknown" out.
    const DeclarationInitializers late(list, [](const std::string& name) { return name == "square"; });
    // "uses" calls nothing itself; it is held because it reads sq, which is declared after it.
    for (const char* name : {"uses", "sq", "tab", "down", "grid", "fill"}) EXPECT_TRUE(late.holds(name)) << name;
    for (const char* name : {"p", "plain", "unknown"}) EXPECT_FALSE(late.holds(name)) << name;

    // C++ initialises members in declaration order, so late.member() is placed after all the
    // others and finds them already built. Model has no unknown_, so generated text that touched
    // it would not compile.
    const std::string program = R"(#include <cstdio>
#include <vector>
#include "korvel/core/value4_expression.hpp"
namespace core = korvel::core;
struct Model {
    core::Value4 p_{8, 0u};
    core::Value4 uses_{8};
    core::Value4 sq_{8};
    core::Value4 plain_{8, 5u};
    std::vector<core::Value4> tab_ = std::vector<core::Value4>(4, core::Value4(8));
    std::vector<core::Value4> down_ = std::vector<core::Value4>(4, core::Value4(8));
    std::vector<std::vector<core::Value4>> grid_ = std::vector<std::vector<core::Value4>>(2, std::vector<core::Value4>(2, core::Value4(8)));
    std::vector<core::Value4> fill_ = std::vector<core::Value4>(3, core::Value4(8));
    core::Value4 square(core::Value4 v) { return core::Value4::mul(v, v); }
)" + late.member() + R"(};
void show(const char* name, const core::Value4& v) { std::printf("%s=%s\n", name, v.to_binary_string().c_str()); }
int main() {
    Model m;
    show("uses", m.uses_);
    show("sq", m.sq_);
    show("tab", core::Value4::concat({m.tab_[0], m.tab_[1], m.tab_[2], m.tab_[3]}));
    show("down", core::Value4::concat({m.down_[0], m.down_[3]}));
    show("grid", core::Value4::concat({m.grid_[0][0], m.grid_[0][1], m.grid_[1][0], m.grid_[1][1]}));
    show("fill", core::Value4::concat({m.fill_[0], m.fill_[2]}));
}
)";
    const testing::RunResult result = testing::compile_and_run(compiler, program, "declaration_initializers");
    ASSERT_TRUE(result.compiled) << result.log << program;
    // square(3) is 9 and uses is 9 + 1 = 10, a value it reaches only if sq was set first.
    EXPECT_EQ(result.values.at("uses"), "00001010");
    EXPECT_EQ(result.values.at("sq"), "00001001");
    // concat puts its first argument in the highest bits, so the elements 1, 2, 4 and 8 read from
    // left to right.
    EXPECT_EQ(result.values.at("tab"), "00000001000000100000010000001000");
    // Element 0 comes first and holds 40 (00101000), the last value written; element 3 holds 10
    // (00001010), the first.
    EXPECT_EQ(result.values.at("down"), "0010100000001010");
    // The inner patterns are the rows: grid[0] is 1, 2 and grid[1] is 3, 4.
    EXPECT_EQ(result.values.at("grid"), "00000001000000100000001100000100");
    EXPECT_EQ(result.values.at("fill"), "0101101001011010");
}

}  // namespace
}  // namespace korvel::codegen
