// Side effects of the typed expression tree, emitted, compiled against the runtime headers and
// run: assignments and increments used as values (the value, the write and the order in which
// operands are read), and task calls whose output and inout arguments are copied in and out.
//
// Signals of the model (C++ members named with a "_" suffix):
//   i_ logic [7:0]   v_ logic [7:0]   o_ logic [7:0]   w_ logic [7:0]   r_ real
//   mem_ logic [7:0] [0:3] (an array of 8-bit elements)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/expressions/expression_emitter.hpp"
#include "codegen/modules/function_code_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "compile_and_run.hpp"
#include "korvel/ir/expression.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {
namespace {

using namespace korvel::ir;

ExprPtr sig(const char* name, uint32_t width, bool is_signed = false) { return make_signal(name, width, is_signed); }
ExprPtr num(uint32_t width, uint64_t value) { return make_constant(width, value, false); }

// target++ / target-- / ++target / --target.
ExprPtr step(ExprPtr target, bool up, bool postfix) {
    ExprPtr value = make_binary(up ? BinaryOp::Add : BinaryOp::Sub, target, num(target->width, 1), target->width, false);
    return make_assign(std::move(target), std::move(value), postfix);
}

ExprPtr part(ExprPtr value, int32_t msb, int32_t lsb) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::PartSelect;
    e->width = static_cast<uint32_t>(msb - lsb + 1);
    e->range_left = static_cast<int32_t>(value->width) - 1;
    e->range_right = 0;
    e->msb = msb;
    e->lsb = lsb;
    e->operands = {std::move(value)};
    return e;
}

ExprPtr element(const char* array, ExprPtr index) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::ElementSelect;
    e->width = 8;
    e->range_left = 0;
    e->range_right = 3;
    e->operands = {make_signal(array, 0, false, ValueType::Other), std::move(index)};
    return e;
}

// pick(x, o): a function of an 8-bit result whose second argument is an output.
ExprPtr pick(ExprPtr x, ExprPtr o) {
    const ExprPtr formal = sig(kFormalArgument, 8);
    auto out = std::make_shared<Expr>(*make_assign(std::move(o), formal, false));
    out->operands.push_back(formal);
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::Call;
    e->name = "pick";
    e->width = 8;
    e->operands = {std::move(x), std::move(out)};
    return e;
}

const char* kModel = R"(#include <cstdio>
#include <cstdint>
#include <vector>
#include "korvel/core/value4_expression.hpp"
namespace core = korvel::core;
struct Model {
    core::Value4 i_{8, 0u};
    core::Value4 v_{8, 0u};
    core::Value4 o_{8, 0u};
    core::Value4 w_{8, 0u};
    double r_ = 0.0;
    std::vector<core::Value4> mem_{core::Value4(8, 10u), core::Value4(8, 20u), core::Value4(8, 40u), core::Value4(8, 80u)};
    void swap(core::Value4& p, core::Value4& q) { core::Value4 t = p; p = q; q = t; }
    void twice(core::Value4 x, core::Value4& y, core::Value4& z) { y = x; z = core::Value4::add(x, x); }
    void narrow(core::Value4 x, core::Value4& n) { n = x.slice(3, 0); }
    void add_to(core::Value4 x, core::Value4& acc) { acc = core::Value4::add(acc, x); }
    void skip(core::Value4& n) { (void)n; }
    core::Value4 pick_(core::Value4 x, core::Value4& n) { n = x; return core::Value4::add(x, core::Value4(8, 1u)); }
    // Routines with ref formals, a routine without arguments and a child instance's routine.
    void bump(core::Value4& v, core::Value4 by) { v = core::Value4::add(v, by); }
    void alias_pair(core::Value4& p, core::Value4& q) { p = core::Value4(8, 5u); q = core::Value4::add(q, core::Value4(8, 1u)); }
    void write_then_read(core::Value4& v, core::Value4& seen) { v = core::Value4(8, 0x11u); seen = core::Value4::add(v, core::Value4(8, 1u)); }
    void tick() { w_ = core::Value4::add(w_, core::Value4(8, 1u)); }
    // Functions with ref formals, used as values: of an element, of two aliased formals, of a
    // whole array and of a string.
    std::string s_ = "ab";
    core::Value4 take(core::Value4& m) { core::Value4 was = m; m = core::Value4::add(m, core::Value4(8, 1u)); return was; }
    core::Value4 pair(core::Value4& p, core::Value4& q) { p = core::Value4::bit_xor(p, core::Value4(8, 0x5au)); return q; }
    core::Value4 total(std::vector<core::Value4>& a) { core::Value4 t(8, 0u); for (auto& e : a) t = core::Value4::add(t, e); return t; }
    core::Value4 grow(std::string& s) { s += "cd"; return core::Value4(8, static_cast<uint64_t>(s.size())); }
    void shift_down(std::vector<core::Value4>& arr);
    struct Child {
        core::Value4 state_{8, 7u};
        void load(core::Value4 v, core::Value4& prev) { prev = state_; state_ = v; }
    } u_;
    void run();
};
)";

void print(std::string& body, const std::string& name, const std::string& value) {
    body += "    std::printf(\"" + name + "=%s\\n\", (" + value + ").to_binary_string().c_str());\n";
}

// An expression evaluated in the test model: its value, and a member's value afterwards.
struct ValueCase {
    std::string name;
    std::string setup;
    ExprPtr tree;
    std::string value;  // the expression's value
    std::string after;  // the member afterwards
    std::string member = "i_";
};

// Builds one program printing every case's value and member after it, runs it and compares.
void expect_values(const std::string& compiler, const ExpressionEmitter& emitter, const std::vector<ValueCase>& cases,
                   const std::string& program) {
    std::string body;
    for (const ValueCase& c : cases) {
        std::optional<std::string> text = emitter.value(*c.tree);
        ASSERT_TRUE(text) << c.name;
        body += "    " + c.setup + "\n";
        print(body, c.name, *text);
        print(body, c.name + "_after", c.member);
    }
    const testing::RunResult result = testing::compile_and_run(
        compiler, std::string(kModel) + "void Model::run() {\n" + body + "}\nint main() { Model m; m.run(); }\n", program);
    ASSERT_TRUE(result.compiled) << result.log << body;
    for (const ValueCase& c : cases) {
        EXPECT_EQ(result.values.at(c.name), c.value) << c.name << ": " << to_text(*c.tree) << "\n" << body;
        EXPECT_EQ(result.values.at(c.name + "_after"), c.after) << c.name << ": " << to_text(*c.tree) << "\n" << body;
    }
}

TEST(RoutineArguments, AssignmentsInsideExpressionsWriteInOrder) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    ExpressionEmitter emitter([](const Expr& e) -> std::optional<std::string> { return e.name + "_"; });
    emitter.allow_assignments([](const Expr& e, bool) -> std::optional<std::string> { return e.name + "_"; });
    const ExprPtr i = sig("i", 8), v = sig("v", 8);
    using Case = ValueCase;
    const std::string i5 = "i_ = core::Value4(8, 5u);";
    const std::vector<Case> cases = {
        // Postfix forms give the old value, prefix forms the new one; both write.
        {"post_inc", i5, step(i, true, true), "00000101", "00000110"},
        {"pre_inc", i5, step(i, true, false), "00000110", "00000110"},
        {"post_dec", i5, step(i, false, true), "00000101", "00000100"},
        {"pre_dec", "i_ = core::Value4(8, 0u);", step(i, false, false), "11111111", "11111111"},
        // Operands are read left to right: i++ + i is 5 + 6; i + i++ is 5 + 5.
        {"left_first", i5, make_binary(BinaryOp::Add, step(i, true, true), i, 8, false), "00001011", "00000110"},
        {"right_after", i5, make_binary(BinaryOp::Add, i, step(i, true, true), 8, false), "00001010", "00000110"},
        // mem[i++] + mem[i++] reads elements 0 and 1.
        {"index_steps", "i_ = core::Value4(8, 0u);",
         make_binary(BinaryOp::Add, element("mem", step(i, true, true)), element("mem", step(i, true, true)), 8, false),
         "00011110", "00000010"},
        // (v = i + 1): the value written; (v[3:0] = 4'hf) writes only the selected bits.
        {"assign", "i_ = core::Value4(8, 5u); v_ = core::Value4(8, 0u);",
         make_assign(v, make_binary(BinaryOp::Add, i, num(8, 1), 8, false), false), "00000110", "00000110", "v_"},
        {"assign_select", "v_ = core::Value4(8, 0x30u);", make_assign(part(v, 3, 0), num(4, 15), false), "1111",
         "00111111", "v_"},
        // An element select as the target: mem[1]++ (mem is 10, 20, 40, 80 then).
        {"element_step", "", step(element("mem", num(8, 1)), true, false), "00010101", "00010101",
         "mem_[1]"},
        // pick(i, o): a function value whose output argument is copied out into o.
        {"output_argument", "i_ = core::Value4(8, 5u); o_ = core::Value4(8, 0u);", pick(i, sig("o", 8)), "00000110",
         "00000101", "o_"},
    };
    expect_values(compiler, emitter, cases, "assign_in_expression");
    // Without a target resolver an assignment is not covered, and the caller keeps the text path.
    ExpressionEmitter reader([](const Expr& e) -> std::optional<std::string> { return e.name + "_"; });
    EXPECT_FALSE(reader.value(*step(i, true, true)));
    // A target whose index writes too (mem[i++]++) would be evaluated twice: not covered.
    EXPECT_FALSE(emitter.value(*step(element("mem", step(i, true, true)), true, true)));
}

// One argument of a call statement.
CallArgument input(uint32_t width, ExprPtr value) {
    CallArgument a;
    a.formal = sig(kFormalArgument, width);
    a.value = std::move(value);
    return a;
}

CallArgument output(ExprPtr formal, ExprPtr target, ExprPtr copy_out = nullptr) {
    CallArgument a;
    a.direction = kArgOutput;
    a.copy_out = copy_out ? std::move(copy_out) : formal;
    a.formal = std::move(formal);
    a.target = std::move(target);
    return a;
}

CallArgument inout(uint32_t width, ExprPtr target) {
    CallArgument a = output(sig(kFormalArgument, width), target);
    a.direction = kArgInOut;
    a.value = std::move(target);
    return a;
}

// A generator knowing the given routines (every formal 8 bits wide) and the model's signals.
StatementCodeGenerator routine_generator(const std::map<std::string, std::vector<int32_t>>& routines) {
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"i", 8}, {"v", 8}, {"o", 8}, {"w", 8}};
    gen.tables.array_signals.insert("mem");
    for (const auto& [name, dirs] : routines) {
        gen.tables.module_function_arg_dirs[name] = dirs;
        gen.tables.module_function_arg_widths[name] = std::vector<uint32_t>(dirs.size(), 8);
    }
    return gen;
}

// One call statement: the model member it writes and that member's value afterwards.
struct CallCase {
    std::string name;
    std::string setup;
    std::string routine;
    std::vector<CallArgument> args;
    std::string member;
    std::string expected;
};

// Generates the calls one after the other in the model, runs them and checks each member;
// returns the generated calls.
std::string expect_calls(StatementCodeGenerator gen, const std::vector<CallCase>& cases, const std::string& dir) {
    const std::string compiler = testing::find_compiler();
    std::string body;
    for (const CallCase& c : cases) {
        TaskCallStatement call(c.routine, {});
        call.arg_trees = c.args;
        body += "    " + c.setup + "\n" + gen.generate(call, 1) + "\n";
        print(body, c.name, c.member);
    }
    const testing::RunResult result = testing::compile_and_run(
        compiler, std::string(kModel) + "void Model::run() {\n" + body + "}\nint main() { Model m; m.run(); }\n", dir);
    EXPECT_TRUE(result.compiled) << result.log << body;
    for (const CallCase& c : cases)
        if (result.compiled) EXPECT_EQ(result.values.at(c.name), c.expected) << c.name << "\n" << body;
    return body;
}

TEST(RoutineArguments, CallsCopyArgumentsInAndOut) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    const StatementCodeGenerator gen = routine_generator(
        {{"swap", {kArgInOut, kArgInOut}}, {"twice", {kArgInput, kArgOutput, kArgOutput}},
         {"narrow", {kArgInput, kArgOutput}}, {"add_to", {kArgInput, kArgInOut}}, {"skip", {kArgOutput}}});
    const ExprPtr v = sig("v", 8), o = sig("o", 8), w = sig("w", 8);
    const ExprPtr narrow_formal = sig(kFormalArgument, 4, true);
    const std::vector<CallCase> cases = {
        // Both halves of one variable are read before the call and written after it.
        {"swap_halves", "v_ = core::Value4(8, 0xa5u);", "swap", {inout(4, part(v, 7, 4)), inout(4, part(v, 3, 0))},
         "v_", "01011010"},
        // Outputs are copied out left to right: the last one written to `o` wins.
        {"last_copy_wins", "", "twice", {input(8, num(8, 3)), output(sig(kFormalArgument, 8), o),
                                         output(sig(kFormalArgument, 8), o)}, "o_", "00000110"},
        // A signed 4-bit formal copied out into an 8-bit actual is sign-extended.
        {"narrow_formal", "", "narrow",
         {input(8, num(8, 0xfa)), output(narrow_formal, w, make_convert(narrow_formal, 8, true))}, "w_", "11111010"},
        {"inout_accumulates", "o_ = core::Value4(8, 10u);", "add_to", {input(8, num(8, 5)), inout(8, o)}, "o_",
         "00001111"},
        // An output the routine never writes copies out the formal's start value: x.
        {"unwritten_output", "o_ = core::Value4(8, 1u);", "skip", {output(sig(kFormalArgument, 8), o)}, "o_",
         "xxxxxxxx"},
    };
    EXPECT_NE(expect_calls(gen, cases, "call_arguments").find("__formal"), std::string::npos);
}

CallArgument ref(uint32_t width, ExprPtr target) {
    CallArgument a;
    a.direction = kArgRef;
    a.formal = sig(kFormalArgument, width);
    a.target = std::move(target);
    return a;
}

// ref formals bind to the actual itself (IEEE 1800 13.5.2): the routine's writes are seen at
// once through every formal bound to it, and an element out of range binds to a scratch value.
// Routines of a child instance are called on its member; routines without arguments plainly.
TEST(RoutineArguments, RefArgumentsAndCallsThroughInstances) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    const StatementCodeGenerator gen = routine_generator(
        {{"bump", {kArgRef, kArgInput}}, {"alias_pair", {kArgRef, kArgRef}}, {"write_then_read", {kArgRef, kArgRef}},
         {"tick", {}}, {"u.load", {kArgInput, kArgOutput}}});
    const ExprPtr v = sig("v", 8), o = sig("o", 8), i = sig("i", 8);
    const std::vector<CallCase> cases = {
        {"ref_variable", "v_ = core::Value4(8, 10u);", "bump", {ref(8, v), input(8, num(8, 3))}, "v_", "00001101"},
        // mem[i] with i = 2 at the call: the element itself (mem is 10, 20, 40, 80).
        {"ref_element", "i_ = core::Value4(8, 2u);", "bump", {ref(8, element("mem", i)), input(8, num(8, 1))},
         "mem_[2]", "00101001"},
        // An index out of range binds a scratch: no element changes.
        {"ref_out_of_range", "i_ = core::Value4(8, 9u);", "bump", {ref(8, element("mem", i)), input(8, num(8, 1))},
         "mem_[3]", "01010000"},
        // Both formals name v: q reads the 5 that p wrote.
        {"aliases_see_writes", "v_ = core::Value4(8, 0u);", "alias_pair", {ref(8, v), ref(8, v)}, "v_", "00000110"},
        {"reads_back_own_write", "", "write_then_read", {ref(8, v), ref(8, o)}, "o_", "00010010"},
        {"no_arguments", "w_ = core::Value4(8, 1u);", "tick", {}, "w_", "00000010"},
        {"child_routine", "", "u.load", {input(8, num(8, 9)), output(sig(kFormalArgument, 8), o)}, "o_", "00000111"},
        {"child_state", "", "u.load", {input(8, num(8, 4)), output(sig(kFormalArgument, 8), o)}, "o_", "00001001"},
    };
    expect_calls(gen, cases, "ref_arguments");
}

// A call node of an 8-bit result whose arguments are ref operands.
ExprPtr ref_call(const char* name, std::vector<ExprPtr> actuals, ValueType formal_type = ValueType::Integral) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::Call;
    e->name = name;
    e->width = 8;
    for (ExprPtr& actual : actuals) {
        const uint32_t width = formal_type == ValueType::Integral ? 8 : 0;
        e->operands.push_back(make_reference_argument(std::move(actual), make_signal(kFormalArgument, width, false, formal_type)));
    }
    return e;
}

// A function called as a value binds its ref formals to the actuals themselves (IEEE 1800
// 13.5.2): its writes are in the caller's variable when the value is used; an element out of
// range binds to a scratch value (x, and the write is lost); a whole array and a string too.
TEST(RoutineArguments, FunctionValuesBindRefFormals) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    const StatementCodeGenerator gen = routine_generator(
        {{"take", {kArgRef}}, {"pair", {kArgRef, kArgRef}}, {"total", {kArgRef}}, {"grow", {kArgRef}}});
    const ExprPtr v = sig("v", 8), i = sig("i", 8);
    const ExprPtr mem = make_signal("mem", 0, false, ValueType::Other);
    // The member comes before its value here, as it reads in the comments.
    struct Case {
        std::string name;
        std::string setup;
        ExprPtr tree;
        std::string value;
        std::string member;
        std::string after;
    };
    const std::vector<Case> cases = {
        // take(mem[i]) + 1 with i = 2: 40 read, 41 left in the element (mem is 10, 20, 40, 80).
        {"element", "i_ = core::Value4(8, 2u);",
         make_binary(BinaryOp::Add, ref_call("take", {element("mem", i)}), num(8, 1), 8, false), "00101001",
         "mem_[2]", "00101001"},
        {"out_of_range", "i_ = core::Value4(8, 7u);", ref_call("take", {element("mem", i)}), "xxxxxxxx", "mem_[3]",
         "01010000"},
        // pair(v, v): q reads what p wrote.
        {"aliases", "v_ = core::Value4(8, 0x0fu);", ref_call("pair", {v, v}), "01010101", "v_", "01010101"},
        {"whole_array", "", ref_call("total", {mem}, ValueType::Other), "10010111", "mem_[0]", "00001010"},
        {"string", "", ref_call("grow", {make_signal("s", 0, false, ValueType::String)}, ValueType::String),
         "00000100", "core::Value4(8, static_cast<uint64_t>(s_.size()))", "00000100"},
    };
    const ExpressionEmitter emitter = gen.tree_emitter();
    std::vector<ValueCase> values;
    for (const Case& c : cases) values.push_back({c.name, c.setup, c.tree, c.value, c.after, c.member});
    expect_values(compiler, emitter, values, "ref_values");
    // A ref operand where the routine takes an input, or an actual that writes, is not covered.
    const StatementCodeGenerator by_value = routine_generator({{"take", {kArgInput}}});
    EXPECT_FALSE(by_value.tree_emitter().value(*ref_call("take", {v})));
    EXPECT_FALSE(emitter.value(*ref_call("take", {element("mem", step(i, true, true))})));
}

// A routine whose ref formal is an unpacked array, generated and called with a module's array:
// the routine writes the caller's elements.
TEST(RoutineArguments, ArrayRefFormalsAreTheCallersArray) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    StatementCodeGenerator gen = routine_generator({{"shift_down", {kArgRef}}});
    FunctionCodeGenerator functions;
    functions.stmt_gen = &gen;
    Function shift("shift_down", "void", 0);
    shift.is_automatic = true;
    FunctionArgument arr;
    arr.name = "arr";
    arr.width = 8;
    arr.direction = kArgRef;
    arr.unpacked_dims = {4};
    shift.arguments.push_back(arr);
    // arr[0] = arr[1]
    auto move = std::make_unique<BlockingAssignment>("arr[0]", "arr[1]");
    move->lhs_tree = element("arr", num(8, 0));
    move->rhs_tree = element("arr", num(8, 1));
    shift.body.push_back(std::move(move));
    const std::string definition = functions.generate_definition_with_prefix(shift, "Model::");
    CallArgument whole;
    whole.direction = kArgRef;
    whole.formal = make_signal(kFormalArgument, 0, false, ValueType::Other);
    whole.target = make_signal("mem", 0, false, ValueType::Other);
    TaskCallStatement call("shift_down", {});
    call.arg_trees = {whole};
    std::string body = gen.generate(call, 1) + "\n";
    print(body, "first", "mem_[0]");
    const testing::RunResult result = testing::compile_and_run(
        compiler, std::string(kModel) + definition + "void Model::run() {\n" + body + "}\nint main() { Model m; m.run(); }\n",
        "array_ref");
    ASSERT_TRUE(result.compiled) << result.log << definition << body;
    EXPECT_EQ(result.values.at("first"), "00010100") << definition << body;
}

// keep_if_odd(input [7:0] x, output [7:0] y): if (x[0]) y = x; static or automatic.
std::unique_ptr<Function> keep_if_odd(const char* name, bool automatic) {
    auto fn = std::make_unique<Function>(name, "void", 0);
    fn->is_automatic = automatic;
    for (const auto& [formal, direction] : {std::pair{"x", kArgInput}, std::pair{"y", kArgOutput}}) {
        FunctionArgument a;
        a.name = formal;
        a.type = "logic";
        a.width = 8;
        a.direction = direction;
        fn->arguments.push_back(a);
    }
    auto write = std::make_unique<BlockingAssignment>("y", "x");
    write->lhs_tree = sig("y", 8);
    write->rhs_tree = sig("x", 8);
    auto odd = std::make_unique<IfStatement>();
    odd->condition = "x[0]";
    auto bit = std::make_shared<Expr>();
    bit->kind = ExprKind::BitSelect;
    bit->width = 1;
    bit->range_left = 7;
    bit->operands = {sig("x", 8), num(32, 0)};
    odd->condition_tree = bit;
    odd->then_body.push_back(std::move(write));
    fn->body.push_back(std::move(odd));
    return fn;
}

// The output formals of a static routine keep their values between calls (IEEE 1800 13.3.1):
// a call that leaves one unwritten copies out what the previous call left in it; an automatic
// routine's unwritten output copies out the caller's start value (x).
TEST(RoutineArguments, StaticRoutinesKeepTheirOutputFormals) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    StatementCodeGenerator stmt;
    FunctionCodeGenerator members;
    members.stmt_gen = &stmt;
    members.static_formals_are_members = true;
    FunctionCodeGenerator free_functions;
    free_functions.stmt_gen = &stmt;
    const auto kept = keep_if_odd("kept", false);
    const auto fresh = keep_if_odd("fresh", true);
    const auto global = keep_if_odd("global", false);
    const std::string program = R"(#include <cstdio>
#include "korvel/core/value4_expression.hpp"
namespace core = korvel::core;
)" + free_functions.generate_definition(*global) + R"(
struct Model {
)" + members.kept_output_members(*kept) + members.generate_definition(*kept) + members.generate_definition(*fresh) +
                                R"(};
void show(const char* name, const core::Value4& v) { std::printf("%s=%s\n", name, v.to_binary_string().c_str()); }
int main() {
    Model m, other;
    core::Value4 a(8), b(8), c(8), d(8), e(8), f(8), g(8);
    m.kept(core::Value4(8, 3u), a);
    m.kept(core::Value4(8, 4u), b);
    other.kept(core::Value4(8, 6u), c);
    m.fresh(core::Value4(8, 5u), d);
    m.fresh(core::Value4(8, 6u), e);
    global(core::Value4(8, 9u), f);
    global(core::Value4(8, 8u), g);
    show("a", a); show("b", b); show("c", c); show("d", d); show("e", e); show("f", f); show("g", g);
}
)";
    EXPECT_EQ(members.kept_output_members(*fresh), "");
    const testing::RunResult result = testing::compile_and_run(compiler, program, "kept_outputs");
    ASSERT_TRUE(result.compiled) << result.log << program;
    const std::map<std::string, std::string> expected = {
        {"a", "00000011"}, {"b", "00000011"},  // the second call leaves y as the first left it
        {"c", "xxxxxxxx"},                     // another instance keeps its own formals
        {"d", "00000101"}, {"e", "xxxxxxxx"},  // automatic: nothing kept
        {"f", "00001001"}, {"g", "00001001"},  // a package or design routine keeps them too
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(result.values.at(name), value) << name << "\n" << program;
}

// A DPI task's output and inout arguments go through their C forms (a C int, an svLogic code,
// svBitVecVal and svLogicVecVal units) and are copied out to any target: a narrower variable,
// a bit of a vector, an array element.
TEST(RoutineArguments, DpiOutputsCopyOutThroughTheirCForms) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"i", 8}, {"v", 8}, {"o", 8}, {"w", 8}};
    gen.tables.array_signals.insert("mem");
    gen.tables.add_dpi_function("c_fill", {"int", "logic", "bit", "logic", "int"},
                                {kArgOutput, kArgOutput, kArgInOut, kArgOutput, kArgInput}, {32, 1, 8, 8, 32},
                                {false, false, false, false, false});
    auto formal = [](uint32_t width, bool is_signed, bool two_state) {
        auto e = std::make_shared<Expr>(*sig(kFormalArgument, width, is_signed));
        e->two_state = two_state;
        return ExprPtr(e);
    };
    const ExprPtr int_formal = formal(32, true, true);
    CallArgument bits = inout(8, sig("o", 8));
    bits.formal = formal(8, false, true);
    CallArgument count = input(32, num(32, 7));
    count.formal = int_formal;
    TaskCallStatement call("c_fill", {});
    call.arg_trees = {output(int_formal, sig("w", 8), make_convert(int_formal, 8, true)),
                      output(formal(1, false, false), part(sig("v", 8), 0, 0)), bits,
                      output(formal(8, false, false), element("mem", num(8, 1))), count};
    const std::string text = gen.generate(call, 1);
    const std::string model = R"(#include <cstdio>
#include <cstdint>
#include <vector>
#include "korvel/core/value4_expression.hpp"
#include "korvel/dpi/dpi_packed_argument.hpp"
namespace core = korvel::core;
// -5 to the int, x to the scalar, the bits plus the count, 0000_11xx to the logic vector.
void c_fill(int32_t* oi, uint8_t* ol, svBitVecVal* iob, svLogicVecVal* ov, int32_t count) {
    *oi = -5;
    *ol = 3;
    iob[0] = (iob[0] + static_cast<uint32_t>(count)) & 0xffu;
    ov[0].aval = 0x0fu;
    ov[0].bval = 0x03u;
}
struct Model {
    core::Value4 v_{8, 0xf0u};
    core::Value4 o_{8, 0x41u};
    core::Value4 w_{8, 0u};
    std::vector<core::Value4> mem_{core::Value4(8, 10u), core::Value4(8, 20u)};
    void run();
};
void show(const char* name, const core::Value4& v) { std::printf("%s=%s\n", name, v.to_binary_string().c_str()); }
)";
    const testing::RunResult result = testing::compile_and_run(
        compiler,
        model + "void Model::run() {\n" + text +
            "\n    show(\"w\", w_); show(\"v\", v_); show(\"o\", o_); show(\"mem1\", mem_[1]);\n}\n"
            "int main() { Model m; m.run(); }\n",
        "dpi_outputs", "'" + std::string(KORVEL_BINARY_DIR) + "/lib/libkorvel_lib.a'");
    ASSERT_TRUE(result.compiled) << result.log << text;
    EXPECT_EQ(result.values.at("w"), "11111011") << text;
    EXPECT_EQ(result.values.at("v"), "1111000x") << text;
    EXPECT_EQ(result.values.at("o"), "01001000") << text;
    EXPECT_EQ(result.values.at("mem1"), "000011xx") << text;
}

// A call of a DPI import used as a value, of a two-state result unless `two_state` is false.
std::shared_ptr<Expr> dpi(const char* name, std::vector<ExprPtr> args, uint32_t width, bool is_signed,
                          bool two_state = true) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::Call;
    e->name = name;
    e->width = width;
    e->is_signed = is_signed;
    e->two_state = two_state;
    e->operands = std::move(args);
    return e;
}

// DPI imports called as values: arguments of C number types convert through the argument
// proxy, logic scalars through svLogic codes, packed vectors as svBitVecVal and svLogicVecVal
// units; results are read back at the call's width;
// other imports keep the text path.
TEST(RoutineArguments, DpiImportsAsValuesTakeTheirCTypes) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"s", 8}, {"l", 1}};
    gen.tables.add_dpi_function("c_scale", {"int", "real"}, {kArgInput, kArgInput}, {32, 64}, {false, false});
    gen.tables.add_dpi_function("c_low", {"longint"}, {kArgInput}, {64}, {false});
    gen.tables.add_dpi_function("c_logic", {"logic"}, {kArgInput}, {1}, {false});
    gen.tables.add_dpi_function("c_vector", {"bit", "logic"}, {kArgInput, kArgInput}, {8, 12}, {false, false});
    // c_scale(int'(s), 2.5) with s = -4: the C function sees -4 and 2.5 and returns -10.
    const ExprPtr s = sig("s", 8, true);
    auto as_int = std::make_shared<Expr>(*make_convert(s, 32, true));
    as_int->two_state = true;
    const ExprPtr scale = dpi("c_scale", {as_int, make_real(2.5)}, 32, true);
    // c_low(...) returns a byte: -1 read at 8 bits, then widened as a signed value.
    auto wide = make_convert(dpi("c_low", {make_constant(64, 300, true)}, 8, true), 16, true);
    // c_logic(l): a logic scalar goes to C as its svLogic code and comes back from one; the C
    // function returns the code it got, so x, 1 and z survive the round trip.
    auto logic = [](const char* bits) {
        auto e = dpi("c_logic", {make_constant(bits, false)}, 1, false);
        e->two_state = false;
        return ExprPtr(e);
    };
    // c_vector(s, 12'b1x0z_0000_0011): packed vectors reach C as svBitVecVal and svLogicVecVal
    // units; the C function returns the bit vector's word, then the logic vector's aval and bval.
    const ExprPtr vector = dpi("c_vector", {sig("s", 8), make_constant("1x0z00000011", false)}, 32, true);
    std::string body = "    s_ = core::Value4(8, 0xfcu);\n";
    for (const auto& [name, tree] : std::vector<std::pair<std::string, ExprPtr>>{
             {"scale", scale}, {"low", wide}, {"logic_x", logic("x")}, {"logic_1", logic("1")}, {"logic_z", logic("z")},
             {"vector", vector}}) {
        std::optional<std::string> text = gen.tree_value(tree.get());
        ASSERT_TRUE(text) << name;
        print(body, name, *text);
    }
    const std::string model = R"(#include <cstdio>
#include <cstdint>
#include "korvel/core/value4_expression.hpp"
#include "korvel/dpi/dpi_packed_argument.hpp"
namespace core = korvel::core;
extern "C" int32_t c_vector(const svBitVecVal* b, const svLogicVecVal* l) {
    return static_cast<int32_t>((b[0] << 24) | (l[0].aval << 12) | l[0].bval);
}
extern "C" int32_t c_scale(int32_t a, double r) { return static_cast<int32_t>(a * r); }
extern "C" int8_t c_low(int64_t v) { return static_cast<int8_t>(v == 300 ? -1 : 0); }
extern "C" uint8_t c_logic(uint8_t code) { return code; }
struct Model {
    core::Value4 s_{8, 0u};
    void run();
};
)";
    const testing::RunResult result = testing::compile_and_run(
        compiler, model + "void Model::run() {\n" + body + "}\nint main() { Model m; m.run(); }\n", "dpi_values",
        "'" + std::string(KORVEL_BINARY_DIR) + "/lib/libkorvel_lib.a'");
    ASSERT_TRUE(result.compiled) << result.log << body;
    for (const auto& [name, value] : std::map<std::string, std::string>{
             {"scale", "11111111111111111111111111110110"}, {"low", "1111111111111111"}, {"logic_x", "x"},
             {"logic_1", "1"}, {"logic_z", "z"},
             // 0xfc, then aval 1100_0000_0011 and bval 0101_0000_0000 (x is aval 1 bval 1, z aval 0 bval 1).
             {"vector", "11111100" "110000000011" "010100000000"}})
        EXPECT_EQ(result.values.at(name), value) << name << "\n" << body;
}

// DPI imports called as values with string arguments and with outputs and inouts: strings go
// to the import's wrapper, the other formals through their C forms, and outputs are copied out
// to their actuals after the call, in order, as for other functions.
TEST(RoutineArguments, DpiImportsAsValuesTakeStringsAndCopyOut) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"v", 8}, {"w", 8}, {"l", 1}};
    // int c_name(string s, output int n, inout logic [7:0] v, output string t, output logic l)
    gen.tables.add_dpi_function("c_name", {"string", "int", "logic", "string", "logic"},
                                {kArgInput, kArgOutput, kArgInOut, kArgOutput, kArgOutput}, {0, 32, 8, 0, 1},
                                {false, false, false, false, false});
    // logic c_len(string s): a string input and a logic scalar result.
    gen.tables.add_dpi_function("c_len", {"string"}, {kArgInput}, {0}, {false});
    // string c_greet(int n): a string result, read by c_len.
    gen.tables.add_dpi_function("c_greet", {"int"}, {kArgInput}, {32}, {false});
    auto formal = [](uint32_t width, bool is_signed, bool two_state, ValueType type = ValueType::Integral) {
        auto e = std::make_shared<Expr>(*make_signal(kFormalArgument, width, is_signed, type));
        e->two_state = two_state;
        return ExprPtr(e);
    };
    // An output or inout operand of a call: the copy-out assignment, then the formal's start.
    auto copied = [](ExprPtr target, ExprPtr copy_out, ExprPtr start) {
        auto e = std::make_shared<Expr>(*make_assign(std::move(target), std::move(copy_out), false));
        e->operands.push_back(std::move(start));
        return ExprPtr(e);
    };
    const ExprPtr s = make_signal("s", 0, false, ValueType::String);
    const ExprPtr t = make_signal("t", 0, false, ValueType::String);
    const ExprPtr int_formal = formal(32, true, true);
    const ExprPtr v_formal = formal(8, false, false);
    const ExprPtr string_formal = formal(0, false, true, ValueType::String);
    const ExprPtr l_formal = formal(1, false, false);
    // c_name(s, w, v, t, l): the int output lands in the narrower w, the inout vector comes
    // back with a z bit, the string output replaces t and the logic output is z.
    const ExprPtr name_call = dpi("c_name",
                                  {s, copied(sig("w", 8), make_convert(int_formal, 8, true), int_formal),
                                   copied(sig("v", 8), v_formal, sig("v", 8)), copied(t, string_formal, string_formal),
                                   copied(sig("l", 1), l_formal, l_formal)},
                                  32, true);
    std::string body = "    s_ = \"korvel\"; v_ = core::Value4(8, 0x10u);\n";
    std::optional<std::string> result = gen.tree_value(name_call.get());
    ASSERT_TRUE(result);
    print(body, "result", *result);
    body += "    std::printf(\"t=%s\\n\", t_.c_str());\n";
    print(body, "w", "w_");
    print(body, "v", "v_");
    print(body, "l", "l_");
    std::optional<std::string> length = gen.tree_value(dpi("c_len", {s}, 1, false, false).get());
    ASSERT_TRUE(length);
    print(body, "len", *length);
    auto greet = dpi("c_greet", {make_constant(32, 5, true)}, 0, true);
    greet->type = ValueType::String;
    std::optional<std::string> nested = gen.tree_value(dpi("c_len", {greet}, 1, false, false).get());
    ASSERT_TRUE(nested);
    print(body, "nested", *nested);
    const std::string model = R"(#include <cstdio>
#include <cstdint>
#include <string>
#include "korvel/core/value4_expression.hpp"
#include "korvel/dpi/dpi_packed_argument.hpp"
namespace core = korvel::core;
// The import's wrappers: strings as std::string, the rest in their C forms.
int32_t c_name(const std::string& s, int32_t* n, svLogicVecVal* v, std::string& t, uint8_t* l) {
    *n = static_cast<int32_t>(s.size());
    v[0].aval += 1;
    v[0].bval = 0x80u;
    t = s + "!";
    *l = 2;
    return 40;
}
uint8_t c_len(const std::string& s) { return s == "korvel" ? 3 : s == "hello" ? 1 : 0; }
std::string c_greet(int32_t n) { return n == 5 ? "hello" : ""; }
struct Model {
    std::string s_;
    std::string t_ = "old";
    core::Value4 v_{8, 0u};
    core::Value4 w_{8, 0u};
    core::Logic4 l_;
    void run();
};
)";
    const testing::RunResult run = testing::compile_and_run(
        compiler, model + "void Model::run() {\n" + body + "}\nint main() { Model m; m.run(); }\n", "dpi_value_outputs",
        "'" + std::string(KORVEL_BINARY_DIR) + "/lib/libkorvel_lib.a'");
    ASSERT_TRUE(run.compiled) << run.log << body;
    for (const auto& [name, value] : std::map<std::string, std::string>{
             {"result", "00000000000000000000000000101000"}, {"t", "korvel!"}, {"w", "00000110"},
             {"v", "z0010001"}, {"l", "z"}, {"len", "x"}, {"nested", "1"}})
        EXPECT_EQ(run.values.at(name), value) << name << "\n" << body;
}

}  // namespace
}  // namespace korvel::codegen

namespace korvel::codegen {
namespace {

using namespace korvel::ir;

// The formal of an open-array argument: its element's width and state, the actual array and
// the actual's declared ranges, outermost first.
ExprPtr open_formal(const char* array, uint32_t width, bool two_state, std::vector<std::pair<int32_t, int32_t>> ranges) {
    auto actual = std::make_shared<Expr>(*make_signal(array, 0, false, ValueType::Other));
    actual->range_left = ranges.front().first;
    actual->range_right = ranges.front().second;
    auto formal = std::make_shared<Expr>(*make_signal(kFormalArgument, width, false, ValueType::Other));
    formal->two_state = two_state;
    formal->operands.push_back(actual);
    for (const auto& [left, right] : ranges) {
        auto range = std::make_shared<Expr>();
        range->kind = ExprKind::Range;
        range->type = ValueType::Other;
        range->range_left = left;
        range->range_right = right;
        formal->operands.push_back(range);
    }
    return formal;
}

ExprPtr chandle_signal(const char* name) { return make_signal(name, 64, false, ValueType::Chandle); }

ExprPtr null_chandle() {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::Constant;
    e->type = ValueType::Chandle;
    e->width = 64;
    return e;
}

// DPI imports taking open arrays and chandles, as values and as call statements: C sees each
// array with the actual's declared bounds and elements at their own indices, outputs and
// inouts come back into the array, and chandles pass, return, compare and copy out as the
// pointers C made.
TEST(RoutineArguments, DpiOpenArraysAndChandlesReachCAsTheyAre) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    StatementCodeGenerator gen;
    gen.tables.array_signals = {"a", "m"};
    gen.tables.signal_widths = {{"h", 64}, {"g", 64}};
    // int c_weigh(input bit [7:0] a[]), void c_fill(output logic [3:0] m[][], input int base),
    // int c_flip(inout bit [7:0] a[]), chandle c_new(int), int c_get(chandle),
    // void c_move(output chandle to, inout chandle from)
    gen.tables.add_dpi_function("c_weigh", {"[]"}, {kArgInput}, {1}, {true});
    gen.tables.add_dpi_function("c_fill", {"[][]", "int"}, {kArgOutput, kArgInput}, {1, 32}, {true, false});
    gen.tables.add_dpi_function("c_flip", {"[]"}, {kArgInOut}, {1}, {true});
    gen.tables.add_dpi_function("c_new", {"int"}, {kArgInput}, {32}, {false});
    gen.tables.add_dpi_function("c_get", {"chandle"}, {kArgInput}, {64}, {false});
    gen.tables.add_dpi_function("c_move", {"chandle", "chandle"}, {kArgOutput, kArgInOut}, {64, 64}, {false, false});
    const ExprPtr a_formal = open_formal("a", 8, true, {{4, 1}});
    std::string body;
    auto value = [&](const std::string& name, const ExprPtr& tree) {
        std::optional<std::string> text = gen.tree_value(tree.get());
        ASSERT_TRUE(text) << name;
        print(body, name, *text);
    };
    // Value calls: the input array, then the inout one that C reverses.
    value("weigh", dpi("c_weigh", {a_formal}, 32, true));
    value("flip", dpi("c_flip", {a_formal}, 32, true));
    body += "    std::printf(\"a=%d%d%d%d\\nwrites=%d\\n\", int(a_.data_[0].to_uint64()), int(a_.data_[1].to_uint64()), "
            "int(a_.data_[2].to_uint64()), int(a_.data_[3].to_uint64()), a_.writes);\n";
    // A call statement with an output array of two dimensions and an input.
    CallArgument fill;
    fill.direction = kArgOutput;
    fill.formal = open_formal("m", 4, false, {{0, 1}, {2, 0}});
    fill.target = fill.formal->operands[0];
    CallArgument base = input(32, make_constant(32, 3, true));
    base.formal = std::make_shared<Expr>(*sig(kFormalArgument, 32, true));
    TaskCallStatement fill_call("c_fill", {});
    fill_call.arg_trees = {fill, base};
    body += gen.generate(fill_call, 1) + "\n";
    for (const char* e : {"m_[0][0]", "m_[0][2]", "m_[1][1]"}) print(body, e, e);
    // Chandles: a result stored and read back, null compares, outputs and inouts.
    body += "    h_ = c_new(7);\n";
    value("got", dpi("c_get", {chandle_signal("h")}, 32, true));
    auto made = dpi("c_new", {make_constant(32, 9, true)}, 64, false);
    made->type = ValueType::Chandle;
    value("nested", dpi("c_get", {made}, 32, true));
    for (auto op : {BinaryOp::Eq, BinaryOp::Ne}) {
        value(op == BinaryOp::Eq ? "g_is_null" : "h_not_null",
              make_binary(op, chandle_signal(op == BinaryOp::Eq ? "g" : "h"), null_chandle(), 1, false));
    }
    CallArgument to = output(chandle_signal(kFormalArgument), chandle_signal("g"));
    CallArgument from = output(chandle_signal(kFormalArgument), chandle_signal("h"));
    from.direction = kArgInOut;
    from.value = chandle_signal("h");
    TaskCallStatement move_call("c_move", {});
    move_call.arg_trees = {to, from};
    body += gen.generate(move_call, 1) + "\n";
    value("moved", dpi("c_get", {chandle_signal("g")}, 32, true));
    value("h_after", make_binary(BinaryOp::Eq, chandle_signal("h"), null_chandle(), 1, false));
    // Chandles as truth values (g holds the object, h is null): !, && and || take null as
    // false, ?: picks by a chandle condition, and an unknown condition gives null.
    value("not_h", make_unary(UnaryOp::LogicalNot, chandle_signal("h"), 1, false));
    value("g_and_h", make_binary(BinaryOp::LogicalAnd, chandle_signal("g"), chandle_signal("h"), 1, false));
    value("g_or_h", make_binary(BinaryOp::LogicalOr, chandle_signal("g"), chandle_signal("h"), 1, false));
    value("picked", dpi("c_get", {make_ternary(chandle_signal("h"), chandle_signal("h"), chandle_signal("g"))}, 32, true));
    value("picked_x", dpi("c_get", {make_ternary(make_constant("x", false), chandle_signal("g"), chandle_signal("g"))}, 32,
                          true));
    const std::string model = R"(#include <cstdio>
#include <cstdint>
#include <vector>
#include "korvel/core/value4_expression.hpp"
#include "korvel/dpi/dpi_open_array.hpp"
#include "korvel/dpi/svdpi.h"
namespace core = korvel::core;
// Index i of a[4:1] times its element, plus its bounds.
extern "C" int32_t c_weigh(svOpenArrayHandle h) {
    int sum = 0;
    for (int i = 1; i <= 4; ++i) sum += i * static_cast<int>(*static_cast<svBitVecVal*>(svGetArrElemPtr1(h, i)));
    return svLeft(h, 1) * 1000 + svRight(h, 1) * 100 + sum;
}
extern "C" int32_t c_flip(svOpenArrayHandle h) {
    svBitVecVal v[4];
    for (int i = 0; i < 4; ++i) svGetBitArrElem1VecVal(&v[i], h, i + 1);
    for (int i = 0; i < 4; ++i) svPutBitArrElem1VecVal(h, &v[3 - i], i + 1);
    return svSizeOfArray(h);
}
// m[0:1][2:0] output: starts zero; [r][c] = base + 3r + c, [1][1] all x.
extern "C" void c_fill(svOpenArrayHandle h, int32_t base) {
    for (int r = 0; r <= 1; ++r) {
        for (int c = 0; c <= 2; ++c) {
            svLogicVecVal v;
            svGetLogicArrElem2VecVal(&v, h, r, c);
            v.aval = v.aval != 0 || v.bval != 0 ? 0xF : static_cast<uint32_t>(base + 3 * r + c);
            v.bval = r == 1 && c == 1 ? 0xF : 0;
            if (v.bval) v.aval = 0xF;
            svPutLogicArrElem2VecVal(h, &v, r, c);
        }
    }
}
static int objects[2] = {0, 0};
static int next_object = 0;
extern "C" void* c_new(int32_t v) { objects[next_object] = v; return &objects[next_object++]; }
extern "C" int32_t c_get(void* h) { return h ? *static_cast<int*>(h) : -1; }
extern "C" void c_move(void** to, void** from) { *to = *from; *from = nullptr; }
// An array class of the model: elements in data_, written through written_data().
struct Array {
    std::vector<core::Value4> data_;
    int writes = 0;
    std::vector<core::Value4>& written_data() { ++writes; return data_; }
};
struct Model {
    Array a_{{core::Value4(8, 1u), core::Value4(8, 2u), core::Value4(8, 3u), core::Value4(8, 4u)}};
    std::vector<std::vector<core::Value4>> m_{2, std::vector<core::Value4>(3, core::Value4(4, 0xAu))};
    void* h_ = nullptr;
    void* g_ = nullptr;
    void run();
};
)";
    const testing::RunResult run = testing::compile_and_run(
        compiler, model + "void Model::run() {\n" + body + "}\nint main() { Model m; m.run(); }\n", "dpi_open_chandles",
        "'" + std::string(KORVEL_BINARY_DIR) + "/lib/libkorvel_lib.a'");
    ASSERT_TRUE(run.compiled) << run.log << body;
    // The inout array comes back reversed, written once through written_data().
    EXPECT_EQ(run.values.at("a"), "4321") << body;
    EXPECT_EQ(run.values.at("writes"), "1") << body;
    for (const auto& [name, bits] : std::map<std::string, std::string>{
             // 4 * 1000 + 1 * 100 + (1 * 1 + 2 * 2 + 3 * 3 + 4 * 4)
             {"weigh", "00000000000000000001000000100010"},
             {"flip", "00000000000000000000000000010000"},
             {"m_[0][0]", "0011"}, {"m_[0][2]", "0101"}, {"m_[1][1]", "xxxx"},
             {"got", "00000000000000000000000000000111"}, {"nested", "00000000000000000000000000001001"},
             {"g_is_null", "1"}, {"h_not_null", "1"},
             {"moved", "00000000000000000000000000000111"}, {"h_after", "1"},
             {"not_h", "1"}, {"g_and_h", "0"}, {"g_or_h", "1"}, {"picked", "00000000000000000000000000000111"},
             {"picked_x", "11111111111111111111111111111111"}})
        EXPECT_EQ(run.values.at(name), bits) << name << "\n" << body;
}

}  // namespace
}  // namespace korvel::codegen
