// Calls and loop headers of the typed expression tree, emitted, compiled against the runtime
// headers and run: run-time system functions on wide and four-state operands, user functions
// taking converted arguments, and while, do-while, repeat and for loops whose conditions or
// counts hold x bits.
//
// Signals of the model (C++ members named with a "_" suffix):
//   w_ logic [69:0] = 1 << 66   x_ logic [7:0] = 8'b1x00_0000   z_ logic [7:0] = 0
//   one_ logic [7:0] = 1        r_ real = -2.7                 neg_ logic signed [3:0] = -2
//   n_ logic [7:0] = 10         cnt_ logic [7:0] (counted by the loop bodies)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/expressions/expression_emitter.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "compile_and_run.hpp"
#include "korvel/ir/expression.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {
namespace {

using namespace korvel::ir;

ExprPtr sig(const char* name, uint32_t width, bool is_signed = false) { return make_signal(name, width, is_signed); }
ExprPtr real_sig(const char* name) { return make_signal(name, 64, true, ValueType::Real); }

ExprPtr call(const char* name, std::vector<ExprPtr> arguments, uint32_t width, bool is_signed,
             ValueType type = ValueType::Integral) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::Call;
    e->name = name;
    e->width = width;
    e->is_signed = is_signed;
    e->type = type;
    e->operands = std::move(arguments);
    return e;
}

struct Case {
    std::string name;
    ExprPtr tree;
    std::string expected;  // bits, most significant first; a real printed with %g
};

std::vector<Case> cases() {
    const ExprPtr w = sig("w", 70), x = sig("x", 8), z = sig("z", 8), one = sig("one", 8), r = real_sig("r");
    auto to_int = [](ExprPtr e) { return make_convert(std::move(e), 32, true); };
    return {
        // $clog2 reads the whole operand, also beyond 64 bits; x in, x out.
        {"clog2_wide", call("$clog2", {w}, 32, true), "00000000000000000000000001000010"},
        {"clog2_wide_plus", call("$clog2", {make_binary(BinaryOp::Add, w, make_constant(70, 1, false), 70, false)}, 32,
                                 true), "00000000000000000000000001000011"},
        {"clog2_zero", call("$clog2", {z}, 32, true), "00000000000000000000000000000000"},
        {"clog2_one", call("$clog2", {one}, 32, true), "00000000000000000000000000000000"},
        {"clog2_unknown", call("$clog2", {x}, 32, true), std::string(32, 'x')},
        // x and z bits are no ones.
        {"countones_unknown", call("$countones", {x}, 32, true), "00000000000000000000000000000001"},
        {"onehot_unknown", call("$onehot", {x}, 1, false), "1"},
        {"onehot0_zero", call("$onehot0", {z}, 1, false), "1"},
        {"isunknown", call("$isunknown", {x}, 1, false), "1"},
        {"isunknown_known", call("$isunknown", {one}, 1, false), "0"},
        // A call as an operand of a wider expression, at its declared width.
        {"countones_widened", make_binary(BinaryOp::Add, make_convert(call("$countones", {w}, 32, true), 40, true),
                                          make_constant(40, 2, true), 40, true),
         "0000000000000000000000000000000000000011"},
        // $rtoi truncates toward zero (it does not round).
        {"rtoi_negative", call("$rtoi", {r}, 32, true), "11111111111111111111111111111110"},
        {"realtobits", make_convert(call("$realtobits", {r}, 64, false), 16, false), "1001100110011010"},
        // Time values are unsigned; $stime keeps the low 32 bits.
        {"time", call("$time", {}, 64, false), std::string(30, '0') + "1" + std::string(33, '0')},
        {"stime", call("$stime", {}, 32, false), std::string(32, '0')},
        // A user function: the argument is converted to the formal (an int) by the tree, and
        // the C++ int formal receives it through the argument proxy.
        {"user_int_formal", call("twice", {to_int(sig("neg", 4, true))}, 8, false), "11111100"},
        // Reals: x bits of an integral operand count as 0; $bitstoreal undoes $realtobits.
        {"itor_unknown", call("$itor", {x}, 64, true, ValueType::Real), "128"},
        {"bits_round_trip", call("$bitstoreal", {call("$realtobits", {r}, 64, false)}, 64, true, ValueType::Real),
         "-2.7"},
        {"realtime", call("$realtime", {}, 64, true, ValueType::Real), "8.58993e+09"},
        // Shortreals: the single-precision pattern of the real rounded to nearest, and back.
        {"shortrealtobits", call("$shortrealtobits", {r}, 32, false), "11000000001011001100110011001101"},
        {"shortreal_round_trip",
         call("$bitstoshortreal", {call("$shortrealtobits", {r}, 32, false)}, 64, true, ValueType::Real), "-2.7"},
    };
}

std::optional<std::string> members(const Expr& e) { return e.name + "_"; }

const char* kModel = R"(#include <cstdio>
#include <cstdint>
#include "korvel/core/value4_expression.hpp"
namespace core = korvel::core;
inline uint64_t get_sim_time() { return uint64_t{1} << 33; }
inline double get_sim_realtime() { return static_cast<double>(get_sim_time()); }
struct Model {
    core::Value4 w_ = core::Value4::shift_left(core::Value4(70, 1u), core::Value4(32, 66u));
    core::Value4 x_ = core::ex::bits("1x000000");
    core::Value4 z_{8, 0u};
    core::Value4 one_{8, 1u};
    double r_ = -2.7;
    core::Value4 neg_{4, 0b1110u};
    core::Value4 n_{8, 10u};
    core::Value4 cnt_{8, 0u};
    core::Value4 twice_(int v) { return core::Value4(8, static_cast<uint64_t>(v) * 2); }
    void run();
};
)";

// A loop body: cnt = cnt + 1.
ir::StatementList count_body() {
    auto add = std::make_unique<ir::BlockingAssignment>("cnt", "cnt + 1");
    add->lhs_tree = sig("cnt", 8);
    add->rhs_tree = make_binary(BinaryOp::Add, sig("cnt", 8), make_constant(8, 1, false), 8, false);
    ir::StatementList list;
    list.push_back(std::move(add));
    return list;
}

// Statements that count iterations into cnt_, printed after each loop.
std::vector<std::pair<std::string, std::string>> loops(StatementCodeGenerator& gen) {
    std::vector<std::pair<std::string, std::string>> out;
    // x == 8'b1100_0000 is x (bit 6 is unknown); cnt < 5 bounds the loops should x hold.
    const ExprPtr x_nonzero = make_binary(
        BinaryOp::LogicalAnd, make_binary(BinaryOp::Eq, sig("x", 8), make_constant(8, 0xc0, false), 1, false),
        make_binary(BinaryOp::Lt, sig("cnt", 8), make_constant(8, 5, false), 1, false), 1, false);
    ir::WhileLoopStatement while_x;
    while_x.condition = "x == 8'hc0 && cnt < 5";
    while_x.condition_tree = x_nonzero;  // x: the loop does not run
    while_x.body = count_body();
    out.emplace_back("while_x", gen.generate(while_x, 1));
    ir::DoWhileLoopStatement do_x;
    do_x.condition = "x == 8'hc0 && cnt < 5";
    do_x.condition_tree = x_nonzero;  // runs once, then the x condition ends it
    do_x.body = count_body();
    out.emplace_back("do_x", gen.generate(do_x, 1));
    auto repeat = [&](const char* name, ExprPtr count) {
        ir::RepeatLoopStatement r;
        r.count = name;
        r.count_tree = std::move(count);
        r.body = count_body();
        out.emplace_back(name, gen.generate(r, 1));
    };
    repeat("repeat_x", sig("x", 8));           // an x count runs no iteration
    repeat("repeat_negative", sig("neg", 4, true));  // nor does a negative one
    repeat("repeat_n", sig("n", 8));           // 10
    repeat("repeat_3", make_constant(32, 3, true));       // a constant count
    repeat("repeat_x_constant", make_constant("xx01", false));  // an unknown constant count: none
    // for (int i = 0; i < n; i = i + 3): the bound is a signal, so the loop is not unrolled.
    ir::ForLoopStatement for_n;
    for_n.loop_var = "i";
    for_n.init = "0";
    for_n.condition = "i < n";
    for_n.condition_tree =
        make_binary(BinaryOp::Lt, sig("i", 32, true), make_convert(sig("n", 8), 32, false), 1, false);
    for_n.step = "i = i + 3";
    for_n.step_targets = {sig("i", 32, true)};
    for_n.step_values = {make_binary(BinaryOp::Add, sig("i", 32, true), make_constant(32, 3, true), 32, true)};
    for_n.body = count_body();
    out.emplace_back("for_n", gen.generate(for_n, 1));
    return out;
}

TEST(CallEmitter, SystemFunctionsAndCallsComputeTheStandardValues) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    ExpressionEmitter emitter(members);
    std::string body;
    for (const Case& c : cases()) {
        std::optional<std::string> text = emitter.value(*c.tree);
        ASSERT_TRUE(text) << c.name;
        if (c.tree->type == ValueType::Real)
            body += "    std::printf(\"" + c.name + "=%g\\n\", " + *text + ");\n";
        else
            body += "    std::printf(\"" + c.name + "=%s\\n\", (" + *text + ").to_binary_string().c_str());\n";
    }
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"x", 8}, {"n", 8}, {"neg", 4}, {"cnt", 8}};
    for (const auto& [name, text] : loops(gen)) {
        body += "    cnt_ = core::Value4(8, 0u);\n" + text + "\n";
        body += "    std::printf(\"" + name + "=%d\\n\", static_cast<int>(cnt_.to_uint64()));\n";
    }
    const std::string program =
        std::string(kModel) + "void Model::run() {\n" + body + "}\nint main() { Model m; m.run(); return 0; }\n";
    const testing::RunResult result = testing::compile_and_run(compiler, program, "call_emitter");
    ASSERT_TRUE(result.compiled) << result.log << program;
    ASSERT_TRUE(result.ran);
    for (const Case& c : cases()) {
        auto it = result.values.find(c.name);
        ASSERT_NE(it, result.values.end()) << c.name;
        EXPECT_EQ(it->second, c.expected) << c.name << ": " << to_text(*c.tree);
    }
    const std::map<std::string, std::string> counts = {{"while_x", "0"},         {"do_x", "1"},  {"repeat_x", "0"},
                                                       {"repeat_negative", "0"}, {"repeat_n", "10"}, {"for_n", "4"},
                                                       {"repeat_3", "3"},        {"repeat_x_constant", "0"}};
    for (const auto& [name, count] : counts) EXPECT_EQ(result.values.at(name), count) << name << "\n" << program;
}

// A callee the resolver does not know, or an argument of the wrong class, leaves the text path.
TEST(CallEmitter, UncoveredCallsGiveNoValue) {
    ExpressionEmitter emitter([](const Expr& e) -> std::optional<std::string> {
        if (e.kind == ExprKind::Call) return std::nullopt;
        return e.name + "_";
    });
    EXPECT_FALSE(emitter.value(*call("f", {sig("a", 8)}, 8, false)));
    EXPECT_FALSE(emitter.value(*call("$rtoi", {sig("a", 8)}, 32, true)));  // $rtoi takes a real
    EXPECT_FALSE(emitter.value(*call("$fopen", {sig("a", 8)}, 32, true)));
    EXPECT_TRUE(emitter.value(*call("$clog2", {sig("a", 8)}, 32, true)));
}

}  // namespace
}  // namespace korvel::codegen
