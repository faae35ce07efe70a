// Member functions generated for a module's SystemVerilog functions and tasks.

#include <gtest/gtest.h>

#include <string>

#include "codegen/modules/module_code_generator.hpp"
#include "module_fixture.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

ir::FunctionArgument argument(const std::string& name, int32_t width, int32_t direction = 0,
                              const std::string& type = "logic") {
    ir::FunctionArgument a;
    a.name = name;
    a.type = type;
    a.width = width;
    a.direction = direction;
    return a;
}

// `return value;` with the value's tree.
std::unique_ptr<ir::Statement> returning(ir::ExprPtr value) {
    auto s = std::make_unique<ir::ReturnStatement>(ir::to_ir_text(*value));
    s->value_tree = std::move(value);
    return s;
}

ir::Function& add_function(ir::Module& m, const std::string& name, const std::string& return_type, int32_t width) {
    m.functions.push_back(std::make_unique<ir::Function>(name, return_type, width));
    return *m.functions.back();
}

// q and r are registers (written by a clocked process).
std::unique_ptr<ir::Module> module_with_registers() {
    auto m = std::make_unique<ir::Module>("regs");
    m->add_signal(signal("clk", 1, SignalDirection::Input));
    m->add_signal(signal("q", 8));
    m->add_signal(signal("r", 8));
    auto& p = add_process(*m, "keep", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    p.body.push_back(nba(tree::var("q", 8), tree::var("r", 8)));
    p.body.push_back(nba(tree::var("r", 8), tree::var("q", 8)));
    return m;
}

TEST(ModuleFunctions, ModuleWithoutFunctionsHasNoFunctionText) {
    auto m = module_with_registers();
    ModuleCodeGenerator gen;
    EXPECT_EQ(gen.generate_function_definitions(*m), "");
    EXPECT_EQ(gen.generate_function_declarations(*m), "");
}

TEST(ModuleFunctions, DeclarationsAndDefinitionsInClassBodyForm) {
    auto m = module_with_registers();
    auto& inc = add_function(*m, "inc", "logic [7:0]", 8);
    inc.arguments.push_back(argument("x", 8));
    inc.body.push_back(returning(tree::op(ir::BinaryOp::Add, tree::var("x", 8), tree::num(8, 1))));
    auto& flag = add_function(*m, "flag", "logic", 1);
    flag.arguments.push_back(argument("b", 1));
    flag.body.push_back(returning(tree::var("b", 1)));
    ModuleCodeGenerator gen;
    EXPECT_EQ(gen.generate_function_declarations(*m),
              "    core::Value4 inc([[maybe_unused]] core::Value4 x /*8 bits [7:0]*/);\n"
              "    core::Logic4 flag([[maybe_unused]] core::Logic4 b);\n");
    const std::string text = gen.generate_function_definitions(*m);
    EXPECT_EQ(text.rfind("    core::Value4 inc([[maybe_unused]] core::Value4 x /*8 bits [7:0]*/) {\n", 0), 0u) << text;
    EXPECT_NE(text.find("    }\n\n    core::Logic4 flag([[maybe_unused]] core::Logic4 b) {\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 7), "    }\n\n") << text;
    // Every non-empty line carries the class-body indentation; no line ends in blanks.
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        const std::string line = text.substr(pos, end - pos);
        if (!line.empty()) EXPECT_EQ(line.rfind("    ", 0), 0u) << line;
        if (!line.empty()) EXPECT_NE(line.back(), ' ') << line;
        pos = end + 1;
    }
}

// In an interface body (whose buffers are copied whole at the commit) tasks write
// registers through their next-state buffers, unless an argument of the same name
// shadows the register; functions with a result write registers directly.
TEST(ModuleFunctions, BlockingWritesOfInterfaceRoutinesAreImmediate) {
    auto m = module_with_registers();
    m->is_interface = true;
    auto& load = add_function(*m, "load", "void", 0);
    load.arguments.push_back(argument("v", 8));
    load.body.push_back(blocking(tree::var("q", 8), tree::var("v", 8)));
    auto& shadow = add_function(*m, "shadow", "void", 0);
    shadow.arguments.push_back(argument("q", 8, 1));
    shadow.body.push_back(blocking(tree::var("q", 8), tree::var("r", 8)));
    shadow.body.push_back(blocking(tree::var("r", 8), tree::var("q", 8)));
    auto& with_result = add_function(*m, "set_and_get", "logic [7:0]", 8);
    with_result.arguments.push_back(argument("v", 8));
    with_result.body.push_back(blocking(tree::var("q", 8), tree::var("v", 8)));
    with_result.body.push_back(returning(tree::var("q", 8)));
    ModuleCodeGenerator gen;
    const std::string text = gen.generate_function_definitions(*m);
    const size_t load_at = text.find("void load(");
    const size_t shadow_at = text.find("void shadow(");
    const size_t result_at = text.find("set_and_get(");
    ASSERT_NE(load_at, std::string::npos) << text;
    ASSERT_NE(shadow_at, std::string::npos) << text;
    ASSERT_NE(result_at, std::string::npos) << text;
    const std::string load_text = text.substr(load_at, shadow_at - load_at);
    const std::string shadow_text = text.substr(shadow_at, result_at - shadow_at);
    const std::string result_text = text.substr(result_at);
    // The interface's members are committed only where a non-blocking write names
    // them: a blocking write into a buffer would be lost.
    EXPECT_NE(load_text.find("core::ex::store_read(q_, v, 8);"), std::string::npos) << load_text;
    EXPECT_EQ(load_text.find("_next_"), std::string::npos) << load_text;
    EXPECT_NE(shadow_text.find("core::ex::store_read(r_, q, 8);"), std::string::npos) << shadow_text;
    EXPECT_NE(shadow_text.find("core::ex::store_read(q, r_, 8);"), std::string::npos) << shadow_text;
    EXPECT_EQ(shadow_text.find("_next_"), std::string::npos) << shadow_text;
    EXPECT_EQ(result_text.find("_next_"), std::string::npos) << result_text;
    EXPECT_NE(result_text.find("core::ex::store_read(q_, "), std::string::npos) << result_text;
}

// A task's blocking write of a module register is seen at once (a later read in the
// calling process gets the new value): it writes the register, and the register's
// buffer commits only what non-blocking assignments wrote.
TEST(ModuleFunctions, TaskWritesOfModuleRegistersAreImmediate) {
    auto m = module_with_registers();
    auto& load = add_function(*m, "load", "void", 0);
    load.arguments.push_back(argument("v", 8));
    load.body.push_back(blocking(tree::var("q", 8), tree::var("v", 8)));
    ModuleCodeGenerator gen;
    const std::string text = gen.generate_function_definitions(*m);
    EXPECT_EQ(text.find("_next"), std::string::npos) << text;
    EXPECT_NE(text.find("core::ex::store_read(q_, "), std::string::npos) << text;
}

TEST(ModuleFunctions, ModuleWithoutRegistersRedirectsNothing) {
    ir::Module m("plain");
    m.add_signal(signal("q", 8));
    auto& load = add_function(m, "load", "void", 0);
    load.arguments.push_back(argument("v", 8));
    load.body.push_back(blocking(tree::var("q", 8), tree::var("v", 8)));
    ModuleCodeGenerator gen;
    const std::string text = gen.generate_function_definitions(m);
    EXPECT_EQ(text.find("_next"), std::string::npos) << text;
    EXPECT_NE(text.find("core::ex::store_read(q_, "), std::string::npos) << text;
}

}  // namespace
}  // namespace korvel::codegen
