// Task functions: argument passing by width and direction, the definition's body
// (blocking assignments in place, non-blocking ones into the next-value buffer),
// calls, and a task compiled into a model and run across a register commit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codegen/fragments/task_code_generator.hpp"
#include "codegen_fragments/fragment_program.hpp"

namespace korvel::codegen {
namespace {

// One task shared by the text test and the compiled test. It has a wide input, a wide output and a
// one-bit input, and it assigns both to an argument and to names that are not arguments, so `q`
// and `seen` must exist as registers in whatever model includes it.
ir::Task load_task() {
    ir::Task task("load");
    task.arguments = {{"addr", "logic [7:0]", 8, 0}, {"val", "logic [7:0]", 8, 1}, {"en", "logic", 1, 0}};
    task.body.push_back(std::make_unique<ir::BlockingAssignment>("val", "addr"));
    task.body.push_back(std::make_unique<ir::NonblockingAssignment>("q", "addr"));
    task.body.push_back(std::make_unique<ir::IfStatement>());
    task.body.push_back(std::make_unique<ir::NonblockingAssignment>("seen", "en"));
    return task;
}

TEST(TaskCodeGenerator, SignatureDefinitionAndCall) {
    const TaskCodeGenerator gen;
    const ir::Task task = load_task();
    // The output `val` is a non-const reference so that the assignment in the body reaches the
    // caller's variable.
    EXPECT_EQ(gen.generate_declaration(task),
              "void load(const core::Value4& addr, core::Value4& val, core::Logic4 en);");
    // The blocking target keeps its bare name, while a non-blocking target gains the suffix
    // _next_, so `q` becomes q_next_. The sources `addr` and `en` stay bare because they name
    // arguments.
    EXPECT_EQ(gen.generate_definition(task),
              "void load(const core::Value4& addr, core::Value4& val, core::Logic4 en) {\n"
              "    val = addr;\n"
              "    q_next_ = addr;\n"
              "    seen_next_ = en;\n"
              "}\n");

    ir::Task empty("idle");
    EXPECT_EQ(gen.generate_definition(empty), "void idle() {\n}\n");
    empty.body.push_back(std::make_unique<ir::ForeverLoopStatement>());
    empty.body.push_back(std::make_unique<ir::TaskCallStatement>("other", std::vector<std::string>{}));
    EXPECT_EQ(gen.generate_definition(empty), "void idle() {\n}\n");

    EXPECT_EQ(gen.generate_call(ir::TaskCallStatement("load", {"a", "b"})), "load(a, b);");
    EXPECT_EQ(gen.generate_call(ir::TaskCallStatement("idle", {})), "idle();");
}

TEST(TaskCodeGenerator, ArgumentTypes) {
    const TaskCodeGenerator gen;
    struct Case {
        std::uint32_t width;
        std::int32_t direction;
        std::string type;
    };
    // Direction 0 passes wide values by const reference and single bits by value. Directions 1, 2
    // and 3 give a mutable reference, and the values outside that range, 7 and -1, fall back to
    // passing by value.
    const std::vector<Case> cases = {
        {8, 0, "const core::Value4&"}, {1, 0, "core::Logic4"}, {0, 0, "void"},
        {8, 1, "core::Value4&"},       {1, 1, "core::Logic4&"}, {8, 2, "core::Value4&"},
        {8, 3, "core::Value4&"},       {8, 7, "core::Value4"},  {1, -1, "core::Logic4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gen.generate_arg_type({"x", "", c.width, c.direction}), c.type) << c.width << "/" << c.direction;
}

// The task becomes a member function of a model with registers q and seen: the
// output argument changes at once, the registers only when they are committed.
TEST(TaskCodeGenerator, CompiledTaskSchedulesNonBlockingWrites) {
    if (testing::fragment_compiler().empty()) GTEST_SKIP() << "no C++ compiler";
    const TaskCodeGenerator gen;
    const ir::Task task = load_task();
    // substr(5) cuts the leading "void " off the definition so that the name can be qualified with
    // Model::. This relies on the definition starting with exactly those five characters. The
    // field names q_next_ and seen_next_ have to match the names the generator writes.
    const std::string model =
        "struct Model {\n    Value4 q_{8, 0}, q_next_{8, 0};\n    Logic4 seen_{core::Logic4State::ZERO}, "
        "seen_next_{core::Logic4State::ZERO};\n    void commit_registers() { q_ = q_next_; seen_ = seen_next_; }\n    " +
        gen.generate_declaration(task) + "\n};\n" + "inline " + "void Model::" + gen.generate_definition(task).substr(5);
    // The call text takes the arguments unchanged. A temporary is fine for `addr`, which is a
    // const reference, but `val` is a mutable reference and needs the named variable `out`.
    const ir::TaskCallStatement call("load", {"Value4(8, 0xA7)", "out", "bit('1')"});
    const std::string body =
        "    Model m;\n    Value4 out(8, 0);\n    m." + gen.generate_call(call) +
        "\n    print(\"before\", show(out) + \"|\" + show(m.q_) + \"|\" + show(m.seen_));\n"
        "    m.commit_registers();\n    print(\"after\", show(out) + \"|\" + show(m.q_) + \"|\" + show(m.seen_));\n";
    const auto result = testing::run_fragment_program(model, body, "fragments_task");
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    // 0xA7 is 10100111. The output already holds it, while both registers still show their initial
    // zeros because the task wrote only the next-value fields.
    EXPECT_EQ(result.values.at("before"), "10100111|00000000|0");
    // commit_registers copies the next values, so `q` now equals the address and `seen` the enable
    // bit; `out` is unchanged.
    EXPECT_EQ(result.values.at("after"), "10100111|10100111|1");
}

}  // namespace
}  // namespace korvel::codegen
